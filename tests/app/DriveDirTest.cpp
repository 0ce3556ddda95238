// The drive-and-directory chooser offscreen, on volumes of the test's own, and the main
// window's backup, restore, erase and upgrade buttons played through with it.
#include "app/QRMMain.h"
#include "data/Tables.h"
#include "tools/DriveDirU.h"
#include "ui/AppState.h"

#include "../data/DataFiles.h"
#include "LedgerWindows.h"
#include "RecordedMessages.h"
#include "TestDir.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace plr {
namespace {

namespace fs = std::filesystem;
using test::Child;
using test::Click;

QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Every file of the directory with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

void Touch(const fs::path& file) {
    // The temporary stream is closed at the end of the statement, so the one-byte file exists on
    // disk before the next line runs.
    std::ofstream(file) << "x";
}

QStringList Items(const QComboBox& box) {
    // Texts are collected in display order, so comparisons also check the order the widget sorted
    // them into.
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

QStringList Items(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

// The path of the tree from its top to the current item, as the texts of the items.
QStringList TreePath(const QTreeWidget& tree) {
    QStringList path;
    // Walks from the current item up through its parents and prepends each text, so the result
    // reads top first and is empty when nothing is current.
    for (const QTreeWidgetItem* item = tree.currentItem(); item; item = item->parent())
        path.prepend(item->text(0));
    return path;
}

class DriveDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::TestApplication();
        fs::create_directories(first / "Books" / "2025");
        fs::create_directories(first / "Books" / "Old");
        fs::create_directories(second);
        // The two names differ only in case; the file list expects ACC.bak, acci.bak, Readme.txt,
        // which is case-insensitive order, since plain byte order would put Readme.txt before
        // acci.bak.
        Touch(first / "Books" / "ACC.bak");
        Touch(first / "Books" / "acci.bak");
        Touch(first / "Books" / "Readme.txt");
        // Recorded so that TearDown can check that neither the chooser nor the commands leave the
        // process's current directory changed.
        startDirectory = QDir::currentPath();
    }
    void TearDown() override { EXPECT_EQ(QDir::currentPath(), startDirectory); }

    std::vector<Volume> volumes() const {
        // Three volumes: the first has no label, the second is labelled and shown as "path
        // [STICK]", and the third's root is never created, so reading it fails.
        return {{Q(first), QString()}, {Q(second), QStringLiteral("STICK")}, {Q(noMedium), {}}};
    }

    // Members are built in declaration order, so the application exists before the chooser widget
    // is constructed.
    QApplication& app = test::TestApplication();
    test::TestDir dir;
    fs::path first = dir / "first";
    fs::path second = dir / "second";
    fs::path noMedium = dir / "floppy"; // a drive without its disk: its root is not there
    test::RecordedMessages messages;
    // The chooser takes its volume list from the fixture through this callback instead of from the
    // real drives of the machine.
    TDriveDir chooser{messages, nullptr, [this] { return volumes(); }};
    QString startDirectory;
};

TEST_F(DriveDirTest, TheCallerSetsBothCaptionsAndTheWindowHasNoCloseBox) {
    chooser.setCaptions("Choose Backup Drive & Directory", "Backup");
    chooser.show();
    EXPECT_EQ(chooser.windowTitle(), "Choose Backup Drive & Directory");
    EXPECT_EQ(Child<QPushButton>(chooser, "BtnOK").text(), "Backup");
    EXPECT_EQ(Child<QPushButton>(chooser, "BtnCancel").text(), "Cancel");
    EXPECT_FALSE(chooser.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(chooser.windowFlags() & Qt::WindowSystemMenuHint);
    // The file list is only a display: files can be seen but not picked.
    EXPECT_FALSE(Child<QListWidget>(chooser, "FileListBox1").isEnabled());
    EXPECT_GE(chooser.width(), 427);
    EXPECT_GE(chooser.height(), 212);
    chooser.setCaptions("Choose Drive & Directory Containing BACKUP", "Restore");
    EXPECT_EQ(Child<QPushButton>(chooser, "BtnOK").text(), "Restore");
    Child<QPushButton>(chooser, "BtnCancel").click();
}

TEST_F(DriveDirTest, OpensOnTheDirectoryWithItsVolumeTreeAndFiles) {
    // Set before show, the directory decides which volume the combo box selects and which tree
    // item is current.
    chooser.setDirectory(Q(first / "Books"));
    chooser.show();
    const auto& drives = Child<QComboBox>(chooser, "DriveComboBox1");
    EXPECT_EQ(Items(drives), (QStringList{Q(first), Q(second) + "  [STICK]", Q(noMedium)}));
    EXPECT_EQ(drives.currentIndex(), 0);
    const auto& tree = Child<QTreeWidget>(chooser, "DirectoryListBox1");
    EXPECT_EQ(TreePath(tree), (QStringList{Q(first), "Books"}));
    QTreeWidgetItem* books = tree.currentItem();
    // Only subdirectories become tree children, in sorted order; the files of Books appear in the
    // file list only.
    ASSERT_EQ(books->childCount(), 2);
    EXPECT_EQ(books->child(0)->text(0), "2025");
    EXPECT_EQ(books->child(1)->text(0), "Old");
    EXPECT_EQ(Items(Child<QListWidget>(chooser, "FileListBox1")),
              (QStringList{"ACC.bak", "acci.bak", "Readme.txt"}));

    // Moving the current tree item changes directory() and refills the file list; Old holds no
    // files, so the list empties.
    Child<QTreeWidget>(chooser, "DirectoryListBox1").setCurrentItem(books->child(1));
    EXPECT_EQ(chooser.directory(), Q(first / "Books" / "Old"));
    EXPECT_TRUE(Items(Child<QListWidget>(chooser, "FileListBox1")).isEmpty());
    Child<QPushButton>(chooser, "BtnCancel").click();
}

TEST_F(DriveDirTest, OkSetsTheChosenDirectoryAndCancelClearsIt) {
    chooser.setDirectory(Q(first / "Books" / "2025"));
    chooser.show();
    Child<QPushButton>(chooser, "BtnOK").click();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    // The result comes back as a filesystem path, not a QString.
    EXPECT_EQ(chooser.chosenDirectory(), first / "Books" / "2025");

    chooser.show(); // without a directory set: the current directory
    // The directory given to the first showing does not carry over once the dialog has been
    // accepted.
    EXPECT_EQ(chooser.directory(), QDir::currentPath());
    Child<QPushButton>(chooser, "BtnCancel").click();
    EXPECT_EQ(chooser.result(), QDialog::Rejected);
    // Cancel clears the earlier accepted choice, so callers can test for an empty path.
    EXPECT_EQ(chooser.chosenDirectory(), fs::path());

    chooser.setDirectory(Q(second));
    chooser.show();
    // Escape acts as Cancel: the dialog hides and the choice stays empty.
    QTest::keyClick(&chooser, Qt::Key_Escape);
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(chooser.chosenDirectory(), fs::path());
}

TEST_F(DriveDirTest, AnotherVolumeShowsItsTreeAndOneThatCannotBeReadGivesThePreviousBack) {
    chooser.setDirectory(Q(first / "Books"));
    chooser.show();
    auto& drives = Child<QComboBox>(chooser, "DriveComboBox1");
    const auto& tree = Child<QTreeWidget>(chooser, "DirectoryListBox1");
    drives.setCurrentIndex(1);
    // The handler is called directly with the new index, as a user's pick would trigger it; the
    // tree then holds only the second volume's root.
    chooser.DriveComboBox1Change(1);
    EXPECT_EQ(TreePath(tree), QStringList{Q(second)});
    EXPECT_TRUE(messages.shown.empty());

    drives.setCurrentIndex(2);
    // With the third volume's root missing, the handler reports it, puts the combo back to index 0
    // and shows only the first volume's root, not the Books directory opened earlier.
    chooser.DriveComboBox1Change(2);
    ASSERT_EQ(messages.texts(),
              std::vector<std::string>{"Unable to read from drive " + noMedium.string()});
    EXPECT_EQ(messages.shown[0].type, MsgType::Information);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
    // The drive shown when the chooser came up.
    EXPECT_EQ(drives.currentIndex(), 0);
    EXPECT_EQ(TreePath(tree), QStringList{Q(first)});
    Child<QPushButton>(chooser, "BtnCancel").click();
}

// ---- The main window's commands -------------------------------------------------------------

struct StandingClock {
    // Starts at the clock's zero point; a pause just advances now, so splash waits finish at once
    // without sleeping.
    TFormMain::Clock::time_point now{};
    // The lambdas capture this; the fixture declares splash before form, so the clock is built
    // before the form and outlives it.
    TFormMain::SplashClock clock() {
        return {[this] { return now; }, [this](TFormMain::Clock::duration pause) { now += pause; }};
    }
};

class FileMaintenanceButtons : public ::testing::Test {
  protected:
    void SetUp() override {
        test::TestApplication();
        fs::create_directories(books);
        makeBooks(books, "Main Office");
        fs::create_directories(stick);
        startDirectory = QDir::currentPath();
        // Installed before FormShow so the splash timing already uses the standing clock.
        form.setSplashClock(splash.clock());
        ASSERT_TRUE(form.FormShow());
        // Paints once so the folder box is filled from the books before any command runs.
        form.FormPaint();
    }
    void TearDown() override { EXPECT_EQ(QDir::currentPath(), startDirectory); }

    static void makeBooks(const fs::path& where, const std::string& folder) {
        // Each set of books has its fiscal year start, one folder numbered 1 with the given name,
        // and one income record filed in that folder.
        test::CreateDataFiles(where);
        test::AppendRecords(where, "PLR1", {{{{"FYMONTH", "1"}, {"FYDAY", "1"}}}});
        test::AppendRecords(where, "FOLDER", {{{{"FOLNO", "1"}, {"FOLNAME", folder}}}});
        test::AppendRecords(
            where, "INC5",
            {{{{"INCACC", "1"}, {"INCDATE", "20260105"}, {"INCAMT", "12"}, {"FOLNO", "1"}}}});
    }

    // The chooser's part: its captions are remembered, the directory chosen and OK clicked
    // (or Cancel, for an empty directory).
    test::ModalScript::Step choose(const fs::path& directory) {
        // The step assumes the modal window is the chooser; it records title and OK caption first,
        // so even a cancelled command shows which caption it used.
        return [this, directory](QDialog& window) {
            captions << window.windowTitle() << Child<QPushButton>(window, "BtnOK").text();
            if (directory.empty())
                return Click(window, "BtnCancel");
            static_cast<TDriveDir&>(window).setDirectory(Q(directory));
            Click(window, "BtnOK");
        };
    }

    // The click runs the command synchronously, so a ModalScript must be alive around it to answer
    // the chooser.
    void click(const char* button) { form.findChild<QToolButton*>(button)->click(); }

    QStringList folderItems() {
        // Repaints first so the box reflects the tables as the last command left them.
        form.FormPaint();
        QStringList items;
        auto* box = form.findChild<QComboBox*>("FolderCBox");
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    long records(const char* table) {
        // Opens the table through its own handle on the books directory and returns the record
        // count.
        xbase::Code4 code4(books);
        return code4.open(table)->recCount();
    }

    QApplication& app = test::TestApplication();
    test::TestDir dir;
    fs::path books = dir / "books";
    fs::path stick = dir / "stick";
    Database db{books};
    AppState state;
    test::RecordedMessages messages;
    std::vector<int> ended;
    StandingClock splash;
    // Exit codes passed to the form's end callback are collected here instead of ending the
    // process.
    TFormMain form{db, state, messages, [this](int code) { ended.push_back(code); }};
    QStringList captions;
    QString startDirectory;
};

TEST_F(FileMaintenanceButtons, BackupAndRestoreGoThroughTheChooser) {
    {
        // The script lives only for this block, so it ends right after the click and before the
        // checks.
        test::ModalScript script({choose(stick)});
        click("BtnBackup");
    }
    EXPECT_EQ(captions, (QStringList{"Choose Backup Drive & Directory", "Backup"}));
    EXPECT_TRUE(fs::exists(stick / "INC5.bak"));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(form.findChild<QGroupBox*>("ProgressBox")->isHidden());

    // The backup of other books comes back, and the folder box shows its folders.
    const fs::path other = dir / "other";
    fs::create_directories(other);
    makeBooks(other, "Rentals");
    // These copies overwrite what the backup just wrote on the stick, so the restore brings back
    // the books of Rentals instead of Main Office.
    for (const char* stem : {"ACC", "ACCI", "FOLDER", "EXP5", "INC5"})
        fs::copy_file(other / (std::string(stem) + ".dbf"), stick / (std::string(stem) + ".bak"),
                      fs::copy_options::overwrite_existing);
    captions.clear();
    {
        test::ModalScript script({choose(stick)});
        click("BtnRestore");
    }
    EXPECT_EQ(captions, (QStringList{"Choose Drive & Directory Containing BACKUP", "Restore"}));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(folderItems(),
              (QStringList{"  -1 - No Default", "   1 - Rentals                       "}));
    // After restoring, the FOLDER table is not left open in the database's handle.
    EXPECT_EQ(db.Code4Handle.find("FOLDER"), nullptr);
}

TEST_F(FileMaintenanceButtons, CancelInTheChooserDoesNothingAtAll) {
    const auto before = Files(books);
    // Each command's chooser is cancelled in turn; captions accumulate across all three.
    for (const char* button : {"BtnBackup", "BtnRestore", "BtnUpgrade"}) {
        SCOPED_TRACE(button);
        test::ModalScript script({choose({})});
        click(button);
    }
    EXPECT_EQ(captions,
              (QStringList{"Choose Backup Drive & Directory", "Backup",
                           "Choose Drive & Directory Containing BACKUP", "Restore",
                           "Choose Drive & Directory Containing Old QRM Data", "Upgrade"}));
    EXPECT_TRUE(messages.shown.empty());
    // Nothing was written to the stick, and the byte comparison below shows the books untouched.
    EXPECT_TRUE(fs::is_empty(stick));
    EXPECT_EQ(Files(books), before);
}

TEST_F(FileMaintenanceButtons, EraseDataAsksAndTheFolderBoxFollows) {
    // Answers are used in question order: income and expense data are erased, both account
    // definition sets are kept, and folder definitions are erased.
    messages.answers = {MsgResult::Ok, MsgResult::Ok, MsgResult::Cancel, MsgResult::Cancel,
                        MsgResult::Ok};
    click("BtnEraseData");
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"ERASE ALL INCOME DATA?", "ERASE ALL EXPENSE DATA?",
                                        "ERASE ALL INCOME ACCOUNT DEFINITIONS?",
                                        "ERASE ALL EXPENSE ACCOUNT DEFINITIONS?",
                                        "ERASE ALL FOLDER DEFINITIONS?"}));
    EXPECT_EQ(records("INC5"), 0);
    // With the folder definitions erased, only the no-default entry remains.
    EXPECT_EQ(folderItems(), QStringList{"  -1 - No Default"});
}

TEST_F(FileMaintenanceButtons, UpgradeConvertsTheChosenOldDirectory) {
    const fs::path old = dir / "old";
    fs::create_directories(old);
    makeBooks(old, "Smith Yard");
    // Renamed to the names the upgrade looks for in old data; the other tables keep their names.
    for (auto [from, to] : {std::pair{"INC5", "Inc3"}, std::pair{"EXP5", "Exp3"},
                            std::pair{"ACC", "Acc"}, std::pair{"FOLDER", "Folder"}})
        fs::rename(old / (std::string(from) + ".dbf"), old / (std::string(to) + ".dbf"));
    // The single answer accepts the overwrite warning that comes after the directory is chosen.
    messages.answers = {MsgResult::Ok};
    {
        test::ModalScript script({choose(old)});
        click("BtnUpgrade");
    }
    EXPECT_EQ(captions,
              (QStringList{"Choose Drive & Directory Containing Old QRM Data", "Upgrade"}));
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Warning: All previously entered data will be overwritten"});
    EXPECT_EQ(records("INC5"), 1);
    EXPECT_EQ(records("ACCI"), 1);
    // The old data's folder name shows that the upgrade replaced the books' own Main Office
    // folder.
    EXPECT_EQ(folderItems(),
              (QStringList{"  -1 - No Default", "   1 - Smith Yard                    "}));
}

} // namespace
} // namespace plr
