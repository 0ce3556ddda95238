#include "reports/ReportAmounts.h"

#include "data/Convert.h"

#include <cmath>

namespace plr {

long long AmountCents(const xbase::Field4& amount) {
    return std::llround(amount.asDouble() * 100);
}

std::string AmountText(long long cents, const Locale& locale) {
    return FormatNumber("%13.2n", static_cast<double>(cents) / 100, locale);
}

} // namespace plr
