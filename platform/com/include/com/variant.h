// Automation values: a type code and one value of that type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/hresult.h"

namespace com {

// Type codes are the Automation ones; hosts and type information rely on the numbers.
enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,  // only in type information: "no result"
};

// The Automation boolean: true is all bits set.
inline constexpr std::int16_t VARIANT_TRUE = -1;
inline constexpr std::int16_t VARIANT_FALSE = 0;

class Variant {
public:
    Variant() = default;  // VT_EMPTY

    static Variant from_bool(bool value);
    static Variant i1(std::int8_t value);
    static Variant i2(std::int16_t value);
    static Variant i4(std::int32_t value);
    static Variant int_(std::int32_t value);
    static Variant ui1(std::uint8_t value);
    static Variant ui2(std::uint16_t value);
    static Variant ui4(std::uint32_t value);
    static Variant uint_(std::uint32_t value);
    static Variant bstr(std::u16string value);

    VarType type() const { return type_; }
    bool empty() const { return type_ == VT_EMPTY; }

    // Raw value of an integer-like variant (VT_BOOL gives -1 or 0); 0 for other types.
    std::int64_t integer() const { return integer_; }
    // Text of a VT_BSTR; empty for other types.
    const std::u16string &text() const { return text_; }

    // Typed reads after a successful conversion to the matching type; they do not convert.
    bool as_bool() const { return integer_ != 0; }
    std::uint8_t as_ui1() const { return static_cast<std::uint8_t>(integer_); }
    std::uint32_t as_ui4() const { return static_cast<std::uint32_t>(integer_); }
    std::int32_t as_i4() const { return static_cast<std::int32_t>(integer_); }

    friend bool operator==(const Variant &, const Variant &) = default;

private:
    VarType type_ = VT_EMPTY;
    std::int64_t integer_ = 0;
    std::u16string text_;
};

// Converts `in` to `to`. Integer and boolean types convert into each other when the value fits
// (DISP_E_OVERFLOW otherwise; a boolean converts as -1 or 0, a non-zero number as true).
// VT_EMPTY converts to 0, false or the empty string. Text converts to a number in the invariant
// format, whatever the user's locale: "  -12.5e1 " is -125; a fraction rounds to the nearest
// integer, a tie to the even one ("2.5" is 2, "3.5" is 4). A boolean also takes "True" and
// "False" in any case, and is true for any non-zero number. Text that is no number is
// DISP_E_TYPEMISMATCH, a number out of the type's range DISP_E_OVERFLOW. A number converts to
// its decimal text (a boolean to "-1" or "0"). Every other pair is DISP_E_TYPEMISMATCH.
HResult change_type(const Variant &in, VarType to, Variant &out);

// Text crossing between Automation (UTF-16) and the system's 8-bit strings (UTF-8).
// Ill-formed input is replaced character by character with U+FFFD, never dropped silently.
std::u16string widen(std::string_view utf8);
std::string narrow(std::u16string_view utf16);

}  // namespace com
