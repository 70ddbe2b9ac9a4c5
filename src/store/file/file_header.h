#pragma once
// The first 512 bytes of a record file.
//
//   +0   6  zero
//   +6   u32 end of the page area after the last completed change
//   +10  u32 the same end again (equal whenever the file is consistent)
//   +14  "kEsT"
//   +18  6  zero
//   +24  u32 change counter
//   +28  36 zero
//   +64  slot 0 \  the committed state, alternately: a change with counter c
//   +128 slot 1 /  writes slot c % 2 and leaves the other one alone
//   +192 ... +511 zero
//
// A slot (one 64-byte block of its own):
//   +0  u32 change counter
//   +4  u32 end of the page area
//   +8  u32 address of the root page of the entry tree, 0 when empty
//   +12 u32 address of the first free-space map page, 0 when none
//   +16 u32 slot layout version (1)
//   +20 u32 CRC-32 of bytes +0..+19
//   +24 40  zero
//
// Numbers are little-endian. A header write torn part-way leaves at least
// one slot whole, and the reader takes the whole slot with the highest
// counter: the state before or after the interrupted change, never a mix.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace chronoly {

struct FileState {
    std::uint32_t counter = 0;
    std::uint32_t endOffset = 512;
    std::uint32_t rootAddress = 0;
    std::uint32_t freeMapAddress = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};

using HeaderBytes = std::array<std::uint8_t, 512>;

// A header for a new, empty file.
HeaderBytes freshFileHeader();

// `previous` with `state` written into its slot and into the fixed fields.
HeaderBytes headerWithState(const HeaderBytes& previous, const FileState& state);

// The committed state a header holds; nullopt with `error` set when the
// bytes are too short, lack the identifying text, or hold no whole slot.
std::optional<FileState> readFileHeader(std::span<const std::uint8_t> bytes,
                                        std::string* error = nullptr);

}  // namespace chronoly
