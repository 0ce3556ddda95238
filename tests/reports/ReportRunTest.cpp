/*
 * Tests how a report run chooses its folders, names a folder, titles a period and ends with the
 * Included Folders trailer. FolderChoiceTest opens the folder table before each choice.
 * FramingTest adds three folders and a March 2026 period. IncludedFoldersTest builds on
 * FramingTest, writing a short first page before the trailer is added, and compares the document
 * cell by cell with the attribute last.
 */
#include "ReportRunFixture.h"

#include <gmock/gmock.h>

namespace plr::test {
namespace {

using ::testing::ElementsAre;

class FolderChoiceTest : public ReportRunFixture {
  protected:
    // Opens FOLDER in the engine so ChooseFolders reads the folders just added; the result is
    // whether a selection was made, which is also kept in run.SelectedFolders.
    bool choose() {
        OpenFOLDER(db);
        return ChooseFolders(run);
    }
};

TEST_F(FolderChoiceTest, NoFolderAsksToCreateFoldersAndRunsNoReport) {
    AddFolders(dir.path(), {{1, "Gone", true}});
    // A leftover selection, so the test can show that a run without folders clears it.
    run.SelectedFolders = std::vector<int>{1}; // of the run before
    // Folder 1 carries the true flag that the next test treats as not live, so no folder is left:
    // no chooser call, one information message and no selection.
    EXPECT_FALSE(choose());
    EXPECT_FALSE(run.SelectedFolders);
    EXPECT_EQ(chooserCalls, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, MsgType::Information);
    EXPECT_EQ(messages.shown[0].text, "Create folders before running reports");
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
}

TEST_F(FolderChoiceTest, OneLiveFolderIsTakenWithoutAsking) {
    AddFolders(dir.path(), {{1, "Gone", true}, {5, "Residential"}});
    EXPECT_TRUE(choose());
    EXPECT_EQ(run.SelectedFolders, std::vector<int>{5});
    // The taken folder's record is left in the folder buffer.
    EXPECT_EQ(db.FolderBuf.FolNo, 5);
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FolderChoiceTest, MoreFoldersTakeTheChoosersAnswer) {
    AddFolders(dir.path(), {{1, "Residential"}, {2, "Commercial"}, {3, "Overhead"}});
    struct Case {
        std::optional<std::vector<int>> answer;
        std::optional<std::vector<int>> selected;
    };
    const Case cases[] = {
        {std::vector<int>{1, 3}, std::vector<int>{1, 3}},
        {std::vector<int>{2}, std::vector<int>{2}},
        {std::vector<int>{}, std::nullopt}, // Run with nothing selected
        {std::nullopt, std::nullopt},       // Cancel
    };
    // Each case expects exactly one chooser call; an empty list is treated like Cancel, returning
    // false with no selection.
    for (const Case& c : cases) {
        chooserAnswer = c.answer;
        chooserCalls = 0;
        EXPECT_EQ(choose(), c.selected.has_value());
        EXPECT_EQ(run.SelectedFolders, c.selected);
        EXPECT_EQ(chooserCalls, 1);
        // Closes the tables so the next case's choose() opens FOLDER afresh.
        db.Code4Handle.closeAll();
    }
    EXPECT_TRUE(messages.shown.empty());
}

class FramingTest : public ReportRunFixture {
  protected:
    void SetUp() override {
        ReportRunFixture::SetUp();
        // Folder 1 is stored with two leading blanks, for the trimming check.
        AddFolders(dir.path(), {{1, "  Residential"}, {2, "Commercial"}, {4, "Overhead"}});
        OpenFOLDER(db);
        period = {EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)};
    }
};

TEST_F(FramingTest, FolderNameIsTheStoredNameWithoutOuterBlanks) {
    EXPECT_EQ(FolderName(run, 1), "Residential");
    EXPECT_EQ(FolderName(run, 4), "Overhead");
    EXPECT_EQ(FolderName(run, 9), "");
}

TEST_F(FramingTest, PeriodTitlesNameTheFolderOnlyWhenOneIsSelected) {
    // With one folder selected, its name leads the first title. Dates print as m/d/yy.
    run.SelectedFolders = std::vector<int>{2};
    EXPECT_THAT(PeriodTitles(run, "Expense Summary Report"),
                ElementsAre("Commercial Expense Summary Report", "for 3/1/26 through 3/31/26"));
    run.SelectedFolders = std::vector<int>{1, 2};
    EXPECT_THAT(PeriodTitles(run, "General Ledger"),
                ElementsAre("General Ledger", "for 3/1/26 through 3/31/26"));
}

class IncludedFoldersTest : public FramingTest {
  protected:
    // A one-column report with one row on its first page.
    void startReport(int linesPerPage) {
        // startReport writes the page header, the heading row and one data row; firstPage holds
        // the cells this leaves.
        run.setup.linesPerPage = linesPerPage;
        doc.ReportWidth = 40;
        doc.ColumnCount = 3;
        doc.StartReport(run.setup);
        doc.Titles = {"Folders"};
        doc.ColumnCodes = {"R05", "L10"};
        doc.HeadingRows = {{"R05No.", "L10Name", "U"}};
        doc.CheckPage(doc.PageLine + 1, true);
        doc.NewLine();
        doc.WriteCell(0, "1");
        doc.WriteCell(1, "Row");
    }

    const Cells firstPage = {
        {"L00Page 1", "R403/9/26", ""},
        {"", "", ""},
        {"C20Folders", "", "B"},
        {"", "", ""},
        {"L00", "", ""},
        {"", "", ""},
        {"R05No.", "L10Name", "U"},
        {"R051", "L10Row", ""},
    };
};

TEST_F(IncludedFoldersTest, ListsTheStoredNamesOnePerLineAndBreaksPagesWithoutHeadings) {
    // Eleven lines take the first folder's line; the second begins page 2. Folder 9 is
    // past the last folder: its line stays empty.
    startReport(11);
    run.SelectedFolders = std::vector<int>{1, 2, 4, 9};
    AddIncludedFolders(run);
    Cells expected = firstPage;
    const Cells trailer = {
        {"", "", ""},
        {"", "", ""},
        {"L00Included Folders:", "L18" + Stored("  Residential"), ""},
        {"EJECT", "", ""},
        {"L00Page 2", "R403/9/26", ""},
        {"", "", ""},
        {"C20Folders", "", "B"},
        {"", "", ""},
        {"L00", "", ""},
        {"", "L18" + Stored("Commercial"), ""},
        {"", "L18" + Stored("Overhead"), ""},
        {"", "", ""},
    };
    // The trailer is two blank lines, then the first name beside its label, then an eject. Page 2
    // repeats the page line and titles but not the heading row before the remaining names.
    expected.insert(expected.end(), trailer.begin(), trailer.end());
    EXPECT_EQ(DocumentCells(doc), expected);
    EXPECT_EQ(doc.PageNumber, 2);
}

TEST_F(IncludedFoldersTest, NoTrailerForOneFolder) {
    // With 60 lines and a single selected folder, nothing follows the data row.
    startReport(60);
    run.SelectedFolders = std::vector<int>{2};
    AddIncludedFolders(run);
    EXPECT_EQ(DocumentCells(doc), firstPage);
}

} // namespace
} // namespace plr::test
