/*
 * Checks encodePackedDecimal and decodePackedDecimal on fixed-width byte arrays. The expected
 * bytes put a sign nibble first, 0 for positive and F for negative, then decimal digits with the
 * most significant first. Values too large for the width stay at the largest magnitude, and
 * damaged nibbles still decode within range.
 */
#include "store/layout/packed_decimal.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace chronoly {
namespace {

struct Case {
    std::int64_t value;
    std::vector<std::uint8_t> bytes;
};

TEST(PackedDecimal, EncodesSignNibbleThenDigitsMostSignificantFirst) {
    // Six bytes give twelve nibbles: one sign and eleven digits, so 99999999999 is the widest
    // value.
    const Case six[] = {
        {0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {123, {0x00, 0x00, 0x00, 0x00, 0x01, 0x23}},
        {-123, {0xF0, 0x00, 0x00, 0x00, 0x01, 0x23}},
        {99999999999, {0x09, 0x99, 0x99, 0x99, 0x99, 0x99}},
        {-99999999999, {0xF9, 0x99, 0x99, 0x99, 0x99, 0x99}},
        {12345678901, {0x01, 0x23, 0x45, 0x67, 0x89, 0x01}},
    };
    for (const Case& c : six) {
        std::array<std::uint8_t, 6> out{};
        encodePackedDecimal(c.value, out);
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), c.bytes) << c.value;
        EXPECT_EQ(decodePackedDecimal(out), c.value);
    }
    // Three bytes leave five digits after the sign nibble.
    std::array<std::uint8_t, 3> three{};
    encodePackedDecimal(12345, three);
    EXPECT_EQ(three, (std::array<std::uint8_t, 3>{0x01, 0x23, 0x45}));
}

TEST(PackedDecimal, ValuesBeyondCapacityStayAtTheLimitInsteadOfWrapping) {
    std::array<std::uint8_t, 3> three{};
    // 100000 needs six digits, so it is held at 99999; INT64_MIN is held at -99999.
    encodePackedDecimal(100000, three);
    EXPECT_EQ(decodePackedDecimal(three), 99999);
    encodePackedDecimal(INT64_MIN, three);
    EXPECT_EQ(decodePackedDecimal(three), -99999);
}

TEST(PackedDecimal, DamagedNibblesDecodeWithinRange) {
    // A non-decimal nibble still decodes to a value within the five-digit range.
    const std::array<std::uint8_t, 3> damaged{0x0F, 0xFF, 0xAB};
    EXPECT_EQ(decodePackedDecimal(damaged), 99999);
}

}  // namespace
}  // namespace chronoly
