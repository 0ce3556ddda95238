/*
 * Builds what the fuzz targets share: a scratch directory removed at exit, whole-file read and
 * write, a two-variant field filler, and a ledger table in the EXP5 layout. A fixed-seed Sequence
 * drives fillRecord, so MakeLedger writes the same records every run: 160 appended before the
 * LedgerTags tags are built, then 60 more appends and 40 deletions or overwrites with the index
 * open. LedgerTableBytes builds that table once and keeps its .dbf bytes for the process.
 */
#include "FuzzFiles.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace plr::fuzz {

namespace fs = std::filesystem;

namespace {

// The same records on every run: a fixed linear congruential sequence.
class Sequence {
  public:
    unsigned next(unsigned bound) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // Uses the high bits of the state reduced by the bound, which must not be zero; next(45)
        // gives 0 to 44.
        return static_cast<unsigned>(state_ >> 33) % bound;
    }

  private:
    std::uint64_t state_ = 0x5EED;
};

std::string dateText(Sequence& s) {
    if (s.next(10) == 0)
        return ""; // a blank date keys as eight blanks
    char text[16];
    // Years 1990 to 2034 and days 1 to 28, so every generated date exists in every month.
    std::snprintf(text, sizeof text, "%04u%02u%02u", 1990 + s.next(45), 1 + s.next(12),
                  1 + s.next(28));
    return text;
}

void fillRecord(xbase::Data4& data, Sequence& s, int serial) {
    static const char* const payees[] = {
        "Zeta", "alpha", "Beta", "", "Caf\xe9 Noir", "  leading blanks", "Zeta"};
    // Negative, zero and repeated values, like the repeated payee, give duplicate, negative and
    // zero keys.
    static const double accounts[] = {-5, 0, 10, 4000, 9999, 123, 10};
    data.field("EXPDATE")->assign(dateText(s));
    data.field("CHECKNO")->assignLong(serial % 150);
    data.field("ACCNO")->assignDouble(accounts[s.next(7)]);
    if (s.next(12) == 0)
        data.field("FOLNO")->assign(""); // blank numeric field, keyed as zero
    else
        data.field("FOLNO")->assignInt(static_cast<int>(s.next(40)) - 5);
    data.field("PAYTO")->assign(payees[s.next(7)]);
    // A draw of 0 to 20000000 maps to -100000.00 through 100000.00; a draw of 10012345 gives
    // 123.45.
    const double amount = (static_cast<double>(s.next(20000001)) - 10000000.0) / 100.0;
    data.field("AMOUNT")->assignDouble(s.next(25) == 0 ? 1e12 : amount); // 1e12: all '*'
    data.field("EMEMO")->assign("memo " + std::to_string(serial));
    static const char* const flags[] = {"T", "F", ""};
    data.field("ARCHIVE")->assign(flags[s.next(3)]);
}

} // namespace

const fs::path& ScratchDirectory() {
    // Never destroyed, so the clean-up at exit still finds it.
    static const fs::path* directory = [] {
        // /dev/shm is used when present so the scratch files stay in memory; mkdtemp replaces the
        // XXXXXX in the string's own buffer, which then names the directory.
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "plr-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a scratch directory in " + base.string());
        // The lambda can name directory without capturing it because it is a static; removal
        // errors at exit are ignored.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(*directory, ignored);
        });
        return new fs::path(pattern);
    }();
    return *directory;
}

void WriteFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Variant 0 gives plain values; variant 1 a negative number with more decimals, a blank date and
// non-ASCII text. Any type not listed, character fields included, gets text.
void FillFields(xbase::Data4& data, int variant) {
    for (xbase::Field4& f : data.fields()) {
        switch (f.type()) {
        case 'N':
        case 'F':
            f.assignDouble(variant == 0 ? 12.5 : -987654.321);
            break;
        case 'D':
            f.assign(variant == 0 ? "20240115" : "");
            break;
        case 'L':
            f.assign(variant == 0 ? "T" : "F");
            break;
        default:
            f.assign(variant == 0 ? "Zeta" : "\xe9t\xe9");
        }
    }
}

// Tags with three kinds of filter, two spellings of not-deleted and none, over date, numeric and
// text keys.
std::vector<xbase::TagInfo> LedgerTags() {
    const std::string notDeleted = ".NOT. DELETED()";
    return {
        {"EDATE", "DTOS(EXPDATE) + STR(ACCNO,4)", notDeleted},
        {"EACC", "STR(ACCNO,4) + DTOS(EXPDATE)", notDeleted},
        {"FOLNO", "FOLNO", notDeleted},
        {"AMOUNT", "AMOUNT", ""},
        {"PAYTO", "PAYTO", "! DELETED()"},
        {"CHECKNO", "STR(CHECKNO,8,0)", "", true},
        {"ARCHIVE", "ARCHIVE", ""},
    };
}

void MakeLedger(const fs::path& dir) {
    xbase::Code4 code4(dir);
    xbase::Data4* data = code4.create(ledgerName, SchemaOf("EXP5").fields);
    if (!data)
        throw std::runtime_error("cannot create the ledger table: " + code4.errorText());
    Sequence s;
    int serial = 0;
    for (; serial < 160; ++serial) {
        data->appendBlank();
        fillRecord(*data, s, serial);
    }
    const auto tags = LedgerTags();
    // Indexing after 160 records exercises the bulk build; the later appends and changes exercise
    // index upkeep.
    if (data->createIndex(ledgerName, tags) != 0)
        throw std::runtime_error("cannot index the ledger table: " + code4.errorText());
    for (; serial < 220; ++serial) {
        data->appendBlank();
        fillRecord(*data, s, serial);
    }
    for (int change = 0; change < 40; ++change) {
        // Picks a record from 1 to recCount; every fourth change deletes it, the others overwrite
        // it with a fresh serial.
        data->go(1 + s.next(static_cast<unsigned>(data->recCount())));
        if (change % 4 == 0)
            data->markDeleted();
        else
            fillRecord(*data, s, serial++);
    }
    code4.closeAll();
}

const std::string& LedgerTableBytes() {
    // Made on first use and reused for every later input of the process.
    static const std::string bytes = [] {
        const fs::path dir = ScratchDirectory() / "ledger";
        fs::create_directories(dir);
        MakeLedger(dir);
        return ReadFile(dir / (std::string(ledgerName) + ".dbf"));
    }();
    return bytes;
}

} // namespace plr::fuzz
