// The text rules of a mask edit field, apart from any widget so that they can be checked
// directly.
//
// A mask such as "!99/99/00;1;_" has up to three parts separated by ';':
//   1. the positions: '0' a digit (required), '9' a digit (optional), '#' a digit, '+' or
//      '-' (optional), '/' the locale's date separator; every other character is a literal
//      that stands in the field as it is. A leading '!' puts the blanks of a part that is
//      given fewer characters than it has positions in front (right-aligned) instead of
//      behind.
//   2. '1' keeps the literals in the field's text, '0' leaves them out (default '1').
//   3. the character shown for an empty position while the field is edited (default '_').
//
// The field holds one character per position; an empty input position holds a blank. The
// field's text is that content (without the literals for ";0"), so an empty date field
// reads "  /  /  ". Typing overwrites one position at a time and never shifts the rest.
// Texts are single-byte (the code page of the tables).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plr {

class EditMask {
  public:
    // Throws std::invalid_argument for a mask with a character this control does not
    // support (letters, case conversion, escapes) or without any input position.
    explicit EditMask(std::string_view mask, char dateSeparator = '/');

    std::size_t length() const { return positions_.size(); }
    char blankChar() const { return blankChar_; }

    // The field's text: blanks in empty positions, literals kept or left out as the mask says.
    std::string text() const;
    // What the field shows while it is edited: the blank character in empty positions.
    std::string editText() const;
    // One character per position, literals included.
    const std::string& content() const { return content_; }

    // A text given to the field by the program. It is split at the literals it contains;
    // each piece fills the group of input positions it belongs to, aligned as the '!' of the
    // mask says. A piece longer than its group keeps its last characters, so a four-digit
    // year shows its last two digits in a two-digit year group.
    void setText(std::string_view text);

    // True when every required position ('0') holds a character.
    bool complete() const;

    // ---- Editing at a cursor position (0 .. length())

    std::size_t cursor() const { return cursor_; }
    void setCursor(std::size_t position);

    // A typed character at the cursor. A character the position accepts is put there and
    // the cursor moves past it; on a literal the cursor first moves to the next input
    // position. Typing the literal that ends the current group moves the cursor past that
    // literal, aligning the group's characters first. False when the key is refused.
    bool type(char c);
    // Empties the input positions in [from, to) and puts the cursor at from.
    void clear(std::size_t from, std::size_t to);
    // Empties the input position before the cursor and moves the cursor there.
    void backspace();
    // Empties the input position at or after the cursor; the cursor stays.
    void deleteForward();

  private:
    enum class Kind { Literal, RequiredDigit, OptionalDigit, DigitOrSign };
    struct Position {
        Kind kind;
        char literal; // for Kind::Literal
    };
    struct Group {
        std::size_t first; // first input position
        std::size_t end;   // one past the last
    };

    bool isInput(std::size_t position) const;
    bool accepts(std::size_t position, char c) const;
    const Group* groupAt(std::size_t position) const;
    void fillGroup(const Group& group, std::string_view piece);
    void alignGroup(const Group& group);

    std::vector<Position> positions_;
    std::vector<Group> groups_;
    bool leadingBlanks_ = false;
    bool keepLiterals_ = true;
    char blankChar_ = '_';
    std::string content_;
    std::size_t cursor_ = 0;
};

} // namespace plr
