#include "script/key_list.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "runtime/picture.h"

namespace chronoly {

namespace {

std::string_view withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// ASCII only: the comparison is meant for key names and their
// descriptions, and folding bytes of UTF-8 sequences would garble them.
std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

bool fileExists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace

std::string keyFileToRead(const std::string& dataDirectory) {
    if (fileExists(kKeyFileName)) return kKeyFileName;
    const std::filesystem::path installed = std::filesystem::path(dataDirectory) / kKeyFileName;
    if (!dataDirectory.empty() && fileExists(installed)) return installed.string();
    return kKeyFileName;
}

KeyFileReader::KeyFileReader(std::unique_ptr<std::istream> in, std::uint64_t size)
    : in_(std::move(in)), size_(size) {}

void KeyFileReader::readBatch(std::vector<std::string>& lines) {
    // Cutting counts characters, so a UTF-8 line is never cut inside one.
    static const Picture kLine = *Picture::fromToken("@s" + std::to_string(kKeyLineLength));
    std::uint64_t batch = 0;
    std::string line;
    while (!atEnd_ && batch < kKeyBatchBytes) {
        if (!std::getline(*in_, line)) {
            atEnd_ = true;
            break;
        }
        // getline stops at eof only when the last line has no line end.
        const std::uint64_t bytes = line.size() + (in_->eof() ? 0 : 1);
        batch += bytes;
        bytesRead_ += bytes;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(formatText(kLine, line));
        // Looking ahead ends the reading with the batch that holds the last
        // line, rather than with an empty batch one tick later.
        if (in_->peek() == std::char_traits<char>::eof()) atEnd_ = true;
    }
}

int KeyFileReader::percent() const {
    if (size_ == 0) return 100;
    return static_cast<int>(std::min<std::uint64_t>(100, bytesRead_ * 100 / size_));
}

KeyFileOpening openKeyFile(const std::string& path) {
    KeyFileOpening opening;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        opening.status = Status::fromErrno(EISDIR, path);
        return opening;
    }
    errno = 0;
    auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*in) {
        opening.status = Status::fromErrno(errno != 0 ? errno : ENOENT, path);
        return opening;
    }
    in->seekg(0, std::ios::end);
    const std::streamoff size = in->tellg();
    in->seekg(0, std::ios::beg);
    if (size <= 0) {
        opening.outcome = KeyFileOpening::Outcome::Empty;
        return opening;
    }
    if (static_cast<std::uint64_t>(size) > kKeyFileLimit) {
        constexpr std::uint64_t kMegabyte = 1 << 20;
        opening.status = Status::driver(
            EFBIG, "It holds " + std::to_string(static_cast<std::uint64_t>(size) / kMegabyte) +
                       " MB, more than the " + std::to_string(kKeyFileLimit / kMegabyte) +
                       " MB a list of key names may hold");
        return opening;
    }
    opening.outcome = KeyFileOpening::Outcome::Opened;
    opening.reader.emplace(std::move(in), static_cast<std::uint64_t>(size));
    return opening;
}

bool lineMatches(std::string_view line, const TextSearch& search) {
    const std::string_view wanted = withoutTrailingBlanks(search.text);
    if (wanted.empty()) return false;
    const std::string_view text = withoutTrailingBlanks(line);
    std::size_t at = std::string_view::npos;
    if (search.matchCase) {
        at = text.find(wanted);
    } else {
        at = upperCase(text).find(upperCase(wanted));
    }
    if (at == std::string_view::npos) return false;
    if (!search.wholeWord) return true;
    // Only the first occurrence is looked at: a later, whole-word one in
    // the same row does not make the row a match.
    const std::size_t after = at + wanted.size();
    const bool startsWord = at == 0 || text[at - 1] == ' ';
    const bool endsWord = after == text.size() || text[after] == ' ';
    return startsWord && endsWord;
}

std::optional<std::size_t> findRow(const std::vector<std::string>& lines, const TextSearch& search,
                                   std::optional<std::size_t> from) {
    if (search.direction == SearchDirection::Down) {
        const std::size_t first = from ? *from + 1 : 0;
        for (std::size_t row = first; row < lines.size(); ++row) {
            if (lineMatches(lines[row], search)) return row;
        }
        return std::nullopt;
    }
    std::size_t row = from ? std::min(*from, lines.size()) : lines.size();
    while (row > 0) {
        --row;
        if (lineMatches(lines[row], search)) return row;
    }
    return std::nullopt;
}

std::string_view directionWord(SearchDirection direction) {
    return direction == SearchDirection::Down ? "Down" : "Up";
}

}  // namespace chronoly
