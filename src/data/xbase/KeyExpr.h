// Index key expressions as xBase programs write them: a field, STR(field, width [, dec]),
// DTOS(field), and concatenations of these with "+". Keys are built exactly as Clipper
// builds them, so that other tools seek and walk our indexes and we theirs.
#pragma once

#include "Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace plr::xbase {

struct FieldLayout {
    std::string name;
    char type;
    int offset; // in the record, after the deletion flag
    int length;
    int decimals;
};

class KeyExpr {
  public:
    // Throws Error(e4expression) naming the expression when it cannot be read or names a
    // field the table does not have.
    KeyExpr(std::string_view expression, const std::vector<FieldLayout>& fields);

    int length() const { return length_; }
    int decimals() const { return decimals_; }
    // A bare numeric field: keys are in the numeric key form and seeks take numbers.
    bool numeric() const { return numeric_; }

    // Writes length() key bytes of the record (deletion flag first) to out.
    void build(const char* record, char* out) const;
    std::string build(std::string_view record) const;

  private:
    enum class Kind { Raw, Str, Numeric };
    struct Part {
        Kind kind;
        int offset; // of the field in the record
        int fieldLength;
        int fieldDecimals;
        int width;    // key bytes this part gives
        int decimals; // STR decimals
    };
    std::vector<Part> parts_;
    int length_ = 0;
    int decimals_ = 0;
    bool numeric_ = false;
};

// Reads a numeric field's text (blanks, sign, digits, point); blank or unreadable gives 0.
double parseNumber(std::string_view text);
// STR(value, width, decimals): right-aligned, '*' filled when it does not fit.
void formatInteger(long long value, int width, int decimals, char* out);
void formatNumberText(std::string_view text, int width, int decimals, char* out);
void formatNumber(double value, int width, int decimals, char* out);
// The numeric key form of a value: zero-filled STR text, negatives complemented.
void numericKey(double value, int width, int decimals, char* out);

// A filter text this engine evaluates: "" (none) or ".NOT. DELETED()" in any of its
// spellings. Throws Error(e4expression) for anything else.
bool filterSkipsDeleted(std::string_view filter);

} // namespace plr::xbase
