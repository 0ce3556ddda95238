#include "ui/DesktopLocale.h"

#include "ui/TableText.h"

namespace plr {

namespace {

// A character the code page cannot hold (a narrow no-break space) goes over as its UTF-8
// bytes: more than one byte, which the core reads as a blank.
std::string CoreText(const QString& separator) {
    if (std::optional<std::string> text = ToTableText(separator))
        return *text;
    return separator.toUtf8().toStdString();
}

} // namespace

Locale LocaleOfDesktop(const QLocale& desktop) {
    if (desktop.language() == QLocale::C)
        return Locale::Default();
    return LocaleFromDesktop(CoreText(desktop.dateFormat(QLocale::ShortFormat)),
                             CoreText(desktop.decimalPoint()), CoreText(desktop.groupSeparator()));
}

} // namespace plr
