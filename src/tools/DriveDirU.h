// The drive-and-directory chooser `TDriveDir` of backup, restore and upgrade: a box of the
// mounted volumes, the directory tree of the chosen volume and the files of the chosen
// directory (for looking only). The caller sets the two captions before each showing and
// reads the chosen directory after it closed: the directory confirmed with OK, or empty
// after Cancel.
//
// The chooser never changes the process's current directory, which stays the data
// directory; closing it still changes back to the directory current when it was shown.
#pragma once

#include "data/Messages.h"

#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace plr {

struct Volume {
    QString rootPath; // "/", "/media/stick"
    QString name;     // the medium's label, when it has one
};
using VolumeList = std::function<std::vector<Volume>()>;

// The mounted file systems that hold files (QStorageInfo), by root path.
std::vector<Volume> MountedVolumes();

class TDriveDir : public QDialog {
    Q_OBJECT

  public:
    static constexpr std::string_view kUnreadableDrive = "Unable to read from drive ";

    explicit TDriveDir(MessageSink& messages, QWidget* parent = nullptr,
                       VolumeList volumes = MountedVolumes);

    // The window's caption and the OK button's, set by the caller before each showing.
    void setCaptions(std::string_view caption, std::string_view okCaption);
    // Shows this directory in the directory list (its volume in the drive box). Until it is
    // set, the chooser opens on the current directory.
    void setDirectory(const QString& directory);
    // The directory list's current directory.
    QString directory() const;
    // Set by OK and Cancel: the confirmed directory, or empty.
    const std::filesystem::path& chosenDirectory() const { return ChosenDirectory; }

  public slots:
    void FormShow();
    void FormActivate();
    void DriveComboBox1Change(int index);
    void BtnOKClick();
    void BtnCancelClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Escape

  private:
    void fillDriveBox();
    int driveIndexOf(const QString& directory) const;
    void showDrive(int index, const QString& directory);
    void showDirectoryTree(const QString& root, const QString& directory);
    void DirectoryListBox1Change();
    void DirectoryListBox1Expand(QTreeWidgetItem* item);
    void fillFileList(const QString& directory);
    // Changes back to the saved directory and closes with the result; stays open when the
    // directory cannot be made current.
    void closeWith(std::filesystem::path chosen, int result);

    MessageSink& messages_;
    VolumeList volumes_;
    QString startDirectory_;
    QString savedDirectory_;
    int savedDrive_ = 0;
    std::filesystem::path ChosenDirectory;

    QComboBox* DriveComboBox1;
    QTreeWidget* DirectoryListBox1;
    QListWidget* FileListBox1;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
};

} // namespace plr
