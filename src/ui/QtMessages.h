// The message boxes of the program: information, warning and confirmation messages with
// their button sets, and the error box in which the platform's conversion errors appear.
#pragma once

#include "data/Messages.h"

#include <QMessageBox>

namespace plr {

class QtMessageSink final : public MessageSink {
  public:
    // The box is modal over the window active at the time (the main window when none is).
    MsgResult show(MsgType type, std::string_view text, MsgButtons buttons) override;
};

// The box for one message, not yet shown: its title, icon, text and buttons. The first
// button is the default; Escape gives Cancel or No.
void SetUpMessageBox(QMessageBox& box, MsgType type, std::string_view text, MsgButtons buttons);

} // namespace plr
