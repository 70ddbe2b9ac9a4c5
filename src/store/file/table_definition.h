#pragma once
// The table-definition stream a record file keeps for every table, written
// when the table is created and compared with the declaration on every open.
// 16-bit numbers are little-endian; texts end with a NUL byte.
//
//   header   u16 version (1), u16 record length, u16 fields, u16 memos, u16 keys
//   field    u8 type code, u16 offset, name, u16 elements (1), u16 size,
//            u16 0, u16 0 (reserved);
//            DECIMAL: u8 digits (2 * size - 1), u8 decimal places (0);
//            STRING, CSTRING: u16 size, text "" (reserved)
//   memo     text external file ("" ), name, u16 size, u16 flags (0)
//   key      text external name (""), name, u8 attributes, u16 components,
//            per component u16 field number (from 0), u16 flags (0)
//
// Names are stored with the prefix of the declaration that created the
// table. Comparison ignores the prefix: the same table may be declared under
// several prefixes (SCH and SCH1) and each must open it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/layout/table_layout.h"

namespace chronoly {

inline constexpr std::uint16_t kDefinitionVersion = 1;
// Definition entries hold up to this many bytes of the stream each.
inline constexpr std::size_t kDefinitionPartSize = 512;

std::vector<std::uint8_t> encodeTableDefinition(const TableLayout& layout);

// Reads a stored definition back into a layout (declared name left empty,
// prefix taken from the first field's name). nullopt, with `error` set, when
// the stream is malformed: truncated, an unknown type code, a field or key
// that does not fit the record, a key component naming no field.
std::optional<TableLayout> decodeTableDefinition(std::span<const std::uint8_t> stream,
                                                 std::string* error = nullptr);

// Compares a stored definition with a declaration item by item; returns an
// empty text when they match, else a description of the first difference.
std::string compareTableDefinition(std::span<const std::uint8_t> stored,
                                   const TableLayout& declared);

}  // namespace chronoly
