// A failure the tool reports as "plrtool: <message>" with a non-zero exit code.
#pragma once

#include "data/xbase/Code4.h"

#include <stdexcept>
#include <string>

namespace plr::cli {

class ToolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws ToolError with failure + ": " + the table library's pending error, which it clears.
[[noreturn]] void ThrowLibraryError(xbase::Code4& code4, const std::string& failure);

} // namespace plr::cli
