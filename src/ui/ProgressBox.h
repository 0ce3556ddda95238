// The progress box at the bottom of the main window, through which long operations of the
// core (index rebuild, pack, report building) report how far they are. Those operations
// run without the event loop, so the box repaints itself at each step.
#pragma once

#include "data/Progress.h"

#include <QGroupBox>

class QProgressBar;

namespace plr {

class ProgressBox final : public QGroupBox, public Progress {
    Q_OBJECT

  public:
    explicit ProgressBox(QWidget* parent = nullptr);

    void ShowProgress(bool visible, std::string_view text) override;
    void SetProgress(int percent) override;

    int percent() const;

  private:
    QProgressBar* ProgressBar1;
};

} // namespace plr
