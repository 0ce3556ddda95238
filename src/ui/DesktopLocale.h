// The core's locale from the desktop's settings.
#pragma once

#include "data/Locale.h"

#include <QLocale>

namespace plr {

// The short date format and separators of a desktop locale (QLocale::system() in the
// program). The C locale, and anything the core cannot work with, give m/d/yy with '/',
// '.' and ','.
Locale LocaleOfDesktop(const QLocale& desktop);

} // namespace plr
