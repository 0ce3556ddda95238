/*
 * Converts text between Windows-1252 bytes and UTF-8 by way of Unicode code points. Reading, each
 * byte becomes one code point, either from highControls or by its own value, and appendUtf8 writes
 * that as one to three UTF-8 bytes. Writing, nextCodePoint decodes one UTF-8 sequence at a time
 * and cp1252Byte finds its byte again, so a text converts only when every character has a byte in
 * the code page.
 */
#include "Cp1252.h"

#include <array>

namespace plr {

namespace {

// The characters of bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char32_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F go through the table; every other byte is already its own code point, so 0x41
// gives 0x41 and 0xE9 gives 0xE9.
char32_t codePoint(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? highControls[byte - 0x80] : char32_t{byte};
}

// At most three bytes are needed: the code points that codePoint gives never reach 0x10000. For
// 0xE9: 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; nothing when it is malformed.
std::optional<char32_t> nextCodePoint(std::string_view text, size_t& i) {
    // Advances i past the lead byte even when the sequence turns out malformed; the caller stops
    // at the first nullopt, so where i ends then does not matter.
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    // A continuation byte (0x80 to 0xBF) in lead position gives -1 and is refused.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + extra > text.size())
        return std::nullopt;
    // The mask keeps the payload bits of the lead byte: 0x1F for two-byte, 0x0F for three-byte,
    // 0x07 for four-byte sequences. For C3 A9: 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i++]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = c << 6 | (next & 0x3F);
    }
    return c;
}

// Code points the code page shares with Latin-1 map to themselves; 0x80 to 0x9F and everything
// above 0xFF must be found in the 32-entry table, so any code point of four-byte UTF-8 gives
// nullopt.
std::optional<char> cp1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (size_t k = 0; k < highControls.size(); ++k)
        if (highControls[k] == c)
            return static_cast<char>(0x80 + k);
    return std::nullopt;
}

} // namespace

std::optional<std::string> Utf8ToCp1252(std::string_view text) {
    std::string out;
    // One output byte per code point, and each code point takes at least one input byte, so the
    // output never needs more than text.size().
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = nextCodePoint(text, i);
        // A malformed sequence and a character outside the code page both end the whole
        // conversion; an empty text gives an empty string.
        const auto byte = c ? cp1252Byte(*c) : std::nullopt;
        if (!byte)
            return std::nullopt;
        out += *byte;
    }
    return out;
}

// Never fails: every byte value has a code point, so any input converts.
std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char byte : text)
        appendUtf8(out, codePoint(static_cast<unsigned char>(byte)));
    return out;
}

} // namespace plr
