/*
 * Tests reading and writing of INI-style settings files. It covers how sections and keys are
 * looked up, strict parsing of decimal numbers, and writes that change only the target key's line
 * and keep every other byte. It also covers the inputs a write refuses, permission bits, I/O
 * failures, symlinks and readers running during writes. Each test works in a fresh temporary
 * directory made by the fixture. After a write, that directory must still hold only the settings
 * file, so any temporary file a write uses must be gone.
 */
#include "runtime/ini_file.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace chronoly {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place and returns null on failure. The settings file path
    // points inside the new directory but is not created here.
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "ini_file_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "RX40.INI").string();
    }

    void TearDown() override {
        std::error_code error;
        // Owner permissions are restored first, because a test may leave the directory read-only,
        // which would stop remove_all. Errors go to `error` instead of throwing.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(dir_, error);
    }

    void writeFile(const std::string& text) const {
        // Binary mode writes the text with no newline translation, and trunc replaces whatever was
        // there.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << text;
    }

    std::string readFile() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::vector<std::string> directoryEntries() const {
        std::vector<std::string> names;
        // directory_iterator gives no particular order. Every test compares against a single name,
        // so order never matters.
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path dir_;
    std::string path_;
};

// Puts a carriage return before each line feed, so "a\nb" becomes "a\r\nb".
std::string withCrlf(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

// One file exercising every reading rule; each row below looks up one key in it.
const std::string kSettings =
    "Orphan=before any section\n"
    "; leading comment\n"
    "[Settings]\n"
    "  Width = 640 \n"
    "Height=\t480\t\n"
    "Caption=Task list\n"
    "Title=\"  Chronoly  \"\n"
    "Folder='/srv/data'\n"
    "Mixed=\"abc'\n"
    "Lone=\"\n"
    "Empty=\n"
    "Blank=   \n"
    "Equation=a=b\n"
    ";Commented=yes\n"
    "   # Hashed=yes\n"
    "?Browse:1=/home/me\n"
    "$Path=/usr/bin\n"
    "Dup=first\n"
    "dup=second\n"
    "NoEquals\n"
    "\n"
    "[ Window Pos ]\n"
    "Left=10\n"
    "[settings]\n"
    "Late=from a duplicate section\n"
    "[Unclosed\n"
    "Top=5\n";

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

// The rules shown here are as follows. Section and key names match regardless of case and
// surrounding whitespace. Values are trimmed of spaces and tabs, and a value wholly inside
// matching quotes loses them and keeps its inner spaces, while a mismatched or lone quote is kept.
// Empty and blank values read as empty, not as the default. Only the first '=' splits a line, and
// lines starting with ';' or '#' after whitespace are comments. The first of two duplicate keys
// wins. Keys before any section, lines without '=' and a later duplicate section are never found.
// An unclosed header still opens its section.
const ReadCase kReadCases[] = {
    {"Settings", "Width", "640"},
    {"SETTINGS", "wIdTh", "640"},
    {"  Settings ", "\tWidth ", "640"},
    {"Settings", "Height", "480"},
    {"Settings", "Caption", "Task list"},
    {"Settings", "Title", "  Chronoly  "},
    {"Settings", "Folder", "/srv/data"},
    {"Settings", "Mixed", "\"abc'"},
    {"Settings", "Lone", "\""},
    {"Settings", "Empty", ""},
    {"Settings", "Blank", ""},
    {"Settings", "Equation", "a=b"},
    {"Settings", "Commented", "<default>"},
    {"Settings", ";Commented", "<default>"},
    {"Settings", "Hashed", "<default>"},
    {"Settings", "?Browse:1", "/home/me"},
    {"Settings", "?browse:1", "/home/me"},
    {"Settings", "$Path", "/usr/bin"},
    {"Settings", "Dup", "first"},
    {"Settings", "NoEquals", "<default>"},
    {"Settings", "Orphan", "<default>"},
    {"", "Orphan", "<default>"},
    {"Settings", "Late", "<default>"},
    {"Settings", "Left", "<default>"},
    {"window pos", "LEFT", "10"},
    {"Window Pos", "Width", "<default>"},
    {"Unclosed", "Top", "5"},
    {"Window Pos", "Top", "<default>"},
    {"Missing", "Width", "<default>"},
};

TEST_F(IniFileTest, ReadsEachRuleWithLfAndCrlfEndings) {
    // Every case runs against the LF text and its CRLF copy, so a carriage return never becomes
    // part of a value.
    for (const std::string& text : {kSettings, withCrlf(kSettings)}) {
        writeFile(text);
        const bool crlf = text.find('\r') != std::string::npos;
        for (const ReadCase& c : kReadCases) {
            EXPECT_EQ(readIniString(path_, c.section, c.key, "<default>"), c.expected)
                << "[" << c.section << "] " << c.key << (crlf ? " (CRLF)" : " (LF)");
        }
    }
}

TEST_F(IniFileTest, ReadsLastLineWithoutLineBreakAndSkipsByteOrderMark) {
    // The UTF-8 byte order mark is skipped. A final line ended by a lone carriage return, with no
    // line feed, still reads.
    writeFile("\xEF\xBB\xBF[A]\r\nX=1\r\nY=2\r");
    EXPECT_EQ(readIniString(path_, "A", "X", "-"), "1");
    EXPECT_EQ(readIniString(path_, "A", "Y", "-"), "2");
}

// A settings file some other program has been at: binary bytes, a line of
// a megabyte, no final line break. The settings around them read as
// written, and a write changes only its own key.
TEST_F(IniFileTest, BinaryBytesAndHugeLinesAreReadPastAndKeptOnWrite) {
    // The explicit length of 8 keeps the NUL bytes, which a bare literal would stop at.
    const std::string binary("\x00\xff\x01[\x7f=\x00\r", 8);
    const std::string before = "[Settings]\nWidth=640\n" + binary + "\n" +
                               std::string(1 << 20, 'x') + "\n[Other]\r\nKey=value\r\nLast=1";
    writeFile(before);
    EXPECT_EQ(readIniString(path_, "Settings", "Width", "-"), "640");
    EXPECT_EQ(readIniString(path_, "Other", "Key", "-"), "value");
    EXPECT_EQ(readIniString(path_, "Other", "Last", "-"), "1");
    ASSERT_TRUE(writeIniString(path_, "Settings", "Width", "800"));
    const std::string after = readFile();
    // "640" and "800" are the same length, so the size is unchanged. The first 21 bytes are
    // "[Settings]\n" (11) plus "Width=800\n" (10), and everything after them must be identical.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 21), "[Settings]\nWidth=800\n");
    EXPECT_EQ(after.substr(21), before.substr(21));
}

TEST_F(IniFileTest, MissingFileReadsDefault) {
    // A missing file gives the default string or 0, and reading does not create the file.
    EXPECT_EQ(readIniString(path_, "Settings", "Width", "640"), "640");
    EXPECT_EQ(readIniNumber(path_, "Settings", "Width"), 0);
    EXPECT_FALSE(fs::exists(path_));
}

// A number is read only when the trimmed, unquoted value is an optional sign followed by decimal
// digits that fit in 32 bits. Anything else gives 0, including overflow such as 2147483648, which
// does not wrap.
TEST_F(IniFileTest, ReadsNumbersOnlyWhenWholeValueIsDecimal) {
    const struct {
        const char* value;
        std::int32_t expected;
    } cases[] = {
        {"42", 42},
        {" 42 ", 42},
        {"\"42\"", 42},
        {"-7", -7},
        {"+7", 7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"99999999999", 0},
        {"12abc", 0},
        {"", 0},
        {"1e3", 0},
        {"0x10", 0},
        {"1 2", 0},
        {"-", 0},
        {"+", 0},
        {"+-5", 0},
        {"--5", 0},
        {"4.5", 0},
    };
    for (const auto& c : cases) {
        writeFile(std::string("[N]\nV=") + c.value + "\n");
        EXPECT_EQ(readIniNumber(path_, "N", "V"), c.expected) << "value '" << c.value << "'";
    }
    EXPECT_EQ(readIniNumber(path_, "N", "Missing"), 0);
}

struct WriteCase {
    const char* name;
    // `after` is the exact bytes the file must hold once the write is done.
    std::optional<std::string> before;  // nullopt: no file yet.
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// The rules shown here are as follows. A replaced line becomes key=value with no spaces, keeping
// the file's spelling of the key. A new key goes after the last non-blank line of its section. A
// new section is preceded by exactly one blank line, reusing a trailing blank line if there is
// one. A missing final line break is added, and new lines follow the file's CRLF endings. Keys
// before any section are not matched, only the first of duplicate sections changes, a
// commented-out key is left alone, and the byte order mark is kept.
const WriteCase kWriteCases[] = {
    {"new file", std::nullopt, "Settings", "Width", "640", "[Settings]\nWidth=640\n"},
    {"empty file", "", "Settings", "Width", "640", "[Settings]\nWidth=640\n"},
    {"replace keeps other bytes and key spelling",
     "; top\n[Settings]\n  width = 1\nHeight=2\n\n[Other]\nWidth=3\n", "SETTINGS", "WIDTH", "640",
     "; top\n[Settings]\nwidth=640\nHeight=2\n\n[Other]\nWidth=3\n"},
    {"new key after last non-blank line of its section", "[A]\nX=1\n; note\n\n\n[B]\nY=2\n", "A",
     "Z", "3", "[A]\nX=1\n; note\nZ=3\n\n\n[B]\nY=2\n"},
    {"new key in section with no keys", "[A]\n\n[B]\n", "A", "X", "1", "[A]\nX=1\n\n[B]\n"},
    {"new key at end of file lacking a line break", "[A]\nX=1", "A", "Z", "3", "[A]\nX=1\nZ=3\n"},
    {"new section after a blank line", "[A]\nX=1\n", "B", "Y", "2", "[A]\nX=1\n\n[B]\nY=2\n"},
    {"new section after last line lacking a line break", "[A]\nX=1", "B", "Y", "2",
     "[A]\nX=1\n\n[B]\nY=2\n"},
    {"new section reuses a trailing blank line", "[A]\nX=1\n\n", "B", "Y", "2",
     "[A]\nX=1\n\n[B]\nY=2\n"},
    {"CRLF replace", "[A]\r\nX=1\r\nY=2\r\n", "A", "X", "9", "[A]\r\nX=9\r\nY=2\r\n"},
    {"CRLF new key", "[A]\r\nX=1\r\n", "A", "Z", "3", "[A]\r\nX=1\r\nZ=3\r\n"},
    {"CRLF new section", "[A]\r\nX=1\r\n", "B", "Y", "2", "[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n"},
    {"empty value", "[A]\nX=1\n", "A", "X", "", "[A]\nX=\n"},
    {"key with ? and :", "[Browse]\n?Browse:1=old\n", "browse", "?browse:1", "/new",
     "[Browse]\n?Browse:1=/new\n"},
    {"key before any section is not the section's", "X=1\n[A]\nY=2\n", "A", "X", "5",
     "X=1\n[A]\nY=2\nX=5\n"},
    {"only the first of duplicate sections changes", "[A]\nX=1\n[B]\n[a]\nX=2\n", "A", "X", "9",
     "[A]\nX=9\n[B]\n[a]\nX=2\n"},
    {"same key in a later section untouched", "[A]\nY=1\n[B]\nX=1\n", "A", "X", "2",
     "[A]\nY=1\nX=2\n[B]\nX=1\n"},
    {"commented-out key stays", "[A]\n;X=1\n", "A", "X", "2", "[A]\n;X=1\nX=2\n"},
    {"byte order mark kept", "\xEF\xBB\xBF[A]\nX=1\n", "A", "X", "2", "\xEF\xBB\xBF[A]\nX=2\n"},
};

TEST_F(IniFileTest, WritesKeepEverythingElseByteForByte) {
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no file. A nullopt `before` leaves it missing, so the write must
        // create it.
        fs::remove(path_);
        if (c.before) writeFile(*c.before);
        ASSERT_TRUE(writeIniString(path_, c.section, c.key, c.value));
        EXPECT_EQ(readFile(), c.after);
        EXPECT_EQ(readIniString(path_, c.section, c.key, "<default>"), c.value);
        EXPECT_EQ(directoryEntries(), std::vector<std::string>{"RX40.INI"});
    }
}

// Each refused write would read back differently or not at all. This covers values with line
// breaks, empty or blank keys, and keys containing '=' or starting with ';', '#' or '['. It also
// covers an empty section name and section names containing ']' or a newline. The file must stay
// unchanged, with no temporary file left behind.
TEST_F(IniFileTest, RejectsWhatCouldNotBeReadBackAndLeavesFileUntouched) {
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"A", "X", "two\nlines"}, {"A", "X", "two\rlines"}, {"A", "", "1"},     {"A", "  ", "1"},
        {"A", "X=Y", "1"},        {"A", ";X", "1"},         {"A", "#X", "1"},   {"A", "[X", "1"},
        {"", "X", "1"},           {"A]B", "X", "1"},        {"A\nB", "X", "1"},
    };
    const std::string before = "[A]\nX=1\n";
    writeFile(before);
    for (const auto& c : cases) {
        EXPECT_FALSE(writeIniString(path_, c.section, c.key, c.value))
            << "[" << c.section << "] '" << c.key << "' = '" << c.value << "'";
    }
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"RX40.INI"});
}

TEST_F(IniFileTest, KeepsPermissionBitsAndNewFileHonoursUmask) {
    // A umask of 027 turns the default 0666 into 0640 for the new file. The umask is put back
    // before any assertion can end the test.
    const mode_t previous = ::umask(027);
    const bool created = writeIniString(path_, "A", "X", "1");
    ::umask(previous);
    ASSERT_TRUE(created);
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms(0640));

    // An existing file's mode, here 0604, survives a rewrite.
    fs::permissions(path_, fs::perms(0604));
    ASSERT_TRUE(writeIniString(path_, "A", "X", "2"));
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms(0604));
}

TEST_F(IniFileTest, FailsWithoutTouchingAnythingOnIoErrors) {
    // A missing parent directory and a path that is a directory both fail. Only the directory made
    // here appears afterwards.
    EXPECT_FALSE(writeIniString((dir_ / "no-such-dir" / "RX40.INI").string(), "A", "X", "1"));
    fs::create_directory(dir_ / "a-directory");
    EXPECT_FALSE(writeIniString((dir_ / "a-directory").string(), "A", "X", "1"));
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"a-directory"});
}

// A file-size limit makes the temporary file's write fail part way, the one failure that happens
// after the temporary file exists.
TEST_F(IniFileTest, FailedWriteKeepsOriginalAndRemovesTemporaryFile) {
    const std::string before = "[A]\nX=1\n";
    writeFile(before);
    rlimit previousLimit{};
    // With the file size limit at 64 bytes, the 200-byte value cannot be written. Writing past the
    // limit raises SIGXFSZ, which would end the process unless ignored; ignored, the write just
    // fails. The limit and the handler are restored before the checks.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previousLimit;
    limit.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = writeIniString(path_, "A", "X", std::string(200, 'v'));
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"RX40.INI"});
}

// Runs `body` in a child process that must respect permission bits, as
// any user but root does: root's power to override them (which CI runs
// with) is dropped there. Returns what `body` returned; nullopt when the
// child could not be set up.
std::optional<bool> inChildBoundByPermissions(const std::function<bool()>& body) {
    // The child reads its capability sets, then clears DAC override, DAC read-search and FOWNER
    // from its effective, permitted and inheritable sets. Each 32-bit word holds 32 capabilities,
    // so cap / 32 picks the word and cap % 32 the bit. Exit code 2 means setup failed; 0 and 1
    // carry the body's result. _exit ends the child without running the parent's atexit handlers.
    const pid_t child = ::fork();
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3]{};
        if (::syscall(SYS_capget, &header, caps) != 0) ::_exit(2);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            const auto bit = 1u << (cap % 32);
            caps[cap / 32].effective &= ~bit;
            caps[cap / 32].permitted &= ~bit;
            caps[cap / 32].inheritable &= ~bit;
        }
        if (::syscall(SYS_capset, &header, caps) != 0) ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    // A failed fork or wait, death by signal, or exit code 2 all give nullopt rather than a
    // result.
    if (child < 0 || ::waitpid(child, &status, 0) != child) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

// Comparing with false tells a refused write apart from a child that could not be set up. First
// the file is read-only (0444), then only the directory is (0555). After permissions are restored,
// the same write succeeds, and it is the only change to the file.
TEST_F(IniFileTest, FailsOnReadOnlyFileOrDirectory) {
    writeFile("[A]\nX=1\n");
    const auto write = [this] {
        return inChildBoundByPermissions([this] { return writeIniString(path_, "A", "X", "2"); });
    };
    fs::permissions(path_, fs::perms(0444));
    EXPECT_EQ(write(), false);

    fs::permissions(path_, fs::perms(0644));
    fs::permissions(dir_, fs::perms(0555));
    EXPECT_EQ(write(), false);
    fs::permissions(dir_, fs::perms(0755));
    EXPECT_EQ(readFile(), "[A]\nX=1\n");
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"RX40.INI"});
    // The permissions alone stopped the child: granted them, it writes.
    EXPECT_EQ(write(), true);
    EXPECT_EQ(readFile(), "[A]\nX=2\n");
}

TEST_F(IniFileTest, BareFileNameIsInWorkingDirectory) {
    // The bare name resolves against the working directory. The previous directory is restored
    // before any check.
    const fs::path previous = fs::current_path();
    fs::current_path(dir_);
    const bool written = writeIniString("RX40.INI", "A", "X", "1");
    const std::string read = readIniString("RX40.INI", "A", "X", "<default>");
    fs::current_path(previous);
    EXPECT_TRUE(written);
    EXPECT_EQ(read, "1");
    EXPECT_EQ(readFile(), "[A]\nX=1\n");
}

TEST_F(IniFileTest, WritingThroughSymlinkUpdatesTargetAndKeepsLink) {
    writeFile("[A]\nX=1\n");
    const fs::path link = dir_ / "link.ini";
    // The write goes through the link: the target's contents change and the link stays a symlink.
    fs::create_symlink(path_, link);
    ASSERT_TRUE(writeIniString(link.string(), "A", "X", "2"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(), "[A]\nX=2\n");
}

// A reader must never observe a half-written file, whatever the writer is doing.
TEST_F(IniFileTest, ConcurrentReadersSeeOnlyWholeFiles) {
    // Two sizes let a torn read be detected. Tail is written after Big, so a file cut short after
    // Big would lack it.
    const std::string first(4000, 'a');
    const std::string second(6000, 'b');
    ASSERT_TRUE(writeIniString(path_, "A", "Big", first));
    ASSERT_TRUE(writeIniString(path_, "A", "Tail", "present"));

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        // Each reader counts any read whose Big is neither whole value or whose Tail is missing.
        readers.emplace_back([&] {
            while (!done) {
                const std::string big = readIniString(path_, "A", "Big", "");
                const std::string tail = readIniString(path_, "A", "Tail", "");
                if ((big != first && big != second) || tail != "present") ++torn;
            }
        });
    }
    bool allWritten = true;
    for (int i = 0; i < 60; ++i) {
        // The write comes first in the && so that a failure cannot skip the remaining writes.
        allWritten = writeIniString(path_, "A", "Big", i % 2 == 0 ? second : first) && allWritten;
    }
    // Readers stop only after all 60 writes, so they run throughout the writing.
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_TRUE(allWritten);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"RX40.INI"});
}

}  // namespace
}  // namespace chronoly
