/*
 * Checks the help pages and the help window. Pages come from Qt resources: a qrc URL turns into a
 * ":" path, and each page is parsed into its title, its anchor names and its links resolved
 * against it. ReachablePages walks links breadth-first from the contents page, so the link test
 * checks every page a user can reach. The window tests find the one help window by the object name
 * "HelpWindow" and close it in TearDown so each test starts without it.
 */
#include "ui/Help.h"

#include "RecordedMessages.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace plr {
namespace {

// Context numbers the program asks help for; each must have a page of its own.
const int contexts[] = {10, 300, 400, 430, 500, 510, 520, 530, 540, 550, 570, 600};

// The resource path is the URL path behind a colon: "qrc:/a.html" gives ":/a.html".
QString ResourcePath(const QUrl& url) {
    return ":" + url.path();
}

struct HelpPage {
    QString title;
    QSet<QString> anchorNames;
    std::vector<QUrl> links; // resolved against the page
};

HelpPage ReadPage(const QUrl& url) {
    test::TestApplication(); // laying out a document needs the fonts of the platform
    QFile file(ResourcePath(url));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no help page " + url.toString().toStdString());
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    HelpPage page;
    page.title = document.metaInformation(QTextDocument::DocumentTitle);
    // Every fragment of every block is visited: its anchor names are collected as targets, and any
    // href is resolved against the page URL so relative links become full qrc URLs.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            for (const QString& name : format.anchorNames())
                page.anchorNames.insert(name);
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                page.links.push_back(url.resolved(QUrl(format.anchorHref())));
        }
    }
    return page;
}

// Every page the contents lead to, by following links.
std::map<QUrl, HelpPage> ReachablePages() {
    std::map<QUrl, HelpPage> pages;
    std::deque<QUrl> pending{HelpContentsUrl()};
    while (!pending.empty()) {
        // Dropping the fragment means a page linked at several anchors is read only once, and the
        // visited check stops link cycles.
        QUrl url = pending.front().adjusted(QUrl::RemoveFragment);
        pending.pop_front();
        if (pages.count(url))
            continue;
        // The reference into the map stays valid while more pages are added, since std::map never
        // moves its elements.
        const HelpPage& page = pages[url] = ReadPage(url);
        pending.insert(pending.end(), page.links.begin(), page.links.end());
    }
    return pages;
}

QWidget* FindHelpWindow() {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == "HelpWindow")
            return widget;
    return nullptr;
}

TEST(HelpPages, EveryContextNumberHasItsOwnTitledPage) {
    QSet<QUrl> seen;
    for (int context : contexts) {
        const QUrl url = HelpContextUrl(context);
        // A known context must not fall back to the contents page.
        EXPECT_NE(url, HelpContentsUrl()) << context;
        EXPECT_FALSE(seen.contains(url)) << context << " shares " << url.toString().toStdString();
        seen.insert(url);
        EXPECT_FALSE(ReadPage(url).title.trimmed().isEmpty()) << context;
    }
    EXPECT_FALSE(ReadPage(HelpContentsUrl()).title.trimmed().isEmpty());
}

TEST(HelpPages, AnUnknownContextGivesTheContents) {
    for (int context : {0, -1, 11, 999})
        EXPECT_EQ(HelpContextUrl(context), HelpContentsUrl()) << context;
}

TEST(HelpPages, EveryLinkLeadsToAPageOfTheHelpAndEveryPageBackToTheContents) {
    const std::map<QUrl, HelpPage> pages = ReachablePages();
    for (const auto& [url, page] : pages) {
        const std::string name = url.toString().toStdString();
        bool linksContents = false;
        for (const QUrl& link : page.links) {
            const std::string target = link.toString().toStdString();
            EXPECT_EQ(link.scheme(), "qrc") << name << " links outside the help: " << target;
            // at() finds every link target, because ReachablePages follows each link; a fragment
            // must name an anchor on that page.
            const HelpPage& linked = pages.at(link.adjusted(QUrl::RemoveFragment));
            if (link.hasFragment()) {
                EXPECT_TRUE(linked.anchorNames.contains(link.fragment())) << name << ": " << target;
            }
            // The link must equal the contents URL exactly, so a link to the contents with a
            // fragment does not count.
            linksContents |= link == HelpContentsUrl();
        }
        if (url != HelpContentsUrl()) {
            EXPECT_TRUE(linksContents) << name;
        }
    }
    // The contents reach every topic.
    for (int context : contexts)
        EXPECT_TRUE(pages.count(HelpContextUrl(context))) << context;
}

class HelpWindowTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Closing the window keeps one test's help window out of the next.
        if (QWidget* window = FindHelpWindow())
            window->close();
    }

    QTextBrowser& browser() {
        QWidget* window = FindHelpWindow();
        if (!window)
            throw std::runtime_error("no help window");
        // The page text is read from the first QTextBrowser inside the window.
        return *window->findChild<QTextBrowser*>();
    }

    // Initialised as a member, so the application exists before any test body runs.
    QApplication& app = test::TestApplication();
};

TEST_F(HelpWindowTest, OpensAtTheTopicOfTheContextNumber) {
    ShowHelpContext(300);

    QWidget* window = FindHelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(browser().source(), HelpContextUrl(300));
    EXPECT_EQ(window->windowTitle(), "PLR Help - Program Setup page");
    EXPECT_NE(browser().toPlainText().indexOf("Fiscal Year Setup"), -1);
}

TEST_F(HelpWindowTest, OneWindowServesEveryRequestAndCanGoBackToTheContents) {
    ShowHelpContents();
    QWidget* window = FindHelpWindow();
    // An unknown context shows the contents, in the same window.
    ShowHelpContext(12345);
    EXPECT_EQ(browser().source(), HelpContentsUrl());
    ShowHelpContext(550);
    EXPECT_EQ(FindHelpWindow(), window);
    EXPECT_EQ(browser().source(), HelpContextUrl(550));

    // Contents then Back returns to the topic shown before, 550.
    window->findChild<QPushButton*>("BtnContents")->click();
    EXPECT_EQ(browser().source(), HelpContentsUrl());
    window->findChild<QPushButton*>("BtnBack")->click();
    EXPECT_EQ(browser().source(), HelpContextUrl(550));
}

TEST_F(HelpWindowTest, StaysUsableBesideAModalDialog) {
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    ShowHelpContext(570);

    // A window of the modal dialog's own is not blocked by it.
    QWidget* window = FindHelpWindow();
    ASSERT_NE(window, nullptr);
    // The window is a top-level child of the modal dialog, which keeps it from being blocked by
    // that dialog.
    EXPECT_EQ(window->parentWidget(), &dialog);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(browser().source(), HelpContextUrl(570));

    dialog.hide();
    ShowHelpContents();
    // With no modal dialog up, the next request leaves the window without a parent.
    EXPECT_EQ(FindHelpWindow()->parentWidget(), nullptr);
}

} // namespace
} // namespace plr
