/*
 * Raises a ToolError that joins the caller's failure text to the table library's pending error
 * text.
 */
#include "ToolError.h"

namespace plr::cli {

void ThrowLibraryError(xbase::Code4& code4, const std::string& failure) {
    const std::string reason = code4.errorText();
    code4.errorCode();
    throw ToolError(failure + ": " + reason);
}

} // namespace plr::cli
