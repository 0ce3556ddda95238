/*
 * Test helpers for file maintenance: whole files read and written as byte strings, snapshots of a
 * directory or of the six tables, table records listed as trimmed field texts, a small set of
 * books built in two variants, and a soundness verdict for a data directory. Answers records every
 * message it is shown and hands out scripted answers in order. FaultyFiles logs each file
 * operation just before making it, lets a hook run at that moment, and can corrupt or cut short
 * chosen copies before passing everything else on to FileOps.
 */
#include "FileMaintenanceFixture.h"

#include "Check.h"
#include "data/Maintenance.h"
#include "data/Staging.h"
#include "data/Tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace plr::test {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, because the stream simply yields no
// characters.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream truncates the file, and it flushes and closes when the statement ends.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A subdirectory is entered as "(directory)", so that a staging directory left behind still makes
// two snapshots differ.
std::map<std::string, std::string> DirectoryBytes(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] =
            entry.is_regular_file() ? ReadBytes(entry.path()) : "(directory)";
    return files;
}

// Each table's .dbf is found ignoring case, so books whose files are spelt with other capitals map
// to the same keys.
std::map<std::string, std::string> TableBytes(const fs::path& dir) {
    std::map<std::string, std::string> tables;
    for (const char* table : {"ACC", "ACCI", "FOLDER", "EXP5", "INC5", "PLR1"})
        tables[table] = ReadBytes(xbase::findFileIgnoringCase(dir, std::string(table) + ".dbf"));
    return tables;
}

// Each record becomes the trimmed texts of the given fields joined by "|", with a leading "*" when
// it is marked deleted. Fields {"ACCNO","ACDESC"} give "1|Rent 1", for example. With no fields,
// each record is just "" or "*".
std::vector<std::string> Records(const fs::path& dir, std::string_view table,
                                 const std::vector<std::string>& fields) {
    xbase::Code4 code4(dir);
    // Opened read-only with autoOpen off, so no index is opened with the table; top and skip then
    // walk the records in stored order.
    code4.readOnly(true);
    code4.autoOpen(false);
    xbase::Data4* data = code4.open(table);
    if (!data)
        throw std::runtime_error(code4.errorText());
    std::vector<std::string> records;
    for (int rc = data->top(); rc == xbase::r4success; rc = data->skip()) {
        std::string record = data->deleted() ? "*" : "";
        for (size_t i = 0; i < fields.size(); ++i) {
            xbase::Field4* field = data->field(fields[i]);
            if (!field)
                throw std::runtime_error(code4.errorText());
            std::string value = field->str();
            // Trailing blanks go first. For an all-blank value, find_last_not_of gives npos, and
            // npos + 1 wraps to 0, so the whole value is erased; the second erase then finds
            // nothing and leaves it empty.
            value.erase(value.find_last_not_of(' ') + 1);
            value.erase(0, value.find_first_not_of(' '));
            record += (i ? "|" : "") + value;
        }
        records.push_back(record);
    }
    return records;
}

// The variant appears in the descriptions and amounts, so that two sets of books differ. Variant 1
// gives "Rent 1" and "950.1", and variant 2 gives "Rent 2" and "950.2". The third expense's
// amount, 17.5, is the same in both. The fiscal year starts on 1 July.
void MakeBooks(const fs::path& dir, int variant) {
    const std::string v = std::to_string(variant);
    CreateDataFiles(dir);
    AppendRecords(dir, "PLR1", {{{{"FYMONTH", "7"}, {"FYDAY", "1"}, {"FONTNAME", "Serif"}}}});
    AppendRecords(dir, "ACC",
                  {{{{"ACCNO", "1"}, {"ACDESC", "Rent " + v}, {"ACDED", "T"}}},
                   {{{"ACCNO", "2"}, {"ACDESC", "Fuel " + v}, {"ACDED", "F"}}}});
    AppendRecords(dir, "ACCI",
                  {{{{"ACCNO", "1"}, {"ACDESC", "Sales " + v}, {"ACDED", "T"}}},
                   {{{"ACCNO", "7"}, {"ACDESC", "Interest " + v}, {"ACDED", "F"}}}});
    AppendRecords(dir, "FOLDER",
                  {{{{"FOLNO", "1"}, {"FOLNAME", "Main Office " + v}}},
                   {{{"FOLNO", "2"}, {"FOLNAME", "Rentals " + v}}}});
    AppendRecords(dir, "EXP5",
                  {{{{"EXPDATE", "20260105"},
                     {"CHECKNO", "101"},
                     {"ACCNO", "1"},
                     {"FOLNO", "1"},
                     {"PAYTO", "Landlord " + v},
                     {"AMOUNT", "950." + v},
                     {"ARCHIVE", "F"}}},
                   {{{"EXPDATE", "20260212"},
                     {"CHECKNO", "102"},
                     {"ACCNO", "2"},
                     {"FOLNO", "2"},
                     {"PAYTO", "Garage " + v},
                     {"AMOUNT", "61." + v},
                     {"ARCHIVE", "F"}}},
                   {{{"EXPDATE", "20260301"},
                     {"CHECKNO", "103"},
                     {"ACCNO", "2"},
                     {"FOLNO", "1"},
                     {"PAYTO", "Garage " + v},
                     {"AMOUNT", "17.5"},
                     {"ARCHIVE", "F"}},
                    true}});
    AppendRecords(dir, "INC5",
                  {{{{"INCACC", "1"},
                     {"INCDATE", "20260110"},
                     {"INCDESC", "Job " + v},
                     {"INCAMT", "1200." + v},
                     {"FOLNO", "1"},
                     {"INCIMP", "F"},
                     {"ARCHIVE", "F"}}},
                   {{{"INCACC", "7"},
                     {"INCDATE", "20260131"},
                     {"INCDESC", "Bank " + v},
                     {"INCAMT", "3." + v},
                     {"FOLNO", "2"},
                     {"INCIMP", "F"},
                     {"ARCHIVE", "T"}}}});
}

// Returns one line per problem and an empty string for sound books. A throw while rebuilding or
// opening returns its message alone; otherwise each problem the directory check finds is listed as
// "file: message", along with a staging directory that was left behind.
std::string BooksProblems(const fs::path& dir) {
    {
        // Scoped so that the database and its tables are closed before the directory check reads
        // the files.
        Database db(dir);
        NoProgress silent;
        try {
            RebuildIndexes(db, true, silent);
            for (bool (*open)(Database&) :
                 {OpenACC, OpenACCI, OpenFOLDER, OpenEXP5, OpenINC5, OpenPLR1})
                open(db);
        } catch (const std::exception& error) {
            return error.what();
        }
        db.Code4Handle.closeAll();
    }
    std::string problems;
    for (const auto& problem : cli::CheckDataDirectory(dir))
        problems += problem.file.filename().string() + ": " + problem.message + "\n";
    if (fs::exists(dir / Staging::kDirectoryName))
        problems += "the staging directory is left\n";
    return problems;
}

// Every message is recorded and passed to onShow first. An OK-only message uses up no scripted
// answer. When the answers have run out, an unexpected question fails the test and is answered No
// for YesNo and Cancel otherwise, so the code under test takes the refusing path.
MsgResult Answers::show(MsgType type, std::string_view text, MsgButtons buttons) {
    shown.push_back({type, std::string(text), buttons});
    if (onShow)
        onShow(shown.back());
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
    }
    const MsgResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::vector<std::string> Answers::texts() const {
    std::vector<std::string> result;
    for (const Shown& s : shown)
        result.push_back(s.text);
    return result;
}

// beforeCall gets the number of the operation about to be made, 0 for the first, before it is
// logged or made. A hook that exits at killAt therefore stops the process just before that
// operation, and after a whole run calls.size() counts every operation.
void FaultyFiles::log(const std::string& call) {
    if (beforeCall)
        beforeCall(static_cast<int>(calls.size()));
    calls.push_back(call);
}

// Only the first fault that names this target and still has times left applies, and it uses up one
// of them. With error 0 the middle byte gets its lowest bit flipped and success is reported. For a
// 1000-byte source, byte 500 is altered; with an error, the first 500 bytes are written and the
// error is returned.
int FaultyFiles::copy(const fs::path& source, const fs::path& target) {
    log("copy " + source.filename().string() + " " + target.filename().string());
    for (Fault& fault : faults) {
        if (fault.target != target.filename().string() || fault.times == 0)
            continue;
        --fault.times;
        std::string bytes = ReadBytes(source);
        if (fault.error == 0) {
            bytes[bytes.size() / 2] ^= 0x01;
            WriteBytes(target, bytes);
            return 0;
        }
        // What got onto the medium before it filled up.
        WriteBytes(target, bytes.substr(0, bytes.size() / 2));
        return fault.error;
    }
    return FileOps::copy(source, target);
}

// Sync, rename and remove are only logged and then passed on unchanged, so faults can strike
// copies alone.
int FaultyFiles::sync(const fs::path& path) {
    log("sync " + path.filename().string());
    return FileOps::sync(path);
}

int FaultyFiles::rename(const fs::path& from, const fs::path& to) {
    log("rename " + from.filename().string() + " " + to.filename().string());
    return FileOps::rename(from, to);
}

int FaultyFiles::remove(const fs::path& path) {
    log("remove " + path.filename().string());
    return FileOps::remove(path);
}

} // namespace plr::test
