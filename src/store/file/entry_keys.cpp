/*
 * Builds and reads the byte strings that key a table's entries in a record file. Numbers in keys
 * are written most significant byte first so that byte order matches numeric order, while
 * TableInfo's fields are stored least significant byte first. keyEntryFor and recordNumberOfEntry
 * form a pair that writes and reads a record number in a key entry. The number goes into the key
 * for keys that allow duplicates and into the data otherwise.
 */
#include "store/file/entry_keys.h"

#include "store/file/key_encoding.h"

namespace chronoly {

namespace {

std::string littleEndian32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

std::uint32_t readLittleEndian32(std::string_view b) {
    auto at = [&](std::size_t i) {
        // The unsigned char cast stops a byte such as 0xFF from sign-extending to all ones before
        // the shift.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i]));
    };
    return at(0) | (at(1) << 8) | (at(2) << 16) | (at(3) << 24);
}

}  // namespace

std::string bigEndian32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::uint32_t readBigEndian32(std::string_view b) {
    auto at = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i]));
    };
    return (at(0) << 24) | (at(1) << 16) | (at(2) << 8) | at(3);
}

std::string tablePrefix(std::uint32_t table) { return bigEndian32(table); }

std::string kindPrefix(std::uint32_t table, std::uint8_t kind) {
    return bigEndian32(table) + static_cast<char>(kind);
}

std::string tableNameKey(std::string_view name) {
    return static_cast<char>(entry_kind::kTableName) + std::string(name);
}

std::string dataKey(std::uint32_t table, std::uint32_t record) {
    return kindPrefix(table, entry_kind::kData) + bigEndian32(record);
}

std::string memoPrefix(std::uint32_t table, std::uint32_t record, std::uint8_t memo) {
    return kindPrefix(table, entry_kind::kMemo) + bigEndian32(record) + static_cast<char>(memo);
}

std::string memoKey(std::uint32_t table, std::uint32_t record, std::uint8_t memo,
                    std::uint16_t segment) {
    return memoPrefix(table, record, memo) + static_cast<char>(segment >> 8) +
           static_cast<char>(segment & 0xFF);
}

std::string definitionKey(std::uint32_t table, std::uint16_t part) {
    // The part number is written low byte first, so part 258 becomes bytes 02 01; the catalog
    // looks each part up by its exact key.
    return kindPrefix(table, entry_kind::kDefinition) + static_cast<char>(part & 0xFF) +
           static_cast<char>(part >> 8);
}

std::string tableInfoKey(std::uint32_t table) {
    return kindPrefix(table, entry_kind::kTableInfo) + '\0';
}

// Drops trailing FF bytes, which cannot be raised, then adds one to the last byte left: 00 00 00
// 05 F3 gives 00 00 00 05 F4, and 01 FF gives 02.
std::string pastPrefix(std::string_view prefix) {
    std::string next(prefix);
    while (!next.empty() && static_cast<unsigned char>(next.back()) == 0xFF) next.pop_back();
    if (!next.empty()) next.back() = static_cast<char>(static_cast<unsigned char>(next.back()) + 1);
    return next;
}

std::optional<Entry> keyEntryFor(std::uint32_t table, int key, const TableLayout& layout,
                                 const Record& record, std::uint32_t number) {
    const KeyLayout& k = layout.keys[static_cast<std::size_t>(key)];
    // On a key that omits empty values, a record whose components are all empty gets no entry and
    // so is absent from that key.
    if (k.omitsEmpty() && keyComponentsEmpty(k, record)) return std::nullopt;
    Entry entry{kindPrefix(table, static_cast<std::uint8_t>(key)) + encodeKeyValue(k, record), {}};
    if (k.allowsDuplicates()) {
        entry.key += bigEndian32(number);
    } else {
        entry.data = bigEndian32(number);
    }
    return entry;
}

std::uint32_t recordNumberOfEntry(const KeyLayout* key, EntryView entry) {
    // With no key layout the entry is a data entry, whose 4 table bytes and kind byte put the
    // record number at offset 5. A key or data too short for a number gives 0 rather than reading
    // out of range.
    if (!key) return entry.key.size() >= 9 ? readBigEndian32(entry.key.substr(5)) : 0;
    if (key->allowsDuplicates()) {
        return entry.key.size() >= 9 ? readBigEndian32(entry.key.substr(entry.key.size() - 4)) : 0;
    }
    return entry.data.size() == 4 ? readBigEndian32(entry.data) : 0;
}

std::string TableInfo::encode() const {
    return littleEndian32(nextRecord) + littleEndian32(recordCount) + static_cast<char>(flags) +
           static_cast<char>(collatingVersion);
}

std::optional<TableInfo> TableInfo::decode(std::string_view data) {
    // Exactly 10 bytes: two 4-byte numbers, the flags and the collating version. Any other size is
    // not decoded.
    if (data.size() != 10) return std::nullopt;
    TableInfo info;
    info.nextRecord = readLittleEndian32(data);
    info.recordCount = readLittleEndian32(data.substr(4));
    info.flags = static_cast<std::uint8_t>(data[8]);
    info.collatingVersion = static_cast<std::uint8_t>(data[9]);
    return info;
}

}  // namespace chronoly
