// The program's help: HTML pages built into the program, shown in one help window that
// stays open beside the window the user asked from.
#pragma once

#include <QUrl>

namespace plr {

// Opens the help window at the topic of a window's or page's help context number; an
// unknown number opens the contents.
void ShowHelpContext(int context);
void ShowHelpContents();

// The page of a topic, for the help window and its tests.
QUrl HelpContentsUrl();
QUrl HelpContextUrl(int context);

} // namespace plr
