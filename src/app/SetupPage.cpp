/*
 * Builds the setup page's widgets and wires its two buttons and two fiscal-year fields to handlers
 * that edit the shared report font, printer and db_.SetupBuf. Font and fiscal-year changes are
 * written back at once through storeSettings, which opens PLR1, stores the buffer and closes all
 * tables, whether or not storing fails. Leaving a fiscal field runs its exit rule through
 * leaveField, which skips the rule while exiting_ or returning_ is set. A refused value sends the
 * focus back with returnTo, once the current focus move has finished. FontLine and PrinterLine
 * format the two read-only display lines.
 */
#include "app/SetupPage.h"

#include "app/FiscalYear.h"
#include "ui/MaskEdit.h"
#include "ui/TableText.h"
#include "data/Messages.h"
#include "data/Tables.h"

#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace plr {

namespace {

// How many characters of the family name plus at-sign FontLine keeps.
constexpr int fontLineNameLength = 32;

// QFont gives -1 when the size was set in pixels; clamping to 0 keeps both the display line and
// the stored FontSize from going negative.
int PointSize(const QFont& font) {
    return std::max(font.pointSize(), 0);
}

QLineEdit* MakeDisplayLine(QWidget* parent, const char* name) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(name);
    line->setReadOnly(true);
    line->setMinimumWidth(260);
    return line;
}

MaskEdit* MakeTwoDigitField(QWidget* parent, const char* name) {
    auto* field = new MaskEdit("!99;1;_", '/', parent);
    field->setObjectName(name);
    field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return field;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

QString FontLine(const QFont& font) {
    // Example: family "Arial" at 10 points gives "Arial@10"; a 40-character family makes 41
    // characters with the at-sign, cut to 32, so the at-sign is lost too.
    QString nameAndAt = font.family() + '@';
    if (nameAndAt.size() > fontLineNameLength) {
        // Never cut between the two halves of a character outside the basic plane.
        const bool splitsPair = nameAndAt.at(fontLineNameLength - 1).isHighSurrogate();
        // When the 32nd character opens a surrogate pair, only 31 are kept.
        nameAndAt.truncate(fontLineNameLength - (splitsPair ? 1 : 0));
    }
    return nameAndAt + QString::number(PointSize(font));
}

QString PrinterLine(const QString& printerName, QPageLayout::Orientation orientation) {
    if (printerName.isEmpty())
        return {};
    return printerName + (orientation == QPageLayout::Landscape ? "-Landscape" : "-Portrait");
}

SetupPage::SetupPage(Database& db, MessageSink& messages, QFont& reportFont, QPrinter& printer,
                     QWidget* parent)
    : QWidget(parent), db_(db), messages_(messages), reportFont_(reportFont), printer_(printer) {
    setObjectName("SetupPage");

    BtnFont = MakeButton(this, "BtnFont", "Report Font", "Change font used in reports.");
    Edit1 = MakeDisplayLine(this, "Edit1");
    BtnPSetup = MakeButton(this, "BtnPSetup", "Page Setup", "Change page layout/printer.");
    Edit2 = MakeDisplayLine(this, "Edit2");
    Edit2->setPlaceholderText("No printer installed");
    // Both buttons take the wider caption's width plus 16 so they line up in the column.
    const int buttonWidth =
        std::max(BtnFont->sizeHint().width(), BtnPSetup->sizeHint().width()) + 16;
    BtnFont->setFixedWidth(buttonWidth);
    BtnPSetup->setFixedWidth(buttonWidth);

    GroupBox1 = new QGroupBox("  Fiscal Year Setup  ", this);
    GroupBox1->setObjectName("GroupBox1");
    MaskEdit3 = MakeTwoDigitField(GroupBox1, "MaskEdit3");
    MaskEdit4 = MakeTwoDigitField(GroupBox1, "MaskEdit4");
    auto* fiscalYear = new QFormLayout(GroupBox1);
    fiscalYear->setLabelAlignment(Qt::AlignRight);
    fiscalYear->addRow("Start &Month:", MaskEdit3);
    fiscalYear->addRow("Start &Day:", MaskEdit4);

    auto* printing = new QVBoxLayout;
    printing->addWidget(BtnFont);
    printing->addWidget(Edit1);
    printing->addSpacing(16);
    printing->addWidget(BtnPSetup);
    printing->addWidget(Edit2);
    printing->addStretch();

    auto* fiscalColumn = new QVBoxLayout;
    fiscalColumn->addWidget(GroupBox1);
    fiscalColumn->addStretch();

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 24);
    page->addLayout(printing, 1);
    page->addSpacing(32);
    page->addLayout(fiscalColumn);

    connect(BtnFont, &QPushButton::clicked, this, &SetupPage::BtnFontClick);
    connect(BtnPSetup, &QPushButton::clicked, this, &SetupPage::BtnPSetupClick);
    // Through leaveField, so that focus moves made by the rules themselves do not run the rules
    // again.
    connect(MaskEdit3, &MaskEdit::exited, this, [this] { leaveField(&SetupPage::MaskEdit3Exit); });
    connect(MaskEdit4, &MaskEdit::exited, this, [this] { leaveField(&SetupPage::MaskEdit4Exit); });
}

void SetupPage::fill() {
    Edit1->setText(FontLine(reportFont_));
    // With no printer name the line is left empty and its placeholder shows.
    if (!printer_.printerName().isEmpty())
        Edit2->setText(PrinterLine(printer_.printerName(), printer_.pageLayout().orientation()));
    MaskEdit3->setText(QString::number(db_.SetupBuf.FyMonth));
    MaskEdit4->setText(QString::number(db_.SetupBuf.FyDay));
}

void SetupPage::BtnFontClick() {
    const QFont chosen = chooseFont(reportFont_);
    // The family must convert to text PLR1 can hold; only then are the font, the display line and
    // the buffer changed, so a refused font leaves all three as they were. A cancelled dialog
    // hands back the current font, which is then stored again.
    const std::optional<std::string> name = ToTableText(chosen.family());
    if (!name) {
        messages_.show(MsgType::Warning,
                       "The font name \"" + chosen.family().toStdString() +
                           "\" has characters that PLR1.dbf cannot hold.\r\n"
                           "Please choose another font.",
                       MsgButtons::Ok);
        return;
    }
    reportFont_ = chosen;
    Edit1->setText(FontLine(reportFont_));
    db_.SetupBuf.FontName = *name;
    db_.SetupBuf.FontSize = PointSize(reportFont_);
    storeSettings();
}

void SetupPage::BtnPSetupClick() {
    runPageSetup(printer_);
    if (!printer_.printerName().isEmpty())
        Edit2->setText(PrinterLine(printer_.printerName(), printer_.pageLayout().orientation()));
}

void SetupPage::MaskEdit3Exit() {
    // Held for the whole rule and rolled back on every way out, the exception included, so focus
    // moves caused by message boxes do not start another exit rule.
    const QScopedValueRollback exiting(exiting_, true);
    try {
        // Accepting the month can alter FyDay; the day field is rewritten only when it did, so it
        // shows what was stored.
        const int dayBefore = db_.SetupBuf.FyDay;
        if (!AcceptFiscalMonth(db_.SetupBuf, MaskEdit3->text().toStdString(), messages_)) {
            returnTo(MaskEdit3);
            return;
        }
        if (db_.SetupBuf.FyDay != dayBefore)
            MaskEdit4->setText(QString::number(db_.SetupBuf.FyDay));
        storeSettings();
    } catch (const ConversionError& e) {
        messages_.show(MsgType::Error, e.what(), MsgButtons::Ok);
        returnTo(MaskEdit3);
    }
}

void SetupPage::MaskEdit4Exit() {
    const QScopedValueRollback exiting(exiting_, true);
    try {
        if (!AcceptFiscalDay(db_.SetupBuf, MaskEdit4->text().toStdString(), messages_)) {
            returnTo(MaskEdit4);
            return;
        }
        storeSettings();
    } catch (const ConversionError& e) {
        messages_.show(MsgType::Error, e.what(), MsgButtons::Ok);
        returnTo(MaskEdit4);
    }
}

QFont SetupPage::chooseFont(const QFont& current) {
    QFontDialog dialog(current, this);
    dialog.setObjectName("FontDialog1");
    if (dialog.exec() == QDialog::Accepted)
        return dialog.selectedFont();
    return current;
}

void SetupPage::runPageSetup(QPrinter& printer) {
    // The page setup dialog covers paper, orientation and margins; which printer to use is
    // asked first when there is more than one.
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    // With one printer or none there is nothing to choose, and the dialog works on the printer as
    // it is.
    if (printers.size() > 1) {
        bool chosen = false;
        const QString name = QInputDialog::getItem(
            this, "Page Setup", "Printer:", printers,
            std::max<int>(printers.indexOf(printer.printerName()), 0), false, &chosen);
        // Cancelling the chooser skips the page setup dialog as well.
        if (!chosen)
            return;
        printer.setPrinterName(name);
    }
    QPageSetupDialog dialog(&printer, this);
    dialog.setObjectName("PrinterSetupDialog1");
    dialog.exec();
}

// The rules run when the user moves on; the focus moves the rules make themselves, and the
// one that takes the focus back into a refused field, are not the user leaving a field.
void SetupPage::leaveField(void (SetupPage::*exitRule)()) {
    if (!exiting_ && !returning_)
        (this->*exitRule)();
}

void SetupPage::storeSettings() {
    // The whole buffer goes back into the one settings record; other fields of PLR1 stay.
    try {
        // closeAll runs on both paths so that no table stays open after the change, also when
        // storing fails.
        OpenPLR1(db_);
        StorePLR1(db_);
        db_.Code4Handle.closeAll();
    } catch (const xbase::Error& e) {
        db_.Code4Handle.closeAll();
        messages_.show(MsgType::Error,
                       std::string("The settings could not be saved.\r\n") + e.what(),
                       MsgButtons::Ok);
    }
}

// Back into a refused field, bringing its page to the front when the user left it by
// changing pages. This waits until the move that left the field is over: a page change
// still under way would undo it. Until then the fields' rules stay quiet, so that going back
// does not count as leaving the field the user had moved to.
void SetupPage::returnTo(MaskEdit* field) {
    // Set before the timer so that focus moves until the callback ends run no exit rule.
    returning_ = true;
    // A zero-delay single shot runs after the events already under way, including any page change.
    QTimer::singleShot(0, this, [this, field] {
        // Walks up from the field; each time a parent is a QStackedWidget inside a QTabWidget, the
        // child is that tab's page and is made current, so nested tab pages are all brought
        // forward.
        for (QWidget* child = field; QWidget* parent = child->parentWidget(); child = parent) {
            if (auto* tabs = qobject_cast<QTabWidget*>(parent->parentWidget());
                tabs && qobject_cast<QStackedWidget*>(parent))
                tabs->setCurrentWidget(child);
        }
        field->setFocus(Qt::OtherFocusReason);
        // Cleared only after the focus is set, so that the move into the field is not taken for
        // leaving another field.
        returning_ = false;
    });
}

} // namespace plr
