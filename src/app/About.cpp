/*
 * Builds the fixed-size About box, centred on the primary screen, with a default OK button that
 * closes it. Each time the box is shown, the title is set and the button is hidden while the app
 * state says the splash is active. Every paint draws the artwork over the whole client area.
 */
#include "app/About.h"

#include "ui/AppState.h"
#include "app/Artwork.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace plr {

namespace {
const QSize kClientSize(400, 241);
}

TAboutForm::TAboutForm(const AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state) {
    setObjectName(QStringLiteral("TAboutForm"));
    setFixedSize(kClientSize);
    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    // The button is at least 88 pixels wide and sits centred 14 pixels above the bottom edge.
    Button1->resize(Button1->sizeHint().expandedTo(QSize(88, 0)));
    Button1->move((width() - Button1->width()) / 2, height() - Button1->height() - 14);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAboutForm::showEvent(QShowEvent* event) {
    // The title and the button's visibility are set before the base class shows the box, so the
    // first frame is already right.
    EShow();
    QDialog::showEvent(event);
}

void TAboutForm::EShow() {
    setWindowTitle(QStringLiteral("About Pellory 1.10"));
    Button1->setVisible(!state_.SplashActive);
}

void TAboutForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintAboutPicture(painter, rect());
}

} // namespace plr
