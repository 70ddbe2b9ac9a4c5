/*
 * Tests the key-name list file: KeyFileReader reads whole lines in batches of about 20,000 bytes
 * and reports bytes read and percent done, openKeyFile sorts a path into cannot open, empty or
 * opened with an error code, keyFileToRead picks which copy of the list to read, and lineMatches
 * and findRow search the rows. The last test reads the shipped list to its end and checks it
 * against KeyNameTable. Readers are built over in-memory text, or over files made in temporary
 * directories.
 */
#include "script/key_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "script/key_names.h"
#include "support/temp_directory.h"

namespace chronoly {
namespace {

using testing_support::TempDirectory;

// `count` lines of `bytes` bytes each, line end included.
std::string linesOf(std::size_t count, std::size_t bytes) {
    std::string text;
    // Each line is bytes - 1 x's and a line end, so linesOf(500, 100) is 50,000 bytes.
    for (std::size_t i = 0; i < count; ++i) text += std::string(bytes - 1, 'x') + '\n';
    return text;
}

KeyFileReader readerOf(const std::string& text) {
    // The size passed is the whole text's, which the reader takes as the total its percent is
    // measured against.
    return KeyFileReader(std::make_unique<std::istringstream>(text), text.size());
}

TEST(KeyFileReader, EachTickReadsWholeLinesUntilTwentyThousandBytes) {
    struct Tick {
        std::uint64_t bytesRead;
        int percent;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Tick> ticks;  // the last one reaches the end
    };
    // A batch stops at the first line end at or past 20,000 bytes, and percent is rounded down:
    // 20,100 of 30,000 is 67, and the 25,001-byte line, never split, gives 99 of 25,003. Text with
    // no final line end still yields its last line.
    const Case cases[] = {
        {"50,000 bytes in lines of 100",
         linesOf(500, 100),
         {{20000, 40}, {40000, 80}, {50000, 100}}},
        // 20,000 is not a multiple of 300: the line that passes it finishes.
        {"30,000 bytes in lines of 300", linesOf(100, 300), {{20100, 67}, {30000, 100}}},
        {"exactly one batch", linesOf(200, 100), {{20000, 100}}},
        {"a line longer than a batch",
         std::string(25000, 'y') + "\nz\n",
         {{25001, 99}, {25003, 100}}},
        {"last line without a line end", "a\nb\nc", {{5, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyFileReader reader = readerOf(c.text);
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_FALSE(reader.atEnd());
            reader.readBatch(lines);
            EXPECT_EQ(reader.bytesRead(), c.ticks[i].bytesRead);
            EXPECT_EQ(reader.percent(), c.ticks[i].percent);
            // atEnd turns true only once the last listed tick has read up to the end.
            EXPECT_EQ(reader.atEnd(), i + 1 == c.ticks.size());
        }
        // Lines expected: one per line end plus one for a last line that lacks it, so "a\nb\nc"
        // gives 3.
        const std::size_t endings = static_cast<std::size_t>(
            std::count(c.text.begin(), c.text.end(), '\n') + (c.text.back() == '\n' ? 0 : 1));
        EXPECT_EQ(lines.size(), endings);
    }
}

TEST(KeyFileReader, KeepsLinesAsTextUpTo255Characters) {
    const std::string longest(255, 'k');
    const std::string wide(300, 'w');
    std::string accented;
    // Each é is two bytes, so 255 characters keep 510 of the 600 bytes.
    for (int i = 0; i < 300; ++i) accented += "\xC3\xA9";  // é
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CRLF line ends", "AltB  Alt+B\r\nCtrlA\r\n", {"AltB  Alt+B", "CtrlA"}},
        {"empty lines stay", "a\n\n\nb\n", {"a", "", "", "b"}},
        {"a line of 255 stays whole", longest + "\n", {longest}},
        {"a longer line is cut to 255", wide + "\nnext\n", {wide.substr(0, 255), "next"}},
        {"a UTF-8 line is cut by characters", accented + "\n", {accented.substr(0, 510)}},
        {"trailing blanks are kept", "F1Key   \n", {"F1Key   "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyFileReader reader = readerOf(c.text);
        // The vector starts with an entry so the check shows readBatch appends after it rather
        // than replacing it.
        std::vector<std::string> lines{"left by an earlier batch"};
        while (!reader.atEnd()) reader.readBatch(lines);
        std::vector<std::string> expected{"left by an earlier batch"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(lines, expected);
    }
}

TEST(KeyFile, OpeningTellsMissingEmptyAndReadableFilesApart) {
    TempDirectory dir("keylist");
    ASSERT_FALSE(dir.path().empty());
    // The temporary stream creates the file and closes it at once, leaving it empty.
    std::ofstream(dir.file("empty.txt"));
    std::ofstream(dir.file("keys.txt"), std::ios::binary) << "AKey  letter A\nBKey  letter B\n";
    std::filesystem::create_directory(dir.file("folder.txt"));
    {
        // 50 MB of key names, made here rather than kept.
        std::ofstream huge(dir.file("huge.txt"), std::ios::binary);
        const std::string line = "CtrlAltDel  Ctrl+Alt+Delete, the key of last resort\n";
        // Whole lines are written until at least 50 << 20 bytes, so the file passes the 8 MB limit
        // by far.
        for (std::uint64_t written = 0; written < (50ull << 20); written += line.size()) {
            huge << line;
        }
    }
    using Outcome = KeyFileOpening::Outcome;
    struct Case {
        const char* name;
        Outcome outcome;
        int code;
    };
    const Case cases[] = {
        {"missing.txt", Outcome::CannotOpen, err::kFileNotFound},
        {"folder.txt", Outcome::CannotOpen, err::kDriverError},
        {"empty.txt", Outcome::Empty, err::kNone},
        {"keys.txt", Outcome::Opened, err::kNone},
        {"huge.txt", Outcome::CannotOpen, err::kDriverError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyFileOpening opening = openKeyFile(dir.file(c.name));
        EXPECT_EQ(opening.outcome, c.outcome);
        EXPECT_EQ(opening.status.code, c.code);
        // A reader is handed back only with the Opened outcome.
        EXPECT_EQ(opening.reader.has_value(), c.outcome == Outcome::Opened);
    }
    EXPECT_EQ(openKeyFile(dir.file("huge.txt")).status.driverText,
              "It holds 50 MB, more than the 8 MB a list of key names may hold");
    KeyFileOpening keys = openKeyFile(dir.file("keys.txt"));
    ASSERT_TRUE(keys.reader);
    // Two lines of 15 bytes each, line ends included.
    EXPECT_EQ(keys.reader->size(), 30u);
    std::vector<std::string> lines;
    // One batch reads the whole 30-byte file, and the line ends are gone from the lines.
    keys.reader->readBatch(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"AKey  letter A", "BKey  letter B"}));
}

TEST(KeyFile, TheCurrentDirectoryComesBeforeTheInstalledCopy) {
    struct Case {
        const char* name;
        bool inCurrent;
        bool installed;
        bool expectInstalled;
    };
    const Case cases[] = {
        {"both", true, true, false},
        {"current only", true, false, false},
        {"installed only", false, true, true},
        {"neither", false, false, false},
    };
    // keyFileToRead looks for the list in the current directory, so each case moves into its own
    // directory and goes back to the saved one right after the call.
    const std::filesystem::path previous = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory current("keylist-current");
        TempDirectory program("keylist-program");
        if (c.inCurrent) std::ofstream(current.file(kKeyFileName)) << "x\n";
        if (c.installed) std::ofstream(program.file(kKeyFileName)) << "x\n";
        std::filesystem::current_path(current.path());
        const std::string chosen = keyFileToRead(program.path());
        std::filesystem::current_path(previous);
        // When neither copy exists the bare file name comes back, just as when the current
        // directory's copy wins.
        EXPECT_EQ(chosen, c.expectInstalled ? program.file(kKeyFileName) : kKeyFileName);
    }
}

TEST(KeyListSearch, TheFirstOccurrenceInARowDecides) {
    struct Case {
        const char* line;
        const char* text;
        bool wholeWord;
        bool matchCase;
        bool matches;
    };
    // A whole word must be bounded by blanks or the line end, only the first place the text occurs
    // is checked, trailing blanks of line and text are ignored, and an empty or all-blank text
    // matches nothing. Without whole word, "s l" matches across the blank in Caps Lock.
    const Case cases[] = {
        {"Alt key", "ALT", true, false, true},
        {"ALTB", "ALT", true, false, false},
        {"ALTB", "ALT", false, false, true},
        {"Press alt", "ALT", true, false, true},       // the end of the line is a boundary
        {"Press alt   ", "ALT", true, false, true},    // once its trailing blanks are gone
        {"Ctrl+Alt", "ALT", true, false, false},       // only blanks separate words
        {"ALTB then ALT", "ALT", true, false, false},  // a later whole word is not looked at
        {"Alt key", "ALT   ", true, false, true},      // nor are the search text's blanks
        {"Alt key", "ALT", false, true, false},
        {"ALT key", "ALT", false, true, true},
        {"alt key", "Alt", true, true, false},
        {"Caps Lock", "s l", false, false, true},
        {"", "ALT", false, false, false},
        {"Alt key", "", false, false, false},
        {"Alt key", "   ", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.text);
        const TextSearch search{c.text, c.wholeWord, c.matchCase, SearchDirection::Down};
        EXPECT_EQ(lineMatches(c.line, search), c.matches);
    }
}

TEST(KeyListSearch, StartsNextToTheHighlightedRowAndStopsAtTheEdge) {
    const std::vector<std::string> lines{"Alt key", "ALTB", "Shift", "Shift ALT", "Tab key"};
    constexpr auto kDown = SearchDirection::Down;
    constexpr auto kUp = SearchDirection::Up;
    constexpr std::optional<std::size_t> kNone;
    struct Case {
        const char* text;
        SearchDirection direction;
        std::optional<std::size_t> from;
        std::optional<std::size_t> found;
    };
    // Rows: 0 Alt key, 1 ALTB, 2 Shift, 3 Shift ALT, 4 Tab key. With nothing highlighted the
    // search starts at the first row going down or the last going up; otherwise at the next row in
    // that direction, with no wrapping: alt up from 3 finds 0, and from 0 finds nothing.
    const Case cases[] = {
        {"alt", kDown, kNone, 0}, {"alt", kDown, 0, 3},      // skips ALTB
        {"alt", kDown, 3, kNone}, {"key", kDown, 4, kNone},  // the last row with no later match
        {"tab", kDown, 4, kNone},  // the highlighted row itself is not searched
        {"alt", kUp, kNone, 3},   {"alt", kUp, 3, 0},
        {"alt", kUp, 0, kNone},   {"shift", kUp, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::string(directionWord(c.direction)) +
                     " from " + (c.from ? std::to_string(*c.from) : "nothing"));
        // Every case searches whole words, ignoring case.
        const TextSearch search{c.text, true, false, c.direction};
        EXPECT_EQ(findRow(lines, search, c.from), c.found);
    }
    EXPECT_EQ(directionWord(kDown), "Down");
    EXPECT_EQ(directionWord(kUp), "Up");
}

// The shipped list must keep up with the table: a name missing from it is
// one the user cannot look up. Names start their rows unbracketed, so that
// a whole-word search for a name finds them.
TEST(KeyFile, TheShippedListNamesEveryKeyOnceAtTheStartOfARow) {
    const std::filesystem::path shipped = std::filesystem::path(CHRONOLY_DATA_DIR) / kKeyFileName;
    KeyFileOpening opening = openKeyFile(shipped.string());
    ASSERT_EQ(opening.outcome, KeyFileOpening::Outcome::Opened) << shipped;
    std::vector<std::string> lines;
    while (!opening.reader->atEnd()) opening.reader->readBatch(lines);

    std::map<std::string, std::vector<std::size_t>> rowsByName;
    // operator[] puts every table name in the map with no rows yet, so a name the file never
    // starts a row with ends with none.
    for (const KeyName& key : KeyNameTable::instance().entries()) rowsByName[key.name];
    for (std::size_t row = 0; row < lines.size(); ++row) {
        EXPECT_LE(lines[row].size(), kKeyLineLength);
        // The row's first word runs to its first blank, or is the whole row when it has none, and
        // is upper-cased to compare with the table's names; rows whose first word is no table name
        // are skipped.
        std::string word = lines[row].substr(0, lines[row].find(' '));
        for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const auto named = rowsByName.find(word);
        if (named != rowsByName.end()) named->second.push_back(row);
    }
    for (const auto& [name, rows] : rowsByName) {
        // No rows means the name is missing from the list, two or more that it is listed twice.
        EXPECT_EQ(rows.size(), 1u) << name;
    }
}

}  // namespace
}  // namespace chronoly
