// The main window on real data directories, offscreen, with message boxes answered from a
// script and a splash clock that moves only when the splash pauses.
#include "app/About.h"
#include "app/InstanceLock.h"
#include "app/QRMMain.h"
#include "data/Tables.h"
#include "ledger/Entries.h"
#include "ledger/Folders.h"
#include "ui/AppState.h"
#include "ui/MaskEdit.h"

#include "../data/DataFiles.h"
#include "../data/KillHarness.h"
#include "../data/TableSnapshot.h"
#include "RecordedMessages.h"
#include "TestDir.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace plr {
namespace {

namespace fs = std::filesystem;
using test::RecordedMessages;
using test::TestDir;

// 15 March 2026, 14:24.
const DateTime kNow = 46096.6;

// A file's bytes and its last write time; comparing both catches a file rewritten with the same
// bytes.
struct FileState {
    std::string contents;
    fs::file_time_type written;
    bool operator==(const FileState&) const = default;
};

// Maps each file name directly in dir to its state; subdirectories are not entered.
std::map<std::string, FileState> Snapshot(const fs::path& dir) {
    std::map<std::string, FileState> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        files[entry.path().filename().string()] = {contents.str(), entry.last_write_time()};
    }
    return files;
}

// A splash clock that stands still until the splash pauses.
struct FakeClock {
    // Starts at the clock's epoch and moves only through the pause function, so elapsed time is
    // only what the splash waited.
    TFormMain::Clock::time_point now{};
    TFormMain::Clock::duration paused{};

    // Both functions capture this, so the FakeClock must outlive every form that uses the clock.
    TFormMain::SplashClock clock() {
        return {[this] { return now; },
                [this](TFormMain::Clock::duration pause) {
                    now += pause;
                    paused += pause;
                }};
    }
};

// The captions under which the progress box was shown.
class ProgressLog : public QObject {
  public:
    // Records the box title each time the box is shown within its window, which happens even
    // offscreen.
    explicit ProgressLog(QGroupBox* box) { box->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent)
            shown << static_cast<QGroupBox*>(watched)->title();
        return false;
    }
    QStringList shown;
};

// One run of the program on a directory: everything the entry would own.
struct ProgramRun {
    // Members are constructed in declaration order, so db, state, messages, ended and splash all
    // exist before form takes them; ended collects each exit code the form asks for.
    explicit ProgramRun(const fs::path& dir)
        : db(dir), form(db, state, messages, [this](int code) { ended.push_back(code); }) {
        // The fake clock is set before FormShow, so the splash never really waits.
        form.setSplashClock(splash.clock());
    }

    // Returns null when the form has no child of that type and name.
    template <class T> T* find(const char* name) { return form.findChild<T*>(name); }
    QStringList folderItems() {
        QStringList items;
        auto* box = find<QComboBox>("FolderCBox");
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    Database db;
    AppState state;
    RecordedMessages messages;
    std::vector<int> ended;
    FakeClock splash;
    TFormMain form;
};

class MainWindow : public ::testing::Test {
  protected:
    // Every test runs on a fixed clock and a full set of data files, with one settings record
    // giving a fiscal year that starts on 1 January.
    void SetUp() override {
        test::TestApplication();
        SetClockForTesting([] { return kNow; });
        test::CreateDataFiles(dir.path());
        test::AppendRecords(dir.path(), "PLR1", {{{{"FYMONTH", "1"}, {"FYDAY", "1"}}}});
    }
    // Null gives the program back its real clock.
    void TearDown() override { SetClockForTesting(nullptr); }

    std::unique_ptr<ProgramRun> start() {
        auto run = std::make_unique<ProgramRun>(dir.path());
        // FormShow runs start-up and returns false when the program ends; the run is returned
        // either way.
        EXPECT_TRUE(run->form.FormShow());
        return run;
    }

    void addFolders(const std::vector<std::pair<int, std::string>>& folders) {
        std::vector<test::TestRecord> records;
        for (const auto& [number, name] : folders)
            records.push_back({{{"FOLNO", std::to_string(number)}, {"FOLNAME", name}}});
        test::AppendRecords(dir.path(), "FOLDER", records);
    }

    // Marks the folders with these numbers deleted, as a delete in a dialog does.
    void deleteFolders(const std::vector<int>& numbers) {
        // Opens FOLDER directly, outside the program; top and skip return 0 while they land on a
        // record, so the loop visits each record once.
        xbase::Code4 code4(dir.path());
        xbase::Data4* folder = code4.open("FOLDER");
        for (int rc = folder->top(); rc == 0; rc = folder->skip(1)) {
            if (std::find(numbers.begin(), numbers.end(), folder->field("FOLNO")->asInt()) !=
                numbers.end())
                folder->markDeleted();
        }
        // The table is closed so the program reads the change from the files.
        code4.closeAll();
    }

    // recCount includes records marked deleted, so a lower count shows a pack.
    long recordCount(const char* table) {
        xbase::Code4 code4(dir.path());
        const long count = code4.open(table)->recCount();
        code4.closeAll();
        return count;
    }

    TestDir dir;
};

// Pads a name to 30 characters: "Main Office", 11 characters, gets 19 spaces.
std::string Padded(const std::string& name) {
    return name + std::string(30 - name.size(), ' ');
}

// ---- Start-up -------------------------------------------------------------------------------

TEST_F(MainWindow, WithoutOneDataFileTheProgramSaysSoAndEndsWithoutOpeningATable) {
    // Each file is missing in turn, in a directory of its own.
    for (const char* missing :
         {"PLR1.dbf", "ACC.dbf", "EXP5.dbf", "FOLDER.dbf", "INC5.dbf", "ACCI.dbf"}) {
        TestDir other;
        test::CreateDataFiles(other.path());
        fs::remove(other / missing);
        fs::remove(other / "AccTag.ntx"); // a rebuild would bring it back
        const auto before = Snapshot(other.path());

        ProgramRun run(other.path());
        EXPECT_FALSE(run.form.FormShow()) << missing;
        ASSERT_EQ(run.messages.shown.size(), 1u) << missing;
        EXPECT_EQ(run.messages.shown[0].text, TFormMain::kNoDataFiles);
        EXPECT_EQ(run.messages.shown[0].type, MsgType::Information);
        EXPECT_EQ(run.messages.shown[0].buttons, MsgButtons::Ok);
        // The form asks once to end with code 1.
        EXPECT_EQ(run.ended, std::vector<int>{1});
        // The snapshot holds write times, so even rewriting a file with the same bytes fails here.
        EXPECT_EQ(Snapshot(other.path()), before) << missing << ": nothing may be written";
        // No table may be open, not even the settings table.
        EXPECT_EQ(run.db.Code4Handle.find("PLR1"), nullptr);
        EXPECT_FALSE(run.form.aboutForm().isVisible());
    }
}

TEST_F(MainWindow, DataFilesAreFoundWhateverTheCaseOfTheirNames) {
    // Only the name is lowered and the extension raised; start-up must still find the file and say
    // nothing.
    fs::rename(dir / "PLR1.dbf", dir / "plr1.DBF");
    auto run = start();
    EXPECT_TRUE(run->messages.shown.empty());
}

TEST_F(MainWindow, MissingIndexFilesAreRebuiltSilentlyAndTheOthersLeftAsTheyAre) {
    fs::remove(dir / "EAcc.ntx");
    const auto before = Snapshot(dir.path());

    auto run = std::make_unique<ProgramRun>(dir.path());
    // The log is attached before FormShow so that any showing of the progress box during start-up
    // is seen.
    ProgressLog progress(run->find<QGroupBox>("ProgressBox"));
    ASSERT_TRUE(run->form.FormShow());
    // The missing index is rebuilt with no progress box and no message.
    EXPECT_TRUE(progress.shown.isEmpty());
    EXPECT_TRUE(run->messages.shown.empty());
    EXPECT_TRUE(fs::exists(dir / "EAcc.ntx"));
    const auto after = Snapshot(dir.path());
    // The other index and group files keep both their bytes and their write times.
    for (const char* untouched :
         {"AccTag.ntx", "Acc.cgp", "AccITag.ntx", "AccI.cgp", "FolTag.ntx", "Folder.cgp",
          "IncDate.ntx", "IncAcc.ntx", "INC5.cgp", "PLR1.dbf"})
        EXPECT_EQ(after.at(untouched), before.at(untouched)) << untouched;
}

TEST_F(MainWindow, WithEveryFileInPlaceStartUpWritesNothingButItsLock) {
    auto before = Snapshot(dir.path());
    auto run = start();
    auto after = Snapshot(dir.path());
    // The lock file is the only new file, so it is dropped before the comparison.
    after.erase(InstanceLock::kFileName);
    EXPECT_EQ(after, before);
}

TEST_F(MainWindow, StartUpSetsCaptionFilterPeriodAndState) {
    auto run = start();
    EXPECT_EQ(run->form.windowTitle(), "Pellory 1.10");
    // Filter -1 means all folders, the item at index 0.
    EXPECT_EQ(run->state.FolderFilter, -1);
    EXPECT_EQ(run->state.FolderFilterIndex, 0);
    EXPECT_TRUE(run->state.FolderListStale);
    EXPECT_FALSE(run->db.PackOnExit);
    EXPECT_FALSE(run->state.SplashActive);
    // The period is the month of the fixed clock date, 1 to 31 March.
    EXPECT_EQ(run->state.period.PeriodFrom, EncodeDate(2026, 3, 1));
    EXPECT_EQ(run->state.period.PeriodThrough, EncodeDate(2026, 3, 31));
    // The masked text pads month and day with spaces and shows a two-digit year.
    EXPECT_EQ(run->find<MaskEdit>("MaskEdit1")->text(), " 3/ 1/26");
    EXPECT_EQ(run->find<MaskEdit>("MaskEdit2")->text(), " 3/31/26");
    EXPECT_EQ(run->db.Code4Handle.find("PLR1"), nullptr) << "the settings table is closed again";
}

TEST_F(MainWindow, ThePeriodFieldsStoreTheirDateOnceItConvertsAndCheckItWhenLeft) {
    auto run = start();
    auto* from = run->find<MaskEdit>("MaskEdit1");
    auto* through = run->find<MaskEdit>("MaskEdit2");

    // An incomplete date does not convert, so the stored date stays as it was.
    from->setText(" 2/  /  ");
    EXPECT_EQ(run->state.period.PeriodFrom, EncodeDate(2026, 3, 1)) << "incomplete: kept";
    from->setText(" 2/ 5/97");
    EXPECT_EQ(run->state.period.PeriodFrom, EncodeDate(1997, 2, 5))
        << "a two-digit year in the window stored records use";
    through->setText("12/31/26");
    EXPECT_EQ(run->state.period.PeriodThrough, EncodeDate(2026, 12, 31));
    EXPECT_TRUE(run->messages.shown.empty()) << "typing says nothing";

    // Typing an invalid date stores nothing and says nothing; only leaving the field shows the
    // message.
    through->setText("13/45/26");
    run->form.MaskEdit2Exit();
    EXPECT_EQ(run->messages.texts(), std::vector<std::string>{"Invalid Date Entered"});
    EXPECT_EQ(run->state.period.PeriodThrough, EncodeDate(2026, 12, 31)) << "last valid date";

    // A valid date is stored on leaving, and the text is kept as typed.
    through->setText(" 1/ 2/27");
    run->form.MaskEdit2Exit();
    EXPECT_EQ(run->state.period.PeriodThrough, EncodeDate(2027, 1, 2));
    EXPECT_EQ(through->text(), " 1/ 2/27");
}

TEST_F(MainWindow, TheReportFontTakesNameAndSizeFromTheSettingsWhenSet) {
    struct Case {
        const char* name;
        const char* size;
        bool nameTaken;
        bool sizeTaken;
    };
    // A name is taken only if it is not blank, so "   " falls back; a size only if it is above
    // zero, so 0 and -3 fall back. The fallback is the form's own font.
    for (const Case& c : std::vector<Case>{{"DejaVu Serif", "14", true, true},
                                           {"   ", "14", false, true},
                                           {"DejaVu Serif", "0", true, false},
                                           {"", "-3", false, false}}) {
        TestDir other;
        test::CreateDataFiles(other.path());
        test::AppendRecords(
            other.path(), "PLR1",
            {{{{"FYMONTH", "1"}, {"FYDAY", "1"}, {"FONTNAME", c.name}, {"FONTSIZE", c.size}}}});
        ProgramRun run(other.path());
        ASSERT_TRUE(run.form.FormShow());
        const QFont designed = run.form.font();
        EXPECT_EQ(run.state.ReportFont.family(),
                  c.nameTaken ? QString("DejaVu Serif") : designed.family())
            << c.name;
        EXPECT_EQ(run.state.ReportFont.pointSize(), c.sizeTaken ? 14 : designed.pointSize())
            << c.size;
    }
}

TEST_F(MainWindow, AnUnreadableSettingsTableEndsTheProgramWithTheOpenMessage) {
    // Replaces the settings table with bytes that are not a table.
    std::ofstream(dir / "PLR1.dbf", std::ios::binary | std::ios::trunc) << "not a table";
    ProgramRun run(dir.path());
    EXPECT_FALSE(run.form.FormShow());
    ASSERT_EQ(run.messages.shown.size(), 1u);
    // The message names the file in upper case, whatever the case on disk.
    EXPECT_EQ(run.messages.shown[0].text,
              "Unable to open file PLR1.DBF\r\nProgram will now terminate.");
    EXPECT_EQ(run.ended, std::vector<int>{1});
}

TEST_F(MainWindow, AnIndexFileThatCannotBeWrittenEndsTheStartUp) {
    // With the group file and the index removed and a directory where the index would go, the
    // rebuild cannot write it.
    fs::remove(dir / "exp5.cgp");
    fs::remove(dir / "EDate.ntx");
    fs::create_directory(dir / "EDate.ntx");
    ProgramRun run(dir.path());
    EXPECT_FALSE(run.form.FormShow());
    ASSERT_EQ(run.messages.shown.size(), 1u);
    // The message must name the index that failed.
    EXPECT_NE(run.messages.shown[0].text.find("EDate"), std::string::npos)
        << run.messages.shown[0].text;
    EXPECT_EQ(run.ended, std::vector<int>{1});
    // The splash is not left up after a failed start-up.
    EXPECT_FALSE(run.form.aboutForm().isVisible());
}

// ---- Splash ---------------------------------------------------------------------------------

TEST_F(MainWindow, TheSplashIsTheAboutBoxWithoutItsButtonHeldForItsTime) {
    ProgramRun run(dir.path());
    bool seenUp = false;
    // The pause function runs while the splash waits, so the checks there see the splash mid-hold:
    // the about box up under its title, its button hidden and SplashActive set.
    run.form.setSplashClock({[&] { return run.splash.now; },
                             [&](TFormMain::Clock::duration pause) {
                                 TAboutForm& about = run.form.aboutForm();
                                 seenUp = about.isVisible() &&
                                          about.windowTitle() == "About Pellory 1.10" &&
                                          !about.findChild<QPushButton*>("Button1")->isVisible() &&
                                          run.state.SplashActive;
                                 run.splash.now += pause;
                                 run.splash.paused += pause;
                             }});
    ASSERT_TRUE(run.form.FormShow());
    EXPECT_TRUE(seenUp);
    // The clock stands still during start-up work, so the pauses must add up to the whole hold,
    // overshooting it by less than 20 ms.
    EXPECT_GE(run.splash.paused, TFormMain::kSplashHold);
    EXPECT_LT(run.splash.paused, TFormMain::kSplashHold + std::chrono::milliseconds(20));
    EXPECT_FALSE(run.form.aboutForm().isVisible());
    EXPECT_FALSE(run.state.SplashActive);
}

TEST_F(MainWindow, ASlowStartUpClosesTheSplashAtOnce) {
    ProgramRun run(dir.path());
    int calls = 0;
    TFormMain::Clock::duration paused{};
    // The first reading is 0 and every later one 2 seconds, so start-up appears to have taken two
    // seconds; expecting no pause at all needs that to cover the hold.
    run.form.setSplashClock({[&] {
                                 // The start-up work itself took two seconds.
                                 return TFormMain::Clock::time_point{} +
                                        std::chrono::seconds(calls++ == 0 ? 0 : 2);
                             },
                             [&](TFormMain::Clock::duration pause) { paused += pause; }});
    ASSERT_TRUE(run.form.FormShow());
    EXPECT_EQ(paused, TFormMain::Clock::duration::zero());
}

TEST_F(MainWindow, OnTheSystemClockTheSplashStaysUpAtLeastItsTime) {
    auto run = std::make_unique<ProgramRun>(dir.path());
    // The real clock and real sleeping: the hold must pass in wall time.
    run->form.setSplashClock(
        {[] { return TFormMain::Clock::now(); },
         [](TFormMain::Clock::duration pause) { std::this_thread::sleep_for(pause); }});
    const auto started = TFormMain::Clock::now();
    ASSERT_TRUE(run->form.FormShow());
    EXPECT_GE(TFormMain::Clock::now() - started, TFormMain::kSplashHold);
}

TEST(AboutBox, ShowsItsButtonOnlyOutsideTheSplash) {
    test::TestApplication();
    // The about box reads SplashActive when shown and hides Button1 only during the splash; its
    // size is fixed either way.
    for (bool splash : {true, false}) {
        AppState state;
        state.SplashActive = splash;
        TAboutForm about(state);
        about.show();
        EXPECT_EQ(about.windowTitle(), "About Pellory 1.10");
        EXPECT_EQ(about.findChild<QPushButton*>("Button1")->isVisible(), !splash);
        EXPECT_EQ(about.size(), QSize(400, 241));
        about.hide();
    }
}

// ---- Folder box -----------------------------------------------------------------------------

TEST_F(MainWindow, AnEmptyFolderTableGivesOnlyNoDefaultSelected) {
    auto run = start();
    // FormPaint refills the folder box while FolderListStale is set, and start-up leaves it set.
    run->form.FormPaint();
    // "No Default" stands for filter -1, its number right-aligned in four characters.
    EXPECT_EQ(run->folderItems(), QStringList{"  -1 - No Default"});
    EXPECT_EQ(run->find<QComboBox>("FolderCBox")->currentIndex(), 0);
    EXPECT_FALSE(run->state.FolderListStale);
    // The box is filled by opening FOLDER and closing it again.
    EXPECT_EQ(run->db.Code4Handle.find("FOLDER"), nullptr) << "FOLDER is closed again";
}

TEST_F(MainWindow, TheBoxListsLiveFoldersAsStoredInNumberOrder) {
    // Stored as 12, 1, 3; the box lists by number, leaves out deleted 3 and pads names to 30
    // characters.
    addFolders({{12, "Rentals"}, {1, "Main Office"}, {3, "Gone"}});
    deleteFolders({3});
    auto run = start();
    run->form.FormPaint();
    EXPECT_EQ(
        run->folderItems(),
        (QStringList{"  -1 - No Default", QString::fromStdString("   1 - " + Padded("Main Office")),
                     QString::fromStdString("  12 - " + Padded("Rentals"))}));
}

TEST_F(MainWindow, TheBoxIsRefilledOnlyWhileItsListIsStale) {
    addFolders({{1, "Main Office"}});
    auto run = start();
    run->form.FormPaint();
    addFolders({{2, "Rentals"}});
    run->form.FormPaint();
    // Without the stale flag a paint does not read the table again.
    EXPECT_EQ(run->folderItems().size(), 2) << "not stale: the box keeps its items";
    run->state.FolderListStale = true;
    // grab renders the form, so a real paint event runs.
    run->form.grab(); // a paint
    EXPECT_EQ(run->folderItems().size(), 3);
    EXPECT_FALSE(run->state.FolderListStale);
}

TEST_F(MainWindow, ChoosingAnItemSetsTheFilterToItsFolderNumber) {
    addFolders({{1, "Main Office"}, {12, "Rentals"}});
    auto run = start();
    run->form.FormPaint();
    struct Case {
        int index;
        int filter;
    };
    // Each index gives the number of its folder; index 0, "No Default", gives -1.
    for (const Case& c : std::vector<Case>{{2, 12}, {1, 1}, {0, -1}}) {
        run->form.FolderCBoxChange(c.index);
        EXPECT_EQ(run->state.FolderFilter, c.filter);
        EXPECT_EQ(run->state.FolderFilterIndex, c.index);
    }
}

TEST_F(MainWindow, AfterFoldersChangeTheBoxKeepsTheChosenFolderWhileItExists) {
    addFolders({{5, "Main Office"}, {12, "Rentals"}});
    auto run = start();
    run->form.FormPaint();
    auto* box = run->find<QComboBox>("FolderCBox");
    box->setCurrentIndex(2);
    // The change handler is called directly, as the box's signal would call it.
    run->form.FolderCBoxChange(2); // folder 12

    // A folder with a lower number moves folder 12 down the list; the filter stays on it.
    addFolders({{1, "Warehouse"}});
    run->state.FolderListStale = true;
    run->form.FormPaint();
    EXPECT_EQ(run->state.FolderFilter, 12);
    // Warehouse, folder 1, takes index 1, moving folder 12 from index 2 to 3.
    EXPECT_EQ(run->state.FolderFilterIndex, 3);
    EXPECT_EQ(box->currentIndex(), 3);

    // Folder 12 deleted: the box and the filter both go back to all folders.
    deleteFolders({12});
    run->state.FolderListStale = true;
    run->form.FormPaint();
    // No Default, Warehouse and Main Office remain.
    EXPECT_EQ(run->folderItems().size(), 3);
    EXPECT_EQ(run->state.FolderFilter, -1);
    EXPECT_EQ(run->state.FolderFilterIndex, 0);
    EXPECT_EQ(box->currentIndex(), 0);
}

TEST_F(MainWindow, AfterEveryFolderIsErasedOnlyNoDefaultRemainsAndIsChosen) {
    addFolders({{1, "Main Office"}, {2, "Rentals"}});
    auto run = start();
    run->form.FormPaint();
    // The filter is left on folder 2 at index 2 before both folders are deleted.
    run->form.FolderCBoxChange(2);
    deleteFolders({1, 2});
    run->state.FolderListStale = true;
    run->form.FormPaint();
    EXPECT_EQ(run->folderItems(), QStringList{"  -1 - No Default"});
    EXPECT_EQ(run->find<QComboBox>("FolderCBox")->currentIndex(), 0);
    EXPECT_EQ(run->state.FolderFilter, -1);
    EXPECT_EQ(run->state.FolderFilterIndex, 0);
}

TEST_F(MainWindow, TypingIntoTheFolderBoxPicksNothing) {
    addFolders({{1, "Main Office"}, {2, "Rentals"}});
    auto run = start();
    run->form.FormPaint();
    auto* box = run->find<QComboBox>("FolderCBox");
    // Typed keys would normally pick an item by its leading text; this box ignores them.
    QTest::keyClicks(box, "  2R");
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(run->state.FolderFilter, -1);
    QTest::keyClick(box, Qt::Key_Down); // the arrow keys still choose
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(run->state.FolderFilter, 1);
}

// ---- Commands and shutdown ------------------------------------------------------------------

TEST_F(MainWindow, ShutdownPacksOnlyWhenRecordsWereDeleted) {
    // The second record is added already marked deleted.
    test::AppendRecords(dir.path(), "EXP5",
                        {{{{"EXPDATE", "20260301"}, {"ACCNO", "1"}, {"AMOUNT", "5"}}},
                         {{{"EXPDATE", "20260302"}, {"ACCNO", "1"}, {"AMOUNT", "6"}}, true}});
    {
        auto run = start();
        auto before = Snapshot(dir.path());
        run->form.close();
        auto after = Snapshot(dir.path());
        // Without PackOnExit, closing leaves every file with the same bytes and write time.
        EXPECT_EQ(after, before) << "no deletion: nothing packed";
        EXPECT_EQ(recordCount("EXP5"), 2);
    }
    {
        auto run = start();
        run->db.PackOnExit = true; // a delete during the run
        run->form.close();
        // The pack on close removes the deleted record and shows no message.
        EXPECT_EQ(recordCount("EXP5"), 1);
        EXPECT_TRUE(run->messages.shown.empty());
        EXPECT_EQ(run->db.Code4Handle.find("EXP5"), nullptr);
    }
}

TEST_F(MainWindow, TheMaintenanceButtonsRebuildAndPackWithTheProgressBoxHiddenAfterwards) {
    test::AppendRecords(
        dir.path(), "ACC",
        {{{{"ACCNO", "1"}, {"ACDESC", "Rent"}}}, {{{"ACCNO", "2"}, {"ACDESC", "Old"}}, true}});
    // AccTag.ntx is rebuilt during start-up; FolTag.ntx is removed after start, so only the
    // Rebuild button can bring it back.
    fs::remove(dir / "AccTag.ntx");
    auto run = start();
    fs::remove(dir / "FolTag.ntx");
    ProgressLog progress(run->find<QGroupBox>("ProgressBox"));

    run->find<QToolButton>("BtnReIndex")->click();
    EXPECT_TRUE(fs::exists(dir / "FolTag.ntx"));
    run->find<QToolButton>("BtnPack")->click();
    EXPECT_EQ(recordCount("ACC"), 1);
    // Each command shows the progress box once under its own caption, in the order run.
    EXPECT_EQ(progress.shown, (QStringList{"Rebuilding Indexes", "Packing Data Files"}));
    EXPECT_TRUE(run->find<QGroupBox>("ProgressBox")->isHidden());
    // After the commands the box is hidden and the bar is back at 0.
    EXPECT_EQ(run->find<QProgressBar>("ProgressBar1")->value(), 0);
    EXPECT_TRUE(run->messages.shown.empty());
    EXPECT_EQ(run->db.Code4Handle.find("ACC"), nullptr);
}

TEST_F(MainWindow, ASecondCopyOnTheSameDirectorySaysSoAndWritesNothing) {
    // The first run holds the lock while it is alive.
    auto first = start();
    // A run that got through start-up would rebuild this index, so its absence afterwards shows
    // the second copy stopped before writing.
    fs::remove(dir / "EAcc.ntx");
    const auto before = Snapshot(dir.path());

    ProgramRun second(dir.path());
    EXPECT_FALSE(second.form.FormShow());
    ASSERT_EQ(second.messages.shown.size(), 1u);
    EXPECT_EQ(second.messages.shown[0].text,
              "PLR is already running on the data files in this directory.\r\n"
              "Only one copy of the program can use them at a time.");
    EXPECT_EQ(second.ended, std::vector<int>{1});
    EXPECT_EQ(Snapshot(dir.path()), before);

    // Once the first copy is gone, the next one runs.
    first.reset();
    auto third = start();
    EXPECT_TRUE(fs::exists(dir / "EAcc.ntx"));
}

// ---- History and undo -----------------------------------------------------------------------

TEST_F(MainWindow, UndoAsksAboutTheNewestOperationAndTakesItBackOnOk) {
    addFolders({{1, "Main"}, {2, "Job A"}});
    test::AppendRecords(dir.path(), "EXP5",
                        {{{{"EXPDATE", "20260301"}, {"ACCNO", "1"}, {"FOLNO", "2"}}},
                         {{{"EXPDATE", "20260302"}, {"ACCNO", "1"}, {"FOLNO", "1"}}}});
    auto run = start();
    run->form.FormPaint();
    // With no history the undo command only says there is nothing to undo.
    run->find<QToolButton>("BtnUndo")->click();
    ASSERT_EQ(run->messages.shown.size(), 1u);
    EXPECT_EQ(run->messages.shown[0].text, "There is nothing to undo.");
    EXPECT_EQ(run->messages.shown[0].type, MsgType::Information);
    EXPECT_EQ(run->messages.shown[0].buttons, MsgButtons::Ok);

    // Undo must bring the tables back to exactly this state.
    const test::TablesSnapshot before = test::SnapshotTables(dir.path());
    OpenFOLDER(run->db); // the folder dialog, shown on folder 2, and its Delete
    // FindFolder gives the record number of folder 2.
    const long choice = FindFolder(run->db, 2);
    run->db.FOLDER.data->go(choice);
    LoadFOLDER(run->db);
    // Deleting folder 2 takes its one expense record with it and leaves an operation the undo
    // command offers.
    ASSERT_TRUE(DeleteFolderCascade(run->db, choice, run->messages));
    run->db.Code4Handle.closeAll();
    run->state.FolderListStale = true;
    run->form.FormPaint();
    // No Default and Main remain.
    EXPECT_EQ(run->folderItems().size(), 2);

    // The question names the operation, its record count and the fixed clock time.
    const std::string question =
        "Undo deletion of folder 2 (1 income or expense record), made 3/15/26 2:24 PM?";
    run->messages.shown.clear();
    // Cancel leaves the tables as the delete left them.
    run->messages.answers = {MsgResult::Cancel};
    run->find<QAction>("Undo1")->trigger();
    ASSERT_EQ(run->messages.shown.size(), 1u);
    EXPECT_EQ(run->messages.shown[0].text, question);
    EXPECT_EQ(run->messages.shown[0].type, MsgType::Confirmation);
    EXPECT_EQ(run->messages.shown[0].buttons, MsgButtons::OkCancel);
    EXPECT_NE(test::SnapshotTables(dir.path()), before);

    run->messages.answers = {MsgResult::Ok};
    run->find<QToolButton>("BtnUndo")->click();
    // The button asks the same question as the menu item.
    EXPECT_EQ(run->messages.texts(), (std::vector<std::string>{question, question}));
    EXPECT_EQ(test::SnapshotTables(dir.path()), before);
    // The restored files must also pass their consistency check.
    EXPECT_EQ(test::FileProblems(dir.path()), "");
    EXPECT_EQ(run->db.Code4Handle.find("FOLDER"), nullptr);
    run->form.FormPaint();
    EXPECT_EQ(run->folderItems().size(), 3) << "the folder is back in the box";
}

TEST_F(MainWindow, TheStartRollsBackAnOperationTheLastRunDidNotFinish) {
    test::AppendRecords(dir.path(), "EXP5",
                        {{{{"EXPDATE", "20260301"}, {"ACCNO", "1"}, {"AMOUNT", "5"}}},
                         {{{"EXPDATE", "20260302"}, {"ACCNO", "1"}, {"AMOUNT", "6"}}}});
    const test::TablesSnapshot before = test::SnapshotTables(dir.path());
    // The change to record 1's amount is flushed to disk inside an operation labelled "rate
    // change" that is not finished, as the next check confirms.
    test::DieInTheMiddle(dir.path(), {.what = "rate change"}, [](Database& db) {
        OpenEXP5(db);
        db.EXP5.data->go(1);
        db.EXP5.Amount->assignDouble(7);
        db.Code4Handle.flushAll();
    });
    ASSERT_NE(test::SnapshotTables(dir.path()), before);

    // Start-up rolls the change back and names the operation's label in its message.
    auto run = start();
    ASSERT_EQ(run->messages.shown.size(), 1u);
    EXPECT_EQ(run->messages.shown[0].text,
              "The last rate change was not finished and has been undone.");
    EXPECT_EQ(run->messages.shown[0].type, MsgType::Information);
    EXPECT_EQ(test::SnapshotTables(dir.path()), before);
    EXPECT_EQ(test::FileProblems(dir.path()), "");
}

TEST_F(MainWindow, RecordsPackedAwayWhenTheProgramEndedCanBeBroughtBackAfterARestart) {
    addFolders({{1, "Main"}});
    test::AppendRecords(dir.path(), "ACC", {{{{"ACCNO", "1"}, {"ACDESC", "Rent"}}}});
    test::AppendRecords(dir.path(), "EXP5",
                        {{{{"EXPDATE", "20260301"}, {"ACCNO", "1"}, {"FOLNO", "1"}}},
                         {{{"EXPDATE", "20260302"}, {"ACCNO", "1"}, {"FOLNO", "1"}}},
                         {{{"EXPDATE", "20260303"}, {"ACCNO", "1"}, {"FOLNO", "1"}}}});
    const test::TablesSnapshot before = test::SnapshotTables(dir.path());
    {
        auto run = start();
        ExpenseEntries.openAll(run->db); // the expense dialog's Delete
        // Deleting expense record 2 marks it deleted; the close packs it away, leaving two
        // records.
        DeleteEntry(run->db, ExpenseEntries, 2);
        run->db.Code4Handle.closeAll();
        run->form.close();
    }
    EXPECT_EQ(recordCount("EXP5"), 2);

    auto run = start();
    // One OK for each undo: first the pack, then the deletion, the newest first.
    run->messages.answers = {MsgResult::Ok, MsgResult::Ok};
    run->find<QToolButton>("BtnUndo")->click();
    // Undoing the pack brings the record back into the table; the second undo then takes back its
    // deletion.
    EXPECT_EQ(recordCount("EXP5"), 3);
    run->find<QToolButton>("BtnUndo")->click();
    EXPECT_EQ(
        run->messages.texts(),
        (std::vector<std::string>{"Undo pack (1 deleted record), made 3/15/26 2:24 PM?",
                                  "Undo deletion of expense record 2, made 3/15/26 2:24 PM?"}));
    // Both undos together give back exactly the tables from before the run.
    EXPECT_EQ(test::SnapshotTables(dir.path()), before);
}

// ---- Controls -------------------------------------------------------------------------------

TEST_F(MainWindow, EveryCommandButtonCarriesItsNameAndHint) {
    struct Case {
        const char* name;
        const char* hint;
        bool enabled;
    };
    auto run = start();
    // Report buttons have no fixed hint here but must still have one.
    for (const Case& c : std::vector<Case>{
             {"BtnIncome", "Add, Edit or Delete Income", true},
             {"BtnAccountI", "Setup Income Accounts (classifications)", true},
             {"BtnFolders", "Setup Folders (Income/Expense Groups)", true},
             {"BtnAccountE", "Setup Expense Accounts (Classifications)", true},
             {"BtnExpense", "Add, Edit or Delete Expenses", true},
             {"BtnImport", "Import Income Data from Vyn's Korvel or Lumbo program.", true},
             {"BtnRateChange", "Adjust rate based expense amounts.", true},
             {"BtnBackup", "Backup Data Files", true},
             {"BtnRestore", "Restore Data from Backup", true},
             {"BtnArchive", "Archive Old Data Records", true},
             {"BtnDeArchive", "Restore data records from Archive", true},
             {"BtnReIndex", "Rebuild Index Files", true},
             {"BtnPack", "Physically remove deleted records.", true},
             {"BtnEraseData", "Use to clear sample data.", true},
             {"BtnUpgrade", "Import Version 3 or 4 data.", true},
             {"BtnUndo", "Undo the last change to many records", true},
             {"BtnExpRpt", nullptr, true},
             {"BtnIncRpt", nullptr, true},
             {"BtnProfRpt", nullptr, true},
             {"BtnGLRpt", nullptr, true},
         }) {
        auto* button = run->find<QToolButton>(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        if (c.hint) {
            EXPECT_EQ(button->toolTip(), c.hint);
        }
        EXPECT_FALSE(button->toolTip().isEmpty()) << c.name;
        EXPECT_FALSE(button->icon().isNull()) << c.name;
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.name;
    }
    EXPECT_EQ(run->find<QComboBox>("FolderCBox")->toolTip(),
              "Change to limit view to a single folder");
}

TEST_F(MainWindow, PagesMenusAndReportMenusAreThere) {
    auto run = start();
    auto* pages = run->find<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 4);
    const QStringList titles{"Income and Expenses", "Report Generation", "Program Setup",
                             "File Maintenance"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pages->tabText(i), titles[i]);
    EXPECT_EQ(pages->currentIndex(), 0);
    // Each page has a help button named after its help context.
    for (int context : {500, 600, 300, 400}) {
        EXPECT_NE(run->find<QPushButton>(QString("BtnHelp%1").arg(context).toLatin1()), nullptr)
            << context;
    }

    struct MenuCase {
        const char* menu;
        QStringList items;
    };
    for (const MenuCase& c : std::vector<MenuCase>{
             {"File1", {"&Exit"}},
             {"Edit1", {"&Undo ..."}},
             {"Help1", {"&About", "", "&Help"}},
             {"PopupMenu1",
              {"Expense &Summary", "Expense &Detail", "&Account Detail", "&Chart of Accounts"}},
             {"PopupMenu2",
              {"Income &Summary", "Income &Detail", "&Account Detail", "&Chart of Accounts"}},
             {"PopupMenu3", {"&Weekly Profit", "&Monthly Profit"}},
         }) {
        auto* menu = run->find<QMenu>(c.menu);
        ASSERT_NE(menu, nullptr) << c.menu;
        QStringList items;
        for (QAction* action : menu->actions())
            items << action->text();
        EXPECT_EQ(items, c.items) << c.menu;
    }
    EXPECT_EQ(run->find<QMenu>("File1")->title(), "&File");
    EXPECT_EQ(run->find<QMenu>("Edit1")->title(), "&Edit");
    EXPECT_EQ(run->find<QMenu>("Help1")->title(), "&Help");
}

// A report command runs its report in the report window, or says why there is none, and
// leaves no table open.
TEST_F(MainWindow, ReportCommandsShowTheirReportOrSayWhyNot) {
    auto run = start();
    // A failing ASSERT leaves only the lambda, not the test.
    const auto trigger = [&](const char* item) {
        auto* action = run->find<QAction>(item);
        ASSERT_NE(action, nullptr) << item;
        ASSERT_TRUE(action->isEnabled()) << item;
        action->trigger();
    };

    // With no folders the expense summary refuses; the chart of accounts with no accounts says it
    // has no data.
    trigger("ExpenseSummary1");
    trigger("ExpChartOfAccounts1");
    EXPECT_EQ(run->messages.texts(),
              (std::vector<std::string>{"Create folders before running reports",
                                        "Report contains no data."}));

    test::AppendRecords(dir.path(), "ACC",
                        {{{{"ACCNO", "20"}, {"ACDESC", "Fuel"}, {"ACDED", "T"}}},
                         {{{"ACCNO", "10"}, {"ACDESC", "Meals"}, {"ACDED", "F"}}}});
    QString shown;
    bool chartOffered = true;
    // The report window is modal, so the check is queued to run once its loop starts: it records
    // the title and whether Chart1 is visible, then accepts so the trigger returns.
    QTimer::singleShot(0, [&] {
        auto* window = run->find<QDialog>("ReportF");
        ASSERT_NE(window, nullptr);
        shown = window->isVisible() ? window->windowTitle() : QString();
        chartOffered = run->find<QAction>("Chart1")->isVisible();
        window->accept();
    });
    // With two accounts the chart of accounts now has data to show.
    trigger("ExpChartOfAccounts1");
    EXPECT_EQ(shown, "Report");
    EXPECT_FALSE(chartOffered) << "only profit reports have a chart";
    // No new message is shown for the report that ran.
    EXPECT_EQ(run->messages.shown.size(), 2u);
    // Each table the report opened is closed again.
    for (const char* table : {"ACC", "FOLDER", "EXP5"})
        EXPECT_EQ(run->db.Code4Handle.find(table), nullptr) << table;
}

} // namespace
} // namespace plr
