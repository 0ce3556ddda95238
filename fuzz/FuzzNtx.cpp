// Feeds arbitrary bytes to the index reader as FUZZ.ntx, the one tag that FUZZ.cgp lists
// beside the fixed ledger table. An input that carries this engine's stamp gets the stamp
// of the table as it now lies on disk, so the engine trusts it and walks, seeks and
// updates its pages as they are; any other input is rebuilt on open, and after the
// changes the rebuilt index must match the table. Refusals (xbase::Error, negative codes)
// are the expected outcome of bad input; anything else that escapes, and every sanitizer
// report, is a bug.
#include "FuzzFiles.h"

#include "data/xbase/Code4.h"
#include "data/xbase/Dbf.h"
#include "data/xbase/Verify.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace plr;

// Where this engine keeps its stamp in the header page, and its layout.
constexpr std::size_t stampOffset = 992;
constexpr std::string_view stampMagic = "PLRSTMP1";

void putU64(std::string& bytes, std::size_t at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

void putU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Gives a stamped input the stamp of the table beside it; tells whether the engine will
// trust it (it also says it was left clean).
bool restamp(std::string& index, const fs::path& table, std::uint32_t recordCount) {
    if (index.size() < stampOffset + 32 ||
        index.compare(stampOffset, stampMagic.size(), stampMagic) != 0)
        return false;
    struct stat st {};
    if (::stat(table.c_str(), &st) != 0)
        return false;
    putU64(index, stampOffset + 8, static_cast<std::uint64_t>(st.st_size));
    putU64(index, stampOffset + 16,
           static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
               static_cast<std::uint64_t>(st.st_mtim.tv_nsec));
    putU32(index, stampOffset + 24, recordCount);
    return index.compare(stampOffset + 28, 4, std::string_view("\x01\0\0\0", 4)) == 0;
}

std::uint32_t recordCountOf(const std::string& table) {
    std::uint32_t count = 0;
    std::memcpy(&count, table.data() + 4, sizeof count);
    return count;
}

void walkAndSeek(xbase::Data4& data) {
    for (int rc = data.top(); rc == xbase::r4success; rc = data.skip())
        ;
    for (int rc = data.bottom(); rc == xbase::r4success; rc = data.skip(-1))
        ;
    for (const char* key : {"", "2024", "20240115 123", " -5", "0", "zzzz", "\xff\xff"})
        if (data.seek(key) == xbase::r4success)
            data.skip(2);
}

xbase::Tag4* openTag(xbase::Code4& code4) {
    xbase::Data4* data = code4.open(fuzz::ledgerName);
    if (!data)
        return nullptr;
    xbase::Tag4* tag = data->tag(fuzz::ledgerName);
    data->select(tag);
    return tag;
}

void readOnly(const fs::path& dir) {
    xbase::Code4 code4(dir);
    code4.readOnly(true);
    if (openTag(code4))
        walkAndSeek(*code4.find(fuzz::ledgerName));
    code4.closeAll();
}

// Appends a record, changes the keys of another, deletes a third, each reaching the file
// (and the tag) when the table moves on.
bool readAndWrite(const fs::path& dir) {
    xbase::Code4 code4(dir);
    if (!openTag(code4))
        return false;
    xbase::Data4& data = *code4.find(fuzz::ledgerName);
    walkAndSeek(data);
    data.appendBlank();
    data.field("EXPDATE")->assign("20240115");
    data.field("ACCNO")->assignInt(123);
    data.field("AMOUNT")->assignDouble(-0.5);
    data.field("PAYTO")->assign("Zeta");
    data.top();
    data.field("EXPDATE")->assign("19991231");
    data.field("FOLNO")->assignInt(-7);
    data.field("CHECKNO")->assignLong(1);
    data.skip();
    if (data.bottom() == xbase::r4success)
        data.markDeleted();
    data.skip(-1);
    walkAndSeek(data);
    code4.closeAll();
    return true;
}

void expectIndexMatches(const fs::path& dir) {
    const std::string name(fuzz::ledgerName);
    const auto problems = xbase::verifyIndex(dir / (name + ".dbf"), dir / (name + ".ntx"));
    if (problems.empty())
        return;
    for (const auto& p : problems)
        std::fprintf(stderr, "%s: %s\n", p.file.c_str(), p.message.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string& table = fuzz::LedgerTableBytes();
    const fs::path dir = fuzz::ScratchDirectory() / "ntx";
    const std::string name(fuzz::ledgerName);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fuzz::WriteFile(dir / (name + ".dbf"), table);
    fuzz::WriteFile(dir / (name + ".cgp"), name + "\r\n");
    std::string index(reinterpret_cast<const char*>(bytes), size);
    const bool trusted = restamp(index, dir / (name + ".dbf"), recordCountOf(table));
    fuzz::WriteFile(dir / (name + ".ntx"), index);
    try {
        xbase::verifyIndex(dir / (name + ".dbf"), dir / (name + ".ntx"));
        readOnly(dir);
        const bool opened = readAndWrite(dir);
        // An input the engine does not trust was built anew from the table on open, and
        // kept up to date since. (Which of equal keys a unique index holds depends on the
        // order of the changes, so the check leaves those out.)
        const bool unique = index.size() > 278 && index[278] != 0;
        if (opened && !trusted && !unique)
            expectIndexMatches(dir);
    } catch (const xbase::Error&) {
        // A refusal with a message is the right answer to a damaged index.
    }
    return 0;
}
