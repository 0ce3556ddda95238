// fuzz_seeds DIR: writes the starting corpora DIR/fuzz_dbf and DIR/fuzz_ntx from files
// this engine writes, so the fuzzers start from inputs that get past the first checks.
//
// fuzz_dbf: the six tables of a data directory with a few records each (small inputs keep
// the fuzzer fast), and the shapes other tools and crashes leave: a 0x0D 0x00 header end, an
// append whose count update was lost. fuzz_ntx: every ledger tag as maintained in place and
// as bulk built, and one without this engine's stamp, as another tool would leave it.
#include "FuzzFiles.h"

#include "data/Schema.h"
#include "data/xbase/Code4.h"
#include "data/xbase/Ntx.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace plr;

void makeDataTables(const fs::path& work, const fs::path& out) {
    xbase::Code4 code4(work);
    for (const TableSchema& schema : AllTables()) {
        xbase::Data4* data = code4.create(schema.name, schema.fields);
        if (!data)
            throw std::runtime_error(code4.errorText());
        for (int variant = 0; variant < 3; ++variant) {
            data->appendBlank();
            fuzz::FillFields(*data, variant % 2);
        }
        data->go(2);
        data->markDeleted();
        data->close();
        const std::string file = std::string(schema.name) + ".dbf";
        fs::copy_file(work / file, out / file, fs::copy_options::overwrite_existing);
    }
}

std::uint16_t u16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The header end other tools write: 0x0D followed by 0x00, header length one more.
std::string withClipperHeaderEnd(std::string table) {
    const std::uint16_t headerLength = u16(table, 8);
    table.insert(headerLength, 1, '\0');
    table[8] = static_cast<char>((headerLength + 1) & 0xFF);
    table[9] = static_cast<char>((headerLength + 1) >> 8);
    return table;
}

// A program died between writing an appended record and counting it in the header.
std::string withLostAppendCount(std::string table) {
    table[4] = static_cast<char>(table[4] - 1);
    return table;
}

void makeTableSeeds(const fs::path& work, const fs::path& out) {
    makeDataTables(work, out);
    const std::string acc = fuzz::ReadFile(out / "ACC.dbf");
    fuzz::WriteFile(out / "ACC-clipper.dbf", withClipperHeaderEnd(acc));
    fuzz::WriteFile(out / "ACC-lost-count.dbf", withLostAppendCount(acc));
}

void makeIndexSeeds(const fs::path& work, const fs::path& out) {
    fuzz::MakeLedger(work);
    const fs::path table = work / (std::string(fuzz::ledgerName) + ".dbf");
    const xbase::Table ledger(table, xbase::Table::Access::ReadOnly);
    for (const auto& tag : fuzz::LedgerTags()) {
        fs::copy_file(work / (tag.name + ".ntx"), out / ("maintained-" + tag.name + ".ntx"),
                      fs::copy_options::overwrite_existing);
        xbase::Index::build(out / ("bulk-" + tag.name + ".ntx"), tag.expression, tag.filter,
                            tag.unique, ledger);
    }
    std::string foreign = fuzz::ReadFile(out / "bulk-EDATE.ntx");
    std::fill(foreign.begin() + 992, foreign.begin() + 1024, '\0');
    fuzz::WriteFile(out / "foreign-EDATE.ntx", foreign);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    try {
        const fs::path out = argv[1];
        const fs::path work = fuzz::ScratchDirectory();
        for (const char* target : {"fuzz_dbf", "fuzz_ntx"}) {
            fs::create_directories(out / target);
            fs::create_directories(work / target);
        }
        makeTableSeeds(work / "fuzz_dbf", out / "fuzz_dbf");
        makeIndexSeeds(work / "fuzz_ntx", out / "fuzz_ntx");
        fs::remove_all(work);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
