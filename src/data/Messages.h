// The message boxes the core asks the user through. The program shows them with
// QMessageBox; tests answer them from a script and record what was shown.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace plr {

enum class MsgType { Information, Warning, Confirmation, Error };
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgResult { Ok, Cancel, Yes, No };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual MsgResult show(MsgType type, std::string_view text, MsgButtons buttons) = 0;
};

// A failure that ends the program: the entry shows the text as an information message
// with an OK button, closes the open files and exits non-zero.
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's conversion errors ("'%s' is not a valid floating point value",
// "Invalid argument to date encode"): they stop the current event and are shown in
// the error box.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace plr
