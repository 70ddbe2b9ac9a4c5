#pragma once
// Encoded key values: each key component in a byte form whose byte order is
// the component's sort order, so that key entries of a record file sort by
// plain byte comparison.
//
//   BYTE              as stored
//   SHORT, LONG       big-endian, top bit flipped (negative before positive)
//   DECIMAL           as stored, first byte's top bit flipped; a negative
//                     value has its sign half cleared and every byte
//                     complemented first
//   STRING, CSTRING   the text padded with blanks to the field width, upper
//                     case A-Z folded to a-z when the key ignores case; then
//                     byte value order (our collating order, fixed for every
//                     file)

#include <cstdint>
#include <string>

#include "store/layout/record.h"
#include "store/layout/table_layout.h"

namespace chronoly {

// The components of `key` for `record`, encoded and concatenated.
std::string encodeKeyValue(const KeyLayout& key, const Record& record);

// Encoded form of a single field value as a key component.
std::string encodeKeyComponent(const FieldLayout& field, const Record& record, bool ignoreCase);

// True when every component of `key` is empty in `record`: a text all blanks,
// a CSTRING starting with its terminator, a number that is zero.
bool keyComponentsEmpty(const KeyLayout& key, const Record& record);

// Sets component `component` of `key` in `record` to the lowest or highest
// value its field can hold (texts: all 0x00 or all 0xFF bytes; numbers: the
// type's minimum or maximum), so that a following positioning starts before
// or after every record sharing the leading components.
void setKeyComponentExtreme(const KeyLayout& key, int component, bool highest, Record& record);

}  // namespace chronoly
