// The payment import: the payments of a date range in the payment table pmt.dbf of the
// Korvel and Lumbo programs become income records of INC5, booked to one income account and
// one folder and carrying the import mark (IncImp). The earlier imports of the range are
// deleted first, so importing a range again replaces its import instead of doubling it;
// income entered by hand is never touched. The payment file is only ever read.
//
// INC5, FOLDER and ACCI must be open (OpenINC5, OpenFOLDER, OpenACCI).
#pragma once

#include "data/Journal.h"
#include "data/Locale.h"
#include "data/Messages.h"
#include "data/Tables.h"
#include "tools/BulkSupport.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plr {

inline constexpr std::string_view NoIncomeAccountsMessage =
    "Income Accounts must be defined before importing Income Records";
inline constexpr std::string_view NoImportFoldersMessage =
    "Folders must be defined before importing Income Records";
inline constexpr std::string_view ChoosePaymentFileMessage = "Please Choose Lumbo Payment file.";
inline constexpr std::string_view ImportFailedMessage = "Import failed. Try again later.";
inline constexpr std::string_view LoadingPaymentsProgress = "Loading Payments";
inline constexpr std::string_view PaymentDescriptionStart = "Payment on Invoice #";
// The name of the payment table, matched without regard to case.
inline constexpr std::string_view PaymentFileName = "pmt.dbf";

// fileName, "\r\n", "is not a valid Lumbo Payment file. Try again."
std::string NotValidPaymentFileMessage(std::string_view fileName);

// A text of the system (a path, the reason a file did not open) for a message, whose texts
// are in the tables' code page; a character the code page has no place for shows as '?'.
std::string SystemMessageText(std::string_view utf8);

// The payment file the dialog starts with, the first that exists: "Pmt.dbf" (in the data
// directory), root/vyn_bus/pmt.dbf, root/vyn/pmt.dbf; else the empty path.
std::filesystem::path DefaultPaymentFile(const std::filesystem::path& dataDirectory,
                                         const std::filesystem::path& root = "/");

// directory/pmt.dbf when the directory holds a payment table, else nothing.
std::optional<std::filesystem::path> PaymentFileIn(const std::filesystem::path& directory);

// The dialog's fields as typed: the dates in the short date format, the selected items of
// the account and folder boxes (empty when none is selected).
struct PaymentImportFields {
    std::string from;
    std::string through;
    std::string accountItem;
    std::string folderItem;
};

struct PaymentImportRequest {
    std::filesystem::path file; // as the dialog shows it; relative to the data directory
    DateRange range;            // not put into the century window
    int account = 0;
    int folder = 0;
};

// Import's first steps: no payment file ("Please Choose Lumbo Payment file.", information),
// then the fields converted in one guarded step (the conversion error, warning). There is
// no check that the range is in order.
std::optional<PaymentImportRequest> ReadPaymentImportFields(const std::filesystem::path& file,
                                                            const PaymentImportFields& fields,
                                                            const Locale& locale,
                                                            MessageSink& messages);

struct Payment {
    long recNo; // in the payment file
    DateTime date;
    double amount;
    std::string invoice; // IVNO without blanks at either end
};

struct PaymentImport {
    PaymentImportRequest request;
    long fileRecords = 0;          // the payment file's record count
    std::vector<Payment> payments; // those of the range, in record order
};

// Opens the payment file for reading only ("Unable to Open " + the path, with the reason,
// warning) and reads it in full, in record order: the payments of the range. Records marked
// deleted in the payment file are voided payments and are left out. A file that cannot be
// imported whole (PDATE, PAMT or IVNO missing, a date that is no date, a payment of the range
// whose amount is no number or does not fit INC5's IncAmt) is refused with a warning that
// names the file and the record, before anything changes. An empty PDATE is today. A
// relative path is taken in the data directory.
std::optional<PaymentImport> ReadPayments(Database& db, const PaymentImportRequest& request,
                                          MessageSink& messages);

// The imported income of the range that is not marked deleted, in record order: what the
// import replaces. Walks INC5 in record order (its tag deselected), counting on progress.
std::vector<long> EarlierImports(Database& db, const DateRange& range, Progress& progress);

// Import's work, with the progress box "Loading Payments", as one operation of the journal
// (it can be undone): the earlier imports of the range marked deleted (PackOnExit set), then
// one income record per payment: IncDate, IncAmt, "Payment on Invoice #" + the invoice
// number (cut to the field), the account and folder, IncImp true, Archive false. A record
// that cannot be written: what was done so far is put back, INC5, FOLDER and ACCI are open
// again, "Import failed. Try again later." (warning), and false.
bool RunPaymentImport(Database& db, const PaymentImport& import, Progress& progress,
                      MessageSink& messages);

// The import as the history names it: "payment import into income account 4, folder 2 from
// 1/1/26 through 3/31/26 (3 income records)".
Operation PaymentImportOperation(const PaymentImportRequest& request);

} // namespace plr
