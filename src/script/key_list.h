#pragma once
// The key list: KEYCODES.TXT, the user's reference of key names for the
// keystroke notation, read as plain text, and the text search over its
// lines.
//
// The file is read in batches, one per timer tick of the window that shows
// it, so that a large file never blocks the program's other windows and the
// user can stop half way with the lines read so far kept.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/file/status.h"

namespace chronoly {

inline constexpr const char* kKeyFileName = "KEYCODES.TXT";
// Longer lines are cut; the list shows this many characters of a line.
inline constexpr std::size_t kKeyLineLength = 255;
// A batch ends with the first whole line that brings it to this many bytes.
inline constexpr std::uint64_t kKeyBatchBytes = 20000;
// The largest file read as a key list. A list of key names takes a few
// kilobytes; this reads in about 420 batches (some seconds) and keeps the
// list's memory to tens of megabytes. A larger file is not a key list (a
// wrong file under the name, a log grown without end) and is refused with
// its size, rather than filling memory for minutes.
inline constexpr std::uint64_t kKeyFileLimit = 8ull << 20;

// KEYCODES.TXT in the current directory, else the copy shipped in
// `dataDirectory`. When neither exists, the bare name: opening it then
// fails, and the report names the file the user is expected to provide.
std::string keyFileToRead(const std::string& dataDirectory);

class KeyFileReader {
public:
    // `in` holds `size` bytes. REQUIRES: size > 0.
    KeyFileReader(std::unique_ptr<std::istream> in, std::uint64_t size);

    // Reads whole lines and appends them to `lines` until at least
    // kKeyBatchBytes were read in this call or the file ends. Line ends (LF
    // or CRLF) count as read; they are not kept.
    void readBatch(std::vector<std::string>& lines);

    bool atEnd() const { return atEnd_; }
    std::uint64_t bytesRead() const { return bytesRead_; }
    std::uint64_t size() const { return size_; }
    // Bytes read × 100 / size, never above 100 (the file may grow while it
    // is read).
    int percent() const;

private:
    std::unique_ptr<std::istream> in_;
    std::uint64_t size_;
    std::uint64_t bytesRead_ = 0;
    bool atEnd_ = false;
};

struct KeyFileOpening {
    enum class Outcome { Opened, CannotOpen, Empty };
    Outcome outcome = Outcome::CannotOpen;
    // Why the file could not be opened (or is larger than kKeyFileLimit).
    Status status;
    // Set when opened.
    std::optional<KeyFileReader> reader;
};

KeyFileOpening openKeyFile(const std::string& path);

enum class SearchDirection { Down, Up };

struct TextSearch {
    std::string text;  // trailing blanks do not count
    bool wholeWord = false;
    bool matchCase = false;
    SearchDirection direction = SearchDirection::Down;
};

// Whether the first occurrence of the search text in `line` counts. An
// empty search text is found nowhere.
bool lineMatches(std::string_view line, const TextSearch& search);

// The first matching row after `from` going down, or before it going up;
// without `from` the search starts at the first (going up, the last) row.
// nullopt when the last (first) row was passed without a match.
std::optional<std::size_t> findRow(const std::vector<std::string>& lines, const TextSearch& search,
                                   std::optional<std::size_t> from);

// The word the wrap-around question is asked with: "Down" or "Up".
std::string_view directionWord(SearchDirection direction);

}  // namespace chronoly
