// The "Program Setup" page of the main window: the report font, the printer and page
// orientation, and the first day of the fiscal year. Font and fiscal-year start go to PLR1
// the moment a change is accepted; the printer choice lasts for the run only.
#pragma once

#include <QFont>
#include <QPageLayout>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPrinter;
class QPushButton;

namespace plr {

class Database;
class MaskEdit;
class MessageSink;

// Name and at-sign cut together to 32 characters, then the size in points, nothing between.
QString FontLine(const QFont& font);

// The printer's name as the print system lists it, then "-Landscape" or "-Portrait"; empty
// when there is no printer (an empty name).
QString PrinterLine(const QString& printerName, QPageLayout::Orientation orientation);

class SetupPage : public QWidget {
    Q_OBJECT

  public:
    // The page keeps references to the program-wide settings it edits: the record buffer in
    // db.SetupBuf, the report font and the printer. All must outlive the page.
    explicit SetupPage(Database& db, MessageSink& messages, QFont& reportFont, QPrinter& printer,
                       QWidget* parent = nullptr);

    // Shows the settings read at start-up: font line, printer line, start month and day.
    void fill();

  public slots:
    void BtnFontClick();
    void BtnPSetupClick();
    void MaskEdit3Exit();
    void MaskEdit4Exit();

  protected:
    // The two common dialogs, apart so that tests can stand in for the user. chooseFont
    // gives the font to use from now on: a cancelled dialog gives back the font it was
    // handed. runPageSetup lets the user change the printer, paper and orientation.
    virtual QFont chooseFont(const QFont& current);
    virtual void runPageSetup(QPrinter& printer);

  private:
    void storeSettings();
    void leaveField(void (SetupPage::*exitRule)());
    void returnTo(MaskEdit* field);

    // An exit rule runs, or the focus is on its way back into a refused field: these focus
    // moves are not the user leaving a field.
    bool exiting_ = false;
    bool returning_ = false;

    Database& db_;
    MessageSink& messages_;
    QFont& reportFont_;
    QPrinter& printer_;

    QPushButton* BtnFont;
    QLineEdit* Edit1;
    QPushButton* BtnPSetup;
    QLineEdit* Edit2;
    QGroupBox* GroupBox1;
    MaskEdit* MaskEdit3;
    MaskEdit* MaskEdit4;
};

} // namespace plr
