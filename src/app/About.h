// The About box: the program's picture with an OK button. At start-up it stands as the
// splash, without the OK button, while the main window prepares the data files.
#pragma once

#include <QDialog>

class QPushButton;

namespace plr {

struct AppState;

class TAboutForm : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutForm(const AppState& state, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void EShow();

    const AppState& state_;
    QPushButton* Button1;
};

} // namespace plr
