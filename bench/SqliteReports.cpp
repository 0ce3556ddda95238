#include "SqliteReports.h"

#include "data/Convert.h"
#include "reports/TransactionRecords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace plr::bench {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema =
    "CREATE TABLE acc(accno INTEGER PRIMARY KEY, acdesc TEXT NOT NULL, acded INTEGER NOT NULL);"
    "CREATE TABLE acci(accno INTEGER PRIMARY KEY, acdesc TEXT NOT NULL, acded INTEGER NOT NULL);"
    "CREATE TABLE exp5(expdate INTEGER NOT NULL, checkno INTEGER NOT NULL,"
    " accno INTEGER NOT NULL, folno INTEGER NOT NULL, payto TEXT NOT NULL,"
    " amount INTEGER NOT NULL, ememo TEXT NOT NULL, archive INTEGER NOT NULL);"
    "CREATE TABLE inc5(incacc INTEGER NOT NULL, incdate INTEGER NOT NULL,"
    " incdesc TEXT NOT NULL, incamt INTEGER NOT NULL, folno INTEGER NOT NULL,"
    " incimp INTEGER NOT NULL, archive INTEGER NOT NULL);";

// Made after the rows are in, as a bulk load is best done.
constexpr const char* kIndexes = "CREATE INDEX exp5_date ON exp5(expdate, accno);"
                                 "CREATE INDEX exp5_account ON exp5(accno, expdate);"
                                 "CREATE INDEX inc5_date ON inc5(incdate);"
                                 "CREATE INDEX inc5_account ON inc5(incacc, incdate);"
                                 "ANALYZE;";

long Day(DateTime date) {
    return static_cast<long>(date);
}

std::string_view TrimmedRight(std::string_view text) {
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Every record of the table in record order, loaded into its buffer; deleted records are
// left out, as the tags leave them out.
template <class Insert> void ForEachRecord(xbase::Data4& data, Insert insert) {
    const long count = data.recCount();
    for (long recNo = 1; recNo <= count; ++recNo) {
        if (data.go(recNo) != xbase::r4success)
            throw std::runtime_error(data.alias() + ": cannot read record " +
                                     std::to_string(recNo));
        if (!data.deleted())
            insert(recNo);
    }
}

void CopyAccounts(Connection& sql, Database& db, const AccountTable& table, void (*load)(Database&),
                  const AccountRecord& buffer, std::string_view name) {
    Statement insert(sql, "INSERT INTO " + std::string(name) + " VALUES (?1, ?2, ?3)");
    ForEachRecord(*table.data, [&](long) {
        load(db);
        insert.bind(1, buffer.AccNo);
        insert.bind(2, TrimmedRight(buffer.AcDesc));
        insert.bind(3, buffer.AcDed ? 1 : 0);
        insert.step();
        insert.reset();
    });
}

// The record numbers become the rowids, so that records of one day (and one account) are
// in the same order on both sides.
void CopyExpenses(Connection& sql, Database& db) {
    Statement insert(sql, "INSERT INTO exp5(rowid, expdate, checkno, accno, folno, payto, amount,"
                          " ememo, archive) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    const ExpenseRecord& r = db.ExpBuf;
    ForEachRecord(*db.EXP5.data, [&](long recNo) {
        LoadEXP5(db);
        insert.bind(1, recNo);
        insert.bind(2, Day(r.ExpDate));
        insert.bind(3, static_cast<long>(r.CheckNo));
        insert.bind(4, r.AccNo);
        insert.bind(5, r.FolNo);
        insert.bind(6, TrimmedRight(r.PayTo));
        insert.bind(7, static_cast<long>(Cents(r.Amount)));
        insert.bind(8, TrimmedRight(r.EMemo));
        insert.bind(9, r.Archive ? 1 : 0);
        insert.step();
        insert.reset();
    });
}

void CopyIncome(Connection& sql, Database& db) {
    Statement insert(sql, "INSERT INTO inc5(rowid, incacc, incdate, incdesc, incamt, folno,"
                          " incimp, archive) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    const IncomeRecord& r = db.IncBuf;
    ForEachRecord(*db.INC5.data, [&](long recNo) {
        LoadINC5(db);
        insert.bind(1, recNo);
        insert.bind(2, r.IncAcc);
        insert.bind(3, Day(r.IncDate));
        insert.bind(4, TrimmedRight(r.IncDesc));
        insert.bind(5, static_cast<long>(Cents(r.IncAmt)));
        insert.bind(6, r.FolNo);
        insert.bind(7, r.IncImp ? 1 : 0);
        insert.bind(8, r.Archive ? 1 : 0);
        insert.step();
        insert.reset();
    });
}

// ---- The document, laid out as the builders lay theirs out

std::vector<std::string> Titles(std::string_view reportName, const SqliteReportRun& run) {
    const Locale& locale = run.setup.locale;
    return {std::string(reportName), "for " + ShortDateText(run.from, locale) + " through " +
                                         ShortDateText(run.through, locale)};
}

// The width, titles, column codes and a heading row of the codes alone; every row then
// goes through the page check as the builders' rows do.
void StartDocument(ReportDocument& doc, const SqliteReportRun& run, std::string_view reportName,
                   int width, const std::vector<std::string>& codes) {
    doc.ReportWidth = width;
    doc.ColumnCount = static_cast<int>(codes.size()) + 1;
    doc.StartReport(run.setup);
    doc.Titles = Titles(reportName, run);
    doc.ColumnCodes = codes;
    doc.HeadingRows = {codes};
    doc.HeadingRows.front().push_back("U");
}

void NewRow(ReportDocument& doc, int lines) {
    doc.CheckPage(doc.PageLine + lines, true);
    doc.NewLine();
}

// ---- Summaries

struct Totals {
    std::int64_t period = 0;
    std::int64_t prior = 0;

    Totals& operator+=(const Totals& other) {
        period += other.period;
        prior += other.prior;
        return *this;
    }
};

void AddSummaryRow(ReportDocument& doc, std::string_view number, std::string_view name,
                   const Totals& totals) {
    const Locale& locale = doc.locale();
    NewRow(doc, 1);
    doc.WriteCell(0, number);
    doc.WriteCell(1, name);
    doc.WriteCell(2, AmountText(totals.period, locale));
    doc.WriteCell(3, AmountText(totals.prior, locale));
    doc.WriteCell(4, AmountText(totals.period + totals.prior, locale));
    doc.MarkDataRow();
}

// ---- Profit

struct ProfitSums {
    std::array<std::int64_t, 4> sums{}; // taxable income, deductible expenses, nontaxable
                                        // income, nondeductible expenses

    ProfitSums& operator+=(const ProfitSums& other) {
        for (std::size_t i = 0; i < sums.size(); ++i)
            sums[i] += other.sums[i];
        return *this;
    }
};

void AddProfitRow(ReportDocument& doc, DateTime rowDate, std::string_view label,
                  const ProfitSums& p) {
    const auto [taxableIncome, deductible, nontaxableIncome, nondeductible] = p.sums;
    const std::int64_t taxableProfit = taxableIncome - deductible;
    const Locale& locale = doc.locale();
    NewRow(doc, 1);
    doc.WriteCell(0, label);
    doc.WriteCell(1, AmountText(taxableIncome, locale));
    doc.WriteCell(2, AmountText(deductible, locale));
    doc.WriteCell(3, AmountText(taxableProfit, locale));
    doc.WriteCell(4, AmountText(nontaxableIncome, locale));
    doc.WriteCell(5, AmountText(nondeductible, locale));
    doc.WriteCell(6, AmountText(taxableProfit + nontaxableIncome - nondeductible, locale));
    doc.MarkDataRow(rowDate);
}

// ---- General ledger

struct LedgerSums {
    std::int64_t credit = 0;
    std::int64_t debit = 0;

    LedgerSums& operator+=(const LedgerSums& other) {
        credit += other.credit;
        debit += other.debit;
        return *this;
    }
};

void AddLedgerRow(ReportDocument& doc, std::string_view date, std::string_view description,
                  const LedgerSums& amounts, std::int64_t balance) {
    const Locale& locale = doc.locale();
    NewRow(doc, 1);
    doc.WriteCell(0, date);
    doc.WriteCell(1, description);
    if (amounts.credit != 0)
        doc.WriteCell(2, AmountText(amounts.credit, locale));
    if (amounts.debit != 0)
        doc.WriteCell(3, AmountText(amounts.debit, locale));
    doc.WriteCell(4, AmountText(balance, locale));
}

void AddLedgerTotalsRow(ReportDocument& doc, std::string_view label, const LedgerSums& sums,
                        std::int64_t balance) {
    AddLedgerRow(doc, "", label, sums, balance);
    doc.MarkDataRow();
}

// ---- The queries; folders is the list of the chosen folders, "(1, 2, ...)"

// Where the expense and the income summary differ.
struct SummaryKind {
    std::string_view reportName;
    std::string_view accounts;
    std::string_view records;
    std::string_view accountColumn;
    std::string_view dateColumn;
    std::string_view amountColumn;
    std::array<std::string_view, 2> subheadings; // flagged accounts first
};

const SummaryKind kExpenseSummary{"Expense Summary Report",
                                  "acc",
                                  "exp5",
                                  "accno",
                                  "expdate",
                                  "amount",
                                  {"Deductible Expenses", "Non-Deductible Expenses"}};

const SummaryKind kIncomeSummary{"Income Summary Report",
                                 "acci",
                                 "inc5",
                                 "incacc",
                                 "incdate",
                                 "incamt",
                                 {"Taxable Income", "Non-Taxable Income"}};

// Per account of the kind with records from the fiscal start through the period's end in
// the chosen folders: its flag, the period's sum and the sum before the period. Accounts
// with both sums zero are left out; the flagged accounts come first, each group in account
// order. ?1 fiscal start, ?2 period from, ?3 period through.
std::string SummarySql(const SummaryKind& k, const std::string& folders) {
    const std::string date = "t." + std::string(k.dateColumn);
    const std::string amount = "t." + std::string(k.amountColumn);
    return "SELECT a.accno, a.acdesc, a.acded,"
           " SUM(CASE WHEN " +
           date + " >= ?2 THEN " + amount +
           " ELSE 0 END) AS period,"
           " SUM(CASE WHEN " +
           date + " < ?2 THEN " + amount +
           " ELSE 0 END) AS prior"
           " FROM " +
           std::string(k.accounts) + " a JOIN " + std::string(k.records) + " t ON t." +
           std::string(k.accountColumn) + " = a.accno WHERE " + date +
           " BETWEEN ?1 AND ?3 AND t.folno IN " + folders +
           " GROUP BY a.accno HAVING period <> 0 OR prior <> 0"
           " ORDER BY a.acded DESC, a.accno";
}

// ?1 period from, ?2 period through.
std::string DetailSql(const std::string& folders) {
    return "SELECT expdate, checkno, accno, payto, amount, ememo FROM exp5"
           " WHERE expdate BETWEEN ?1 AND ?2 AND folno IN " +
           folders + " ORDER BY expdate, accno";
}

// Per week from the period's first day (bucket 0) that has records of the chosen folders:
// the four sums by the flags of the records' accounts; records of an account that does
// not exist count as non-taxable or non-deductible. ?1 period from, ?2 period through.
std::string ProfitSql(const std::string& folders) {
    return "SELECT bucket, SUM(ti), SUM(de), SUM(ni), SUM(nd) FROM ("
           " SELECT (i.incdate - ?1) / 7 AS bucket,"
           "  CASE WHEN a.acded THEN i.incamt ELSE 0 END AS ti, 0 AS de,"
           "  CASE WHEN a.acded THEN 0 ELSE i.incamt END AS ni, 0 AS nd"
           "  FROM inc5 i LEFT JOIN acci a ON a.accno = i.incacc"
           "  WHERE i.incdate BETWEEN ?1 AND ?2 AND i.folno IN " +
           folders +
           " UNION ALL"
           " SELECT (e.expdate - ?1) / 7, 0, CASE WHEN a.acded THEN e.amount ELSE 0 END,"
           "  0, CASE WHEN a.acded THEN 0 ELSE e.amount END"
           "  FROM exp5 e LEFT JOIN acc a ON a.accno = e.accno"
           "  WHERE e.expdate BETWEEN ?1 AND ?2 AND e.folno IN " +
           folders + ") GROUP BY bucket ORDER BY bucket";
}

// Per kind (0 income, 1 expenses), the sums of the chosen folders' records before the
// period: before the fiscal start and from it on. ?1 fiscal start, ?2 period from.
//
// A ledger is mostly run on a recent period, so that nearly every record is before it:
// reading the tables straight through takes a third of the time of the planner's choice,
// the date index and a lookup of each row.
std::string OpeningSql(const std::string& folders) {
    return "SELECT 0, SUM(CASE WHEN incdate < ?1 THEN incamt ELSE 0 END),"
           " SUM(CASE WHEN incdate >= ?1 THEN incamt ELSE 0 END)"
           " FROM inc5 NOT INDEXED WHERE incdate < ?2 AND folno IN " +
           folders +
           " UNION ALL"
           " SELECT 1, SUM(CASE WHEN expdate < ?1 THEN amount ELSE 0 END),"
           " SUM(CASE WHEN expdate >= ?1 THEN amount ELSE 0 END)"
           " FROM exp5 NOT INDEXED WHERE expdate < ?2 AND folno IN " +
           folders;
}

// The period's records of the chosen folders merged in date order, income before
// expenses on one day (expenses of a day by account, as the date index orders them), with
// the running sum of credits less debits. ?1 period from, ?2 period through.
std::string LedgerRowsSql(const std::string& folders) {
    return "SELECT day, description, credit, debit,"
           " SUM(credit - debit) OVER (ORDER BY day, kind, account, seq"
           "  ROWS UNBOUNDED PRECEDING)"
           " FROM ("
           " SELECT incdate AS day, 0 AS kind, 0 AS account, rowid AS seq,"
           "  incdesc AS description, incamt AS credit, 0 AS debit"
           "  FROM inc5 WHERE incdate BETWEEN ?1 AND ?2 AND folno IN " +
           folders +
           " UNION ALL"
           " SELECT expdate, 1, accno, rowid, payto, 0, amount"
           "  FROM exp5 WHERE expdate BETWEEN ?1 AND ?2 AND folno IN " +
           folders + ") ORDER BY day, kind, account, seq";
}

// "(1, 2, ...)"
std::string FolderList(const std::vector<int>& folders) {
    std::string list;
    for (int folNo : folders)
        list += (list.empty() ? "" : ", ") + std::to_string(folNo);
    return "(" + list + ")";
}

void Summary(Connection& db, const std::string& folders, const SummaryKind& kind,
             const SqliteReportRun& run, ReportDocument& doc) {
    StartDocument(doc, run, kind.reportName, 76, {"R05", "L07", "R50", "R63", "R76"});
    Statement rows(db, SummarySql(kind, folders));
    rows.bind(1, Day(run.fiscalStart));
    rows.bind(2, Day(run.from));
    rows.bind(3, Day(run.through));
    std::size_t section = 0;
    Totals sectionTotals;
    Totals grand;
    // As the builder does: a section's total only under some row (an empty first section
    // has none, an empty second one a total of zeros).
    const auto closeSection = [&] {
        if (doc.LastRow >= 0)
            AddSummaryRow(doc, "", "Total " + std::string(kind.subheadings[section]),
                          sectionTotals);
        grand += sectionTotals;
        sectionTotals = {};
        ++section;
    };
    while (rows.step()) {
        const std::size_t rowSection = rows.integer(2) != 0 ? 0 : 1;
        while (section < rowSection)
            closeSection();
        const Totals totals{rows.integer64(3), rows.integer64(4)};
        AddSummaryRow(doc, std::to_string(rows.integer(0)), rows.text(1), totals);
        sectionTotals += totals;
    }
    while (section < kind.subheadings.size())
        closeSection();
    if (doc.LastRow >= 0) {
        doc.NewLine();
        AddSummaryRow(doc, "", "GRAND TOTAL", grand);
    }
}

} // namespace

void CreateReportDatabase(const fs::path& file, Database& db) {
    fs::remove(file);
    Connection sql(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sql.exec(kSchema);
    sql.exec("BEGIN");
    CopyAccounts(sql, db, db.ACC, LoadACC, db.AccBuf, "acc");
    CopyAccounts(sql, db, db.ACCI, LoadACCI, db.AcciBuf, "acci");
    CopyExpenses(sql, db);
    CopyIncome(sql, db);
    sql.exec("COMMIT");
    sql.exec(kIndexes);
}

SqliteReports::SqliteReports(const fs::path& file, const std::vector<int>& folders)
    : db_(file, SQLITE_OPEN_READWRITE), folderList_(FolderList(folders)) {
    // Sorts (the ledger's merge) in memory, as our side builds everything in memory.
    db_.exec("PRAGMA temp_store = MEMORY");
}

void SqliteReports::ExpenseSummary(const SqliteReportRun& run, ReportDocument& doc) {
    Summary(db_, folderList_, kExpenseSummary, run, doc);
}

void SqliteReports::IncomeSummary(const SqliteReportRun& run, ReportDocument& doc) {
    Summary(db_, folderList_, kIncomeSummary, run, doc);
}

void SqliteReports::ExpenseDetail(const SqliteReportRun& run, ReportDocument& doc) {
    StartDocument(doc, run, "Expense Detail Report", 67, {"L00", "R19", "R24", "L26", "R67"});
    Statement rows(db_, DetailSql(folderList_));
    rows.bind(1, Day(run.from));
    rows.bind(2, Day(run.through));
    std::int64_t total = 0;
    const Locale& locale = doc.locale();
    while (rows.step()) {
        const DateTime date = static_cast<DateTime>(rows.integer64(0));
        const std::int64_t cents = rows.integer64(4);
        // Room for the memo line on every row, as the builder asks for it.
        NewRow(doc, 2);
        doc.WriteCell(0, RowDateText(doc, date));
        doc.WriteCell(1, std::to_string(rows.integer64(1)));
        doc.WriteCell(2, std::to_string(rows.integer(2)));
        doc.WriteCell(3, rows.text(3));
        doc.WriteCell(4, AmountText(cents, locale));
        doc.MarkDataRow(date);
        if (const std::string_view memo = rows.text(5); !memo.empty()) {
            doc.NewLine();
            doc.WriteCell(3, memo);
            doc.MarkContinuationRow();
        }
        total += cents;
    }
    NewRow(doc, 2);
    doc.WriteCell(0, "TOTAL EXPENSES");
    doc.WriteCell(1, "");
    doc.WriteCell(2, "");
    doc.WriteCell(3, "");
    doc.WriteCell(4, AmountText(total, locale));
    doc.MarkDataRow();
}

void SqliteReports::WeeklyProfit(const SqliteReportRun& run, ReportDocument& doc) {
    StartDocument(doc, run, "Profit Report", 99, {"L00", "R29", "R43", "R57", "R71", "R85", "R99"});
    Statement buckets(db_, ProfitSql(folderList_));
    buckets.bind(1, Day(run.from));
    buckets.bind(2, Day(run.through));
    bool more = buckets.step();
    ProfitSums totals;
    long bucket = 0;
    for (DateTime start = run.from; start <= run.through; start += 7, ++bucket) {
        const DateTime end = std::min(start + 6, run.through);
        ProfitSums sums;
        if (more && buckets.integer64(0) == bucket) {
            for (std::size_t i = 0; i < sums.sums.size(); ++i)
                sums.sums[i] = buckets.integer64(static_cast<int>(i) + 1);
            more = buckets.step();
        }
        AddProfitRow(doc, end, RowDateText(doc, end), sums);
        totals += sums;
    }
    AddProfitRow(doc, 0, "Totals", totals);
}

void SqliteReports::GeneralLedger(const SqliteReportRun& run, ReportDocument& doc) {
    StartDocument(doc, run, "General Ledger", 73, {"L00", "L10", "R50", "R61", "R73"});
    LedgerSums prior;
    LedgerSums fiscal;
    {
        Statement opening(db_, OpeningSql(folderList_));
        opening.bind(1, Day(run.fiscalStart));
        opening.bind(2, Day(run.from));
        while (opening.step()) {
            const auto column = opening.integer(0) == 0 ? &LedgerSums::credit : &LedgerSums::debit;
            prior.*column = opening.integer64(1);
            fiscal.*column = opening.integer64(2);
        }
    }
    const std::int64_t priorBalance = prior.credit - prior.debit;
    AddLedgerTotalsRow(doc, "Prior Year Totals", prior, priorBalance);
    const std::int64_t openingBalance = priorBalance + fiscal.credit - fiscal.debit;
    AddLedgerTotalsRow(doc, "Fiscal YTD Totals", fiscal, openingBalance);
    doc.SetAttribute("U");

    LedgerSums totals = prior;
    totals += fiscal;
    std::int64_t balance = openingBalance;
    Statement rows(db_, LedgerRowsSql(folderList_));
    rows.bind(1, Day(run.from));
    rows.bind(2, Day(run.through));
    while (rows.step()) {
        const DateTime date = static_cast<DateTime>(rows.integer64(0));
        const LedgerSums amounts{rows.integer64(2), rows.integer64(3)};
        totals += amounts;
        balance = openingBalance + rows.integer64(4);
        AddLedgerRow(doc, RowDateText(doc, date), rows.text(1), amounts, balance);
        doc.MarkDataRow(date);
    }
    doc.SetAttribute("U");
    AddLedgerTotalsRow(doc, "Fiscal YTD Totals", totals, balance);
}

std::string SqliteReports::QueryPlans() {
    const std::pair<std::string_view, std::string> queries[] = {
        {"expense summary", SummarySql(kExpenseSummary, folderList_)},
        {"income summary", SummarySql(kIncomeSummary, folderList_)},
        {"expense detail", DetailSql(folderList_)},
        {"weekly profit", ProfitSql(folderList_)},
        {"ledger opening sums", OpeningSql(folderList_)},
        {"ledger rows", LedgerRowsSql(folderList_)},
    };
    std::string plans;
    for (const auto& [name, sql] : queries) {
        plans += std::string(name) + ":\n";
        Statement plan(db_, "EXPLAIN QUERY PLAN " + sql);
        while (plan.step())
            plans += "  " + std::string(plan.text(3)) + "\n";
    }
    return plans;
}

} // namespace plr::bench
