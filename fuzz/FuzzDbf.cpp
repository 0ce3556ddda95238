// Feeds arbitrary bytes to the table reader as T.dbf: opened for reading and for writing,
// every record walked and every field read, a record appended, changed and deleted, an
// index built and kept up to date, the table packed, and the file checked. Refusals
// (xbase::Error, negative codes) are the expected outcome of bad input; anything else
// that escapes, and every sanitizer report, is a bug.
#include "FuzzFiles.h"

#include "data/xbase/Code4.h"
#include "data/xbase/Verify.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace plr;

constexpr std::string_view tableName = "T";

// Reads every field in every way a caller can; the values themselves do not matter here.
void readEveryField(xbase::Data4& data) {
    for (xbase::Field4& f : data.fields()) {
        [[maybe_unused]] volatile double sink = static_cast<double>(f.str().size()) +
                                                static_cast<double>(f.view().size()) + f.asInt() +
                                                f.asLong() + f.asDouble() + f.isTrue();
    }
}

void walk(xbase::Data4& data) {
    for (int rc = data.top(); rc == xbase::r4success; rc = data.skip()) {
        readEveryField(data);
        [[maybe_unused]] volatile bool deleted = data.deleted();
    }
    for (int rc = data.bottom(); rc == xbase::r4success; rc = data.skip(-1))
        readEveryField(data);
}

void readOnly(const fs::path& dir) {
    xbase::Code4 code4(dir);
    code4.readOnly(true);
    if (xbase::Data4* data = code4.open(tableName)) {
        walk(*data);
        data->go(data->recCount());
        data->go(data->recCount() + 1);
    }
    code4.closeAll();
}

// The engine's own index over the first field must match the table after every change
// it made with the index open.
void expectIndexMatches(const fs::path& dir, const std::string& expression) {
    const auto problems = xbase::verifyIndex(dir / "T.dbf", dir / "TKEY.ntx", expression);
    if (problems.empty())
        return;
    for (const auto& p : problems)
        std::fprintf(stderr, "%s: %s\n", p.file.c_str(), p.message.c_str());
    std::abort();
}

void readAndWrite(const fs::path& dir) {
    std::string expression;
    {
        xbase::Code4 code4(dir);
        xbase::Data4* data = code4.open(tableName);
        if (!data)
            return;
        walk(*data);
        expression = data->fields()[0].name();
        const xbase::TagInfo tag{"TKEY", expression, ".NOT. DELETED()"};
        code4.safety(false);
        if (data->createIndex("T", std::span(&tag, 1)) != 0)
            return;
        data->appendBlank();
        fuzz::FillFields(*data, 0);
        data->go(1);
        fuzz::FillFields(*data, 1);
        data->skip();
        if (data->go(1) == xbase::r4success)
            data->markDeleted();
        data->select(data->tag("TKEY"));
        walk(*data);
        data->seek("Zeta");
        code4.closeAll();
    }
    expectIndexMatches(dir, expression);
    xbase::Code4 code4(dir);
    code4.accessMode(1);
    if (xbase::Data4* data = code4.open(tableName)) {
        data->pack();
        walk(*data);
    }
    code4.closeAll();
    expectIndexMatches(dir, expression);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const fs::path dir = fuzz::ScratchDirectory() / "dbf";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fuzz::WriteFile(dir / "T.dbf", std::string_view(reinterpret_cast<const char*>(bytes), size));
    try {
        xbase::verifyTable(dir / "T.dbf");
        readOnly(dir);
        readAndWrite(dir);
        xbase::verifyTable(dir / "T.dbf");
    } catch (const xbase::Error&) {
        // A refusal with a message is the right answer to a damaged table.
    }
    return 0;
}
