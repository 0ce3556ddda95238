/*
 * Converts text between the tables' Windows-1252 bytes and QString, going through UTF-8 both ways.
 */
#include "ui/TableText.h"

#include "data/Cp1252.h"

namespace plr {

QString FromTableText(std::string_view text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

std::optional<std::string> ToTableText(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

} // namespace plr
