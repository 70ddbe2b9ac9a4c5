/*
 * Reads and writes INI keys by loading the whole file and splitting it into Line records that hold
 * byte offsets into the text; locate then finds the section and key among them. A read takes the
 * value straight from the located line. A write builds a copy of the text with one line replaced
 * or inserted at those offsets, so every other byte stays as it was. replaceAtomically then puts
 * the new text in place: it writes a temporary file next to the target, syncs it, renames it over
 * the target and syncs the folder.
 */
#include "runtime/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/folder_sync.h"

namespace chronoly {
namespace {

// Only spaces and tabs count as blanks; other whitespace, such as a vertical tab, stays part of a
// name or value.
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// An all-blank text returns early as empty; otherwise the view runs from the first to the last
// non-blank character, so "  a b\t" becomes "a b".
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The sizes must match before the loop runs; only A to Z are folded, so every other byte,
// including each byte of a UTF-8 letter, must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Locale-free on purpose: a user's locale must not change which key matches.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// kOther covers comments, lines without '=', and '=' lines with an empty key, and none of these
// ever matches a lookup; kBlank matters for where a new key or section goes.
enum class LineKind { kBlank, kOther, kSection, kKey };

// One physical line, stored as offsets into the file text rather than as a copy, so a write can
// splice text in place; name and value view that same text and live only as long as it does.
struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0;  // Before the line break, so a rewrite keeps the break as it was.
    std::size_t end = 0;         // After the line break, if any.
    LineKind kind = LineKind::kOther;
    std::string_view name;   // Trimmed section or key name.
    std::string_view value;  // Raw text after '=' for keys.
};

// Splits the text at each LF, so a final line without a break still counts and an empty text
// yields no lines; trailing CRs are left out of the content but stay between contentEnd and end.
std::vector<Line> parseLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        const auto newline = text.find('\n', pos);
        line.end = newline == std::string_view::npos ? text.size() : newline + 1;
        line.contentEnd = newline == std::string_view::npos ? text.size() : newline;
        while (line.contentEnd > line.begin && text[line.contentEnd - 1] == '\r') --line.contentEnd;
        pos = line.end;

        std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
        // Only the first line can carry the byte order mark; it is dropped from the parsed content
        // but stays in the text, so a rewrite keeps it.
        if (line.begin == 0 && content.starts_with(kByteOrderMark)) {
            content.remove_prefix(kByteOrderMark.size());
        }
        const std::string_view stripped = trim(content);
        if (stripped.empty()) {
            line.kind = LineKind::kBlank;
        } else if (stripped.front() == ';' || stripped.front() == '#') {
            line.kind = LineKind::kOther;
        } else if (stripped.front() == '[') {
            line.kind = LineKind::kSection;
            const auto close = stripped.find(']');
            // An unclosed header still starts a section so its keys never leak into the
            // previous section.
            line.name =
                trim(stripped.substr(1, close == std::string_view::npos ? close : close - 1));
        } else if (const auto equals = stripped.find('='); equals != std::string_view::npos) {
            // Everything before the first '=' is the key and everything after it, blanks included,
            // is the raw value: "a = b=c" gives key "a" and value " b=c".
            line.name = trim(stripped.substr(0, equals));
            line.value = stripped.substr(equals + 1);
            line.kind = line.name.empty() ? LineKind::kOther : LineKind::kKey;
        }
        lines.push_back(line);
    }
    return lines;
}

// The result of locate: section is set only when a matching header was found, and key only when a
// matching key was found among that section's lines.
struct Location {
    std::optional<std::size_t> section;  // Index of the header line.
    std::optional<std::size_t> key;
    std::size_t lastNonBlank = 0;  // Last non-blank line of the section, where a new key goes.
};

// Scans in order: the first header with a matching name opens the section, the next header of any
// name closes it, and the first matching key inside ends the scan. Comment lines also move
// lastNonBlank, so a new key lands after a trailing comment, not before it.
Location locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Location found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (!found.section) {
            if (line.kind == LineKind::kSection && equalsIgnoringCase(line.name, section)) {
                found.section = i;
                // Because lastNonBlank starts at the header, a section holding only blank lines
                // gets its first key right after the header.
                found.lastNonBlank = i;
            }
            continue;
        }
        // The scan stops at the next header, so the key search never looks into a later section,
        // not even a duplicate of this one.
        if (line.kind == LineKind::kSection) break;
        if (line.kind != LineKind::kBlank) found.lastNonBlank = i;
        if (line.kind == LineKind::kKey && equalsIgnoringCase(line.name, key)) {
            found.key = i;
            break;
        }
    }
    return found;
}

// ok means the whole file was read. missing is set only when open failed with ENOENT, which a
// write takes as a new, empty file rather than an error. mode holds the permission bits to restore
// when the file is replaced.
struct FileContents {
    bool ok = false;
    bool missing = false;
    mode_t mode = 0;
    std::string text;
};

FileContents readFile(const std::string& path) {
    FileContents file;
    // Reads the whole file in 8192-byte chunks and retries a read cut short by a signal; the mode
    // comes from the open descriptor, so it belongs to the same file whose bytes are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        file.missing = errno == ENOENT;
        return file;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    file.mode = info.st_mode & 07777;
    char buffer[8192];
    while (ok) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) ok = false;
        if (ok) file.text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    file.ok = ok;
    return file;
}

// write may take fewer bytes than asked, so the rest is sent again until nothing remains; a count
// of zero counts as failure, so the loop cannot spin forever.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t count = ::write(fd, data.data(), data.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Writes a temporary file named ".name.pid.hex" in the target's own folder, so the rename stays on
// one file system and replaces the target in a single step; a reader sees either the old file or
// the new one.
bool replaceAtomically(const std::string& path, std::string_view data, std::optional<mode_t> mode) {
    const auto slash = path.rfind('/');
    // prefix keeps the trailing slash: "a/b.ini" gives "a/" and "b.ini", and a bare name gives ""
    // and itself.
    const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = path.substr(prefix.size());

    // Our own unique name rather than mkstemp: a file created with 0666 gets the umask applied,
    // which a new settings file should honour, and reading the umask is not thread-safe.
    const std::size_t seed =
        std::hash<std::thread::id>{}(std::this_thread::get_id()) ^
        static_cast<std::size_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string temporary;
    int fd = -1;
    // O_EXCL makes creation fail on a name that already exists, so a clash moves on to the next
    // suffix; at most 32 names are tried, and any error other than EEXIST stops at once.
    for (std::size_t attempt = 0; attempt < 32 && fd < 0; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%ld.%zx", static_cast<long>(::getpid()),
                      seed + attempt * 0x9E3779B9u);
        temporary = prefix + "." + base + suffix;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    // fchmod sets the old file's exact bits, which the umask does not touch, while a new file
    // keeps 0666 less the umask; the fsync comes before the rename, so the new name never points
    // at unwritten data.
    bool ok = writeAll(fd, data) && (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0;
    // close is called first so it runs even after an earlier failure, and a failing close still
    // counts as a failed write.
    ok = ::close(fd) == 0 && ok;
    // On any failure the temporary file is removed and the target is not renamed over.
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Without the folder sync the rename itself may be lost in a crash, bringing back the old
    // file after the caller was told the write succeeded.
    return syncFolderOf(path) == 0;
}

// Replacing a symbolic link by a regular file would silently detach the user's real file.
std::string followLink(const std::string& path) {
    struct stat info {};
    // lstat rather than stat, because stat follows the link and never reports one; a plain file,
    // or a path that cannot be examined, is used as given.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    // realpath resolves the whole chain of links, relative ones included, to an absolute target;
    // if it fails, the path is used as given.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// Accepts only names and values that parseLines would give back unchanged. A ']' would end the
// header early, an '=' would split the key, a leading ';', '#' or '[' would make the line a
// comment or a header, and a CR or LF would split the line. The names arrive already trimmed.
bool readableBack(std::string_view section, std::string_view key, std::string_view value) {
    constexpr std::string_view kLineBreaks = "\r\n";
    if (section.empty() || section.find_first_of("]\r\n") != std::string_view::npos) return false;
    if (key.empty() || key.find_first_of("=\r\n") != std::string_view::npos) return false;
    if (key.front() == ';' || key.front() == '#' || key.front() == '[') return false;
    return value.find_first_of(kLineBreaks) == std::string_view::npos;
}

}  // namespace

// A file that cannot be read, whether missing or not, gives the default, and so does a key that is
// absent from the first matching section.
std::string readIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
    const FileContents file = readFile(path);
    if (!file.ok) return std::string(defaultValue);
    const std::vector<Line> lines = parseLines(file.text);
    const Location found = locate(lines, trim(section), trim(key));
    if (!found.key) return std::string(defaultValue);

    // The quotes are stripped only when both ends carry the same one: "a b" in double quotes gives
    // a b, while 'a" or a lone quote stays as it is.
    std::string_view value = trim(lines[*found.key].value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

bool writeIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
    // Trimmed here too, so the checks and the written line use the same names a later read would.
    section = trim(section);
    key = trim(key);
    if (!readableBack(section, key, value)) return false;

    // The link's target is both read and replaced, so the link keeps pointing at the updated file.
    const std::string target = followLink(path);
    const FileContents file = readFile(target);
    // A missing file is written as a new one; any other read failure refuses the write.
    if (!file.ok && !file.missing) return false;
    // Replacing the file needs only a writable directory; a file the user made read-only must
    // still refuse the write.
    if (file.ok && ::access(target.c_str(), W_OK) != 0) return false;

    const std::string_view text = file.text;
    // The line ending follows the first line only: "a\r\nb\n" writes CRLF, "a\nb\r\n" writes LF,
    // and a text with no LF at all writes LF.
    const auto firstNewline = text.find('\n');
    const std::string_view eol =
        firstNewline != std::string_view::npos && firstNewline > 0 && text[firstNewline - 1] == '\r'
            ? "\r\n"
            : "\n";
    const std::vector<Line> lines = parseLines(text);
    const Location found = locate(lines, section, key);

    std::string result;
    // The bytes from the start of the key line to its content end are replaced, so indentation and
    // blanks around '=' are lost, while the line break and everything else stay.
    if (found.key) {
        const Line& line = lines[*found.key];
        result.append(text.substr(0, line.begin));
        result.append(line.name).append("=").append(value);
        result.append(text.substr(line.contentEnd));
    } else if (found.section) {
        const Line& last = lines[found.lastNonBlank];
        result.append(text.substr(0, last.end));
        // When the section's last line is also the file's last line and has no break, one is added
        // first: "[A]\nx=1" becomes "[A]\nx=1\ny=2\n".
        if (text[last.end - 1] != '\n') result.append(eol);
        result.append(key).append("=").append(value).append(eol);
        result.append(text.substr(last.end));
    } else {
        result.append(text);
        // An empty file gets the section with no blank line before it. Otherwise a missing final
        // break is added first, then a blank line unless the file already ends with one, so
        // "a=1\n" becomes "a=1\n\n[S]\n" before the key.
        if (!text.empty()) {
            if (text.back() != '\n') result.append(eol);
            if (lines.back().kind != LineKind::kBlank) result.append(eol);
        }
        result.append("[").append(section).append("]").append(eol);
        result.append(key).append("=").append(value).append(eol);
    }

    // Only an existing file passes its mode; a new file keeps the mode it was created with.
    return replaceAtomically(target, result,
                             file.ok ? std::optional<mode_t>(file.mode) : std::nullopt);
}

std::int32_t readIniNumber(const std::string& path, std::string_view section,
                           std::string_view key) {
    // Reads with an empty default, so a missing key and an empty value both come out as 0.
    const std::string value = readIniString(path, section, key, "");
    std::string_view text = trim(value);
    // from_chars takes a leading '-' but not '+'.
    const bool plus = text.starts_with('+');
    if (plus) text.remove_prefix(1);
    // digits is checked without its sign; after a '+' any '-' stays in digits and fails the check,
    // so "+-5" reads as 0.
    const std::string_view digits = !plus && text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars reports values beyond 32 bits as out of range, so "2147483648" reads as 0 while
    // "-2147483648" fits.
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

}  // namespace chronoly
