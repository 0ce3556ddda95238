/*
 * MountedVolumes lists the volumes the drive box offers, and TDriveDir is a modal chooser built on
 * them. When it is shown, it saves the current directory, refills the drive box and builds the
 * tree from the volume's root down to the start directory. The tree reads each level only when it
 * is opened, using a placeholder child. Choosing a directory lists its files. OK, Cancel, Escape
 * and the window manager's close all end in closeWith, which makes the saved directory current
 * again before it records the result.
 */
#include "tools/DriveDirU.h"

#include "ui/TableText.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <unistd.h>

namespace plr {

namespace {

// Each tree item keeps its absolute path under this role. The item's text may be only the last
// name.
constexpr int kPathRole = Qt::UserRole;
// A child that stands for the subdirectories not read yet, so that the item can be opened.
constexpr const char* kNotReadYet = "";

// The root "/" contains every absolute path. Any other root needs a '/' after it, so
// "/media/stick2" is not within "/media/stick".
bool Within(const QString& directory, const QString& root) {
    if (root == QStringLiteral("/"))
        return directory.startsWith(root);
    return directory == root || directory.startsWith(root + QLatin1Char('/'));
}

// A volume can be read when its root can be listed (a drive without its medium cannot).
bool Readable(const QString& root) {
    // Both list (R_OK) and enter (X_OK) rights are needed to show the volume's tree.
    const QByteArray path = QFile::encodeName(root);
    return QDir(root).exists() && ::access(path.constData(), R_OK | X_OK) == 0;
}

// Only names are returned, without "." and "..", sorted without regard to case.
QStringList Subdirectories(const QString& directory) {
    return QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                     QDir::Name | QDir::IgnoreCase);
}

// The placeholder child has no path data. DirectoryListBox1Expand recognises it by that null data.
// ShowIndicator makes the item openable before its subdirectories have been read.
QTreeWidgetItem* DirectoryItem(const QString& path, const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kPathRole, path);
    item->setIcon(0, QIcon::fromTheme(QStringLiteral("folder")));
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    item->addChild(new QTreeWidgetItem(QStringList{QString::fromLatin1(kNotReadYet)}));
    return item;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, a button does not become the default just because it has focus.
    button->setAutoDefault(false);
    return button;
}

} // namespace

std::vector<Volume> MountedVolumes() {
    std::vector<Volume> volumes;
    // The same root path can be reported more than once. Only its first entry is kept.
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        // A file bound over another (as containers do with /etc/hosts) is no volume.
        if (!storage.isValid() || !storage.isReady() || !QFileInfo(storage.rootPath()).isDir())
            continue;
        const bool known = std::any_of(volumes.begin(), volumes.end(), [&](const Volume& v) {
            return v.rootPath == storage.rootPath();
        });
        // When the display name only repeats the root path, it is stored as empty so the drive box
        // does not show the path twice.
        if (!known)
            volumes.push_back({storage.rootPath(), storage.displayName() == storage.rootPath()
                                                       ? QString()
                                                       : storage.displayName()});
    }
    // Volumes are sorted by root path, so "/" comes first.
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume& a, const Volume& b) { return a.rootPath < b.rootPath; });
    return volumes;
}

// volumes_ is called again each time the chooser is shown, so media inserted since the last
// showing appear.
TDriveDir::TDriveDir(MessageSink& messages, QWidget* parent, VolumeList volumes)
    : QDialog(parent), messages_(messages), volumes_(std::move(volumes)) {
    setObjectName(QStringLiteral("TDriveDir"));
    setModal(true);
    // No system menu and no close box: the chooser ends with OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DirectoryListBox1 = new QTreeWidget(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setUniformRowHeights(true);
    DirectoryListBox1->setIndentation(12);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setEnabled(false); // for looking only
    BtnOK = Button(this, "BtnOK", QStringLiteral("OK"));
    BtnCancel = Button(this, "BtnCancel", QStringLiteral("Cancel"));

    for (QWidget* list :
         {static_cast<QWidget*>(DirectoryListBox1), static_cast<QWidget*>(FileListBox1)})
        list->setMinimumSize(185, 130);
    DriveComboBox1->setMinimumWidth(185);

    auto* left = new QVBoxLayout;
    left->addWidget(DriveComboBox1);
    left->addWidget(DirectoryListBox1, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addSpacing(12);
    lists->addWidget(FileListBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addSpacing(12);
    buttons->addWidget(BtnCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addLayout(lists, 1);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The dialog is at least 427 by 212, and larger when its layout asks for more.
    resize(sizeHint().expandedTo(QSize(427, 212)));

    // activated is emitted only for the user's choice, not for setCurrentIndex. So showDrive does
    // not call DriveComboBox1Change again.
    connect(DriveComboBox1, &QComboBox::activated, this, &TDriveDir::DriveComboBox1Change);
    // currentItemChanged also fires when showDirectoryTree clears and sets the current item, so
    // the file list follows every rebuild of the tree.
    connect(DirectoryListBox1, &QTreeWidget::currentItemChanged, this,
            &TDriveDir::DirectoryListBox1Change);
    connect(DirectoryListBox1, &QTreeWidget::itemExpanded, this,
            &TDriveDir::DirectoryListBox1Expand);
    connect(BtnOK, &QPushButton::clicked, this, &TDriveDir::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TDriveDir::BtnCancelClick);
}

void TDriveDir::setCaptions(std::string_view caption, std::string_view okCaption) {
    setWindowTitle(FromTableText(caption));
    BtnOK->setText(FromTableText(okCaption));
}

void TDriveDir::setDirectory(const QString& directory) {
    // The path is stored absolute. It takes effect now if the chooser is visible, or else at the
    // next FormShow.
    startDirectory_ = QDir(directory).absolutePath();
    if (isVisible())
        showDrive(driveIndexOf(startDirectory_), startDirectory_);
}

QString TDriveDir::directory() const {
    const QTreeWidgetItem* item = DirectoryListBox1->currentItem();
    // Returns an empty string when no item is current, for example before the first showing.
    return item ? item->data(0, kPathRole).toString() : QString();
}

void TDriveDir::showEvent(QShowEvent* event) {
    // FormShow runs before FormActivate, so savedDrive_ records the drive selected for the opening
    // directory.
    QDialog::showEvent(event);
    FormShow();
    FormActivate();
}

void TDriveDir::FormShow() {
    // This is the directory closeWith makes current again.
    savedDirectory_ = QDir::currentPath();
    fillDriveBox();
    const QString directory = startDirectory_.isEmpty() ? savedDirectory_ : startDirectory_;
    // Clearing it means a start directory applies to one showing only. The next showing opens on
    // the current directory.
    startDirectory_.clear();
    // driveIndexOf returns -1 when no volume contains the directory. showDrive then uses the
    // directory itself as the tree's root.
    showDrive(driveIndexOf(directory), directory);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    DirectoryListBox1->setFocus();
}

void TDriveDir::FormActivate() {
    savedDrive_ = DriveComboBox1->currentIndex();
}

void TDriveDir::fillDriveBox() {
    DriveComboBox1->clear();
    for (const Volume& volume : volumes_()) {
        // An item reads "root  [name]", or just the root when the volume has no name.
        const QString text = volume.name.isEmpty() ? volume.rootPath
                                                   : volume.rootPath + QStringLiteral("  [") +
                                                         volume.name + QLatin1Char(']');
        DriveComboBox1->addItem(text, volume.rootPath);
    }
}

// The volume whose root is the longest start of the directory's path.
int TDriveDir::driveIndexOf(const QString& directory) const {
    int best = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        if (Within(directory, root) &&
            (best < 0 || root.size() > DriveComboBox1->itemData(best).toString().size()))
            best = i;
    }
    return best;
}

void TDriveDir::showDrive(int index, const QString& directory) {
    DriveComboBox1->setCurrentIndex(index);
    // When no volume matched, the directory itself becomes the top of the tree.
    const QString root = index >= 0 ? DriveComboBox1->itemData(index).toString() : directory;
    showDirectoryTree(root, directory);
}

void TDriveDir::DriveComboBox1Change(int index) {
    const QString root = DriveComboBox1->itemData(index).toString();
    // For an unreadable drive, the message names its root. The box then goes back to savedDrive_,
    // the drive shown when the chooser opened, at that drive's root.
    if (Readable(root)) {
        showDrive(index, root);
        return;
    }
    messages_.show(MsgType::Information, std::string(kUnreadableDrive) + root.toStdString(),
                   MsgButtons::Ok);
    const QString saved = DriveComboBox1->itemData(savedDrive_).toString();
    showDrive(savedDrive_, saved);
}

// The tree from the volume's root down to the directory, each level open, the directory
// current; deeper levels are read when they are opened.
void TDriveDir::showDirectoryTree(const QString& root, const QString& directory) {
    DirectoryListBox1->clear();
    // The top item shows the whole root path. The items below it show only their names.
    QTreeWidgetItem* item = DirectoryItem(root, root);
    DirectoryListBox1->addTopLevelItem(item);
    // setExpanded emits itemExpanded, which reads this level through DirectoryListBox1Expand. The
    // loop below can then find the next name among the real children.
    item->setExpanded(true);
    QString path = root;
    // For example, root "/media/stick" and directory "/media/stick/a/b" give "/a/b", which splits
    // to "a" and "b". With root "/", "/home" gives "home".
    const QStringList below =
        directory.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& name : below) {
        path = QDir(path).filePath(name);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (item->child(i)->data(0, kPathRole).toString() == path)
                next = item->child(i);
        if (!next)
            break; // the rest of the path is gone
        item = next;
        item->setExpanded(true);
    }
    DirectoryListBox1->setCurrentItem(item);
    DirectoryListBox1->scrollToItem(item);
}

void TDriveDir::DirectoryListBox1Expand(QTreeWidgetItem* item) {
    // Only an item whose only child is the pathless placeholder is read. Opening it again keeps
    // its children as they are, so new subdirectories appear only after the tree is rebuilt.
    if (item->childCount() != 1 || !item->child(0)->data(0, kPathRole).isNull())
        return;
    delete item->takeChild(0);
    const QString path = item->data(0, kPathRole).toString();
    for (const QString& name : Subdirectories(path))
        item->addChild(DirectoryItem(QDir(path).filePath(name), name));
    // With no subdirectories, the open indicator is removed, so the item no longer looks openable.
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    item->setIcon(0, QIcon::fromTheme(QStringLiteral("folder-open")));
}

void TDriveDir::DirectoryListBox1Change() {
    fillFileList(directory());
}

void TDriveDir::fillFileList(const QString& directory) {
    FileListBox1->clear();
    if (directory.isEmpty())
        return;
    // Only regular entries (QDir::Files) are listed, by name and without regard to case. Their
    // paths are not stored.
    FileListBox1->addItems(QDir(directory).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void TDriveDir::BtnOKClick() {
    // encodeName gives the local 8-bit form of the name, so the std::filesystem path refers to the
    // same file-system entry as the QString.
    closeWith(QFile::encodeName(directory()).toStdString(), QDialog::Accepted);
}

void TDriveDir::BtnCancelClick() {
    closeWith({}, QDialog::Rejected);
}

void TDriveDir::closeWith(std::filesystem::path chosen, int result) {
    // If the saved directory cannot be made current, the error is shown and the chooser stays
    // open. ChosenDirectory and the result stay as they were.
    if (!QDir::setCurrent(savedDirectory_)) {
        messages_.show(MsgType::Error,
                       "I/O error: " + savedDirectory_.toStdString() + " cannot be made current",
                       MsgButtons::Ok);
        return;
    }
    ChosenDirectory = std::move(chosen);
    done(result);
}

// Escape goes through Cancel, so it restores the current directory and clears ChosenDirectory.
void TDriveDir::reject() {
    BtnCancelClick();
}

void TDriveDir::closeEvent(QCloseEvent* event) {
    // Only the window manager closes the chooser this way: as Cancel.
    event->ignore();
    // Only a visible chooser answers as Cancel. done() then hides it, not the ignored close event.
    if (isVisible())
        BtnCancelClick();
}

} // namespace plr
