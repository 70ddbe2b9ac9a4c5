#include "store/file/page_format.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace chronoly {

namespace {

constexpr std::size_t kMaxU16 = 0xFFFF;
constexpr std::uint8_t kFlagTotalLength = 0x80;
constexpr std::uint8_t kFlagKeyLength = 0x40;
constexpr std::uint8_t kSharedMask = 0x3F;
constexpr std::size_t kChildAddressSize = 4;
constexpr std::size_t kMinRun = 4;

void appendU16(std::vector<std::uint8_t>& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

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
    if (in.size() - pos < 2) return std::nullopt;
    const std::size_t value = readU16(in, pos);
    pos += 2;
    return value;
}

void appendBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::optional<Page> fail(std::string* error, const char* text) {
    if (error != nullptr) *error = text;
    return std::nullopt;
}

}  // namespace

std::strong_ordering compareKeys(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    // memcmp compares as unsigned char; an empty view may carry a null pointer.
    const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (order != 0) return order < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.size() <=> b.size();
}

void appendVarint(std::vector<std::uint8_t>& out, std::uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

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

std::optional<std::vector<std::uint8_t>> packRuns(std::span<const std::uint8_t> in) {
    if (in.size() > UINT32_MAX) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(in.size());
    std::size_t literalStart = 0;
    bool packedAny = false;
    for (std::size_t i = 0; i < in.size();) {
        std::size_t end = i + 1;
        while (end < in.size() && in[end] == in[i]) ++end;
        if (end - i >= kMinRun) {
            // The run's first byte closes the literal stretch; the repeat
            // count then covers the rest of the run.
            appendVarint(out, static_cast<std::uint32_t>(i + 1 - literalStart));
            appendBytes(out, in.subspan(literalStart, i + 1 - literalStart));
            appendVarint(out, static_cast<std::uint32_t>(end - i - 1));
            literalStart = end;
            packedAny = true;
            if (out.size() >= in.size()) return std::nullopt;
        }
        i = end;
    }
    if (!packedAny) return std::nullopt;
    appendVarint(out, static_cast<std::uint32_t>(in.size() - literalStart));
    appendBytes(out, in.subspan(literalStart));
    if (out.size() >= in.size()) return std::nullopt;
    return out;
}

std::optional<std::vector<std::uint8_t>> unpackRuns(std::span<const std::uint8_t> packed,
                                                    std::size_t expandedLength) {
    if (expandedLength > kMaxU16) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(expandedLength);
    std::size_t pos = 0;
    // Every round reads two counts, so the loop ends within packed.size() rounds.
    while (true) {
        const auto literal = readVarint(packed, pos);
        if (!literal || *literal > expandedLength - out.size() || *literal > packed.size() - pos) {
            return std::nullopt;
        }
        appendBytes(out, packed.subspan(pos, *literal));
        pos += *literal;
        if (out.size() == expandedLength) {
            if (pos != packed.size()) return std::nullopt;
            return out;
        }
        const auto repeat = readVarint(packed, pos);
        if (!repeat || out.empty() || *repeat > expandedLength - out.size()) return std::nullopt;
        const std::uint8_t last = out.back();
        out.insert(out.end(), *repeat, last);
    }
}

namespace {

// The bytes of an entry (key followed by data) without joining them.
struct EntryBytes {
    std::string_view key, data;
    std::size_t size() const { return key.size() + data.size(); }
    char at(std::size_t i) const { return i < key.size() ? key[i] : data[i - key.size()]; }
};

std::size_t sharedPrefix(const EntryBytes& a, const EntryBytes& b, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && a.at(n) == b.at(n)) ++n;
    return n;
}

}  // namespace

std::vector<std::uint8_t> packEntries(std::span<const Entry> entries) {
    std::vector<std::uint8_t> out;
    std::size_t bound = 0;
    for (const Entry& e : entries) bound += entryBoundSize(e);
    out.reserve(bound);
    EntryBytes previous{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        const EntryBytes bytes{entry.key, entry.data};
        assert(bytes.size() <= kMaxU16);
        assert(i == 0 || compareKeys(entries[i - 1].key, entry.key) < 0);
        const std::size_t limit =
            std::min({std::size_t{kSharedMask}, bytes.size(), previous.size()});
        const std::size_t shared = sharedPrefix(bytes, previous, limit);

        auto flag = static_cast<std::uint8_t>(shared);
        if (bytes.size() != previous.size()) flag |= kFlagTotalLength;
        if (entry.key.size() != previous.key.size()) flag |= kFlagKeyLength;
        out.push_back(flag);
        if ((flag & kFlagTotalLength) != 0) appendU16(out, bytes.size());
        if ((flag & kFlagKeyLength) != 0) appendU16(out, entry.key.size());
        if (shared < entry.key.size()) {
            out.insert(out.end(), entry.key.begin() + static_cast<std::ptrdiff_t>(shared),
                       entry.key.end());
            out.insert(out.end(), entry.data.begin(), entry.data.end());
        } else {
            out.insert(out.end(),
                       entry.data.begin() + static_cast<std::ptrdiff_t>(shared - entry.key.size()),
                       entry.data.end());
        }
        previous = bytes;
    }
    return out;
}

std::optional<std::vector<Entry>> unpackEntries(std::span<const std::uint8_t> body,
                                                std::size_t count) {
    std::vector<Entry> entries;
    // Every entry takes at least its flag byte, so a hostile count cannot
    // make this reserve more than the body could hold.
    entries.reserve(std::min(count, body.size()));
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count; ++n) {
        if (pos >= body.size()) return std::nullopt;
        const std::uint8_t flag = body[pos++];
        const std::size_t previousSize =
            entries.empty() ? 0 : entries.back().key.size() + entries.back().data.size();
        std::size_t total = previousSize;
        std::size_t keyLength = entries.empty() ? 0 : entries.back().key.size();
        if ((flag & kFlagTotalLength) != 0) {
            const auto value = readU16At(body, pos);
            if (!value) return std::nullopt;
            total = *value;
        }
        if ((flag & kFlagKeyLength) != 0) {
            const auto value = readU16At(body, pos);
            if (!value) return std::nullopt;
            keyLength = *value;
        }
        const std::size_t shared = flag & kSharedMask;
        if (shared > previousSize || shared > total || keyLength > total) return std::nullopt;
        const std::size_t own = total - shared;
        if (own > body.size() - pos) return std::nullopt;

        // The entry's bytes are the previous entry's first `shared` bytes
        // followed by its own; split them into key and data directly.
        const char* own_bytes = reinterpret_cast<const char*>(body.data() + pos);
        const EntryBytes before =
            entries.empty() ? EntryBytes{} : EntryBytes{entries.back().key, entries.back().data};
        Entry entry;
        entry.key.resize(keyLength);
        entry.data.resize(total - keyLength);
        for (std::size_t i = 0; i < total; ++i) {
            const char c = i < shared ? before.at(i) : own_bytes[i - shared];
            if (i < keyLength) {
                entry.key[i] = c;
            } else {
                entry.data[i - keyLength] = c;
            }
        }
        pos += own;
        if (!entries.empty() && compareKeys(entries.back().key, entry.key) >= 0) {
            return std::nullopt;
        }
        entries.push_back(std::move(entry));
    }
    if (pos != body.size()) return std::nullopt;
    return entries;
}

std::size_t entryBoundSize(const Entry& entry) {
    return 1 + 2 + 2 + entry.key.size() + entry.data.size();
}

std::size_t expandedPageSize(const Page& page) {
    return kPageHeaderSize + kChildAddressSize * page.children.size() +
           packEntries(page.entries).size();
}

std::vector<std::uint8_t> encodePage(const Page& page) {
    assert(page.level == 0 ? page.children.empty()
                           : page.children.size() == page.entries.size() + 1);
    assert(page.entries.size() <= kMaxU16 && page.children.size() <= kMaxU16);
    const std::vector<std::uint8_t> body = packEntries(page.entries);
    const std::size_t prefix = kPageHeaderSize + kChildAddressSize * page.children.size();
    const std::size_t expanded = prefix + body.size();
    assert(expanded <= kMaxU16);
    const std::optional<std::vector<std::uint8_t>> packed = packRuns(body);
    const std::vector<std::uint8_t>& storedBody = packed ? *packed : body;
    const std::size_t stored = prefix + storedBody.size();
    assert(stored <= kMaxPageBytes);

    std::vector<std::uint8_t> out;
    out.reserve(stored);
    appendU32(out, page.address);
    appendU16(out, stored);
    appendU16(out, expanded);
    appendU16(out, page.entries.size());
    appendU16(out, page.children.size());
    out.push_back(page.level);
    for (const std::uint32_t child : page.children) appendU32(out, child);
    appendBytes(out, storedBody);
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

std::optional<Page> decodePage(std::span<const std::uint8_t> bytes, std::uint32_t expectedAddress,
                               std::string* error) {
    const std::optional<PageHeader> header = decodePageHeader(bytes);
    if (!header) return fail(error, "page header truncated");
    if (header->address != expectedAddress) return fail(error, "page address mismatch");
    if (header->storedLength > kMaxPageBytes) {
        return fail(error, "stored length beyond the page size limit");
    }
    if (header->storedLength > bytes.size()) return fail(error, "page truncated");
    if (header->storedLength > header->expandedLength) {
        return fail(error, "stored length exceeds expanded length");
    }
    if (header->level == 0 && header->childCount != 0) {
        return fail(error, "leaf page with child pages");
    }
    if (header->level != 0 && header->childCount == 0) {
        return fail(error, "index page without child pages");
    }
    if (header->level != 0 && header->entryCount + 1 != header->childCount) {
        return fail(error, "index page entry count does not match its children");
    }
    const std::size_t prefix = kPageHeaderSize + kChildAddressSize * header->childCount;
    if (prefix > header->storedLength) return fail(error, "child table does not fit the page");

    const std::span<const std::uint8_t> storedBody =
        bytes.subspan(prefix, header->storedLength - prefix);
    std::optional<std::vector<std::uint8_t>> expandedBody;
    if (header->storedLength < header->expandedLength) {
        expandedBody = unpackRuns(storedBody, header->expandedLength - prefix);
        if (!expandedBody) return fail(error, "malformed run-length packing");
    }
    std::optional<std::vector<Entry>> entries =
        unpackEntries(expandedBody ? std::span<const std::uint8_t>(*expandedBody) : storedBody,
                      header->entryCount);
    if (!entries)
        return fail(error, "internal error: entries do not add up to the expanded length");

    Page page;
    page.address = header->address;
    page.level = header->level;
    page.children.reserve(header->childCount);
    for (std::size_t i = 0; i < header->childCount; ++i) {
        page.children.push_back(readU32(bytes, kPageHeaderSize + kChildAddressSize * i));
    }
    page.entries = std::move(*entries);
    return page;
}

}  // namespace chronoly
