#pragma once
// Keys of the entries that make up a table inside a record file. Every key
// but a table-name key starts with the 4-byte table number (most significant
// byte first) and a kind byte:
//
//   FE name                              table name   -> u32 table number (BE)
//   T F3 recno                           data record  -> the record image
//   T FC recno memo segment(u16 BE)      memo segment -> up to 256 bytes of text
//   T FA part(u16, low byte first)       definition   -> up to 512 bytes
//   T F6 00                              table info   -> see TableInfo
//   T k  values [recno]                  key k        -> recno (unique keys) or nothing
//
// Record numbers are 4 bytes most significant first, so byte order is
// numeric order. Keys that allow duplicates end in the record number, which
// keeps their entries distinct.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/file/page_format.h"
#include "store/layout/record.h"

namespace chronoly {

namespace entry_kind {
inline constexpr std::uint8_t kData = 0xF3;
inline constexpr std::uint8_t kTableInfo = 0xF6;
inline constexpr std::uint8_t kDefinition = 0xFA;
inline constexpr std::uint8_t kMemo = 0xFC;
inline constexpr std::uint8_t kTableName = 0xFE;
}  // namespace entry_kind

inline constexpr std::size_t kMemoSegmentSize = 256;

std::string bigEndian32(std::uint32_t value);
std::uint32_t readBigEndian32(std::string_view bytes);  // REQUIRES: bytes.size() >= 4

std::string tablePrefix(std::uint32_t table);
std::string kindPrefix(std::uint32_t table, std::uint8_t kind);
std::string tableNameKey(std::string_view name);
std::string dataKey(std::uint32_t table, std::uint32_t record);
std::string memoPrefix(std::uint32_t table, std::uint32_t record, std::uint8_t memo);
std::string memoKey(std::uint32_t table, std::uint32_t record, std::uint8_t memo,
                    std::uint16_t segment);
std::string definitionKey(std::uint32_t table, std::uint16_t part);
std::string tableInfoKey(std::uint32_t table);

// The smallest key above every key that starts with `prefix`, used to read
// a range backwards. REQUIRES: `prefix` is not all FF bytes (no table
// number or kind byte is).
std::string pastPrefix(std::string_view prefix);

inline bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The entry a record has in key `key` (its number within the table), or
// nullopt when the key leaves the record out (all components empty on a key
// that omits empty values).
std::optional<Entry> keyEntryFor(std::uint32_t table, int key, const TableLayout& layout,
                                 const Record& record, std::uint32_t number);
// The record number a key entry points at; -1 for record order (data entries).
std::uint32_t recordNumberOfEntry(const KeyLayout* key, EntryView entry);

// What the driver keeps per table.
//   u32 next record number (LE), u32 record count (LE), u8 flags,
//   u8 collating order version
struct TableInfo {
    static constexpr std::uint8_t kKeysNeedRebuild = 0x01;
    static constexpr std::uint8_t kCollatingVersion = 1;

    std::uint32_t nextRecord = 1;
    std::uint32_t recordCount = 0;
    std::uint8_t flags = 0;
    std::uint8_t collatingVersion = kCollatingVersion;

    std::string encode() const;
    static std::optional<TableInfo> decode(std::string_view data);
    bool keysUsable() const {
        return !(flags & kKeysNeedRebuild) && collatingVersion == kCollatingVersion;
    }
};

}  // namespace chronoly
