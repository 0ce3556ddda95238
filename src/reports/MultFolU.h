// The folder choice of a report run when more than one folder exists: the live folders in
// number order, each click on one toggles it; All chooses them all, Run closes with the
// chosen ones, Cancel and the window frame with none.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QListWidget;
class QPushButton;

namespace plr {

class Database;
class EventGuard;

class TMultFol : public QDialog {
    Q_OBJECT

  public:
    // FOLDER must be open, FolTag selected, while the dialog is shown.
    TMultFol(Database& db, EventGuard& guard, QWidget* parent = nullptr);

    // Once the dialog has closed: the numbers of the chosen folders in list order, or
    // nothing when the user cancelled or ran with nothing chosen.
    const std::optional<std::vector<int>>& selectedFolders() const { return selected_; }

  public slots:
    void BtnRunClick();
    void BtnAllClick();
    void BtnCancelClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();

    Database& db_;
    EventGuard& guard_;
    std::optional<std::vector<int>> selected_;

    QListWidget* ListBox1;
    QPushButton* BtnRun;
    QPushButton* BtnAll;
    QPushButton* BtnCancel;
};

// A ReportRun::chooseFolders that asks in the dialog, shown modally over parent.
std::function<std::optional<std::vector<int>>()>
FolderDialogChooser(Database& db, EventGuard& guard, QWidget* parent);

} // namespace plr
