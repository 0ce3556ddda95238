// The income and expense lists on their own, shown offscreen on a data directory: which
// records they list and in what order, the row they open on, the texts of a row, the empty
// list and the commands; and, on a list of a million rows held in memory, that the grid reads
// only the rows it shows and survives a row that cannot be read.
#include "ui/AppState.h"
#include "ledger/Entries.h"
#include "ledger/PickExpU.h"
#include "ledger/PickIncU.h"

#include "LedgerWindows.h"

#include <QHeaderView>
#include <QTest>

#include <memory>
#include <numeric>
#include <set>

namespace plr {
namespace {

using test::Child;
using test::Click;
using test::Grid;
using test::GridCells;
using test::GridHeadings;
using test::GridRows;

using Maker = std::unique_ptr<PickListForm> (*)(Database&, PickChoices&, AppState&, EventGuard&);

// Instantiated once per list class so that Kind::make can hold a plain function pointer of type
// Maker and build the right list without a switch on the kind.
template <class List>
std::unique_ptr<PickListForm> Make(Database& db, PickChoices& choices, AppState& state,
                                   EventGuard& guard) {
    return std::make_unique<List>(db, choices, state, guard);
}

// What differs between the kinds, as the tests see it.
struct Kind {
    const char* name;
    // Its openAll opens the kind's tables, and show() calls it before every list it builds.
    const EntryKindRow* row;
    Maker make;
    // Pointer to the PickChoices field for this kind; show() writes it before opening a list, and
    // the tests read it back after Select, New or Exit.
    long PickChoices::*choice;
    // Table name handed to AppendRecords, so each kind's records go to their own file.
    const char* table;
    const char* objectName;
    const char* caption;
    // Object names of the Select, New and Exit buttons, which differ between the two kinds.
    PickButtonNames buttons;
    // The record's fields: date, account, amount, text.
    const char* date;
    const char* account;
    const char* amount;
    const char* text;
    // Expected grid headings in column order; the income list ends with a column whose heading is
    // empty.
    QStringList headings;
    // Least width of each column; the layout may widen a column for its heading or its text but
    // never narrow it below this.
    std::vector<int> widths;
    // Index of "RecNo" in headings (income 4, expense 6), used to read each row's record number
    // back.
    int recNoColumn;
};

const Kind kinds[] = {
    {"income",
     &IncomeEntries,
     Make<TPickInc>,
     &PickChoices::IncomeChoice,
     "INC5",
     "TPickInc",
     "Select Item",
     {"Button1", "Button2", "Button3"},
     "IncDate",
     "IncAcc",
     "IncAmt",
     "IncDesc",
     {"Date", "Folder", "Amount", "Description", "RecNo", ""},
     {64, 48, 96, 240, 80, 64},
     4},
    {"expense",
     &ExpenseEntries,
     Make<TPickExp>,
     &PickChoices::ExpenseChoice,
     "EXP5",
     "TPickExp",
     "Select Expense",
     {"BtnSelect", "BtnNew", "BtnExit"},
     "ExpDate",
     "AccNo",
     "Amount",
     "PayTo",
     {"Date", "Acc#", "Fol#", "Check#", "Amount", "Paid To", "RecNo"},
     {64, 32, 32, 64, 72, 240, 80},
     6},
};

// References into kinds, so a test can tell the kinds apart by address, as in &kind == &expense.
const Kind& income = kinds[0];
const Kind& expense = kinds[1];

// Filled positionally: date as an eight-digit year-month-day string, folder, then optional
// account, archived, deleted, amount, text and check number. For example {"20260305", 2, 1, true}
// is folder 2, account 1, archived.
struct Entry {
    const char* dtos;
    int folder;
    int account = 1;
    bool archived = false;
    bool deleted = false;
    double amount = 10;
    const char* text = "";
    int checkNo = 0; // expenses only
};

// Records are appended in the order given, so an entry's 1-based position is its record number, as
// the numbered comments in the tests assume.
void AddEntries(const std::filesystem::path& dir, const Kind& kind,
                const std::vector<Entry>& entries) {
    std::vector<test::TestRecord> records;
    for (const Entry& e : entries) {
        // std::to_string prints the amount with six decimals, so 1234.5 is stored as
        // "1234.500000"; the lists must reformat it themselves.
        test::FieldValues values = {{kind.date, e.dtos},
                                    {kind.account, std::to_string(e.account)},
                                    {"FolNo", std::to_string(e.folder)},
                                    {kind.amount, std::to_string(e.amount)},
                                    {kind.text, e.text},
                                    {"Archive", e.archived ? "T" : "F"}};
        // Only the expense table has a CheckNo field.
        if (&kind == &expense)
            values.push_back({"CheckNo", std::to_string(e.checkNo)});
        // A deleted entry is still written, flagged, so it uses up a record number and the records
        // after it keep their positions.
        records.push_back({values, e.deleted});
    }
    test::AppendRecords(dir, kind.table, records);
}

// Description cells come padded with spaces to 30 characters; leftJustified pads and does not cut
// a longer text.
QString Padded(const char* text) {
    return QString::fromLatin1(text).leftJustified(30);
}

class EntryLists : public test::LedgerWindowsTest {
  protected:
    // The list is destroyed before the tables are closed, because it reads from them.
    void TearDown() override {
        list.reset();
        db.Code4Handle.closeAll();
    }

    // The kind's list shown on its open tables with the folder filter and the choice.
    PickListForm& show(const Kind& kind, int folderFilter, long choice) {
        // Drops the previous list and closes every table, so each show reopens the files and sees
        // records appended since the last one.
        list.reset();
        db.Code4Handle.closeAll();
        kind.row->openAll(db);
        // A filter of -1 lists every folder, as the first case below shows.
        state.FolderFilter = folderFilter;
        choices.*kind.choice = choice;
        // The choice has to be set before construction, because the list picks its opening row
        // from it.
        list = kind.make(db, choices, state, guard);
        list->show();
        return *list;
    }
    // The record numbers of the rows, as their RecNo cells show them.
    std::vector<long> listed(const Kind& kind) {
        // row.value yields an empty string for a missing column, and that reads as record number
        // 0.
        std::vector<long> recNos;
        for (const QStringList& row : GridCells(*list))
            recNos.push_back(row.value(kind.recNoColumn).toLong());
        return recNos;
    }

    AppState state;
    std::unique_ptr<PickListForm> list;
};

// ---- Which records, in what order ------------------------------------------------------------

TEST_F(EntryLists, ListTheFilteredFoldersRecordsThatAreNotArchivedInDateOrder) {
    // Traced for filter -1: archived records 3 and 6 and deleted record 4 drop out, and the rest
    // sorted by date give 7 (Feb 28), 2 (Mar 1), 5 (Mar 2), 1 (Mar 10).
    const std::vector<Entry> entries = {
        {"20260310", 2},                  // 1
        {"20260301", 1},                  // 2
        {"20260305", 2, 1, true},         // 3 archived
        {"20260320", 2, 1, false, true},  // 4 deleted
        {"20260302", 2},                  // 5
        {"20260301", 3, 1, true},         // 6 archived, alone in its folder
        {"20260228", 2, 1, false, false}, // 7
    };
    struct Case {
        int filter;
        std::vector<long> recNos;
    };
    // Filter 2 keeps 7, 5, 1 of that order. Filter 1 keeps only record 2. Folder 3 holds only
    // archived record 6, so filter 3 lists nothing.
    const std::vector<Case> cases = {
        {-1, {7, 2, 5, 1}},
        {2, {7, 5, 1}},
        {1, {2}},
        {3, {}},
    };
    // Both kinds get the same entries, each in its own table, and must list them alike.
    for (const Kind& kind : kinds) {
        AddEntries(dir.path(), kind, entries);
        for (const Case& c : cases) {
            show(kind, c.filter, 0);
            EXPECT_EQ(listed(kind), c.recNos) << kind.name << " filter " << c.filter;
        }
    }
}

// Date comes first, so record 3 (Mar 9) leads. The three records of Mar 10 then follow by account:
// 2 (account 2), 4 (account 5), 1 (account 9).
TEST_F(EntryLists, ExpensesOfOneDateAreListedByAccount) {
    AddEntries(dir.path(), expense,
               {{"20260310", 1, 9}, {"20260310", 1, 2}, {"20260309", 1, 30}, {"20260310", 1, 5}});
    show(expense, -1, 0);
    EXPECT_EQ(listed(expense), (std::vector<long>{3, 2, 4, 1}));
}

// ---- What a row shows ---------------------------------------------------------------------------

TEST_F(EntryLists, ListsShowTheirCaptionHeadingsWidthsAndButtons) {
    for (const Kind& kind : kinds) {
        PickListForm& shown = show(kind, -1, 0);
        EXPECT_EQ(shown.objectName(), kind.objectName);
        EXPECT_EQ(shown.windowTitle(), kind.caption);
        EXPECT_EQ(GridHeadings(shown), kind.headings) << kind.name;
        const QTableView& grid = Grid(shown);
        const QHeaderView& header = *grid.horizontalHeader();
        // For each column: at least its declared width, wider than its heading text, and if
        // widened, by less than 20 pixels beyond the heading.
        for (int column = 0; column < kind.headings.size(); ++column) {
            // Widened only as far as the heading needs in the desktop's font.
            const int heading = header.fontMetrics().horizontalAdvance(kind.headings[column]);
            EXPECT_GE(grid.columnWidth(column), kind.widths[column]) << kind.name << column;
            EXPECT_GT(grid.columnWidth(column), heading) << kind.name << column;
            // For example, a heading measuring 40 pixels on a column declared 32 must end up
            // between 41 and 59 pixels wide. One measuring 70 on a column of 240 keeps 240.
            if (grid.columnWidth(column) > kind.widths[column]) {
                EXPECT_LT(grid.columnWidth(column), heading + 20) << kind.name << column;
            }
        }
        // Whole rows are selected, grid lines are drawn and no row-number header is shown.
        EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_TRUE(grid.showGrid());
        EXPECT_TRUE(grid.verticalHeader()->isHidden());
        for (const char* button : {kind.buttons.select, kind.buttons.create, kind.buttons.exit})
            EXPECT_TRUE(Child<QPushButton>(shown, button).isVisible()) << button;
        // The ampersands mark the Alt+S, Alt+N and Alt+X shortcuts.
        EXPECT_EQ(Child<QPushButton>(shown, kind.buttons.select).text(), "&Select");
        EXPECT_EQ(Child<QPushButton>(shown, kind.buttons.create).text(), "&New");
        EXPECT_EQ(Child<QPushButton>(shown, kind.buttons.exit).text(), "E&xit");
    }
}

// The income row shows its folder under "Folder", not its account. The expense row shows account,
// folder and check number as separate columns.
TEST_F(EntryLists, ARowShowsItsRecordWithTheAmountInTwelvePlacesAndItsRecordNumber) {
    AddEntries(dir.path(), income, {{"20260315", 2, 3, false, false, 1234.5, "Consulting"}});
    AddEntries(dir.path(), expense,
               {{"20260315", 2, 7, false, false, 1234.5, "Harbor Insurance", 123},
                {"20260316", 4, 8, false, false, -3, "Cash", 0}});
    // Amounts fill twelve characters: 1234.5 becomes 8 characters padded by 4 spaces, and -3
    // becomes 5 characters padded by 7. Dates use the default short format, so Mar 15 2026 shows
    // as 3/15/26.
    const std::map<const Kind*, std::vector<QStringList>> expected = {
        {&income, {{"3/15/26", "2", "    1,234.50", Padded("Consulting"), "1", ""}}},
        {&expense,
         {{"3/15/26", "7", "2", "123", "    1,234.50", Padded("Harbor Insurance"), "1"},
          {"3/16/26", "8", "4", "0", "       -3.00", Padded("Cash"), "2"}}},
    };
    for (const Kind& kind : kinds) {
        PickListForm& shown = show(kind, -1, 0);
        EXPECT_EQ(GridCells(shown), expected.at(&kind)) << kind.name;
        const QAbstractItemModel& model = *Grid(shown).model();
        // Masks off the vertical bits so that only the horizontal alignment is compared.
        const auto alignment = [&](int column) {
            return model.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                   Qt::AlignHorizontal_Mask;
        };
        // "Amount" is column 2 for income and column 4 for expense.
        const int amount = kind.headings.indexOf("Amount");
        EXPECT_EQ(alignment(amount), Qt::AlignRight) << kind.name;
        EXPECT_EQ(alignment(kind.recNoColumn), Qt::AlignRight) << kind.name;
        EXPECT_EQ(alignment(0), Qt::AlignLeft) << kind.name;
        EXPECT_EQ(alignment(kind.headings.indexOf(&kind == &income ? "Description" : "Paid To")),
                  Qt::AlignLeft)
            << kind.name;
    }
}

// The locale is changed on the shared state before any list is built, and each list formats with
// it.
TEST_F(EntryLists, DatesAndAmountsFollowTheLocaleAndTheirColumnsWidenToShowThem) {
    state.locale.decimalSeparator = ',';
    state.locale.thousandsSeparator = '.';
    state.locale.shortDateFormat = "dd/mm/yyyy";
    state.locale.dateSeparator = '.';
    for (const Kind& kind : kinds) {
        // The value 9999999.99 is the widest amount, so the column must widen to show
        // "9.999.999,99" in full.
        AddEntries(dir.path(), kind, {{"20260315", 2, 3, false, false, 9999999.99}});
        PickListForm& shown = show(kind, -1, 0);
        const QStringList row = GridCells(shown).at(0);
        const int amount = kind.headings.indexOf("Amount");
        EXPECT_EQ(row.value(0), "15.03.2026");
        EXPECT_EQ(row.value(amount), "9.999.999,99");
        const QTableView& grid = Grid(shown);
        for (const int column : {0, amount})
            EXPECT_GT(grid.columnWidth(column),
                      grid.fontMetrics().horizontalAdvance(row.value(column)))
                << kind.name << " column " << column;
    }
}

// ---- The row a list opens on --------------------------------------------------------------------

TEST_F(EntryLists, ListOpensOnTheChosenRecordElseOnItsLatestOrFirstRow) {
    // Each case gives a saved choice and the row the list must open on.
    struct Case {
        const char* what;
        long choice;
        int row;
    };
    // Listed in folder 2: records 3, 1, 4 in date order; record 2 is in folder 1.
    const std::vector<Case> cases = {
        {"the saved record", 1, 1},
        {"the first showing", 0, 2},
        {"a record saved into another folder", 2, 0},
        {"a record no longer there", 99, 0},
    };
    // Folder 2 holds records 1, 3 and 4. A choice of 0 opens on the last row, the latest date, and
    // a choice not listed opens on row 0.
    for (const Kind& kind : kinds) {
        AddEntries(dir.path(), kind,
                   {{"20260310", 2}, {"20260311", 1}, {"20260301", 2}, {"20260320", 2}});
        for (const Case& c : cases) {
            PickListForm& shown = show(kind, 2, c.choice);
            EXPECT_EQ(shown.currentRow(), c.row) << kind.name << ": " << c.what;
            const QModelIndexList selected = Grid(shown).selectionModel()->selectedRows();
            ASSERT_EQ(selected.size(), 1) << kind.name << ": " << c.what;
            EXPECT_EQ(selected[0].row(), c.row) << "the whole row is selected";
            // Closing by the window frame must leave the choice as it was set before the list
            // opened.
            shown.close();
            EXPECT_EQ(choices.*kind.choice, c.choice) << "the window frame changes nothing";
        }
    }
}

// ---- The commands
// --------------------------------------------------------------------------------

TEST_F(EntryLists, SelectByButtonDoubleClickOrEnterChoosesTheRowsRecord) {
    // Three ways to select, each applied to a fresh list whose current row is 1.
    const std::vector<std::pair<const char*, std::function<void(PickListForm&, const Kind&)>>>
        ways = {
            {"button", [](PickListForm& l, const Kind& k) { Click(l, k.buttons.select); }},
            {"double click",
             [](PickListForm& l, const Kind&) {
                 QTableView& grid = Grid(l);
                 // Centre of the cell in row 1, column 2, so the double click lands on the current
                 // row.
                 const QPoint cell = grid.visualRect(grid.model()->index(1, 2)).center();
                 QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
                 QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
             }},
            {"Enter",
             [](PickListForm& l, const Kind&) { QTest::keyClick(&Grid(l), Qt::Key_Return); }},
        };
    for (const Kind& kind : kinds) {
        // Listed: record 3, then 1, then 2.
        AddEntries(dir.path(), kind, {{"20260310", 1}, {"20260320", 1}, {"20260301", 1}});
        for (const auto& [way, select] : ways) {
            PickListForm& shown = show(kind, -1, 0);
            test::SetCurrentRow(shown, 1);
            select(shown, kind);
            EXPECT_EQ(choices.*kind.choice, 1) << kind.name << " " << way;
            EXPECT_FALSE(shown.isVisible()) << kind.name << " " << way;
            EXPECT_EQ(shown.result(), QDialog::Accepted) << kind.name << " " << way;
        }
    }
}

// Every list opens with a choice of 1. New must overwrite it with 0 and Exit with -1, and both
// close the list.
TEST_F(EntryLists, NewAndExitSetTheChoice) {
    for (const Kind& kind : kinds) {
        AddEntries(dir.path(), kind, {{"20260310", 1}});
        for (const auto& [button, choice] :
             {std::pair{kind.buttons.create, 0L}, std::pair{kind.buttons.exit, -1L}}) {
            PickListForm& shown = show(kind, -1, 1);
            Click(shown, button);
            EXPECT_EQ(choices.*kind.choice, choice) << kind.name << " " << button;
            EXPECT_FALSE(shown.isVisible());
        }
    }
}

// Under filter 1, record 1 is archived and record 2 sits in folder 2, so the grid has no rows.
TEST_F(EntryLists, ListWithoutRecordsShowsOnlyItsHeadingsAndOffersNewAndExit) {
    for (const Kind& kind : kinds) {
        AddEntries(dir.path(), kind, {{"20260310", 1, 1, true}, {"20260311", 2}});
        PickListForm& shown = show(kind, 1, 0);
        EXPECT_EQ(GridRows(shown), 0);
        EXPECT_EQ(GridHeadings(shown), kind.headings);
        EXPECT_FALSE(Grid(shown).isEnabled());
        EXPECT_EQ(shown.currentRow(), -1);
        EXPECT_FALSE(Child<QPushButton>(shown, kind.buttons.select).isEnabled());
        EXPECT_TRUE(Child<QPushButton>(shown, kind.buttons.create).isEnabled());
        EXPECT_TRUE(Child<QPushButton>(shown, kind.buttons.exit).isEnabled());

        // The handler is called directly, bypassing the disabled button, and Enter is sent too;
        // neither may close a list with no row to choose.
        shown.BtnSelectClick();
        QTest::keyClick(&Grid(shown), Qt::Key_Return);
        EXPECT_TRUE(shown.isVisible()) << "Select has nothing to choose";
        Click(shown, kind.buttons.create);
        EXPECT_EQ(choices.*kind.choice, 0);
        EXPECT_FALSE(shown.isVisible());
    }
}

// ---- A long list
// ----------------------------------------------------------------------------------

// A list of a million records held in memory, whose rows count the reads of their cells and
// may fail to be read.
class LongList final : public PickListForm {
  public:
    // An empty fail callback lets every read succeed; one that throws makes the read of that
    // record fail.
    LongList(EventGuard& guard, std::function<void(long recNo)> fail = {})
        : PickListForm(guard, QStringLiteral("Long"), QSize(479, 375), QSize(441, 321), nullptr),
          fail_(std::move(fail)) {}

    static constexpr long kRows = 1'000'000;
    // Written by the list's commands through choice(); the tests read 2 after Select and -1 after
    // a fatal read.
    long chosen = 0;
    // Every record number passed to cells, in order and with repeats kept, so a test can spot a
    // row read twice.
    std::vector<long> reads;

  protected:
    std::vector<GridColumn> columns() const override {
        return {{QStringLiteral("Text"), 240}, {QStringLiteral("Amount"), 96, true}, RecNoColumn()};
    }
    // Only the record numbers 1..kRows are built up front, so row r holds record r + 1. Cells are
    // fetched through the callback only when a row is drawn, and the list opens on the last row.
    PickRows readRows() override {
        PickRows rows;
        rows.recNos.resize(kRows);
        std::iota(rows.recNos.begin(), rows.recNos.end(), 1);
        rows.current = kRows - 1;
        rows.cells = [this](long recNo) {
            // Logged before fail_ runs, so a failed read is still counted.
            reads.push_back(recNo);
            if (fail_)
                fail_(recNo);
            return QStringList{QStringLiteral("Record"), QStringLiteral("  12.00"),
                               QString::number(recNo)};
        };
        return rows;
    }
    long& choice() override { return chosen; }

  private:
    std::function<void(long)> fail_;
};

TEST_F(EntryLists, ALongListReadsOnlyTheRowsItShowsAndKeepsThemForAWhile) {
    LongList shown(guard);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    QCoreApplication::processEvents();
    // Opening on the last row scrolls to the end, so fewer than 50 rows near the end may have been
    // read.
    EXPECT_EQ(shown.currentRow(), LongList::kRows - 1);
    ASSERT_FALSE(shown.reads.empty()) << "the rows on screen were read";
    EXPECT_LT(shown.reads.size(), 50u);
    EXPECT_GT(*std::min_element(shown.reads.begin(), shown.reads.end()), LongList::kRows - 50)
        << "only rows near the end";

    // Back and forth between two places: each screenful is read once.
    QTableView& grid = Grid(shown);
    // Scrolls the row to the top and repaints at once, so the rows now on screen are read before
    // the next step.
    const auto visit = [&](int row) {
        grid.scrollTo(grid.model()->index(row, 0), QAbstractItemView::PositionAtTop);
        grid.viewport()->repaint();
    };
    // The second visits to rows 500000 and 0 must reuse the rows already read. The set of distinct
    // reads then matches the log, and three screenfuls stay under 150 reads.
    visit(500'000);
    const size_t afterMiddle = shown.reads.size();
    visit(0);
    visit(500'000);
    visit(0);
    const std::set<long> distinct(shown.reads.begin(), shown.reads.end());
    EXPECT_EQ(distinct.size(), shown.reads.size()) << "a row was read twice";
    EXPECT_GT(shown.reads.size(), afterMiddle);
    EXPECT_LT(shown.reads.size(), 150u);

    // Row 1 holds record 2, so Select must write 2 to chosen.
    test::SetCurrentRow(shown, 1);
    Click(shown, "BtnSelect");
    EXPECT_EQ(shown.chosen, 2);
}

TEST_F(EntryLists, ARowThatCannotBeReadShowsAsUnreadableAndItsFailureOnce) {
    // Records 999999 and 1000000 fail, and they sit on the last two rows.
    LongList shown(guard, [](long recNo) {
        if (recNo >= LongList::kRows - 1)
            throw std::runtime_error("Cannot read record " + std::to_string(recNo));
    });
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    QCoreApplication::processEvents();
    const QAbstractItemModel& model = *Grid(shown).model();
    QStringList row;
    for (int column = 0; column < model.columnCount(); ++column)
        row << model.index(LongList::kRows - 1, column).data().toString();
    // A failed row shows "?" in its cells from the record but keeps its record number.
    EXPECT_EQ(row, (QStringList{"?", "?", QString::number(LongList::kRows)}));
    // Row kRows - 3 holds record 999998, which reads normally.
    EXPECT_EQ(model.index(LongList::kRows - 3, 0).data().toString(), "Record");
    ASSERT_EQ(messages.shown.size(), 1u) << "two rows failed, one message";
    // The prefix holds for the report of record 999999.
    EXPECT_TRUE(messages.shown[0].text.starts_with("Cannot read record 99999"))
        << messages.shown[0].text;
    EXPECT_EQ(messages.shown[0].type, MsgType::Error);
    EXPECT_TRUE(shown.isVisible()) << "the user may still leave or choose another row";
    // An ordinary read error is reported but neither closes the list nor ends the program.
    EXPECT_TRUE(ended.empty());
}

TEST_F(EntryLists, ARowWhoseFailureEndsTheProgramClosesTheListAsExit) {
    // Every read throws FatalError, so the very first row drawn fails.
    LongList shown(guard, [](long) { throw FatalError("Unable to open file INC5.dbf"); });
    shown.show();
    // Waits while events are processed, since the list closes only after a row is drawn.
    QTRY_VERIFY(!shown.isVisible());
    // The list closes as Exit would, leaving -1 as the choice, and the program's end is requested
    // once.
    EXPECT_EQ(shown.chosen, -1);
    EXPECT_EQ(ended.size(), 1u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Unable to open file INC5.dbf");
}

} // namespace
} // namespace plr
