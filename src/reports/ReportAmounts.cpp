#include "reports/ReportAmounts.h"

#include "data/Convert.h"

#include <cmath>
#include <optional>

namespace plr {

namespace {

constexpr int kMostWholeDigits = 15; // whole cents stay within 64 bits

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Cents of a numeric field's text: blanks, an optional sign, digits, and a point with
// decimals, rounded half away from zero on the decimal digits as written (as amounts are
// printed). Nothing for any other text.
std::optional<long long> DecimalCents(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return std::nullopt;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+')
        ++i;
    long long cents = 0;
    int wholeDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (++wholeDigits > kMostWholeDigits)
            return std::nullopt;
        cents = cents * 10 + (text[i] - '0');
    }
    int decimals = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++decimals) {
            if (decimals < 2)
                cents = cents * 10 + (text[i] - '0');
            else if (decimals == 2)
                roundUp = text[i] >= '5';
        }
    }
    if (i != text.size() || wholeDigits + decimals == 0)
        return std::nullopt;
    for (int d = decimals; d < 2; ++d)
        cents *= 10;
    if (roundUp)
        ++cents;
    return negative ? -cents : cents;
}

} // namespace

long long AmountCents(const xbase::Field4& amount) {
    if (const auto cents = DecimalCents(amount.view()))
        return *cents;
    // Damaged or foreign text ("****" of an overflow): as the record load reads it.
    return std::llround(amount.asDouble() * 100);
}

std::string AmountText(long long cents, const Locale& locale) {
    return FormatNumber("%13.2n", static_cast<double>(cents) / 100, locale);
}

} // namespace plr
