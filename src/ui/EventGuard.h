// Runs the program's event handlers the way the desktop runs events: a conversion failure
// shows the platform's error box and stops the event; a failure that ends the program
// shows its message, closes the tables and ends the program.
#pragma once

#include "data/Messages.h"

#include <functional>

namespace plr {

class Database;

class EventGuard {
  public:
    using EndProgram = std::function<void(int exitCode)>;

    // end is called when the program must end; the program's default leaves the process at
    // once (the tables are closed by then), tests record the call instead.
    EventGuard(Database& db, MessageSink& messages, EndProgram end = LeaveProcess);

    // False when the handler stopped on an error.
    bool run(const std::function<void()>& handler);

    // Shows the text of a failure that ends the program, closes all tables and ends.
    void endWithMessage(const char* text);
    // Closes all tables and ends without a message.
    void end(int exitCode);
    bool ended() const { return ended_; }

    static void LeaveProcess(int exitCode);

  private:
    Database& db_;
    MessageSink& messages_;
    EndProgram end_;
    bool ended_ = false;
};

} // namespace plr
