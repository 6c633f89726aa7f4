/*
 * Parses numbers and the words true and false from text in invariant format, and writes integers
 * back as decimal text. parse_number_text trims the text and splits it into a sign, a digit string
 * and an exponent. It then finds where the decimal point falls among the significant digits and
 * builds the integer part. Finally it rounds that part half to even into a TextNumber.
 * parse_bool_word uses the same trimming and compares the words without regard to case.
 */
#include "number_text.h"

#include <limits>
#include <string>

namespace com {
namespace {

// Only these six ASCII characters count as white space; other Unicode spaces make the text fail to
// parse.
bool is_space(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::u16string_view trimmed(std::u16string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only ASCII A to Z in `text` are folded, so `lower_word` must already be lower case; a length
// mismatch fails at once.
bool same_word(std::u16string_view text, std::u16string_view lower_word) {
    if (text.size() != lower_word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != lower_word[i])
            return false;
    }
    return true;
}

}  // namespace

NumberText parse_number_text(std::u16string_view text, TextNumber &out) {
    text = trimmed(text);
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        negative = text[at++] == u'-';
    std::string digits;  // integer and fraction digits, without the point
    std::size_t integer_digits = 0;
    while (at < text.size() && is_digit(text[at]))
        digits.push_back(static_cast<char>(text[at++]));
    // Counts the digits before the point, leading zeros included: "007.25" gives digits "00725"
    // and integer_digits 3.
    integer_digits = digits.size();
    if (at < text.size() && text[at] == u'.') {
        ++at;
        while (at < text.size() && is_digit(text[at]))
            digits.push_back(static_cast<char>(text[at++]));
    }
    if (digits.empty())
        return NumberText::not_a_number;
    long long exponent = 0;
    // An exponent needs at least one digit after e and its optional sign, so "1e" and "1e+" are
    // not numbers.
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        bool exponent_negative = false;
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
            exponent_negative = text[at++] == u'-';
        if (at == text.size() || !is_digit(text[at]))
            return NumberText::not_a_number;
        while (at < text.size() && is_digit(text[at])) {
            // Far beyond any magnitude that matters; kept from growing without bound.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[at] - u'0');
            ++at;
        }
        if (exponent_negative)
            exponent = -exponent;
    }
    // Anything left over, such as a second point, a letter or inner white space, rejects the whole
    // text.
    if (at != text.size())
        return NumberText::not_a_number;

    // The significant digits and where the decimal point falls among them.
    const std::size_t leading_zeros = std::min(digits.find_first_not_of('0'), digits.size());
    const std::string significant = digits.substr(leading_zeros);
    // Worked example: "0.0125e2" gives digits "00125", integer_digits 1 and leading_zeros 2, so
    // significant is "125" and point is 1 - 2 + 2 = 1, meaning 1.25.
    const long long point =
        static_cast<long long>(integer_digits) - static_cast<long long>(leading_zeros) + exponent;
    out = TextNumber{};
    out.negative = negative;
    out.zero = significant.empty();
    if (out.zero)
        return NumberText::number;
    // Twenty or more integer digits means at least 1e19, which is beyond int64. Capping at 19
    // digits also keeps the loop below inside uint64, since 9999999999999999999 is less than 2^64.
    if (point > 19)
        return NumberText::too_large;

    std::uint64_t magnitude = 0;
    // Positions past the end of `significant` come from the exponent and add zeros: "12e3" has
    // point 5 and builds 12000.
    for (long long i = 0; i < point; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        magnitude = magnitude * 10 + (index < significant.size() ? significant[index] - '0' : 0);
    }
    // Rounding: the first dropped digit decides, a tie (exactly ...5) goes to the even value.
    const long long first_dropped = point;
    int dropped = 0;
    bool rest_nonzero = false;
    if (first_dropped >= 0 && static_cast<std::size_t>(first_dropped) < significant.size()) {
        dropped = significant[static_cast<std::size_t>(first_dropped)] - '0';
        rest_nonzero = significant.find_first_not_of(
                           '0', static_cast<std::size_t>(first_dropped) + 1) != std::string::npos;
    } else if (first_dropped < 0) {
        dropped = 0;  // the value is below 0.1: it rounds to 0
    }
    // The first dropped digit decides: 2.5 gives 2, 3.5 gives 4, and 2.51 gives 3 because of the
    // nonzero rest.
    if (dropped > 5 || (dropped == 5 && (rest_nonzero || magnitude % 2 == 1)))
        ++magnitude;
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return NumberText::too_large;
    out.magnitude = magnitude;
    return NumberText::number;
}

int parse_bool_word(std::u16string_view text) {
    text = trimmed(text);
    if (same_word(text, u"true"))
        return 1;
    if (same_word(text, u"false"))
        return 0;
    return -1;
}

// to_string yields only ASCII digits and '-', so widening each char gives the same UTF-16 text.
std::u16string decimal_text(std::int64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace com
