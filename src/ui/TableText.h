// Text fields hold Windows-1252; the windows work in QString and convert at the boundary.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace plr {

QString FromTableText(std::string_view text);

// Nothing when the text holds a character the code page cannot hold.
std::optional<std::string> ToTableText(const QString& text);

} // namespace plr
