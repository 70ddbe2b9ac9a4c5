#pragma once

// Access to the INI file (RX40.INI) that holds Chronoly's settings and window placement.
//
// Reading
//   - A file is a sequence of lines ending in LF or CRLF; a UTF-8 byte order mark is skipped.
//   - "[Name]" starts a section. Lines whose first non-blank character is ';' or '#' are
//     comments. "Key=Value" lines set a key (the key ends at the first '='). Lines before the
//     first section header and lines without '=' never match a lookup.
//   - Section and key names compare without regard to ASCII case, after trimming blanks, so
//     "[ window ]" and "[Window]" are the same section. Keys are taken literally otherwise:
//     "?Browse:1" and "$Path" are ordinary keys.
//   - A value is trimmed of blanks and tabs; a value wholly enclosed in a matching pair of '"'
//     or '\'' loses that pair. "Key=" reads as an empty text, not as the default.
//   - The first occurrence of a section, and of a key within it, wins; later duplicates are
//     ignored.
//   - A missing file, section or key reads as the default.
//
// Writing
//   - An existing key's line becomes "Key=value", with the key spelled as it already was.
//   - A missing key is added after the last non-blank line of its section; a missing section is
//     appended at the end of the file, after a blank line when the file is not empty.
//   - Every other byte of the file is kept as it was. Lines written use CRLF when the file's
//     first line ends in CRLF, LF otherwise (and for a new file).
//   - The value is written as given; reading it back trims blanks and strips enclosing quotes.
//   - The file is replaced atomically (temporary file in the same directory, fsync, rename,
//     fsync of the directory) and keeps its permission bits; a symbolic link is followed so the
//     link itself stays. Concurrent writers never produce a torn file: the last rename wins.
//   - A write fails, leaving the file untouched, on any I/O error, when the existing file is
//     not writable, when the value contains a line break, or when the section or key could not
//     be read back (empty, a line break, ']' in a section, '=' in a key, or a key starting
//     with ';', '#' or '[').
//
// A relative path, including a bare file name, is relative to the current working directory.
// Nothing is cached: every call reads the file afresh, so calls are safe from several threads.

#include <cstdint>
#include <string>
#include <string_view>

namespace chronoly {

std::string readIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// Returns false when nothing was written; the file is then as it was.
bool writeIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);

// The key's value as a decimal number: an optional '+' or '-' and digits fitting 32 bits,
// blanks around it allowed. Anything else, or a missing key, reads as 0.
std::int32_t readIniNumber(const std::string& path, std::string_view section, std::string_view key);

}  // namespace chronoly
