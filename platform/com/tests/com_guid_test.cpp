/*
 * Checks that com::Guid behaves as a value type. to_string gives the 38-character braced
 * upper-case form, and parse reads that form back, also accepting lower case and missing braces
 * but refusing anything else. com::to_guid builds a Guid at compile time from a struct with the
 * same four fields. Equality, ordering and std::hash each react to a one-bit change in any field.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "com/guid.h"

namespace {

using com::Guid;

TEST(Guid, FormatsAndParsesBack) {
    // The cases are the value-initialised Guid, mixed digits, all ones, and a value whose data4 is
    // non-zero only at its ends, so leading zeros and top bits both pass through formatting.
    const Guid cases[] = {
        Guid{},
        Guid{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
        Guid{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        Guid{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}},
    };
    for (const Guid &guid : cases) {
        const std::string text = guid.to_string();
        SCOPED_TRACE(text);
        // 32 hex digits, 4 hyphens and 2 braces make 38. ASSERT stops this case before the parse
        // check if the length is wrong.
        ASSERT_EQ(text.size(), 38u);
        EXPECT_EQ(Guid::parse(text), guid);
    }
    // data4's first two bytes form their own hyphen group and its other six follow, all in upper
    // case.
    EXPECT_EQ(cases[1].to_string(), "{12345678-9ABC-DEF0-0123-456789ABCDEF}");
}

// An identifier of the same four fields from outside this layer converts field by field.
TEST(Guid, ConvertsFromAnIdentifierOfTheSameFields) {
    // A local struct, not com::Guid, so the conversion is shown to accept a type the Guid header
    // cannot know.
    struct Identifier {
        std::uint32_t data1;
        std::uint16_t data2;
        std::uint16_t data3;
        std::uint8_t data4[8];
    };
    constexpr Identifier id{
        0x12345678, 0x9ABC, 0xDEF0, {1, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    // constexpr here requires to_guid to be usable at compile time.
    constexpr Guid guid = com::to_guid(id);
    EXPECT_EQ(guid.to_string(), "{12345678-9ABC-DEF0-0123-456789ABCDEF}");
}

TEST(Guid, AcceptsLowerCaseAndNoBraces) {
    const Guid expected{
        0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(Guid::parse("{12345678-9abc-def0-0123-456789abcdef}"), expected);
    EXPECT_EQ(Guid::parse("12345678-9ABC-DEF0-0123-456789ABCDEF"), expected);
}

TEST(Guid, RejectsMalformedText) {
    // Each case differs from a valid form in one way, and parse must return an empty optional
    // rather than a partial value.
    const char *cases[] = {
        "",
        "{12345678-9ABC-DEF0-0123-456789ABCDEF",    // one brace
        "12345678-9ABC-DEF0-0123-456789ABCDEF}",    // one brace
        "(12345678-9ABC-DEF0-0123-456789ABCDEF)",   // wrong brackets
        "{12345678-9ABC-DEF0-0123-456789ABCDE}",    // a digit short
        "{12345678-9ABC-DEF0-0123-456789ABCDEF0}",  // a digit too many
        "{12345678_9ABC-DEF0-0123-456789ABCDEF}",   // separator
        "{1234567G-9ABC-DEF0-0123-456789ABCDEF}",   // not hex
        "{12345678-9ABC-DEF0-0123-456789ABCDE }",   // space
        "{+2345678-9ABC-DEF0-0123-456789ABCDEF}",   // sign
    };
    for (const char *text : cases)
        EXPECT_FALSE(Guid::parse(text).has_value()) << text;
}

TEST(Guid, ComparesAndHashesEveryByte) {
    const Guid base{0x11111111, 0x2222, 0x3333, {0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB}};
    std::vector<Guid> variants{base};
    // Fields 0 to 2 are data1..data3 and 3 to 10 are the eight data4 bytes, so each of the 11
    // variants flips the low bit of exactly one field.
    for (int field = 0; field < 11; ++field) {
        Guid changed = base;
        if (field == 0)
            changed.data1 ^= 1;
        else if (field == 1)
            changed.data2 ^= 1;
        else if (field == 2)
            changed.data3 ^= 1;
        else
            changed.data4[field - 3] ^= 1;
        EXPECT_NE(changed, base) << field;
        // Inequality alone is not enough: operator< must order the pair one way or the other, or
        // ordered containers would merge them.
        EXPECT_TRUE(changed < base || base < changed) << field;
        variants.push_back(changed);
    }
    // The 12 values (base plus 11 variants) must stay distinct in an unordered_set, and all 12
    // hashes must differ, so every field feeds the hash.
    const std::unordered_set<Guid> set(variants.begin(), variants.end());
    EXPECT_EQ(set.size(), variants.size());
    std::unordered_set<std::size_t> hashes;
    for (const Guid &g : variants)
        hashes.insert(std::hash<Guid>{}(g));
    EXPECT_EQ(hashes.size(), variants.size());
    // Guid{} has every field zero; base has none, so is_null must be false for it.
    EXPECT_TRUE(Guid{}.is_null());
    EXPECT_FALSE(base.is_null());
}

}  // namespace
