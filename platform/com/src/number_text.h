// Numbers written as text, read the way Automation converts text to a number: invariant
// format, no locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace com {

enum class NumberText { number, not_a_number, too_large };

struct TextNumber {
    bool negative = false;
    bool zero = true;             // the written value is exactly zero (before rounding)
    std::uint64_t magnitude = 0;  // rounded to the nearest integer, a tie to the even one
};

// Accepts: optional white space, an optional sign, decimal digits with an optional decimal
// point (at least one digit), an optional exponent (e or E, optional sign, digits), optional
// white space. No group separators, no hexadecimal, no locale's digits or decimal comma.
// too_large when the rounded magnitude does not fit 63 bits.
NumberText parse_number_text(std::u16string_view text, TextNumber &out);

// "True" or "False" in any case, surrounded by optional white space: the words Automation
// accepts for a boolean besides numbers. 1 for true, 0 for false, -1 for neither.
int parse_bool_word(std::u16string_view text);

// Decimal form of an integer, "-" for negatives.
std::u16string decimal_text(std::int64_t value);

}  // namespace com
