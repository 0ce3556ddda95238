// Test stand-ins for the desktop: message boxes answered from a script and remembered, and
// the one application object that widgets need, on the offscreen platform.
#pragma once

#include "data/Messages.h"

#include <QApplication>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace plr::test {

class RecordedMessages final : public MessageSink {
  public:
    struct Shown {
        MsgType type;
        std::string text;
        MsgButtons buttons;
    };

    MsgResult show(MsgType type, std::string_view text, MsgButtons buttons) override {
        shown.push_back({type, std::string(text), buttons});
        if (answers.empty())
            return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
        const MsgResult answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const Shown& s : shown)
            result.push_back(s.text);
        return result;
    }

    std::deque<MsgResult> answers;
    std::vector<Shown> shown;
};

// Widgets need an application object; tests share one for the whole run, with no display.
inline QApplication& TestApplication() {
    if (auto* app = qobject_cast<QApplication*>(QApplication::instance()))
        return *app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "plr_app_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's thread data is gone before static objects are.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

} // namespace plr::test
