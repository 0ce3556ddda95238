/*
 * Compiles an index key expression into a list of parts, then builds fixed-width key bytes from
 * raw records with them. The tokenizer and Parser turn the text into Raw, Str and Numeric parts,
 * each holding a record offset and an output width. build walks the parts in order and writes
 * their bytes back to back. Numbers go through exact 128-bit scaled integers: parseScaled reads
 * field text, formatScaled writes right-aligned STR text, and toNumericKeyForm rewrites that text
 * into the numeric key form. The public number helpers reuse this same path, and
 * filterSkipsDeleted accepts only the one filter this engine evaluates.
 */
#include "KeyExpr.h"

#include "Types.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace plr::xbase {

namespace {

// Always throws, so callers can use it as the last statement of a path that must return a value.
[[noreturn]] void badExpression(std::string_view expression, const std::string& why) {
    throw Error(e4expression, "Index expression \"" + std::string(expression) + "\": " + why);
}

struct Token {
    // The order of Open, Close, Comma and Plus must match the symbol string in tokenize, which
    // turns a character's position in that string into its type.
    enum Type { Name, Number, Open, Close, Comma, Plus, End } type;
    std::string text;
};

// Splits on blanks and produces names (a letter or '_' first, then letters, digits or '_'),
// unsigned digit runs and the four symbols. The token list always ends with one End token, so the
// parser can peek past the last real token without a bounds check.
std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (std::isalpha(c) || c == '_') {
            size_t j = i;
            while (j < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
                ++j;
            tokens.push_back({Token::Name, std::string(text.substr(i, j - i))});
            i = j;
        } else if (std::isdigit(c)) {
            size_t j = i;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            tokens.push_back({Token::Number, std::string(text.substr(i, j - i))});
            i = j;
        } else {
            static constexpr std::string_view symbols = "(),+";
            // For example ',' is at position 2, so Open + 2 gives Comma.
            const size_t k = symbols.find(static_cast<char>(c));
            if (k == std::string_view::npos)
                badExpression(text,
                              std::string("unexpected character '") + static_cast<char>(c) + "'");
            tokens.push_back({static_cast<Token::Type>(Token::Open + k), {}});
            ++i;
        }
    }
    tokens.push_back({Token::End, {}});
    return tokens;
}

// Case-insensitive, so STR, str and field names in any case match; strings of different length
// never match.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Numeric fields hold up to 20 characters (19 digits with 15 decimals): scaled to whole
// units of their last decimal they need more than 64 bits.
__extension__ typedef __int128 Scaled;
__extension__ typedef unsigned __int128 UnsignedScaled;

// Integer power of ten for the few decimals numeric fields have.
Scaled pow10(int n) {
    // The loop counts n down, so n of 0 or less gives 1.
    Scaled p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The value of a numeric field text scaled by 10^decimals, rounded half away from zero.
// Blank or unreadable text (an overflowed "****" field) is 0, as Clipper reads it.
Scaled parseScaled(const char* text, int length, int decimals) {
    int i = 0;
    // Leading blanks are skipped, then at most one sign is read. Text with no digits, such as a
    // blank field or "****", leaves whole and fraction at 0.
    while (i < length && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    Scaled whole = 0;
    int digits = 0;
    // At most 20 integer digits are read, which keeps whole within 128 bits; anything after them
    // other than a point is ignored.
    while (i < length && text[i] >= '0' && text[i] <= '9' && digits < 20) {
        whole = whole * 10 + (text[i++] - '0');
        ++digits;
    }
    Scaled fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < length && text[i] == '.') {
        ++i;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            // Only the first decimals fraction digits are kept. The one right after them decides
            // rounding, and any digits beyond that are skipped.
            if (fractionDigits < decimals) {
                fraction = fraction * 10 + (text[i] - '0');
                ++fractionDigits;
            } else if (fractionDigits == decimals) {
                roundUp = text[i] >= '5';
                ++fractionDigits;
            }
            ++i;
        }
    }
    // Pads a short fraction out to decimals places: "1.5" with decimals 2 keeps fraction 5, and
    // this loop turns it into 50.
    for (int k = std::min(fractionDigits, decimals); k < decimals; ++k)
        fraction *= 10;
    // Example: "  12.345" with decimals 2 gives whole 12, fraction 34 and a round-up from the 5,
    // so 1200 + 34 + 1 = 1235. A carry such as 0.995 becoming 100 needs no special case, because
    // the 1 is added to the whole scaled value.
    Scaled scaled = whole * pow10(decimals) + fraction + (roundUp ? 1 : 0);
    return negative ? -scaled : scaled;
}

// Right-aligned text of scaled / 10^decimals in width characters, '*' when it does not fit.
void formatScaled(Scaled scaled, int width, int decimals, char* out) {
    // Digits are written from the end of the buffer towards its start. 48 bytes hold every digit
    // of a 128-bit magnitude together with a point and a sign.
    char buffer[48];
    int pos = sizeof buffer;
    const bool negative = scaled < 0;
    // Negating through the unsigned type keeps the most negative value from overflowing.
    UnsignedScaled magnitude =
        negative ? 0 - static_cast<UnsignedScaled>(scaled) : static_cast<UnsignedScaled>(scaled);
    for (int d = 0; d < decimals; ++d) {
        buffer[--pos] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (decimals > 0)
        buffer[--pos] = '.';
    // The do-while guarantees at least one integer digit: scaled 5 with decimals 2 gives "0.05",
    // not ".05".
    do {
        buffer[--pos] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative)
        buffer[--pos] = '-';
    const int used = static_cast<int>(sizeof buffer) - pos;
    // Example: scaled 1235, width 6 and decimals 2 give " 12.35"; with width 4 the 5 characters of
    // "12.35" do not fit, so the result is "****".
    if (used > width) {
        std::memset(out, '*', width);
        return;
    }
    std::memset(out, ' ', width - used);
    std::memcpy(out + width - used, buffer + pos, used);
}

// Works in place on width bytes of STR text. Leading blanks and any '-' among them become '0', and
// a '-' marks the value as negative.
void toNumericKeyForm(char* key, int width) {
    bool negative = false;
    for (int i = 0; i < width && (key[i] == ' ' || key[i] == '-'); ++i) {
        negative = negative || key[i] == '-';
        key[i] = '0';
    }
    // An overflowed STR text begins with '*', since no blank precedes it, and it becomes all
    // zeros.
    if (key[0] == '*') {
        std::memset(key, '0', width);
        return;
    }
    // Each byte of a negative key is replaced by 0x5C minus itself. A larger digit thus becomes a
    // smaller byte, so negatives of greater magnitude sort first.
    if (negative)
        for (int i = 0; i < width; ++i)
            key[i] = static_cast<char>(0x5C - key[i]);
}

// Holds the token list and a read position over it. next() and peek() never run past the End
// token, because every caller stops there or throws.
class Parser {
  public:
    Parser(std::string_view expression, const std::vector<FieldLayout>& fields)
        : expression_(expression), fields_(fields), tokens_(tokenize(expression)) {}

    const Token& next() { return tokens_[pos_++]; }
    const Token& peek() const { return tokens_[pos_]; }

    void expect(Token::Type type, const char* what) {
        if (next().type != type)
            badExpression(expression_, std::string("expected ") + what);
    }

    // Numbers longer than 3 digits are rejected before stoi, so stoi never overflows; STR then
    // checks the finer ranges.
    int number() {
        const Token& t = next();
        if (t.type != Token::Number)
            badExpression(expression_, "expected a number");
        if (t.text.size() > 3)
            badExpression(expression_, "the number " + t.text + " is out of range");
        return std::stoi(t.text);
    }

    // Returns the first field whose name matches without regard to case, and throws when none
    // does.
    const FieldLayout& field(const std::string& name) {
        for (const auto& f : fields_)
            if (sameName(f.name, name))
                return f;
        badExpression(expression_, "the table has no field " + name);
    }

    std::string_view expression_;
    const std::vector<FieldLayout>& fields_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

} // namespace

// Uses as many decimals as the text has after its point, capped at 15, so nothing is rounded below
// that. Example: "3.25" has 2 fraction digits, scales to 325 and gives 325 / 100 = 3.25.
double parseNumber(std::string_view text) {
    constexpr int decimals = 15;
    size_t point = text.find('.');
    const int fractionDigits =
        point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
    const int used = std::min(fractionDigits, decimals);
    const Scaled scaled = parseScaled(text.data(), static_cast<int>(text.size()), used);
    return static_cast<double>(scaled) / static_cast<double>(pow10(used));
}

// Scales the whole value to units of the last decimal: value 7 with decimals 2 gives 700,
// formatted as "7.00".
void formatInteger(long long value, int width, int decimals, char* out) {
    formatScaled(value * pow10(decimals), width, decimals, out);
}

void formatNumberText(std::string_view text, int width, int decimals, char* out) {
    formatScaled(parseScaled(text.data(), static_cast<int>(text.size()), decimals), width, decimals,
                 out);
}

// Non-finite values and magnitudes of 1e18 or more fill the output with '*' without any
// formatting.
void formatNumber(double value, int width, int decimals, char* out) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e18) {
        std::memset(out, '*', width);
        return;
    }
    // Round the decimal number the value stands for (1.005 gives 1.01), not its binary
    // neighbour. Far from a tie, rounding the scaled binary value gives the same digits.
    const double scaled = value * static_cast<double>(pow10(decimals));
    const double fraction = std::fabs(scaled - std::trunc(scaled));
    // Fast path: when the scaled value is below 1e15 and its fraction is more than 1e-6 away from
    // one half, llround gives the right digits.
    if (std::fabs(scaled) < 1e15 && std::fabs(fraction - 0.5) > 1e-6) {
        formatScaled(static_cast<Scaled>(std::llround(scaled)), width, decimals, out);
        return;
    }
    // Near a tie: six more places first, then half away from zero.
    char text[64];
    // Example: 1.005 with decimals 2 scales to about 100.49999999999999, which is near a tie.
    // snprintf prints "1.00500000" with 8 places, and parseScaled rounds the digit 5 up, giving
    // "1.01".
    std::snprintf(text, sizeof text, "%.*f", std::min(decimals + 6, 15), value);
    formatNumberText(text, width, decimals, out);
}

// Uses the same formatting as STR() before the key rewrite, so a number sought in the index
// matches the bytes build writes for a field holding it.
void numericKey(double value, int width, int decimals, char* out) {
    formatNumber(value, width, decimals, out);
    toNumericKeyForm(out, width);
}

// Reads one part after another, joined by '+', until End. A bare name is a field, and a name
// followed by '(' is a function that takes a field argument. All errors go through badExpression
// and name the whole expression.
KeyExpr::KeyExpr(std::string_view expression, const std::vector<FieldLayout>& fields) {
    Parser p(expression, fields);
    for (;;) {
        const Token& t = p.next();
        if (t.type != Token::Name)
            badExpression(expression, "expected a field or function name");
        if (p.peek().type != Token::Open) {
            const FieldLayout& f = p.field(t.text);
            // A bare N or F field becomes a Numeric part in its own width and decimals; any other
            // field type is copied raw.
            const bool isNumeric = f.type == 'N' || f.type == 'F';
            parts_.push_back({isNumeric ? Kind::Numeric : Kind::Raw, f.offset, f.length, f.decimals,
                              f.length, f.decimals});
        } else {
            p.next();
            const Token& argument = p.next();
            if (argument.type != Token::Name)
                badExpression(expression, "expected a field name inside " + t.text + "()");
            const FieldLayout& f = p.field(argument.text);
            if (sameName(t.text, "DTOS")) {
                if (f.type != 'D')
                    badExpression(expression, "DTOS() needs a date field");
                // DTOS copies 8 bytes of the date field's stored text unchanged.
                parts_.push_back({Kind::Raw, f.offset, f.length, 0, 8, 0});
            } else if (sameName(t.text, "STR")) {
                if (f.type != 'N' && f.type != 'F')
                    badExpression(expression, "STR() needs a numeric field");
                // STR defaults to width 10 and 0 decimals; an optional width and then optional
                // decimals may follow, each after a comma.
                int width = 10, decimals = 0;
                if (p.peek().type == Token::Comma) {
                    p.next();
                    width = p.number();
                    if (p.peek().type == Token::Comma) {
                        p.next();
                        decimals = p.number();
                    }
                }
                // When there are decimals, the width must leave room for the point and at least
                // one integer digit: STR(x, 5, 3) passes and STR(x, 4, 3) is rejected.
                if (width < 1 || width > 20 || decimals < 0 || decimals > 15 ||
                    (decimals > 0 && decimals > width - 2))
                    badExpression(expression, "STR() width or decimals out of range");
                parts_.push_back({Kind::Str, f.offset, f.length, f.decimals, width, decimals});
            } else {
                badExpression(expression, "unsupported function " + t.text + "()");
            }
            p.expect(Token::Close, "')'");
        }
        const Token& after = p.next();
        if (after.type == Token::End)
            break;
        if (after.type != Token::Plus)
            badExpression(expression, "expected '+' between key parts");
    }
    // The key length is the sum of the part widths, and it must not exceed 250.
    for (const auto& part : parts_)
        length_ += part.width;
    if (length_ > 250)
        badExpression(expression, "the key is longer than 250 characters");
    // Only a single bare numeric field makes the whole key numeric; a numeric field joined with
    // '+' to another part stays a Numeric part inside a text key.
    numeric_ = parts_.size() == 1 && parts_[0].kind == Kind::Numeric;
    decimals_ = numeric_ ? parts_[0].decimals : 0;
}

// The caller's out must hold length() bytes. Each part writes exactly its width and out moves on
// by that amount, so the parts lie back to back in expression order.
void KeyExpr::build(const char* record, char* out) const {
    for (const auto& part : parts_) {
        const char* field = record + part.offset;
        switch (part.kind) {
        case Kind::Raw:
            std::memcpy(out, field, part.width);
            break;
        case Kind::Str:
            // STR parts reparse the field text and round it to the STR decimals, which can differ
            // from the field's own decimals.
            formatScaled(parseScaled(field, part.fieldLength, part.decimals), part.width,
                         part.decimals, out);
            break;
        case Kind::Numeric:
            formatScaled(parseScaled(field, part.fieldLength, part.decimals), part.width,
                         part.decimals, out);
            toNumericKeyForm(out, part.width);
            break;
        }
        out += part.width;
    }
}

// Allocates a string of length() bytes and fills it through the pointer overload.
std::string KeyExpr::build(std::string_view record) const {
    std::string key(length_, ' ');
    build(record.data(), key.data());
    return key;
}

// Blanks are removed and letters upper-cased before the text is compared, so ".not. deleted( )"
// and "!Deleted()" both match. An empty or blank filter gives false.
bool filterSkipsDeleted(std::string_view filter) {
    std::string compact;
    for (char c : filter)
        if (!std::isspace(static_cast<unsigned char>(c)))
            compact += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (compact.empty())
        return false;
    if (compact == ".NOT.DELETED()" || compact == "!DELETED()")
        return true;
    throw Error(e4expression, "Index condition \"" + std::string(filter) +
                                  "\" is not supported (only .NOT. DELETED())");
}

} // namespace plr::xbase
