/*
 * Checks how change_type converts between Variant types, and how text is widened and narrowed,
 * through tables of cases. Each row names an input, a target type and the expected result code,
 * and a loop runs every row under SCOPED_TRACE so a failure reports its row. Conversions write
 * into an output already holding ui4(12345), so the failure branches can show that an error leaves
 * the output untouched. Other tests cover round trips between numbers and decimal text, the bit
 * pattern of true, the typed accessors, and U+FFFD replacement of ill-formed UTF-8 and UTF-16.
 */
#include <gtest/gtest.h>

#include "com/variant.h"

namespace {

using namespace com;

// One row of ChangeTypeTable: name appears in the failure trace, and expected is compared only
// when hr is a success code, so failing rows leave it default-constructed as {}.
struct Conversion {
    const char *name;
    Variant in;
    VarType to;
    HResult hr;
    Variant expected;  // only when hr succeeded
};

// Covers range checks when narrowing, the boolean mapping (nonzero is true, true is -1), empty
// input and text parsing. For example, i4(255) fits VT_UI1 but i4(256) gives DISP_E_OVERFLOW. True
// is -1, so it overflows VT_UI1 but becomes -1 as VT_I4.
TEST(Variant, ChangeTypeTable) {
    const Conversion cases[] = {
        {"i4 fits ui1", Variant::i4(5), VT_UI1, S_OK, Variant::ui1(5)},
        {"i4 255 fits ui1", Variant::i4(255), VT_UI1, S_OK, Variant::ui1(255)},
        {"i4 256 overflows ui1", Variant::i4(256), VT_UI1, DISP_E_OVERFLOW, {}},
        {"negative to ui1", Variant::i2(-1), VT_UI1, DISP_E_OVERFLOW, {}},
        {"negative to ui4", Variant::i4(-1), VT_UI4, DISP_E_OVERFLOW, {}},
        {"ui4 max to i4", Variant::ui4(0xFFFFFFFF), VT_I4, DISP_E_OVERFLOW, {}},
        {"ui4 max stays ui4", Variant::ui4(0xFFFFFFFF), VT_UINT, S_OK, Variant::uint_(0xFFFFFFFF)},
        {"ui1 255 to i1", Variant::ui1(255), VT_I1, DISP_E_OVERFLOW, {}},
        {"i1 -128 to i2", Variant::i1(-128), VT_I2, S_OK, Variant::i2(-128)},
        {"i4 to i2 overflow", Variant::i4(40000), VT_I2, DISP_E_OVERFLOW, {}},
        {"ui2 to ui4", Variant::ui2(65535), VT_UI4, S_OK, Variant::ui4(65535)},
        {"int to i4", Variant::int_(-7), VT_I4, S_OK, Variant::i4(-7)},
        {"ui4 2 to bool is true", Variant::ui4(2), VT_BOOL, S_OK, Variant::from_bool(true)},
        {"i4 -5 to bool is true", Variant::i4(-5), VT_BOOL, S_OK, Variant::from_bool(true)},
        {"i4 0 to bool is false", Variant::i4(0), VT_BOOL, S_OK, Variant::from_bool(false)},
        {"true to i4 is -1", Variant::from_bool(true), VT_I4, S_OK, Variant::i4(-1)},
        {"true to ui1 overflows", Variant::from_bool(true), VT_UI1, DISP_E_OVERFLOW, {}},
        {"false to ui4 is 0", Variant::from_bool(false), VT_UI4, S_OK, Variant::ui4(0)},
        {"empty to ui4 is 0", Variant(), VT_UI4, S_OK, Variant::ui4(0)},
        {"empty to bool is false", Variant(), VT_BOOL, S_OK, Variant::from_bool(false)},
        {"empty to bstr is empty", Variant(), VT_BSTR, S_OK, Variant::bstr(u"")},
        {"bstr stays bstr", Variant::bstr(u"COM3"), VT_BSTR, S_OK, Variant::bstr(u"COM3")},
        {"digits are a number", Variant::bstr(u"5"), VT_UI4, S_OK, Variant::ui4(5)},
        {"words are not a number", Variant::bstr(u"five"), VT_UI4, DISP_E_TYPEMISMATCH, {}},
        {"True is a bool", Variant::bstr(u"True"), VT_BOOL, S_OK, Variant::from_bool(true)},
        {"other words are not a bool", Variant::bstr(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {"number is its decimal text", Variant::ui4(5), VT_BSTR, S_OK, Variant::bstr(u"5")},
        {"true is -1 as text", Variant::from_bool(true), VT_BSTR, S_OK, Variant::bstr(u"-1")},
        {"void is no value type", Variant::ui4(5), VT_VOID, DISP_E_TYPEMISMATCH, {}},
        {"anything to empty", Variant::ui4(5), VT_EMPTY, S_OK, Variant()},
    };
    for (const Conversion &c : cases) {
        SCOPED_TRACE(c.name);
        // A sentinel that no row expects as its result, so a conversion that writes to the output
        // and then fails is caught.
        Variant out = Variant::ui4(12345);
        EXPECT_EQ(change_type(c.in, c.to, out), c.hr);
        if (succeeded(c.hr)) {
            EXPECT_EQ(out, c.expected);
            // The type must be exactly the requested one, e.g. VT_UINT and not VT_UI4 for the "ui4
            // max stays ui4" row.
            EXPECT_EQ(out.type(), c.to);
        } else {
            EXPECT_EQ(out, Variant::ui4(12345)) << "a failed conversion leaves the output alone";
        }
    }
}

// Text to a number as the platform's standard conversion does it, in the invariant format
// whatever the locale: white space, sign, decimal point and exponent; rounding to the nearest
// integer with ties to even; non-numeric text refused as a type mismatch, numbers beyond the
// type as an overflow.
TEST(Variant, TextConvertsToNumbersInTheInvariantFormat) {
    // value is compared through integer(), so booleans are written as VARIANT_TRUE or
    // VARIANT_FALSE, and 4294967295 fits the int64.
    struct Case {
        const char16_t *text;
        VarType to;
        HResult hr;
        std::int64_t value;  // only when hr succeeded
    };
    // Rounding traced: 2.5 becomes 2 and 3.5 becomes 4 (ties to even), and 2.5000001 lies above
    // the tie, so it gives 3. -0.4 rounds to 0, which fits VT_UI4, but -0.6 rounds to -1 and
    // overflows. 255.5 ties to the even 256 and overflows VT_UI1. For VT_BOOL any number is
    // accepted, and nonzero means true, so 0.4 is true.
    const Case cases[] = {
        {u"10", VT_UI4, S_OK, 10},
        {u"0", VT_UI1, S_OK, 0},
        {u"255", VT_UI1, S_OK, 255},
        {u"256", VT_UI1, DISP_E_OVERFLOW, 0},
        {u"-1", VT_UI1, DISP_E_OVERFLOW, 0},
        {u"-1", VT_I4, S_OK, -1},
        {u"+7", VT_UI4, S_OK, 7},
        {u"  42\t", VT_UI4, S_OK, 42},
        {u"007", VT_UI4, S_OK, 7},
        {u"4294967295", VT_UI4, S_OK, 4294967295},
        {u"4294967296", VT_UI4, DISP_E_OVERFLOW, 0},
        {u"-2147483648", VT_I4, S_OK, -2147483648LL},
        {u"-2147483649", VT_I4, DISP_E_OVERFLOW, 0},
        {u"99999999999999999999999", VT_UI4, DISP_E_OVERFLOW, 0},
        {u"1e30", VT_I4, DISP_E_OVERFLOW, 0},
        {u"1.5e2", VT_UI4, S_OK, 150},
        {u"1E1", VT_UI1, S_OK, 10},
        {u"2500e-2", VT_UI1, S_OK, 25},
        {u"12.4", VT_UI4, S_OK, 12},
        {u"12.6", VT_UI4, S_OK, 13},
        {u"2.5", VT_UI4, S_OK, 2},
        {u"3.5", VT_UI4, S_OK, 4},
        {u"2.5000001", VT_UI4, S_OK, 3},
        {u"-2.5", VT_I4, S_OK, -2},
        {u"-0.4", VT_UI4, S_OK, 0},
        {u"-0.6", VT_UI4, DISP_E_OVERFLOW, 0},
        {u".5", VT_UI4, S_OK, 0},
        {u"5.", VT_UI4, S_OK, 5},
        {u"255.4", VT_UI1, S_OK, 255},
        {u"255.5", VT_UI1, DISP_E_OVERFLOW, 0},
        {u"", VT_UI4, DISP_E_TYPEMISMATCH, 0},
        {u"   ", VT_UI4, DISP_E_TYPEMISMATCH, 0},
        {u"ten", VT_UI4, DISP_E_TYPEMISMATCH, 0},
        {u"10x", VT_UI4, DISP_E_TYPEMISMATCH, 0},
        {u"1 0", VT_UI4, DISP_E_TYPEMISMATCH, 0},
        {u"--1", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"+", VT_UI4, DISP_E_TYPEMISMATCH, 0},
        {u".", VT_UI4, DISP_E_TYPEMISMATCH, 0},
        {u"1e", VT_UI4, DISP_E_TYPEMISMATCH, 0},
        {u"1e+", VT_UI4, DISP_E_TYPEMISMATCH, 0},
        {u"1,5", VT_UI4, DISP_E_TYPEMISMATCH, 0},  // no locale's decimal comma
        {u"1,000", VT_UI4, DISP_E_TYPEMISMATCH, 0},
        {u"\u0661", VT_UI4, DISP_E_TYPEMISMATCH, 0},  // another script's digit one
        {u"0x10", VT_UI4, DISP_E_TYPEMISMATCH, 0},
        {u"true", VT_BOOL, S_OK, VARIANT_TRUE},
        {u" FALSE ", VT_BOOL, S_OK, VARIANT_FALSE},
        {u"0", VT_BOOL, S_OK, VARIANT_FALSE},
        {u"0.0e5", VT_BOOL, S_OK, VARIANT_FALSE},
        {u"2", VT_BOOL, S_OK, VARIANT_TRUE},
        {u"0.4", VT_BOOL, S_OK, VARIANT_TRUE},
        {u"1e30", VT_BOOL, S_OK, VARIANT_TRUE},
        {u"truth", VT_BOOL, DISP_E_TYPEMISMATCH, 0},
        {u"true", VT_UI4, DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case &c : cases) {
        // The target type is printed with the text because several texts appear twice ("-1",
        // "1e30", "true", "0") with different targets.
        SCOPED_TRACE(::testing::Message() << com::narrow(c.text) << " to " << c.to);
        Variant out = Variant::ui4(12345);
        // Every text is wrapped as a BSTR Variant, so each row goes through the text-to-value path
        // of change_type.
        EXPECT_EQ(change_type(Variant::bstr(c.text), c.to, out), c.hr);
        if (succeeded(c.hr)) {
            EXPECT_EQ(out.type(), c.to);
            EXPECT_EQ(out.integer(), c.value);
        } else {
            EXPECT_EQ(out, Variant::ui4(12345));
        }
    }
}

TEST(Variant, NumbersConvertToTheirDecimalText) {
    struct Case {
        Variant in;
        const char16_t *text;
    };
    // i4's minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // int before the minus is applied.
    const Case cases[] = {
        {Variant::ui4(0xFFFFFFFF), u"4294967295"},
        {Variant::i4(-2147483647 - 1), u"-2147483648"},
        {Variant::ui1(0), u"0"},
        {Variant::i2(-300), u"-300"},
        {Variant::from_bool(false), u"0"},
    };
    for (const Case &c : cases) {
        Variant out;
        // ASSERT ends the test here, so the reverse conversion never runs on an output that was
        // not written.
        ASSERT_EQ(change_type(c.in, VT_BSTR, out), S_OK) << com::narrow(c.text);
        EXPECT_EQ(out, Variant::bstr(c.text));
        // And back to where it came from.
        Variant back;
        // c.in.type() is the original tag, so false goes to "0" and back to VT_BOOL, giving
        // from_bool(false) again.
        ASSERT_EQ(change_type(out, c.in.type(), back), S_OK) << com::narrow(c.text);
        EXPECT_EQ(back, c.in);
    }
}

// True is stored as -1, with all bits set. Any nonzero source maps to it: 0x10000 has no bits in
// its low 16, so keeping only those bits would give 0, which is false.
TEST(Variant, BooleanTrueIsAllBitsSet) {
    EXPECT_EQ(Variant::from_bool(true).integer(), -1);
    EXPECT_EQ(Variant::from_bool(false).integer(), 0);
    Variant out;
    ASSERT_EQ(change_type(Variant::ui1(1), VT_BOOL, out), S_OK);
    EXPECT_EQ(out.integer(), -1);
    ASSERT_EQ(change_type(Variant::ui4(0x10000), VT_BOOL, out), S_OK);  // no truncation to 0
    EXPECT_EQ(out.integer(), -1);
}

// Each typed accessor keeps its width and signedness, e.g. 0xFFFFFFFF read through as_ui4 stays
// 4294967295. text() on a non-string Variant is empty.
TEST(Variant, TypedReadsKeepTheirWidth) {
    EXPECT_EQ(Variant::ui4(0xFFFFFFFF).as_ui4(), 0xFFFFFFFFu);
    EXPECT_EQ(Variant::ui1(200).as_ui1(), 200);
    EXPECT_EQ(Variant::i4(-2).as_i4(), -2);
    EXPECT_TRUE(Variant::from_bool(true).as_bool());
    EXPECT_EQ(Variant::bstr(u"x").type(), VT_BSTR);
    EXPECT_EQ(Variant::ui4(1).text(), u"");
}

// Each row checks both directions, so widen and narrow must undo each other on valid text. The
// four-byte case U+1F50C becomes a surrogate pair in UTF-16.
TEST(Text, WidensAndNarrows) {
    struct Case {
        const char *name;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"ascii", "COM1", u"COM1"},
        {"empty", "", u""},
        {"two bytes", "\xC2\xB5V", u"\u00B5V"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"four bytes", "\xF0\x9F\x94\x8C", u"\U0001F50C"},
        {"path", "/dev/ttyUSB0", u"/dev/ttyUSB0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(widen(c.utf8), c.utf16);
        EXPECT_EQ(narrow(c.utf16), c.utf8);
    }
}

// Each byte that cannot form part of a valid sequence gets its own U+FFFD. The overlong slash C0
// AF gives two, the encoded surrogate ED A0 80 gives three, and F4 90 is above U+10FFFF, so all
// four bytes are replaced.
TEST(Text, IllFormedInputBecomesReplacementCharacters) {
    struct Case {
        const char *name;
        std::string utf8;
        std::u16string widened;
    };
    const Case cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"truncated sequence", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(widen(c.utf8), c.widened);
    }
    // An unpaired surrogate, leading or trailing, narrows to EF BF BD, the UTF-8 form of U+FFFD,
    // and the character next to it survives.
    EXPECT_EQ(narrow(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(narrow(u"x" + std::u16string(1, char16_t(0xDC00))), "x\xEF\xBF\xBD");
}

}  // namespace
