// The account and folder windows on a data directory, offscreen: message boxes answered
// from a script, and the modal windows of a maintenance loop played by a script of steps.
#pragma once

#include "ui/EventGuard.h"
#include "data/Tables.h"
#include "ledger/PickChoices.h"

#include "../data/DataFiles.h"
#include "../ledger/LedgerData.h"
#include "RecordedMessages.h"
#include "TestDir.h"

#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace plr::test {

class LedgerWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override { CreateDataFiles(dir.path()); }

    // First, so that the windows of the tests can be made with the fixture.
    QApplication& app = TestApplication();
    TestDir dir;
    Database db{dir.path()};
    ScriptedMessages messages;
    std::vector<int> ended;
    EventGuard guard{db, messages, [this](int code) { ended.push_back(code); }};
    PickChoices choices;
};

template <class T> T& Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(name);
    if (!child)
        throw std::logic_error(window.objectName().toStdString() + " has no " + name);
    return *child;
}

inline void Click(QWidget& window, const char* button) {
    Child<QPushButton>(window, button).click();
}

inline QTableView& Grid(QWidget& list) {
    return Child<QTableView>(list, "StringGrid1");
}

inline int GridRows(QWidget& list) {
    return Grid(list).model()->rowCount();
}

// The cells of a grid, row by row, as the grid shows them.
inline std::vector<QStringList> GridCells(QWidget& list) {
    const QAbstractItemModel& model = *Grid(list).model();
    std::vector<QStringList> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        rows.push_back(cells);
    }
    return rows;
}

inline QStringList GridHeadings(QWidget& list) {
    const QAbstractItemModel& model = *Grid(list).model();
    QStringList headings;
    for (int column = 0; column < model.columnCount(); ++column)
        headings << model.headerData(column, Qt::Horizontal).toString();
    return headings;
}

// Makes a row current as a click on its first cell does.
inline void SetCurrentRow(QWidget& list, int row) {
    QTableView& grid = Grid(list);
    grid.setCurrentIndex(grid.model()->index(row, 0));
}

// Plays the user in the modal windows of a loop: each step acts on the next window that
// comes up, once it is up, and closes it. A window beyond the script fails the test and is left
// (Exit, or closed), so that a loop always ends.
class ModalScript : public QObject {
  public:
    using Step = std::function<void(QDialog&)>;

    explicit ModalScript(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {
        TestApplication().installEventFilter(this);
    }
    ~ModalScript() override {
        TestApplication().removeEventFilter(this);
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps left";
    }

    // The names of the windows in the order they came up.
    QStringList windows;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && event->type() == QEvent::Show && dialog->isWindow()) {
            windows << dialog->objectName();
            QTimer::singleShot(0, dialog, [this, dialog] { next(*dialog); });
        }
        return false;
    }

  private:
    void next(QDialog& dialog) {
        if (!dialog.isVisible())
            return;
        if (steps_.empty()) {
            ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
            leave(dialog);
            return;
        }
        const Step step = steps_.front();
        steps_.pop_front();
        try {
            step(dialog);
        } catch (const std::exception& failure) {
            ADD_FAILURE() << failure.what();
        }
        // Every step closes its window; one that stays up must not hang the loop.
        if (dialog.isVisible()) {
            ADD_FAILURE() << dialog.objectName().toStdString() << " stayed open";
            leave(dialog);
        }
    }

    static void leave(QDialog& dialog) {
        // The income list names its Exit Button3.
        for (const char* name : {"BtnExit", "Button3"}) {
            if (auto* exit = dialog.findChild<QPushButton*>(name)) {
                exit->click();
                return;
            }
        }
        dialog.reject();
    }

    std::deque<Step> steps_;
};

} // namespace plr::test
