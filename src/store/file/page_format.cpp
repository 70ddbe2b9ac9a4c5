/*
 * Turns pages of a record file into bytes and back. A page is a header (the address as a
 * little-endian u32 at offset 0, then 16-bit stored length, expanded length, entry count and child
 * count at offsets 4 to 11, and the level at 12), then a 4-byte address per child, then the
 * entries, each stored as the bytes it does not share with the entry before. The part after the
 * child table is replaced by a run-length packed form when that is shorter, which a stored length
 * below the expanded length marks. Decoding checks the header fields against each other and
 * against the buffer before unpacking anything, and returns a message when they do not fit.
 */
#include "store/file/page_format.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>

namespace chronoly {

namespace {

constexpr std::size_t kMaxU16 = 0xFFFF;
// Flag bit: a 2-byte total length follows the flag instead of repeating the previous entry's.
constexpr std::uint8_t kFlagTotalLength = 0x80;
// Flag bit: a 2-byte key length follows, likewise.
constexpr std::uint8_t kFlagKeyLength = 0x40;
// The low six bits count the bytes shared with the previous entry, so at most 63.
constexpr std::uint8_t kSharedMask = 0x3F;
constexpr std::size_t kChildAddressSize = 4;
// Runs shorter than four bytes stay in the literal stretches.
constexpr std::size_t kMinRun = 4;

// Little-endian, lowest byte first.
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

// Callers check the bounds first.
std::uint16_t readU16(std::span<const std::uint8_t> in, std::size_t pos) {
    return static_cast<std::uint16_t>(in[pos] | (in[pos + 1] << 8));
}

std::uint32_t readU32(std::span<const std::uint8_t> in, std::size_t pos) {
    return static_cast<std::uint32_t>(in[pos]) | (static_cast<std::uint32_t>(in[pos + 1]) << 8) |
           (static_cast<std::uint32_t>(in[pos + 2]) << 16) |
           (static_cast<std::uint32_t>(in[pos + 3]) << 24);
}

std::optional<std::size_t> readU16At(std::span<const std::uint8_t> in, std::size_t& pos) {
    // Checks that two bytes are left before readU16() reads them.
    if (in.size() - pos < 2) return std::nullopt;
    const std::size_t value = readU16(in, pos);
    pos += 2;
    return value;
}

void appendBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::strong_ordering compareKeys(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    // memcmp compares as unsigned char; an empty view may carry a null pointer.
    const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (order != 0) return order < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    // On a common prefix the shorter key sorts first: "ab" before "abc".
    return a.size() <=> b.size();
}

// Seven bits a byte, lowest group first, high bit set while more bytes follow; for example, 300
// becomes 0xAC 0x02.
void appendVarint(std::vector<std::uint8_t>& out, std::uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// pos moves only on success; input that ends early or runs past five bytes gives nullopt.
std::optional<std::uint32_t> readVarint(std::span<const std::uint8_t> in, std::size_t& pos) {
    std::uint32_t value = 0;
    std::size_t p = pos;
    for (int group = 0; group < 5; ++group) {
        if (p >= in.size()) return std::nullopt;
        const std::uint8_t byte = in[p++];
        // The fifth group holds only bits 28-31 and cannot continue.
        if (group == 4 && byte > 0x0F) return std::nullopt;
        value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * group);
        if ((byte & 0x80) == 0) {
            pos = p;
            return value;
        }
    }
    return std::nullopt;
}

namespace {

// Where the first four equal bytes at or after `from` begin (in.size() if
// nowhere). Six positions a step: a byte equal to its neighbour shows as a
// zero byte in the word xor the word one byte on, and three zero bytes in a
// row mark four equal bytes.
std::size_t nextRun(std::span<const std::uint8_t> in, std::size_t from) {
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    std::size_t k = from;
    // The second load reads up to byte k + 8, hence nine bytes. Each step tests the six starts k
    // to k + 5, whose three neighbour differences all lie within one word.
    for (; k + 9 <= in.size(); k += 6) {
        std::uint64_t word, next;
        std::memcpy(&word, in.data() + k, 8);
        std::memcpy(&next, in.data() + k + 1, 8);
        const std::uint64_t diff = word ^ next;
        // Sets the top bit of each byte of diff that is zero, and no other bit: adding 0x7F to the
        // low seven bits carries into the top bit only when they are not all zero, and never into
        // the next byte.
        const std::uint64_t zero = ~(((diff & kLow7) + kLow7) | diff | kLow7);
        // Shifting by 8 and 16 lines up the zero flags of bytes j + 1 and j + 2 with byte j, so a
        // bit in byte j means bytes j to j + 3 are equal, and countr_zero / 8 gives the first such
        // j.
        const std::uint64_t runs = zero & (zero >> 8) & (zero >> 16);
        if (runs != 0) return k + static_cast<std::size_t>(std::countr_zero(runs)) / 8;
    }
    // The few bytes too close to the end for a word are checked one start at a time.
    for (; k + kMinRun <= in.size(); ++k) {
        if (in[k] == in[k + 1] && in[k] == in[k + 2] && in[k] == in[k + 3]) return k;
    }
    return in.size();
}

}  // namespace

// Output is rounds of literal count, literal bytes and a count of repeats of the last literal
// byte, then a closing literal stretch. For example, "xyAAAAAz" packs to 3 "xyA" 4, then 1 "z": 7
// bytes for 8. Gives nullopt when there is no run or the result is not shorter.
std::optional<std::vector<std::uint8_t>> packRuns(std::span<const std::uint8_t> in) {
    if (in.size() > UINT32_MAX) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(in.size());
    std::size_t literalStart = 0;
    bool packedAny = false;
    for (std::size_t i = nextRun(in, 0); i < in.size(); i = nextRun(in, literalStart)) {
        // The run found is at least four bytes; it is stretched over every further equal byte.
        std::size_t end = i + kMinRun;
        while (end < in.size() && in[end] == in[i]) ++end;
        // The run's first byte closes the literal stretch; the repeat count
        // then covers the rest of the run.
        appendVarint(out, static_cast<std::uint32_t>(i + 1 - literalStart));
        appendBytes(out, in.subspan(literalStart, i + 1 - literalStart));
        appendVarint(out, static_cast<std::uint32_t>(end - i - 1));
        literalStart = end;
        packedAny = true;
        // Stops as soon as the packed form can no longer come out shorter.
        if (out.size() >= in.size()) return std::nullopt;
    }
    if (!packedAny) return std::nullopt;
    // The closing stretch is empty when the input ends in a run, and is still written, since
    // unpackRuns() ends only after a literal stretch.
    appendVarint(out, static_cast<std::uint32_t>(in.size() - literalStart));
    appendBytes(out, in.subspan(literalStart));
    if (out.size() >= in.size()) return std::nullopt;
    return out;
}

std::optional<std::vector<std::uint8_t>> unpackRuns(std::span<const std::uint8_t> packed,
                                                    std::size_t expandedLength) {
    // Expanded sizes larger than 16 bits cannot come from a page header.
    if (expandedLength > kMaxU16) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(expandedLength);
    std::size_t pos = 0;
    // Every round reads two counts, so the loop ends within packed.size() rounds.
    while (true) {
        const auto literal = readVarint(packed, pos);
        // Each count is checked against both the output still missing and the input left, so a
        // damaged count cannot read or write past either.
        if (!literal || *literal > expandedLength - out.size() || *literal > packed.size() - pos) {
            return std::nullopt;
        }
        appendBytes(out, packed.subspan(pos, *literal));
        pos += *literal;
        // The output must be complete exactly when a literal stretch ends, with nothing left in
        // the input.
        if (out.size() == expandedLength) {
            if (pos != packed.size()) return std::nullopt;
            return out;
        }
        const auto repeat = readVarint(packed, pos);
        // A repeat copies the last byte written, so it needs one before it.
        if (!repeat || out.empty() || *repeat > expandedLength - out.size()) return std::nullopt;
        const std::uint8_t last = out.back();
        out.insert(out.end(), *repeat, last);
    }
}

namespace {

EntryBlock blockOf(std::span<const Entry> entries) {
    EntryBlock block;
    std::size_t bytes = 0;
    // Adds up the sizes first so the block allocates once.
    for (const Entry& e : entries) bytes += e.key.size() + e.data.size();
    block.reserve(bytes, entries.size());
    for (const Entry& e : entries) block.append(e.key, e.data);
    return block;
}

std::vector<Entry> entriesOf(const EntryBlock& block) {
    std::vector<Entry> entries;
    entries.reserve(block.size());
    for (std::size_t i = 0; i < block.size(); ++i) {
        entries.push_back({std::string(block.key(i)), std::string(block.data(i))});
    }
    return entries;
}

// How many leading bytes, up to `limit`, `a` and `b` share; eight at a
// time, since neighbouring keys mostly share most of their bytes.
std::size_t sharedPrefix(std::string_view a, std::string_view b, std::size_t limit) {
    static_assert(std::endian::native == std::endian::little);
    std::size_t n = 0;
    for (; n + 8 <= limit; n += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + n, 8);
        std::memcpy(&y, b.data() + n, 8);
        // On a little-endian load, the lowest differing bit lies in the first differing byte. Both
        // views must hold at least `limit` bytes.
        if (x != y) return n + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

}  // namespace

namespace {

// Packs the entries onto the end of `out`. Bytes are stored through a
// pointer into room made once for the most they can take: a commit packs
// every entry of every page it writes.
void appendPackedEntries(const EntryBlock& entries, std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    // boundSize() must be at least what the loop writes, since nothing checks room while writing;
    // the resize at the end trims the rest.
    out.resize(start + entries.boundSize());
    std::uint8_t* at = out.data() + start;
    std::string_view previous;
    std::size_t previousKeyLength = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view bytes = entries.bytes(i);
        const std::size_t keyLength = entries.key(i).size();
        assert(bytes.size() <= kMaxU16);
        assert(i == 0 || compareKeys(entries.key(i - 1), entries.key(i)) < 0);
        // The shared count is capped at 63 to fit the flag's six bits, and at the shorter of the
        // two entries.
        const std::size_t limit =
            std::min({std::size_t{kSharedMask}, bytes.size(), previous.size()});
        const std::size_t shared = sharedPrefix(bytes, previous, limit);

        auto flag = static_cast<std::uint8_t>(shared);
        // Lengths are written only when they change. For example, after key "task0001" with data
        // "|x", the key "task0002" with data "|y" shares 7 bytes and has the same lengths, so it
        // takes the flag 0x07 and the 3 bytes "2|y".
        if (bytes.size() != previous.size()) flag |= kFlagTotalLength;
        if (keyLength != previousKeyLength) flag |= kFlagKeyLength;
        *at++ = flag;
        if ((flag & kFlagTotalLength) != 0) {
            *at++ = static_cast<std::uint8_t>(bytes.size());
            *at++ = static_cast<std::uint8_t>(bytes.size() >> 8);
        }
        if ((flag & kFlagKeyLength) != 0) {
            *at++ = static_cast<std::uint8_t>(keyLength);
            *at++ = static_cast<std::uint8_t>(keyLength >> 8);
        }
        std::memcpy(at, bytes.data() + shared, bytes.size() - shared);
        at += bytes.size() - shared;
        previous = bytes;
        previousKeyLength = keyLength;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

}  // namespace

std::vector<std::uint8_t> packEntries(const EntryBlock& entries) {
    std::vector<std::uint8_t> out;
    appendPackedEntries(entries, out);
    return out;
}

std::vector<std::uint8_t> packEntries(std::span<const Entry> entries) {
    return packEntries(blockOf(entries));
}

bool unpackEntries(std::span<const std::uint8_t> body, std::size_t count, EntryBlock* entries) {
    // On failure the block keeps the entries decoded up to that point.
    entries->clear();
    // Every entry takes at least its flag byte, so a hostile count cannot
    // make this reserve more than the body could hold.
    entries->reserve(body.size(), std::min(count, body.size()));
    std::size_t pos = 0;
    // The previous entry's bytes, kept aside: the block's buffer may move
    // while entries are added.
    std::string previous;
    std::size_t previousKeyLength = 0;
    std::string bytes;
    for (std::size_t n = 0; n < count; ++n) {
        if (pos >= body.size()) return false;
        const std::uint8_t flag = body[pos++];
        std::size_t total = previous.size();
        std::size_t keyLength = previousKeyLength;
        if ((flag & kFlagTotalLength) != 0) {
            const auto value = readU16At(body, pos);
            if (!value) return false;
            total = *value;
        }
        if ((flag & kFlagKeyLength) != 0) {
            const auto value = readU16At(body, pos);
            if (!value) return false;
            keyLength = *value;
        }
        const std::size_t shared = flag & kSharedMask;
        // The shared bytes must exist in the previous entry and fit in this one, and the key must
        // fit within the entry's bytes.
        if (shared > previous.size() || shared > total || keyLength > total) return false;
        const std::size_t own = total - shared;
        if (own > body.size() - pos) return false;

        // The entry's bytes are the previous entry's first `shared` bytes
        // followed by its own.
        bytes.assign(previous, 0, shared);
        bytes.append(reinterpret_cast<const char*>(body.data() + pos), own);
        pos += own;
        const std::string_view key = std::string_view(bytes).substr(0, keyLength);
        // Keys must rise strictly; an equal or lower key fails.
        if (n > 0 && compareKeys(entries->key(n - 1), key) >= 0) return false;
        entries->append(key, std::string_view(bytes).substr(keyLength));
        // Swapping keeps both strings' capacity for the next entry.
        std::swap(previous, bytes);
        previousKeyLength = keyLength;
    }
    // The entries must use up the body exactly; any bytes left over fail.
    return pos == body.size();
}

std::optional<std::vector<Entry>> unpackEntries(std::span<const std::uint8_t> body,
                                                std::size_t count) {
    EntryBlock block;
    if (!unpackEntries(body, count, &block)) return std::nullopt;
    return entriesOf(block);
}

std::size_t entryBoundSize(const Entry& entry) {
    // Flag, two 2-byte lengths and every byte unshared: the most appendPackedEntries() can write
    // for the entry.
    return 1 + 2 + 2 + entry.key.size() + entry.data.size();
}

std::size_t expandedPageSize(const Page& page) {
    // Packs the entries only to measure them, and leaves run-length packing out.
    return kPageHeaderSize + kChildAddressSize * page.children.size() +
           packEntries(page.entries).size();
}

std::vector<std::uint8_t> encodePage(std::uint8_t level, std::span<const std::uint32_t> children,
                                     const EntryBlock& entries) {
    std::vector<std::uint8_t> out;
    encodePage(level, children, entries, out);
    return out;
}

void encodePage(std::uint8_t level, std::span<const std::uint32_t> children,
                const EntryBlock& entries, std::vector<std::uint8_t>& out) {
    assert(level == 0 ? children.empty() : children.size() == entries.size() + 1);
    assert(entries.size() <= kMaxU16 && children.size() <= kMaxU16);
    const std::size_t prefix = kPageHeaderSize + kChildAddressSize * children.size();
    // The body is packed in place behind the header and child table, and
    // replaced by its run-length packed form only when that is shorter.
    out.clear();
    out.reserve(paddedPageSize(prefix + entries.boundSize()));
    // The address is left 0 here; the Page overload writes it afterwards.
    appendU32(out, 0);
    // The rest of the header starts as zeros and is filled in once the lengths are known.
    out.resize(kPageHeaderSize);
    for (const std::uint32_t child : children) appendU32(out, child);
    appendPackedEntries(entries, out);
    const std::size_t expanded = out.size();
    assert(expanded <= kMaxU16);
    // Only the body is run-packed; the header and child table stay plain, so decodePage() reads
    // the children straight from the stored bytes.
    if (auto packed = packRuns(std::span(out).subspan(prefix))) {
        out.resize(prefix);
        appendBytes(out, *packed);
    }
    const std::size_t stored = out.size();
    assert(stored <= kMaxPageBytes);
    const auto put16 = [&out](std::size_t at, std::size_t value) {
        out[at] = static_cast<std::uint8_t>(value);
        out[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    // These offsets are the ones decodePageHeader() reads.
    put16(4, stored);
    put16(6, expanded);
    put16(8, entries.size());
    put16(10, children.size());
    out[12] = level;
}

std::vector<std::uint8_t> encodePage(const Page& page) {
    std::vector<std::uint8_t> out = encodePage(page.level, page.children, blockOf(page.entries));
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(page.address >> (8 * i));
    return out;
}

std::optional<PageHeader> decodePageHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kPageHeaderSize) return std::nullopt;
    PageHeader header;
    header.address = readU32(bytes, 0);
    header.storedLength = readU16(bytes, 4);
    header.expandedLength = readU16(bytes, 6);
    header.entryCount = readU16(bytes, 8);
    header.childCount = readU16(bytes, 10);
    header.level = bytes[12];
    return header;
}

bool decodePage(std::span<const std::uint8_t> bytes, std::uint32_t expectedAddress,
                PageContent* page, std::string* error) {
    const auto fail = [error](const char* text) {
        if (error != nullptr) *error = text;
        return false;
    };
    const std::optional<PageHeader> header = decodePageHeader(bytes);
    if (!header) return fail("page header truncated");
    // A page whose stored address differs from where it was read is not the page asked for.
    if (header->address != expectedAddress) return fail("page address mismatch");
    if (header->storedLength > kMaxPageBytes)
        return fail("stored length beyond the page size limit");
    if (header->storedLength > bytes.size()) return fail("page truncated");
    // Run-length packing is used only when shorter, so a stored length above the expanded one
    // means damage.
    if (header->storedLength > header->expandedLength) {
        return fail("stored length exceeds expanded length");
    }
    if (header->level == 0 && header->childCount != 0) return fail("leaf page with child pages");
    if (header->level != 0 && header->childCount == 0)
        return fail("index page without child pages");
    // An index page with 3 separators needs 4 children.
    if (header->level != 0 && header->entryCount + 1 != header->childCount) {
        return fail("index page entry count does not match its children");
    }
    const std::size_t prefix = kPageHeaderSize + kChildAddressSize * header->childCount;
    if (prefix > header->storedLength) return fail("child table does not fit the page");

    const std::span<const std::uint8_t> storedBody =
        bytes.subspan(prefix, header->storedLength - prefix);
    std::optional<std::vector<std::uint8_t>> expandedBody;
    // Equal lengths mean the body was stored unpacked and is used in place.
    if (header->storedLength < header->expandedLength) {
        expandedBody = unpackRuns(storedBody, header->expandedLength - prefix);
        if (!expandedBody) return fail("malformed run-length packing");
    }
    if (!unpackEntries(expandedBody ? std::span<const std::uint8_t>(*expandedBody) : storedBody,
                       header->entryCount, &page->entries)) {
        return fail("internal error: entries do not add up to the expanded length");
    }
    page->address = header->address;
    page->level = header->level;
    page->children.resize(header->childCount);
    for (std::size_t i = 0; i < header->childCount; ++i) {
        // These reads stay in range, since the child table was checked to fit within the stored
        // length, which fits within the buffer.
        page->children[i] = readU32(bytes, kPageHeaderSize + kChildAddressSize * i);
    }
    return true;
}

std::optional<Page> decodePage(std::span<const std::uint8_t> bytes, std::uint32_t expectedAddress,
                               std::string* error) {
    PageContent content;
    if (!decodePage(bytes, expectedAddress, &content, error)) return std::nullopt;
    Page page;
    page.address = content.address;
    page.level = content.level;
    page.children = std::move(content.children);
    page.entries = entriesOf(content.entries);
    return page;
}

}  // namespace chronoly
