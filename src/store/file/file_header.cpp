/*
 * Builds and reads the 512-byte file header. headerWithState writes a state into the fixed fields
 * and into one of two checksummed 64-byte slots, chosen by the parity of the change counter, and
 * leaves the other slot as it was. readFileHeader checks the identifying text and takes the valid
 * slot with the newest counter. It then checks that the page area ends on a page boundary.
 */
#include "store/file/file_header.h"

#include <cstring>

#include "store/file/crc32.h"

namespace chronoly {

namespace {

constexpr std::size_t kSlotOffset = 64;
constexpr std::size_t kSlotSize = 64;
constexpr std::uint32_t kSlotVersion = 1;
constexpr char kMagic[4] = {'k', 'E', 's', 'T'};

// Little-endian, lowest byte first.
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* p) {
    // p[3] is widened before the shift, because shifting a promoted int left by 24 can overflow.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::optional<FileState> readSlot(const std::uint8_t* slot) {
    // The CRC covers bytes 0 to 19, which include this version.
    if (get32(slot + 16) != kSlotVersion) return std::nullopt;
    if (crc32({slot, 20}) != get32(slot + 20)) return std::nullopt;
    FileState s;
    s.counter = get32(slot);
    s.endOffset = get32(slot + 4);
    s.rootAddress = get32(slot + 8);
    s.freeMapAddress = get32(slot + 12);
    return s;
}

}  // namespace

HeaderBytes freshFileHeader() {
    HeaderBytes header{};
    std::memcpy(&header[14], kMagic, 4);
    // The default state has counter 0 and an end of 512, so this writes slot 0.
    return headerWithState(header, FileState{});
}

HeaderBytes headerWithState(const HeaderBytes& previous, const FileState& state) {
    HeaderBytes header = previous;
    put32(&header[6], state.endOffset);
    put32(&header[10], state.endOffset);
    std::memcpy(&header[14], kMagic, 4);
    put32(&header[24], state.counter);
    // A counter of 7 selects slot 1, at offset 128.
    std::uint8_t* slot = &header[kSlotOffset + kSlotSize * (state.counter % 2)];
    // Clearing the whole slot keeps its trailing bytes zero.
    std::memset(slot, 0, kSlotSize);
    put32(slot, state.counter);
    put32(slot + 4, state.endOffset);
    put32(slot + 8, state.rootAddress);
    put32(slot + 12, state.freeMapAddress);
    put32(slot + 16, kSlotVersion);
    put32(slot + 20, crc32({slot, 20}));
    return header;
}

std::optional<FileState> readFileHeader(std::span<const std::uint8_t> bytes, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() < 512) return fail("file shorter than its header");
    if (std::memcmp(&bytes[14], kMagic, 4) != 0) return fail("no identifying text in the header");
    std::optional<FileState> best;
    for (int i = 0; i < 2; ++i) {
        auto s = readSlot(&bytes[kSlotOffset + kSlotSize * i]);
        // A slot only counts in the place its counter selects. Counters are
        // compared as serial numbers so that wrapping past 2^32 is harmless.
        if (s && s->counter % 2 == static_cast<std::uint32_t>(i) &&
            (!best || static_cast<std::int32_t>(s->counter - best->counter) > 0)) {
            best = s;
        }
    }
    if (!best) return fail("no complete state in the header");
    // The end must be 512 plus whole 256-byte pages: 768 passes and 700 fails.
    if (best->endOffset < 512 || (best->endOffset - 512) % 256 != 0) {
        return fail("end of page area out of place");
    }
    return best;
}

}  // namespace chronoly
