#include "ui/EventGuard.h"

#include "data/Tables.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace plr {

EventGuard::EventGuard(Database& db, MessageSink& messages, EndProgram end)
    : db_(db), messages_(messages), end_(std::move(end)) {}

bool EventGuard::run(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const ConversionError& error) {
        messages_.show(MsgType::Error, error.what(), MsgButtons::Ok);
    } catch (const FatalError& error) {
        endWithMessage(error.what());
    } catch (const std::exception& error) {
        // A file the system refused to write (disk full, no permission): the event stops
        // with the reason; the tables stay as the last completed write left them.
        messages_.show(MsgType::Error, error.what(), MsgButtons::Ok);
    }
    return false;
}

void EventGuard::endWithMessage(const char* text) {
    messages_.show(MsgType::Information, text, MsgButtons::Ok);
    end(EXIT_FAILURE);
}

void EventGuard::end(int exitCode) {
    try {
        db_.Code4Handle.closeAll();
    } catch (const std::exception& error) {
        messages_.show(MsgType::Error, error.what(), MsgButtons::Ok);
    }
    ended_ = true;
    end_(exitCode);
}

void EventGuard::LeaveProcess(int exitCode) {
    // Like the table library's own exit: nothing of the interrupted event runs on.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace plr
