/*
 * Imports payments from a dBASE payment table as income records. ReadPaymentImportFields turns the
 * form's text into a request. ReadPayments opens the file read-only, requires its three fields and
 * reads every record in the date range, refusing the whole file at the first record it cannot
 * take. RunPaymentImport then finds the imported income records already in that range and, in one
 * journal operation, marks them deleted and appends one income record per payment. The tables are
 * reopened afterwards.
 */
#include "tools/PaymentImport.h"

#include "data/Convert.h"
#include "data/Cp1252.h"
#include "data/xbase/KeyExpr.h"
#include "ledger/Entries.h"
#include "ledger/LedgerTexts.h"

#include <cctype>
#include <memory>

namespace plr {

namespace fs = std::filesystem;

namespace {

// The order matters: ReadPayments unpacks these fields as date, amount and invoice.
constexpr std::string_view paymentFields[] = {"PDATE", "PAMT", "IVNO"};

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A numeric field's text as the user of the other program typed it: a sign, digits and a
// decimal point. A blank amount is 0, as every dBASE reader takes it.
bool readAmount(std::string_view text, double& amount) {
    // The accepted form is an optional sign, digits and at most one point. For example, "-12.50"
    // is read, a blank gives 0, and "-", "." and "1.2.3" are refused. amount is written only when
    // the result is true.
    const std::string_view number = Trimmed(text);
    std::size_t at = number.starts_with('-') || number.starts_with('+') ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    for (; at < number.size(); ++at) {
        if (std::isdigit(static_cast<unsigned char>(number[at])))
            ++digits;
        else if (number[at] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (digits == 0 && !number.empty())
        return false;
    amount = xbase::parseNumber(number);
    return true;
}

DateTime Today() {
    // Now() is truncated to a whole number. A payment with no date gets this value.
    return static_cast<DateTime>(static_cast<long>(Now()));
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The payment file, kept open only while it is read.
class PaymentFile {
  public:
    // A relative name is resolved against the data directory, while shown_ keeps it as given for
    // messages. The handle is rooted at the file's own directory and set before anything is
    // opened.
    PaymentFile(const fs::path& shown, const fs::path& dataDirectory)
        : shown_(shown), path_(shown.is_relative() ? dataDirectory / shown : shown),
          code4_(path_.parent_path()) {
        code4_.readOnly(true);
        code4_.autoOpen(false);
    }
    // The handle is closed when the PaymentFile goes out of scope, on every return path of
    // ReadPayments, refusals included.
    ~PaymentFile() { code4_.closeAll(); }

    // The table, or a refusal shown as a warning.
    xbase::Data4* open(MessageSink& messages) {
        // The extension is compared in lower case, so "PMT.DBF" is accepted. Any other extension
        // sets an open error on the handle, so both failures reach the same warning below.
        std::string extension = path_.extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        xbase::Data4* data = nullptr;
        if (extension == ".dbf")
            data = code4_.open(path_.stem().string());
        else
            code4_.setError(xbase::e4open, path_.filename().string() + " is not a dBASE table");
        if (!data) {
            const std::string reason = code4_.errorText();
            code4_.errorCode();
            messages.show(MsgType::Warning,
                          "Unable to Open " + SystemMessageText(shown_.string()) + "\r\n" +
                              SystemMessageText(reason),
                          MsgButtons::Ok);
        }
        return data;
    }

    // A record the import cannot take: nothing is imported.
    std::nullopt_t refuse(MessageSink& messages, const std::string& what) const {
        messages.show(MsgType::Warning,
                      SystemMessageText(shown_.string()) + "\r\ncannot be imported: " + what +
                          ".\r\nNothing was changed.",
                      MsgButtons::Ok);
        return std::nullopt;
    }

  private:
    fs::path shown_;
    fs::path path_;
    xbase::Code4 code4_;
};

} // namespace

// When Windows-1252 cannot hold the text, ASCII is kept and each multibyte UTF-8 character becomes
// a single '?', because continuation bytes (10xxxxxx) are dropped. For example, "a→b" gives "a?b".
std::string SystemMessageText(std::string_view utf8) {
    if (std::optional<std::string> converted = Utf8ToCp1252(utf8))
        return *converted;
    std::string shown;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) < 0x80)
            shown += c;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            shown += '?';
    return shown;
}

std::string NotValidPaymentFileMessage(std::string_view fileName) {
    return std::string(fileName) + "\r\n" + "is not a valid Lumbo Payment file. Try again.";
}

// The data directory is checked first, and there the plain relative name is returned, which
// PaymentFile resolves again. Then vyn_bus and vyn under root are tried, giving full paths. An
// empty path means none was found.
fs::path DefaultPaymentFile(const fs::path& dataDirectory, const fs::path& root) {
    if (PaymentFileIn(dataDirectory))
        return "Pmt.dbf";
    for (const char* directory : {"vyn_bus", "vyn"})
        if (auto file = PaymentFileIn(xbase::findFileIgnoringCase(root, directory)))
            return *file;
    return {};
}

std::optional<fs::path> PaymentFileIn(const fs::path& directory) {
    // The name is matched without regard to case, and it must be a regular file. A directory of
    // that name does not count.
    const fs::path file = xbase::findFileIgnoringCase(directory, std::string(PaymentFileName));
    if (!isFile(file))
        return std::nullopt;
    return file;
}

std::optional<PaymentImportRequest> ReadPaymentImportFields(const fs::path& file,
                                                            const PaymentImportFields& fields,
                                                            const Locale& locale,
                                                            MessageSink& messages) {
    // An empty path gets an information box instead of a failed open.
    if (file.empty()) {
        messages.show(MsgType::Information, ChoosePaymentFileMessage, MsgButtons::Ok);
        return std::nullopt;
    }
    PaymentImportRequest request;
    request.file = file;
    try {
        // A conversion failure in any of the four fields gives the same single warning, and no
        // request is returned.
        request.range.from = StrToDate(fields.from, locale);
        request.range.through = StrToDate(fields.through, locale);
        request.account = ItemNumber(fields.accountItem);
        request.folder = ItemNumber(fields.folderItem);
    } catch (const ConversionError&) {
        messages.show(MsgType::Warning, ConversionFailedMessage, MsgButtons::Ok);
        return std::nullopt;
    }
    return request;
}

std::optional<PaymentImport> ReadPayments(Database& db, const PaymentImportRequest& request,
                                          MessageSink& messages) {
    PaymentFile file(request.file, db.Code4Handle.directory());
    xbase::Data4* data = file.open(messages);
    if (!data)
        return std::nullopt;
    const xbase::Field4* fields[3];
    // All three fields are required. The first one missing refuses the file before any record is
    // read.
    for (int i = 0; i < 3; ++i) {
        fields[i] = data->field(paymentFields[i]);
        if (!fields[i])
            return file.refuse(messages, "it has no field " + std::string(paymentFields[i]));
    }
    data->code4().errorCode();
    const auto& [date, amount, invoice] = fields;

    // fileRecords counts every record, including deleted and out-of-range ones. It is the total
    // for the progress during the import.
    PaymentImport import{.request = request, .fileRecords = data->recCount(), .payments = {}};
    const DateTime today = Today();
    // The walk follows the table's order until top or skip returns anything other than success.
    for (int rc = data->top(); rc == xbase::r4success; rc = data->skip(1)) {
        if (data->deleted())
            continue;
        const std::string record = "record " + std::to_string(data->recNo());
        // A blank date becomes today, and the range test below then decides whether the record is
        // taken.
        Payment payment{.recNo = data->recNo(), .date = today, .amount = 0, .invoice = {}};
        if (!Trimmed(date->view()).empty()) {
            try {
                payment.date = DTOSToDate(date->view());
            } catch (const ConversionError&) {
                return file.refuse(messages, record + " has the date " + quoted(date->view()) +
                                                 " in PDATE, which is no date");
            }
        }
        // Records outside the range are skipped before their amount is checked, so a bad amount
        // there does not refuse the file.
        if (!request.range.holds(payment.date))
            continue;
        if (!readAmount(amount->view(), payment.amount))
            return file.refuse(messages, record + " has " + quoted(Trimmed(amount->view())) +
                                             " in PAMT, which is no amount");
        // The amount must fit INC5's IncAmt field. Otherwise it would be stored as asterisks and
        // lost.
        if (!FitsNumberField(*db.INC5.IncAmt, payment.amount))
            return file.refuse(messages, record + " has the amount " +
                                             std::string(Trimmed(amount->view())) +
                                             ", more than an income amount can hold");
        payment.invoice = std::string(Trimmed(invoice->view()));
        import.payments.push_back(std::move(payment));
    }
    return import;
}

// The walk runs with no tag selected, counting every record for the progress. Only records that
// are not deleted and are marked imported are loaded into the buffer and tested against the range.
std::vector<long> EarlierImports(Database& db, const DateRange& range, Progress& progress) {
    xbase::Data4& income = *db.INC5.data;
    income.select(nullptr);
    ProgressCounter counter(progress, income.recCount());
    std::vector<long> earlier;
    // The loop ends only on r4eof, and db.Rc keeps the last result.
    for (db.Rc = income.top(); db.Rc != xbase::r4eof; db.Rc = income.skip(1)) {
        // Only an imported record can be removed: its date is read only then.
        if (!income.deleted() && db.INC5.IncImp->isTrue()) {
            LoadINC5(db);
            if (range.holds(db.IncBuf.IncDate))
                earlier.push_back(income.recNo());
        }
        counter.step();
    }
    return earlier;
}

Operation PaymentImportOperation(const PaymentImportRequest& request) {
    return {.what = "payment import",
            .details = "into income account " + std::to_string(request.account) + ", folder " +
                       std::to_string(request.folder),
            .hasRange = true,
            .from = request.range.from,
            .through = request.range.through,
            .one = "income record",
            .many = "income records"};
}

bool RunPaymentImport(Database& db, const PaymentImport& import, Progress& progress,
                      MessageSink& messages) {
    const PaymentImportRequest& request = import.request;
    xbase::Data4& income = *db.INC5.data;
    progress.ShowProgress(true, LoadingPaymentsProgress);
    // The earlier imports are collected before the operation starts and outside it. The operation
    // then deletes exactly these record numbers.
    const std::vector<long> earlier = EarlierImports(db, request.range, progress);
    try {
        RunOperation(
            db, PaymentImportOperation(request),
            [&](JournalEntry& entry) {
                // The records are passed to the journal entry before they are marked deleted.
                entry.keep(income, earlier);
                for (long recNo : earlier) {
                    db.Rc = income.go(recNo);
                    income.markDeleted();
                    db.PackOnExit = true;
                }
                // The account, folder, import flag and archive flag are set once in the shared
                // buffer. Each payment changes only the date, amount and description before
                // StoreINC5 writes the buffer into the blank record just appended.
                IncomeRecord& record = db.IncBuf;
                record.IncAcc = request.account;
                record.FolNo = request.folder;
                record.IncImp = true;
                record.Archive = false;
                ProgressCounter counter(progress, import.fileRecords);
                for (const Payment& payment : import.payments) {
                    record.IncDate = payment.date;
                    record.IncAmt = payment.amount;
                    record.IncDesc = std::string(PaymentDescriptionStart) + payment.invoice;
                    db.Rc = income.appendBlank();
                    StoreINC5(db);
                    // Progress follows the payment's record number in the file, so skipped records
                    // still count. For example, record 50 of 200 shows 25%.
                    counter.moveTo(payment.recNo);
                }
                // The counter is moved to the total so the box ends at 100% even when the last
                // records were skipped.
                counter.moveTo(import.fileRecords);
                income.flush();
                return static_cast<long>(import.payments.size());
            },
            [&db] {
                OpenINC5(db);
                OpenFOLDER(db);
                OpenACCI(db);
            });
    } catch (const xbase::Error&) {
        messages.show(MsgType::Warning, ImportFailedMessage, MsgButtons::Ok);
        progress.ShowProgress(false, "");
        return false;
    }
    progress.ShowProgress(false, "");
    return true;
}

} // namespace plr
