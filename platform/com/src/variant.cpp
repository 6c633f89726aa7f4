/*
 * Builds Variants of integer-like types and converts between them, empty and text. change_type
 * passes same-type requests through and turns anything into empty. It renders integers and
 * booleans as decimal text. Otherwise it gets a 64-bit value from the input, checks it against
 * range_of the target and builds the result with make. Text is parsed by number_from_text, which
 * handles a boolean target on its own terms: a recognized word, or any non-zero number, gives
 * true.
 */
#include "com/variant.h"

#include <limits>
#include <optional>

#include "number_text.h"

namespace com {
namespace {

// change_type calls this only with a value already inside range_of(type), so the narrowing casts
// keep it unchanged. A type outside the list yields an empty Variant.
Variant make(VarType type, std::int64_t value) {
    switch (type) {
        case VT_BOOL:
            return Variant::from_bool(value != 0);
        case VT_I1:
            return Variant::i1(static_cast<std::int8_t>(value));
        case VT_I2:
            return Variant::i2(static_cast<std::int16_t>(value));
        case VT_I4:
            return Variant::i4(static_cast<std::int32_t>(value));
        case VT_INT:
            return Variant::int_(static_cast<std::int32_t>(value));
        case VT_UI1:
            return Variant::ui1(static_cast<std::uint8_t>(value));
        case VT_UI2:
            return Variant::ui2(static_cast<std::uint16_t>(value));
        case VT_UI4:
            return Variant::ui4(static_cast<std::uint32_t>(value));
        case VT_UINT:
            return Variant::uint_(static_cast<std::uint32_t>(value));
        default:
            return Variant();
    }
}

// Both bounds are inclusive.
struct Range {
    std::int64_t low;
    std::int64_t high;
};

// Range of the integer-like types; none for the others.
std::optional<Range> range_of(VarType type) {
    switch (type) {
        case VT_BOOL:  // any number converts: non-zero is true
            return Range{std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max()};
        case VT_I1:
            return Range{INT8_MIN, INT8_MAX};
        case VT_I2:
            return Range{INT16_MIN, INT16_MAX};
        case VT_I4:
        case VT_INT:
            return Range{INT32_MIN, INT32_MAX};
        case VT_UI1:
            return Range{0, UINT8_MAX};
        case VT_UI2:
            return Range{0, UINT16_MAX};
        case VT_UI4:
        case VT_UINT:
            return Range{0, UINT32_MAX};
        default:
            return std::nullopt;
    }
}

// The value text stands for when converted to the integer-like type `to`.
HResult number_from_text(std::u16string_view text, VarType to, std::int64_t &value) {
    if (to == VT_BOOL) {
        // Only a boolean target consults the words; a negative result means the text is not such a
        // word.
        if (const int word = parse_bool_word(text); word >= 0) {
            value = word;
            return S_OK;
        }
    }
    TextNumber number;
    switch (parse_number_text(text, number)) {
        case NumberText::not_a_number:
            return DISP_E_TYPEMISMATCH;
        case NumberText::too_large:
            if (to != VT_BOOL)
                return DISP_E_OVERFLOW;
            value = 1;  // a boolean only asks whether it is zero
            return S_OK;
        case NumberText::number:
            break;
    }
    if (to == VT_BOOL) {
        value = number.zero ? 0 : 1;  // 0.4 is not zero: true, before any rounding
        return S_OK;
    }
    // Only the sign is applied here; the range check in change_type decides whether the value fits
    // the target.
    const auto magnitude = static_cast<std::int64_t>(number.magnitude);
    value = number.negative ? -magnitude : magnitude;
    return S_OK;
}

}  // namespace

// Each factory stores its value widened to int64_t, so integer() reads every integer-like type the
// same way.
#define COM_VARIANT_FACTORY(name, ctype, vt)           \
    Variant Variant::name(ctype value) {               \
        Variant v;                                     \
        v.type_ = vt;                                  \
        v.integer_ = static_cast<std::int64_t>(value); \
        return v;                                      \
    }
COM_VARIANT_FACTORY(i1, std::int8_t, VT_I1)
COM_VARIANT_FACTORY(i2, std::int16_t, VT_I2)
COM_VARIANT_FACTORY(i4, std::int32_t, VT_I4)
COM_VARIANT_FACTORY(int_, std::int32_t, VT_INT)
COM_VARIANT_FACTORY(ui1, std::uint8_t, VT_UI1)
COM_VARIANT_FACTORY(ui2, std::uint16_t, VT_UI2)
COM_VARIANT_FACTORY(ui4, std::uint32_t, VT_UI4)
COM_VARIANT_FACTORY(uint_, std::uint32_t, VT_UINT)
#undef COM_VARIANT_FACTORY

Variant Variant::from_bool(bool value) {
    // change_type reads the stored VARIANT_TRUE or VARIANT_FALSE, not the bool.
    Variant v;
    v.type_ = VT_BOOL;
    v.integer_ = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

Variant Variant::bstr(std::u16string value) {
    Variant v;
    v.type_ = VT_BSTR;
    v.text_ = std::move(value);
    return v;
}

HResult change_type(const Variant &in, VarType to, Variant &out) {
    // A same-type request returns a copy, even for types that could not be converted otherwise.
    if (in.type() == to) {
        out = in;
        return S_OK;
    }
    if (to == VT_EMPTY) {
        out = Variant();
        return S_OK;
    }
    // Empty becomes empty text and integer-like values become decimal text; any other type fails
    // with DISP_E_TYPEMISMATCH.
    if (to == VT_BSTR) {
        if (in.empty()) {
            out = Variant::bstr(u"");
            return S_OK;
        }
        if (!range_of(in.type()))
            return DISP_E_TYPEMISMATCH;
        // A boolean holds -1 or 0 and reads so, as without a request for its words.
        out = Variant::bstr(decimal_text(in.integer()));
        return S_OK;
    }
    // From here on, the target must be integer-like or boolean.
    const std::optional<Range> target = range_of(to);
    if (!target)
        return DISP_E_TYPEMISMATCH;
    std::int64_t value = 0;  // 0 for VT_EMPTY
    if (in.type() == VT_BSTR) {
        if (const HResult hr = number_from_text(in.text(), to, value); failed(hr))
            return hr;
    } else if (!in.empty()) {
        // A type that is neither text nor integer-like cannot become a number.
        if (!range_of(in.type()))
            return DISP_E_TYPEMISMATCH;
        // A boolean input gives its stored -1 or 0, so true converts to VT_I2 as -1 but overflows
        // VT_UI1.
        value = in.integer();
    }
    // For example, text "300" to VT_UI1 exceeds the high bound 255 and "-1" to VT_UI2 is below 0;
    // both give DISP_E_OVERFLOW.
    if (value < target->low || value > target->high)
        return DISP_E_OVERFLOW;
    out = make(to, value);
    return S_OK;
}

}  // namespace com
