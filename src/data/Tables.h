// The six tables as the program uses them: the handles of an open table, the one record
// buffer per table, and the routines that open a table and move its current record
// between the file and the buffer.
//
// A command opens the tables it needs (each ends up on its top record in the order of its
// selected tag, with the top's return code in Rc), loads and stores records through the
// buffers, and closes all tables at its end. Handles are valid only while their table is
// open; buffers keep their contents across closes.
#pragma once

#include "DateTime.h"
#include "xbase/Code4.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace plr {

// ---- Record buffers -------------------------------------------------------------------

// ACC (expense accounts) and ACCI (income accounts; AcDed true = taxable income).
struct AccountRecord {
    int AccNo = 0;
    std::string AcDesc; // blank-padded to the field width when loaded
    bool AcDed = false;

    bool operator==(const AccountRecord&) const = default;
};

struct FolderRecord {
    int FolNo = 0;
    std::string FolName;

    bool operator==(const FolderRecord&) const = default;
};

struct ExpenseRecord {
    DateTime ExpDate = 0;
    std::int32_t CheckNo = 0;
    int AccNo = 0;
    int FolNo = 0;
    std::string PayTo;
    double Amount = 0;
    std::string EMemo;
    bool Archive = false;

    bool operator==(const ExpenseRecord&) const = default;
};

struct IncomeRecord {
    int IncAcc = 0;
    DateTime IncDate = 0;
    std::string IncDesc;
    double IncAmt = 0;
    int FolNo = 0;
    bool IncImp = false; // made by the payment import
    bool Archive = false;

    bool operator==(const IncomeRecord&) const = default;
};

// PLR1, the settings record. Fields of PLR1 other than these four are left as they are.
struct SetupRecord {
    int FyMonth = 0;
    int FyDay = 0;
    std::string FontName;
    int FontSize = 0; // 0 or less: not set

    bool operator==(const SetupRecord&) const = default;
};

// ---- Handles of the open tables -------------------------------------------------------

// ACC and ACCI have the same fields; AccTag holds ACC's AccTag or ACCI's AccITag (both
// keyed "STR(ACCNO, 4)").
struct AccountTable {
    xbase::Data4* data = nullptr;
    xbase::Field4* AccNo = nullptr;
    xbase::Field4* AcDesc = nullptr;
    xbase::Field4* AcDed = nullptr;
    xbase::Tag4* AccTag = nullptr;
};

struct FolderTable {
    xbase::Data4* data = nullptr;
    xbase::Field4* FolNo = nullptr;
    xbase::Field4* FolName = nullptr;
    xbase::Tag4* FolTag = nullptr;
};

struct ExpenseTable {
    xbase::Data4* data = nullptr;
    xbase::Field4* ExpDate = nullptr;
    xbase::Field4* CheckNo = nullptr;
    xbase::Field4* AccNo = nullptr;
    xbase::Field4* FolNo = nullptr;
    xbase::Field4* PayTo = nullptr;
    xbase::Field4* Amount = nullptr;
    xbase::Field4* EMemo = nullptr;
    xbase::Field4* Archive = nullptr;
    xbase::Tag4* EDate = nullptr; // "DTOS(EXPDATE) + STR(ACCNO,4)"
    xbase::Tag4* EAcc = nullptr;  // "STR(ACCNO,4) + DTOS(EXPDATE)"
};

// The tags carry the names of fields, hence the suffix.
struct IncomeTable {
    xbase::Data4* data = nullptr;
    xbase::Field4* IncAcc = nullptr;
    xbase::Field4* IncImp = nullptr;
    xbase::Field4* IncDate = nullptr;
    xbase::Field4* IncDesc = nullptr;
    xbase::Field4* IncAmt = nullptr;
    xbase::Field4* FolNo = nullptr;
    xbase::Field4* Archive = nullptr;
    xbase::Tag4* IncDateTag = nullptr; // "DTOS(INCDATE)"
    xbase::Tag4* IncAccTag = nullptr;  // "Str(IncAcc,4,0)+DTOS(INCDATE)"
};

struct SetupTable {
    xbase::Data4* data = nullptr;
    xbase::Field4* FyMonth = nullptr;
    xbase::Field4* FyDay = nullptr;
    xbase::Field4* FontName = nullptr;
    xbase::Field4* FontSize = nullptr;
};

// ---- The data store of one run ----------------------------------------------------------

// Owns the table library handle of the data directory, the handles of the open tables,
// the record buffers and the last return code. One per run; the windows and the
// command-line tool share it.
// Made on a data directory, it first finishes a replacement of tables that an interrupted
// restore or upgrade had committed (Staging.h).
class Database {
  public:
    explicit Database(std::filesystem::path directory = ".");
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    xbase::Code4 Code4Handle;
    // Return code of the last positioning operation: 0 done or exact match, 3 end of file.
    int Rc = 0;
    // Records were marked deleted during the run: shutdown packs all tables.
    bool PackOnExit = false;

    AccountTable ACC;
    AccountTable ACCI;
    FolderTable FOLDER;
    ExpenseTable EXP5;
    IncomeTable INC5;
    SetupTable PLR1;

    AccountRecord AccBuf;
    AccountRecord AcciBuf;
    FolderRecord FolderBuf;
    ExpenseRecord ExpBuf;
    IncomeRecord IncBuf;
    SetupRecord SetupBuf;
};

// ---- Open, load, store --------------------------------------------------------------------

// Open the table with its fields and tags, select its tag and go to the top record (Rc is
// the top's return code, 3 for an empty table). A table, tag or field that cannot be had
// ends the program (FatalError). The result is always true.
bool OpenACC(Database& db);
bool OpenACCI(Database& db);
bool OpenFOLDER(Database& db);
bool OpenEXP5(Database& db);
bool OpenINC5(Database& db);
bool OpenPLR1(Database& db); // without index files

// Copy the current record into the table's buffer. A blank date loads as the current date
// and time; a date that is no valid date throws ConversionError. The record pointer stays.
void LoadACC(Database& db);
void LoadACCI(Database& db);
void LoadFOLDER(Database& db);
void LoadEXP5(Database& db);
void LoadINC5(Database& db);
void LoadPLR1(Database& db);

// Write the whole buffer into the current record (chosen by an earlier go or append
// blank). Texts are cut to 63 characters (PLR1's FontName to 59) and to the field width;
// dates are stored as DTOS text after the century window. The record pointer stays.
void StoreACC(Database& db);
void StoreACCI(Database& db);
void StoreFOLDER(Database& db);
void StoreEXP5(Database& db);
void StoreINC5(Database& db);
void StorePLR1(Database& db);

// The lowest folder number from 1 up that FOLDER (open, FolTag selected) does not hold.
// Moves FOLDER's record pointer.
int FirstFreeFolNo(Database& db);

// Closes all open tables and throws FatalError with "Unable to open file " + name and the
// notice that the program ends.
[[noreturn]] void FatalOpenError(Database& db, std::string_view name);

// error4exitTest: a library error left pending ends the program: all tables are closed and
// FatalError carries the library's text.
void ErrorExitTest(Database& db);

} // namespace plr
