// The folder choice dialog of the reports, shown modally offscreen through the chooser a
// report run calls.
#include "reports/MultFolU.h"
#include "reports/ReportRun.h"

#include "LedgerWindows.h"

#include <QListWidget>
#include <QTest>

namespace plr {
namespace {

using test::Child;
using test::Click;
using test::ModalScript;

class MultFolTest : public test::LedgerWindowsTest {
  protected:
    // Folder 2 is added with the true flag and is the one the dialog must leave out; OpenFOLDER
    // runs after AddFolders, once the folder records exist.
    void SetUp() override {
        LedgerWindowsTest::SetUp();
        test::AddFolders(
            dir.path(),
            {{3, "Overhead"}, {1, "Residential"}, {2, "Gone", true}, {12, "Commercial"}});
        OpenFOLDER(db);
    }

    // Runs the chooser with the user's part played by step.
    std::optional<std::vector<int>> choose(const ModalScript::Step& step) {
        // The script is set up before the chooser runs, because the modal dialog blocks inside the
        // call and only the step can close it.
        ModalScript script({step});
        // The chooser is built and called at once; an empty optional means the user chose nothing.
        return FolderDialogChooser(db, guard, nullptr)();
    }

    static QListWidget& List(QDialog& dialog) { return Child<QListWidget>(dialog, "ListBox1"); }

    // A plain click on the item of the row.
    static void ClickItem(QDialog& dialog, int row) {
        QListWidget& list = List(dialog);
        // visualItemRect is in viewport coordinates, so the click goes to the viewport rather than
        // to the list widget.
        const QRect item = list.visualItemRect(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, item.center());
    }
};

// Folder 2 is missing and 12 sorts after 3 by number; each item is the number right-aligned in
// four places, then " - ", then the name.
TEST_F(MultFolTest, ListsTheLiveFoldersInNumberOrderWithNothingChosen) {
    const auto chosen = choose([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "TMultFol");
        EXPECT_EQ(dialog.windowTitle(), "Select Folder(s) to Include");
        EXPECT_EQ(dialog.size(), QSize(282, 337));
        EXPECT_EQ(Child<QPushButton>(dialog, "BtnRun").text(), "Run");
        EXPECT_EQ(Child<QPushButton>(dialog, "BtnAll").text(), "All");
        EXPECT_EQ(Child<QPushButton>(dialog, "BtnCancel").text(), "Cancel");
        QStringList items;
        for (int row = 0; row < List(dialog).count(); ++row)
            items << List(dialog).item(row)->text();
        // The names as stored, blank-padded to their 30 characters.
        EXPECT_EQ(items, QStringList({"   1 - Residential                   ",
                                      "   3 - Overhead                      ",
                                      "  12 - Commercial                    "}));
        EXPECT_TRUE(List(dialog).selectedItems().isEmpty());
        Click(dialog, "BtnCancel");
    });
    EXPECT_FALSE(chosen);
}

// All selects every item without closing the dialog, and Run then gives the numbers in list order.
TEST_F(MultFolTest, AllThenRunGivesEveryFolder) {
    const auto chosen = choose([](QDialog& dialog) {
        Click(dialog, "BtnAll");
        EXPECT_TRUE(dialog.isVisible());
        Click(dialog, "BtnRun");
    });
    EXPECT_EQ(chosen, std::vector<int>({1, 3, 12}));
}

// Each plain click toggles its item; Run gives the chosen ones in list order.
TEST_F(MultFolTest, ClicksToggleFoldersAndRunGivesThemInListOrder) {
    // Rows 2, 1 and 0 pick 12, 3 and 1, and the second click on row 1 drops 3 again. That leaves
    // {1, 12}, in list order rather than click order.
    const auto chosen = choose([](QDialog& dialog) {
        ClickItem(dialog, 2);
        ClickItem(dialog, 1);
        ClickItem(dialog, 0);
        ClickItem(dialog, 1);
        Click(dialog, "BtnRun");
    });
    EXPECT_EQ(chosen, std::vector<int>({1, 12}));
}

// Each step is a separate run. Run with nothing chosen, Cancel after All, and closing the frame
// after All all give no choice, so a selection made with All is not kept.
TEST_F(MultFolTest, RunWithNothingCancelAndTheFrameGiveNone) {
    const ModalScript::Step leave[] = {
        [](QDialog& dialog) { Click(dialog, "BtnRun"); },
        [](QDialog& dialog) {
            Click(dialog, "BtnAll");
            Click(dialog, "BtnCancel");
        },
        [](QDialog& dialog) {
            Click(dialog, "BtnAll");
            dialog.close();
        },
    };
    for (const ModalScript::Step& step : leave)
        EXPECT_FALSE(choose(step));
}

// A report run with more than one folder asks the dialog.
TEST_F(MultFolTest, IsTheFolderChoiceOfAReportRun) {
    ReportDocument doc;
    ReportPeriod period;
    NoProgress progress;
    // The run gets the dialog chooser as its folder choice, and its other setup is empty or
    // default.
    ReportRun run{
        db, doc, period, ReportSetup{}, progress, messages, FolderDialogChooser(db, guard, nullptr),
        {}, {},  {}};
    // Row 1 is folder 3, so the run must end with exactly {3}.
    ModalScript script({[](QDialog& dialog) {
        ClickItem(dialog, 1);
        Click(dialog, "BtnRun");
    }});
    EXPECT_TRUE(ChooseFolders(run));
    EXPECT_EQ(run.SelectedFolders, std::vector<int>({3}));
}

} // namespace
} // namespace plr
