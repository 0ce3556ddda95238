/*
 * Parses a mask once into one Position per field character and into groups of consecutive input
 * positions, then keeps the field as content_, one character per position, with cursor_ as an
 * index into it. Every edit (setText, type, clear, backspace, deleteForward) overwrites single
 * positions of content_ in place, so the length never changes and literals stay where the mask
 * puts them. text and editText are only views of content_: literals dropped for ";0", or blanks
 * shown as the blank character. The constructor ends with setText(""), so a new mask always starts
 * as an empty field.
 */
#include "ui/EditMask.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace plr {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Mask characters with a meaning this control does not reproduce; taking them as literals
// would silently give a field that behaves differently from its mask.
bool IsUnsupportedMaskChar(char c) {
    const std::string_view unsupported = "<>\\:_";
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           unsupported.find(c) != std::string_view::npos;
}

// Splits at every ';': a mask without ';' gives one part and "a;;b" gives three with an empty
// middle one, so fields[0] always exists.
std::vector<std::string_view> SplitFields(std::string_view mask) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = mask.find(';', start);
        fields.push_back(mask.substr(start, end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

} // namespace

EditMask::EditMask(std::string_view mask, char dateSeparator) {
    const std::vector<std::string_view> fields = SplitFields(mask);
    if (fields.size() > 3)
        throw std::invalid_argument("edit mask \"" + std::string(mask) + "\" has too many parts");
    // A '!' anywhere in the first part takes no position and right-aligns every group of the mask.
    for (char c : fields[0]) {
        switch (c) {
        case '!':
            leadingBlanks_ = true;
            break;
        case '0':
            positions_.push_back({Kind::RequiredDigit, 0});
            break;
        case '9':
            positions_.push_back({Kind::OptionalDigit, 0});
            break;
        case '#':
            positions_.push_back({Kind::DigitOrSign, 0});
            break;
        case '/':
            // The locale's separator is stored as the literal, so setText and type match that
            // character and not '/'.
            positions_.push_back({Kind::Literal, dateSeparator});
            break;
        default:
            if (IsUnsupportedMaskChar(c))
                throw std::invalid_argument("edit mask \"" + std::string(mask) +
                                            "\" uses the unsupported character '" +
                                            std::string(1, c) + "'");
            positions_.push_back({Kind::Literal, c});
        }
    }
    // Any second part other than exactly "0" keeps the literals; an empty third part leaves the
    // default '_'.
    if (fields.size() > 1)
        keepLiterals_ = fields[1] != "0";
    if (fields.size() > 2 && !fields[2].empty())
        blankChar_ = fields[2][0];

    // Groups are maximal runs of input positions: "99/99/00" gives [0,2), [3,5) and [6,8), so a
    // group's end, when it lies inside the mask, is always a literal.
    for (std::size_t p = 0; p < positions_.size(); ++p) {
        if (!isInput(p))
            continue;
        if (groups_.empty() || groups_.back().end != p)
            groups_.push_back({p, p + 1});
        else
            groups_.back().end = p + 1;
    }
    if (groups_.empty())
        throw std::invalid_argument("edit mask \"" + std::string(mask) +
                                    "\" has no input position");
    setText("");
}

bool EditMask::isInput(std::size_t position) const {
    return positions_[position].kind != Kind::Literal;
}

bool EditMask::accepts(std::size_t position, char c) const {
    switch (positions_[position].kind) {
    case Kind::RequiredDigit:
        return IsDigit(c);
    case Kind::OptionalDigit:
        return IsDigit(c) || c == ' ';
    case Kind::DigitOrSign:
        return IsDigit(c) || c == '+' || c == '-' || c == ' ';
    case Kind::Literal:
        break;
    }
    return false;
}

const EditMask::Group* EditMask::groupAt(std::size_t position) const {
    for (const Group& group : groups_) {
        if (position >= group.first && position < group.end)
            return &group;
    }
    return nullptr;
}

// With ";0", content " 1/ 5/24" reads " 1 524".
std::string EditMask::text() const {
    if (keepLiterals_)
        return content_;
    std::string text;
    for (std::size_t p = 0; p < content_.size(); ++p) {
        if (isInput(p))
            text += content_[p];
    }
    return text;
}

std::string EditMask::editText() const {
    std::string shown = content_;
    for (std::size_t p = 0; p < shown.size(); ++p) {
        if (isInput(p) && shown[p] == ' ')
            shown[p] = blankChar_;
    }
    return shown;
}

void EditMask::fillGroup(const Group& group, std::string_view piece) {
    const std::size_t width = group.end - group.first;
    // A long piece keeps its last characters ("2024" in width 2 gives "24"); a short one goes
    // right with '!' ("5" gives " 5") and left without it ("5 ").
    if (piece.size() > width)
        piece = piece.substr(piece.size() - width);
    std::string filled(width, ' ');
    filled.replace(leadingBlanks_ ? width - piece.size() : 0, piece.size(), piece);
    content_.replace(group.first, width, filled);
}

void EditMask::alignGroup(const Group& group) {
    if (!leadingBlanks_)
        return;
    // Takes the group's characters up to its last non-blank and fills them again, so "5 " becomes
    // " 5"; they are copied into a std::string first because fillGroup rewrites the content_ this
    // view points into.
    std::string_view typed(content_.data() + group.first, group.end - group.first);
    const std::size_t last = typed.find_last_not_of(' ');
    fillGroup(group, std::string(typed.substr(0, last == std::string_view::npos ? 0 : last + 1)));
}

void EditMask::setText(std::string_view text) {
    // Each call starts again from an empty field with the cursor at 0, so a group the text gives
    // nothing for stays blank.
    content_.clear();
    for (const Position& position : positions_)
        content_ += position.kind == Kind::Literal ? position.literal : ' ';
    cursor_ = 0;

    if (!keepLiterals_) {
        // The text holds the input characters only, in order.
        std::size_t t = 0;
        // Here the text is not split: its characters go into the input positions one by one,
        // unchecked against the position kinds, and characters beyond the last position are
        // dropped.
        for (std::size_t p = 0; p < content_.size() && t < text.size(); ++p) {
            if (isInput(p))
                content_[p] = text[t++];
        }
        return;
    }

    std::size_t t = 0;
    std::size_t p = 0;
    while (p < positions_.size()) {
        if (!isInput(p)) {
            // A literal is consumed only when the text has it at this point; a missing one is
            // passed over without error.
            if (t < text.size() && text[t] == positions_[p].literal)
                ++t;
            ++p;
            continue;
        }
        const Group& group = *groupAt(p);
        std::size_t end = text.size();
        if (group.end < positions_.size())
            end = std::min(text.find(positions_[group.end].literal, t), text.size());
        fillGroup(group, text.substr(t, end - t));
        t = end;
        p = group.end;
    }
}

bool EditMask::complete() const {
    for (std::size_t p = 0; p < positions_.size(); ++p) {
        if (positions_[p].kind == Kind::RequiredDigit && content_[p] == ' ')
            return false;
    }
    return true;
}

void EditMask::setCursor(std::size_t position) {
    cursor_ = std::min(position, length());
}

bool EditMask::type(char c) {
    std::size_t p = cursor_;
    // On a literal, typing that literal only steps over it; any other character is tried at the
    // first input position after the run of literals.
    if (p < length() && !isInput(p)) {
        if (positions_[p].literal == c) {
            cursor_ = p + 1;
            return true;
        }
        while (p < length() && !isInput(p))
            ++p;
    }
    if (p >= length())
        return false;
    if (accepts(p, c)) {
        content_[p] = c;
        cursor_ = p + 1;
        return true;
    }
    // With "!99/99/00" and "5" typed at 0 (cursor 1), typing '/' is not accepted at 1, matches the
    // literal at 2, aligns the group to " 5" and moves the cursor to 3.
    const Group& group = *groupAt(p);
    if (group.end < length() && positions_[group.end].literal == c) {
        alignGroup(group);
        cursor_ = group.end + 1;
        return true;
    }
    return false;
}

void EditMask::clear(std::size_t from, std::size_t to) {
    from = std::min(from, length());
    to = std::min(to, length());
    for (std::size_t p = from; p < to; ++p) {
        if (isInput(p))
            content_[p] = ' ';
    }
    // The cursor goes to from even when that is a literal.
    cursor_ = from;
}

void EditMask::backspace() {
    std::size_t p = cursor_;
    // Skips literals backwards; with no input position before the cursor, nothing changes.
    while (p > 0) {
        --p;
        if (isInput(p)) {
            content_[p] = ' ';
            cursor_ = p;
            return;
        }
    }
}

void EditMask::deleteForward() {
    std::size_t p = cursor_;
    while (p < length() && !isInput(p))
        ++p;
    if (p < length())
        content_[p] = ' ';
}

} // namespace plr
