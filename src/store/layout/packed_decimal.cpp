/*
 * Converts between int64 values and the packed-decimal bytes of DECIMAL fields. Encoding clamps
 * the value to what the field can hold and writes digits backward from the last nibble. Decoding
 * reads the nibbles forward from nibble 1 and takes the sign from the high nibble of byte 0.
 */
#include "store/layout/packed_decimal.h"

#include <algorithm>

namespace chronoly {

std::int64_t packedDecimalLimit(std::size_t bytes) {
    std::int64_t limit = 1;
    // One nibble goes to the sign, so 3 bytes give 5 digits (99999). The cap of 18 digits keeps
    // 10^18 - 1 within int64.
    const std::size_t digits = std::min<std::size_t>(bytes * 2 - 1, 18);
    for (std::size_t i = 0; i < digits; ++i) limit *= 10;
    return limit - 1;
}

void encodePackedDecimal(std::int64_t value, std::span<std::uint8_t> out) {
    if (out.empty()) return;
    const bool negative = value < 0;
    const std::int64_t limit = packedDecimalLimit(out.size());
    // Negate after clamping so that INT64_MIN cannot overflow.
    std::int64_t magnitude = negative ? -std::max(value, -limit) : std::min(value, limit);
    std::fill(out.begin(), out.end(), 0);
    // Digits fill from the last nibble backwards; nibble 0 is the sign.
    const std::size_t nibbles = out.size() * 2;
    // An even nibble n is the high half of byte n/2. For example, 123 in 2 bytes puts 3 in byte 1
    // low, 2 in byte 1 high and 1 in byte 0 low, giving 0x01 0x23.
    for (std::size_t n = nibbles - 1; n >= 1 && magnitude > 0; --n) {
        const auto digit = static_cast<std::uint8_t>(magnitude % 10);
        magnitude /= 10;
        out[n / 2] |= (n % 2 == 0) ? static_cast<std::uint8_t>(digit << 4) : digit;
    }
    if (negative && value != 0) out[0] |= 0xF0;
}

std::int64_t decodePackedDecimal(std::span<const std::uint8_t> in) {
    if (in.empty()) return 0;
    std::int64_t value = 0;
    // The cap of 19 nibbles reads at most 18 digits, so the value cannot overflow int64.
    const std::size_t nibbles = std::min<std::size_t>(in.size() * 2, 19);
    for (std::size_t n = 1; n < nibbles; ++n) {
        const std::uint8_t byte = in[n / 2];
        const int digit = std::min((n % 2 == 0) ? byte >> 4 : byte & 0x0F, 9);
        value = value * 10 + digit;
    }
    // Any sign nibble other than 0xF reads as positive.
    return (in[0] & 0xF0) == 0xF0 ? -value : value;
}

}  // namespace chronoly
