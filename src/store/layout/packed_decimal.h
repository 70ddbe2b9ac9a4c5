#pragma once
// Packed decimals as records store them:
//
//   byte 0          byte 1 ...
//   +------+------+ +------+------+
//   | sign | d0   | | d1   | d2   | ...   2b-1 digits, most significant first
//   +------+------+ +------+------+
//
// The sign nibble is 0 for a positive value and 0xF for a negative one.
// Six bytes hold 11 digits, three bytes 5.

#include <cstdint>
#include <span>

namespace chronoly {

// The largest magnitude `bytes` bytes can hold (99999 for 3 bytes).
std::int64_t packedDecimalLimit(std::size_t bytes);

// Writes `value` into `out`; a value beyond the field's capacity is stored
// as the nearest value that fits, so it never wraps round to a small number.
void encodePackedDecimal(std::int64_t value, std::span<std::uint8_t> out);

// Reads a packed decimal. Nibbles above 9 (only found in damaged files) are
// read as 9, so any bytes give a value within the field's range.
std::int64_t decodePackedDecimal(std::span<const std::uint8_t> in);

}  // namespace chronoly
