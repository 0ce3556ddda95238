/*
 * Builds the progress box as a hidden group box holding one bar from 0 to 100, and serves the
 * Progress interface through it. ShowProgress resets the bar, titles the box and shows or hides
 * it, and SetProgress moves the bar. Because no event loop runs during the operation, both force
 * their repaint at once.
 */
#include "ui/ProgressBox.h"

#include "ui/TableText.h"

#include <QLayout>
#include <QProgressBar>
#include <QVBoxLayout>

namespace plr {

ProgressBox::ProgressBox(QWidget* parent) : QGroupBox(QStringLiteral("ProgressBox"), parent) {
    setObjectName(QStringLiteral("ProgressBox"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);
    // Stays hidden until an operation calls ShowProgress with visible true.
    hide();
}

void ProgressBox::ShowProgress(bool visible, std::string_view text) {
    // Each new operation starts the bar from zero, whatever the last one reached.
    ProgressBar1->setValue(0);
    setTitle(FromTableText(text));
    setVisible(visible);
    // No event loop runs until the operation ends: lay the window out and paint it now.
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->activate();
    window()->repaint();
}

void ProgressBox::SetProgress(int percent) {
    ProgressBar1->setValue(percent);
    ProgressBar1->repaint();
}

int ProgressBox::percent() const {
    return ProgressBar1->value();
}

} // namespace plr
