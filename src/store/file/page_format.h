#pragma once
// The byte form of one page of a record file.
//
// A page starts at a file offset 512 + 256 * n and occupies its stored length
// rounded up to a multiple of 256. Layout (numbers little-endian):
//
//   +0  u32  page address (the page's own file offset)
//   +4  u16  stored length, header included
//   +6  u16  expanded length, header included
//   +8  u16  number of entries
//   +10 u16  number of child pages (index pages only)
//   +12 u8   level: 0 leaf, > 0 index
//   +13      child table: u32 address per child (index pages only)
//   ...      body: the packed entries, stored as they are (stored length ==
//            expanded length) or run-length packed (stored length less)
//
// Run-length packing: pairs of (literal count, that many bytes, repeat count),
// where the repeat count says how many more times the last copied byte
// occurs; the sequence ends after a literal count and its bytes once the
// input is used up. Counts are unsigned varints, 7 bits a byte, least
// significant group first, 0x80 set on every byte but the last.
//
// Entries, sorted ascending by key bytes, each packed against the one before:
//   u8  flag: 0x80 total length follows, 0x40 key length follows,
//             bits 0-5 bytes shared with the previous entry (0..63)
//   u16 total length (key + data)      if 0x80, else the previous entry's
//   u16 key length                     if 0x40, else the previous entry's
//   the entry's bytes (key then data) after the shared ones
// The first entry of a page compares against an empty previous entry of
// total length 0 and key length 0.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/file/entry_block.h"

namespace chronoly {

inline constexpr std::size_t kFileHeaderSize = 512;
inline constexpr std::size_t kPageUnit = 256;
inline constexpr std::size_t kPageHeaderSize = 13;
inline constexpr std::size_t kMaxPageBytes = 15104;  // stored length, padded
inline constexpr std::size_t kWriteBlock = 64;

struct Entry {
    std::string key;
    std::string data;
    friend bool operator==(const Entry&, const Entry&) = default;
};

struct Page {
    std::uint32_t address = 0;
    std::uint8_t level = 0;
    std::vector<std::uint32_t> children;  // index pages only
    std::vector<Entry> entries;
};

// The same page with its entries in one block, the form the entry tree
// keeps its pages in.
struct PageContent {
    std::uint32_t address = 0;
    std::uint8_t level = 0;
    std::vector<std::uint32_t> children;
    EntryBlock entries;
};

// The order entries are kept in: bytes compared as unsigned values, a key
// before every longer key it is the start of. Use this rather than comparing
// `char`s one by one, which are signed on our platforms.
std::strong_ordering compareKeys(std::string_view a, std::string_view b);

// Varints as used by the run-length packing.
void appendVarint(std::vector<std::uint8_t>& out, std::uint32_t value);
// Reads one varint at `pos`, advancing it; nullopt (with `pos` unchanged)
// when the bytes run out or the number takes more than 5 bytes or 32 bits.
// Non-minimal forms within those limits are read as their value.
std::optional<std::uint32_t> readVarint(std::span<const std::uint8_t> in, std::size_t& pos);

// Run-length packs `in`. Only runs of four or more equal bytes are packed;
// returns nullopt when there is no such run or packing would not make the
// bytes shorter, in which case the bytes are stored as they are.
std::optional<std::vector<std::uint8_t>> packRuns(std::span<const std::uint8_t> in);
// Expands packed bytes to exactly `expandedLength` bytes; nullopt when the
// packed form is malformed or does not add up to that length, and for any
// `expandedLength` over 65535, which no page can state. Accepts every
// well-formed packing, not only the one packRuns writes.
std::optional<std::vector<std::uint8_t>> unpackRuns(std::span<const std::uint8_t> packed,
                                                    std::size_t expandedLength);

// Prefix-packs sorted entries, and back. unpackEntries returns nullopt when
// the bytes do not hold exactly `count` well-formed entries, or when the
// entries are not strictly ascending by compareKeys.
// packEntries REQUIRES: keys strictly ascending, key + data <= 65535 bytes.
std::vector<std::uint8_t> packEntries(std::span<const Entry> entries);
std::vector<std::uint8_t> packEntries(const EntryBlock& entries);
std::optional<std::vector<Entry>> unpackEntries(std::span<const std::uint8_t> body,
                                                std::size_t count);
// Into `entries` (emptied first); false where the other gives nullopt.
bool unpackEntries(std::span<const std::uint8_t> body, std::size_t count, EntryBlock* entries);

// Bytes an entry may take at most in the packed body (flag, both lengths,
// all bytes); a page whose entries add up to no more than what fits is
// always encodable.
std::size_t entryBoundSize(const Entry& entry);
// Expanded length of a page: header, child table and packed entries.
std::size_t expandedPageSize(const Page& page);

// The complete stored page (header, child table, body), not yet padded.
// REQUIRES: the result fits kMaxPageBytes (callers split pages before that),
// the expanded length fits 65535, and the page has the shape decodePage
// accepts: a leaf no children, an index page one child more than entries.
std::vector<std::uint8_t> encodePage(const Page& page);
// The same from its parts, with the address field left 0 for the writer.
std::vector<std::uint8_t> encodePage(std::uint8_t level, std::span<const std::uint32_t> children,
                                     const EntryBlock& entries);
// The same into `out`, whose memory is reused.
void encodePage(std::uint8_t level, std::span<const std::uint32_t> children,
                const EntryBlock& entries, std::vector<std::uint8_t>& out);

// Reads the 13-byte header only.
struct PageHeader {
    std::uint32_t address = 0;
    std::uint16_t storedLength = 0;
    std::uint16_t expandedLength = 0;
    std::uint16_t entryCount = 0;
    std::uint16_t childCount = 0;
    std::uint8_t level = 0;
};
std::optional<PageHeader> decodePageHeader(std::span<const std::uint8_t> bytes);

// Decodes a stored page read from `expectedAddress`; bytes past the stored
// length (padding) are ignored. Any inconsistency (wrong address, lengths
// that do not add up, a child table that does not fit, a leaf with children
// or an index page whose entries are not one fewer than its children,
// malformed packing or entries) gives nullopt with `error` set to a short
// description; arbitrary bytes never crash it.
std::optional<Page> decodePage(std::span<const std::uint8_t> bytes, std::uint32_t expectedAddress,
                               std::string* error = nullptr);
// The same into `page`; false where the other gives nullopt.
bool decodePage(std::span<const std::uint8_t> bytes, std::uint32_t expectedAddress,
                PageContent* page, std::string* error = nullptr);

// Space a page of `storedLength` bytes occupies in the file.
inline std::size_t paddedPageSize(std::size_t storedLength) {
    return (storedLength + kPageUnit - 1) / kPageUnit * kPageUnit;
}

}  // namespace chronoly
