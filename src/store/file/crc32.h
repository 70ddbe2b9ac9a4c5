#pragma once
// CRC-32 (the common reflected polynomial 0xEDB88320), used to tell a
// completely written header slot from a torn one.

#include <cstdint>
#include <span>

namespace chronoly {

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

}  // namespace chronoly
