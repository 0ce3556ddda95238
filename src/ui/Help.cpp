/*
 * Maps help context numbers to HTML pages compiled into the program's resources and shows them in
 * a single help window. HelpContextUrl looks the number up in the topics table and falls back to
 * the contents page. ShowHelpPage finds or creates the window through HelpWindowBeside, which
 * moves it under the active modal dialog (or under no owner) before the page is loaded and the
 * window raised. The window is held in a QPointer, so once it has been deleted together with its
 * owner, the next request builds a new one.
 */
#include "ui/Help.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

// The pages live in a static library: their resource must be pulled in by name.
static void InitHelpResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // plr.
    Q_INIT_RESOURCE(help);
}

namespace plr {

namespace {

struct Topic {
    int context;
    const char* page;
};

// Looked up by a linear search on context; a number missing here opens the contents page.
constexpr Topic topics[] = {
    {10, "main.html"},     {300, "setup.html"},   {400, "maintenance.html"},
    {430, "archive.html"}, {500, "records.html"}, {510, "income.html"},
    {520, "import.html"},  {530, "expense.html"}, {540, "ratechange.html"},
    {550, "account.html"}, {570, "folder.html"},  {600, "reports.html"},
};

const char* const helpFolder = "qrc:/help/";
const char* const contentsPage = "contents.html";

// The look of every page, kept here so that the pages themselves stay plain HTML.
const char* const helpStyle = R"(
    body { margin: 8px; }
    h1 { font-size: x-large; color: #005f5f; }
    h2 { font-size: large; color: #005f5f; margin-top: 14px; }
    p.nav { font-size: small; }
    table { border-collapse: collapse; border-color: #8aa; }
    td, th { padding: 3px 6px; vertical-align: top; border-color: #8aa; }
    th { background-color: #d8ecec; text-align: left; }
    .msg { font-weight: bold; }
)";

class HelpWindow : public QWidget {
  public:
    explicit HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
        setObjectName("HelpWindow");
        // Closing the help window never ends the program, even when it is the last window open.
        setAttribute(Qt::WA_QuitOnClose, false);
        resize(680, 600);

        browser_ = new QTextBrowser(this);
        browser_->setObjectName("HelpBrowser");
        browser_->setOpenExternalLinks(false);
        browser_->document()->setDefaultStyleSheet(helpStyle);

        auto* contents = new QPushButton("&Contents", this);
        contents->setObjectName("BtnContents");
        auto* back = new QPushButton("&Back", this);
        back->setObjectName("BtnBack");
        // Back and Forward start disabled and follow the browser's history signals below.
        back->setEnabled(false);
        auto* forward = new QPushButton("&Forward", this);
        forward->setObjectName("BtnForward");
        forward->setEnabled(false);
        auto* close = new QPushButton("Close", this);
        close->setObjectName("BtnClose");

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addWidget(back);
        buttons->addWidget(forward);
        buttons->addStretch();
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(browser_);

        connect(contents, &QPushButton::clicked, this,
                [this] { browser_->setSource(HelpContentsUrl()); });
        connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
        connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
        connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
        // The title is taken from the loaded page's title, so it changes on every link, Back and
        // Forward.
        connect(browser_, &QTextBrowser::sourceChanged, this,
                [this] { setWindowTitle("PLR Help - " + browser_->documentTitle()); });
    }

    void showPage(const QUrl& page) {
        browser_->setSource(page);
        show();
        raise();
        activateWindow();
    }

  private:
    QTextBrowser* browser_;
};

// Turns null when the window is deleted, as it is with a dialog that owned it.
QPointer<HelpWindow> helpWindow;

// A modal dialog blocks every window that is not its own, so the help window belongs to
// the dialog the user is in (if any) to stay usable beside it.
HelpWindow& HelpWindowBeside(QWidget* owner) {
    if (!helpWindow) {
        InitHelpResources();
        helpWindow = new HelpWindow(owner);
    } else if (helpWindow->parentWidget() != owner) {
        const QRect geometry = helpWindow->geometry();
        helpWindow->setParent(owner, helpWindow->windowFlags());
        helpWindow->setGeometry(geometry);
    }
    return *helpWindow;
}

void ShowHelpPage(const QUrl& page) {
    // With no modal dialog open, the owner is null and the window stands on its own.
    HelpWindowBeside(QApplication::activeModalWidget()).showPage(page);
}

} // namespace

QUrl HelpContentsUrl() {
    return QUrl(QString(helpFolder) + contentsPage);
}

QUrl HelpContextUrl(int context) {
    const auto topic = std::find_if(std::begin(topics), std::end(topics),
                                    [context](const Topic& t) { return t.context == context; });
    if (topic == std::end(topics))
        return HelpContentsUrl();
    return QUrl(QString(helpFolder) + topic->page);
}

void ShowHelpContext(int context) {
    ShowHelpPage(HelpContextUrl(context));
}

void ShowHelpContents() {
    ShowHelpPage(HelpContentsUrl());
}

} // namespace plr
