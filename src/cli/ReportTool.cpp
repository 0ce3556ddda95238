/*
 * Implements `plrtool report`. The constructor registers the subcommand and binds its options to
 * members that CLI11 fills during parse. run checks the option combinations before touching any
 * data, then, inside RunOnBooks, checks the chosen folders and account, reads the settings and
 * runs the report command with a ReportRun. The run's callbacks supply the folders, the account
 * record and the output: aligned, tab or CSV text to the terminal or a file, or pages and chart
 * drawn with Qt.
 */
#include "ReportTool.h"

#include "LedgerCommands.h"
#include "ToolError.h"
#include "data/Convert.h"
#include "data/Cp1252.h"
#include "ledger/Accounts.h"
#include "ledger/Folders.h"
#include "ledger/LedgerTexts.h"
#include "reports/Export.h"
#include "reports/ProfitChart.h"
#include "reports/ReportCommands.h"
#include "reports/ReportPainter.h"

#include <QApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QPageLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace plr::cli {

namespace {

// Order of ReportCommands; the same list serves the help text and the IsMember check.
std::vector<std::string> reportNames() {
    std::vector<std::string> names;
    for (const ReportCommand& command : ReportCommands())
        names.emplace_back(command.name);
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// pdf and png also map to AlignedText; that mode is not used for them, since drawn formats take
// the drawing path.
ExportMode exportMode(const std::string& format) {
    if (format == "asc")
        return ExportMode::TabDelimited;
    if (format == "csv")
        return ExportMode::Csv;
    return ExportMode::AlignedText;
}

bool drawnFormat(const std::string& format) {
    return format == "pdf" || format == "png";
}

// The PDF pages and the chart are drawn with Qt, which needs an application object; without
// a desktop it draws on the offscreen platform.
class DrawingApplication {
  public:
    // Nothing is created when an application object already exists, such as one made by a test or
    // a desktop run. The filter rule is set before construction so notes printed while the
    // platform starts are already silenced.
    DrawingApplication() {
        if (QCoreApplication::instance())
            return;
        // Qt's own notes about the desktop it does not need (no runtime directory on a
        // server) are no news to the user of a command-line tool.
        QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
        application_.emplace(argc_, argv_);
    }

  private:
    // argc and argv must stay valid while the QApplication exists, so they are members declared
    // before application_, which is therefore destroyed before them.
    char name_[8] = "plrtool";
    char platformOption_[10] = "-platform";
    char platform_[10] = "offscreen";
    char* argv_[4] = {name_, platformOption_, platform_, nullptr};
    int argc_ = 3;
    std::optional<QApplication> application_;
};

// The report font of the settings, as the program takes it: the name and size set on the
// Program Setup page, else the default font.
QFont reportFont(const SetupRecord& settings) {
    // A blank name or a size of 0 or less keeps the application's default font for that part. The
    // stored name is Windows-1252 and is converted before Qt sees it.
    QFont font = QApplication::font();
    const std::string name(Trimmed(settings.FontName));
    if (!name.empty())
        font.setFamily(QString::fromStdString(Cp1252ToUtf8(name)));
    if (settings.FontSize > 0)
        font.setPointSize(settings.FontSize);
    return font;
}

// Writes the pages (pdf) or the profit chart (png) of the finished document.
void drawReport(const ReportDocument& doc, const std::string& format, const SetupRecord& settings,
                const std::string& file) {
    // Only pdf and png reach here, so anything other than pdf draws the chart.
    QString error;
    const QString name = QString::fromStdString(file);
    const bool written =
        format == "pdf" ? WriteReportPdf(doc, reportFont(settings),
                                         DefaultReportPageLayout(QLocale::system()), name, error)
                        : SaveProfitChart(doc, name, ChartFormat::Png, error);
    if (!written)
        throw ToolError("Unable to save to: " + file + " (" + error.toStdString() + ")");
}

// Any calendar date is taken, with no century window check.
DateTime dateArgument(const std::string& text) {
    const std::chrono::year_month_day date = IsoDateArgument(text);
    return EncodeDate(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                      static_cast<int>(unsigned(date.day())));
}

// The period of --from and --through; what is not given is the current month's.
ReportPeriod periodArguments(const std::string& from, const std::string& through) {
    ReportPeriod period;
    DefaultPeriod(period, Now());
    if (!from.empty())
        period.PeriodFrom = dateArgument(from);
    if (!through.empty())
        period.PeriodThrough = dateArgument(through);
    return period;
}

// The folder numbers of --folders in ascending order, each once; nothing for "all".
std::optional<std::vector<int>> folderArguments(const std::string& text) {
    if (text == "all")
        return std::nullopt;
    std::vector<int> numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma - start);
        int number = 0;
        if (!TryStrToInt(Trimmed(part), number) || number < 0)
            throw ToolError("--folders takes all or folder numbers like 1,3,4; '" + part +
                            "' is no folder number");
        numbers.push_back(number);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// FindFolder returns 0 for a number with no folder. The tables are closed again only when every
// number is found.
void requireFolders(Database& db, const std::vector<int>& numbers) {
    OpenFOLDER(db);
    for (int number : numbers)
        if (FindFolder(db, number) == 0)
            throw ToolError("there is no folder " + std::to_string(number) +
                            " (plrtool folder list lists them)");
    db.Code4Handle.closeAll();
}

// Folders in the order ListFolders gives them. It is called lazily, only when the report asks for
// its folders and --folders was all.
std::vector<int> allFolders(Database& db) {
    std::vector<int> numbers;
    for (const FolderListRow& folder : ListFolders(db))
        numbers.push_back(folder.number);
    return numbers;
}

// The record number of the account the report is about, as the account list gives it.
long requireAccount(Database& db, const AccountKindRow& kind, int number) {
    kind.open(db);
    const long recNo = FindAccount(db, kind, number);
    db.Code4Handle.closeAll();
    if (recNo == 0)
        throw ToolError("there is no " + std::string(kind.name) + " account " +
                        std::to_string(number) + " (plrtool account list --kind " +
                        std::string(kind.code) + " lists them)");
    return recNo;
}

// The settings record, as the program reads it at start-up: the period reports count the
// fiscal year from its start month and day.
void readSettings(Database& db) {
    OpenPLR1(db);
    LoadPLR1(db);
    db.Code4Handle.closeAll();
}

} // namespace

// NAME is required and must be one of the report names. --lines is checked to be positive; its
// default of 60 is stated only in the help text.
ReportTool::ReportTool(CLI::App& app, const std::string& dir) : dir_(dir) {
    command_ = app.add_subcommand(
        "report", "Build a report as the report commands of the program do, and write it out");
    const std::vector<std::string> names = reportNames();
    command_->add_option("NAME", name_, "The report: " + joined(names))
        ->required()
        ->check(CLI::IsMember(names));
    command_->add_option("--from", from_,
                         "First day of the period, as 2026-03-01 (default: the first day of "
                         "the current month)");
    command_->add_option("--through", through_,
                         "Last day of the period, as 2026-03-31 (default: the last day of the "
                         "current month)");
    command_->add_option("--folders", folders_,
                         "all (default) or the folder numbers to include, as 1,3,4");
    command_->add_option("--account", account_,
                         "The account of an account report (expense-account, income-account)");
    command_
        ->add_option("--format", format_,
                     "txt (default): aligned text; asc: tab-delimited; csv; pdf: the printed "
                     "pages; png: the chart of a profit report")
        ->check(CLI::IsMember({"txt", "asc", "csv", "pdf", "png"}));
    command_->add_option("--output", output_, "The file to write (default: standard output)");
    command_->add_option("--lines", lines_, "Lines a page holds, its header included (default: 60)")
        ->check(CLI::PositiveNumber);
}

// Every option combination is refused before any Qt object is made or any table is opened.
int ReportTool::run(std::ostream& out, Progress& progress) const {
    const ReportCommand& command = *FindReportCommand(name_);
    const ExportMode mode = exportMode(format_);
    if (drawnFormat(format_) && output_.empty())
        throw ToolError("the " + format_ + " format needs --output FILE");
    if (format_ == "png" && name_ != "weekly-profit" && name_ != "monthly-profit")
        throw ToolError("only the weekly-profit and monthly-profit reports have a chart (png)");
    // Lives until run returns, so it outlasts the drawing done inside showReport.
    std::optional<DrawingApplication> application;
    if (drawnFormat(format_))
        application.emplace();
    ReportPeriod period = periodArguments(from_, through_);
    const std::optional<std::vector<int>> folders = folderArguments(folders_);
    if (command.account && account_.empty())
        throw ToolError("the " + name_ + " report needs --account, the number of an " +
                        std::string(command.account->name) + " account");
    if (!command.account && !account_.empty())
        throw ToolError("the " + name_ + " report is about no account; --account is for " +
                        "the account reports");

    // Order inside the run: folders, account, settings, then the report; the first missing folder
    // or account stops it before the report is built.
    return RunOnBooks(dir_, [&](Database& db) {
        if (folders)
            requireFolders(db, *folders);
        const long accountRecNo =
            command.account ? requireAccount(db, *command.account, AccountNumberArgument(account_))
                            : 0;
        readSettings(db);

        ReportDocument doc;
        // Without a go-ahead, any question the report asks is answered No or Cancel and remembered
        // for refuse().
        CommandLineMessages messages(out, false);
        bool written = false;
        // The ReportRun is filled field by field; the report calls these callbacks when it needs
        // folders, the account or output.
        ReportRun run{
            .db = db,
            .doc = doc,
            .period = period,
            .setup = {lines_, Locale::Default(), Now()},
            .progress = progress,
            .messages = messages,
            .chooseFolders = [&] { return folders ? *folders : allFolders(db); },
            .pickAccount = [accountRecNo](const AccountKindRow&) { return accountRecNo; },
            .showReport =
                [&] {
                    // Drawn formats go to the file; text formats go to the terminal when no
                    // --output is given, otherwise to the file.
                    if (drawnFormat(format_)) {
                        drawReport(doc, format_, db.SetupBuf, output_);
                        out << "Wrote the " << name_ << " report to " << output_ << ".\n";
                    } else if (output_.empty()) {
                        WriteReport(doc, mode, out);
                    } else {
                        std::string error;
                        if (!ExportReportToFile(doc, mode, output_, error))
                            throw ToolError("Unable to save to: " + output_ + " (" + error + ")");
                        out << "Wrote the " << name_ << " report to " << output_ << ".\n";
                    }
                    written = true;
                },
            .SelectedFolders = {},
        };
        RunReportCommand(command, run);
        // A report that ended without showing anything refuses with the last notice or question it
        // gave, so the exit code is 1.
        if (!written)
            messages.refuse();
    });
}

} // namespace plr::cli
