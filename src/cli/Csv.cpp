/*
 * Quotes a CSV field only when needed, doubling inner quotes: a"b becomes "a""b", while plain text
 * passes unchanged.
 */
#include "Csv.h"

namespace plr::cli {

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

} // namespace plr::cli
