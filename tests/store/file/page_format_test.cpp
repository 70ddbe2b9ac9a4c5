/*
 * Tests the page file format at four layers, from the bottom up: seven-bit varints, run-length
 * packing of byte strings, entry lists that share leading bytes with the entry before, and whole
 * pages with a header, a child table and a body. Each layer is checked with hand-written byte
 * strings for exact encodings, with malformed and cut-short inputs that must be rejected, and with
 * seeded random inputs that must round-trip. The page tests also damage encoded pages one byte at
 * a time and feed random bodies behind plausible headers. Any page that still decodes must then
 * pass expectWellFormed. The hex helpers let expectations be compared and printed as readable byte
 * strings.
 */
#include "store/file/page_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace chronoly {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "01 41 07" -> {0x01, 0x41, 0x07}; "|" may separate entries for readability.
Bytes fromHex(const std::string& text) {
    // Tokens are split on whitespace, so a "|" must stand alone between spaces to be skipped;
    // every other token is read as base 16.
    Bytes out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        if (token != "|") out.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    }
    return out;
}

std::string toHex(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (const std::uint8_t byte : bytes) {
        char text[4];
        // The buffer holds two uppercase digits plus the terminator; bytes are joined by single
        // spaces so the result matches the spelling fromHex accepts.
        std::snprintf(text, sizeof text, "%02X", byte);
        if (!out.empty()) out += ' ';
        out += text;
    }
    return out;
}

// Each char is copied as one byte, embedded zero bytes included, so keys and data can be compared
// against hex expectations.
Bytes fromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string rep(std::size_t n, char c) { return std::string(n, c); }

// ---------------------------------------------------------------- varints

TEST(Varint, SevenBitGroupsLeastSignificantFirst) {
    // Each value is written low seven bits first, with 0x80 set on every byte but the last: 200 is
    // 0xC8, so its low seven bits 0x48 plus the flag give C8, and 200 >> 7 = 1 gives 01.
    const struct {
        std::uint32_t value;
        std::string hex;
    } cases[] = {
        {0, "00"},      {1, "01"},        {127, "7F"},         {128, "80 01"},
        {200, "C8 01"}, {16383, "FF 7F"}, {16384, "80 80 01"}, {0xFFFFFFFF, "FF FF FF FF 0F"},
    };
    for (const auto& c : cases) {
        Bytes out;
        appendVarint(out, c.value);
        EXPECT_EQ(toHex(out), c.hex) << c.value;

        // Reading back must return the same value and leave pos exactly at the end, which proves
        // no byte is skipped or left over.
        std::size_t pos = 0;
        EXPECT_EQ(readVarint(out, pos), c.value) << c.hex;
        EXPECT_EQ(pos, out.size()) << c.hex;
    }
}

TEST(Varint, ReadsFromThePositionAndAdvancesPastIt) {
    // Three varints back to back: C8 01 is 200, 05 is 5 and 80 80 01 is 1 << 14 = 16384.
    const Bytes bytes = fromHex("C8 01 05 80 80 01");
    std::size_t pos = 0;
    EXPECT_EQ(readVarint(bytes, pos), 200u);
    EXPECT_EQ(readVarint(bytes, pos), 5u);
    EXPECT_EQ(readVarint(bytes, pos), 16384u);
    EXPECT_EQ(pos, bytes.size());
    // Once pos is at the end there is nothing to read, so the result is nullopt.
    EXPECT_EQ(readVarint(bytes, pos), std::nullopt);
}

TEST(Varint, RejectsCutShortOrOverlongInputWithoutMovingThePosition) {
    const struct {
        std::string hex;
        const char* why;
    } cases[] = {
        {"", "nothing to read"},
        {"80", "continuation without a next byte"},
        {"FF FF FF", "continuation without a next byte"},
        {"80 80 80 80 80 00", "more than five bytes"},
        {"FF FF FF FF 8F 00", "fifth byte continues"},
        {"FF FF FF FF 10", "33 bits"},
        {"80 80 80 80 7F", "bits far beyond 32"},
    };
    // "FF FF FF FF 10" fails because four full groups give 28 bits and 0x10 in the fifth byte sets
    // bit 32; a fifth byte may only use its low four bits.
    for (const auto& c : cases) {
        // A leading 00 byte and a starting pos of 1 let the test tell an untouched position apart
        // from one that was reset to zero.
        const Bytes bytes = concat(fromHex("00"), fromHex(c.hex));
        std::size_t pos = 1;
        EXPECT_EQ(readVarint(bytes, pos), std::nullopt) << c.why << ": " << c.hex;
        EXPECT_EQ(pos, 1u) << c.hex;
    }
}

TEST(Varint, NonMinimalFormsWithinFiveBytesReadAsTheirValue) {
    // Zero written as three bytes is accepted and all three bytes are consumed; only forms longer
    // than five bytes or wider than 32 bits fail.
    const Bytes bytes = fromHex("80 80 00");
    std::size_t pos = 0;
    EXPECT_EQ(readVarint(bytes, pos), 0u);
    EXPECT_EQ(pos, 3u);
}

// ------------------------------------------------------ run-length packing

TEST(RunLength, PacksRunsOfFourOrMoreIntoLiteralRepeatPairs) {
    // A packing is a varint literal count, that many bytes, then a varint repeat count of the last
    // literal byte, and so on, always ending with a literal stretch: eight A then B is literal 1
    // "A", repeat 7, literal 1 "B".
    const struct {
        std::string input;
        std::string packed;
    } cases[] = {
        {rep(8, 'A') + "B", "01 41 07 01 42"},
        {rep(8, 'A'), "01 41 07 00"},
        {rep(5, 'A'), "01 41 04 00"},
        {"AAAAABBBBB", "01 41 04 01 42 04 00"},
        {"xy" + rep(5, 'A'), "03 78 79 41 04 00"},
        {"ab" + rep(5, 'z') + "cd", "03 61 62 7A 04 02 63 64"},
        // Runs of three stay in the literal stretch.
        {"AAAbbbbbCCC", "04 41 41 41 62 04 03 43 43 43"},
        // A repeat count of 129 needs two varint bytes.
        {"q" + rep(130, '\0'), "02 71 00 81 01 00"},
    };
    for (const auto& c : cases) {
        // Each case is packed and then unpacked against the input length, so the expected bytes
        // must also be a valid packing.
        const Bytes input = fromText(c.input);
        const auto packed = packRuns(input);
        ASSERT_TRUE(packed.has_value()) << c.input;
        EXPECT_EQ(toHex(*packed), c.packed) << c.input;
        EXPECT_EQ(unpackRuns(*packed, input.size()), input) << c.input;
    }
}

TEST(RunLength, LeavesBytesUnpackedWithoutARunOrWhenPackingDoesNotShorten) {
    // Packing is dropped when it does not shorten the input: four A pack to 01 41 03 00, which is
    // four bytes, the same as the input.
    const std::string cases[] = {
        "",
        "ABCDEFG",
        "AAABBBCCC",
        rep(4, 'A'),                // 01 41 03 00: as long as the input
        "ab" + rep(4, 'z') + "cd",  // 03 61 62 7A 03 02 63 64: as long
    };
    for (const std::string& input : cases) {
        EXPECT_EQ(packRuns(fromText(input)), std::nullopt) << input;
    }
}

// The decoder accepts any packing that expands to exactly the stated length, including zero counts
// and runs kept as literals.
TEST(RunLength, UnpacksAnyWellFormedPackingNotOnlyTheCanonicalOne) {
    const struct {
        std::string packed;
        std::string expanded;
    } cases[] = {
        {"01 41 02 00 03 00", rep(6, 'A')},  // literal count 0 mid-way
        {"02 41 42 00 01 43", "ABC"},        // repeat count 0
        {"05 41 41 41 41 42", "AAAAB"},      // a run left literal
        {"00", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unpackRuns(fromHex(c.packed), c.expanded.size()), fromText(c.expanded))
            << c.packed;
    }
}

// A packing fails if it overshoots or falls short of expandedLength, leaves bytes over, ends
// inside a count or a literal, repeats with no byte before it, or states a length above 0xFFFF.
TEST(RunLength, RejectsMalformedPacking) {
    const struct {
        std::string packed;
        std::size_t expandedLength;
        const char* why;
    } cases[] = {
        {"", 0, "no literal count at all"},
        {"00 03 00", 3, "repeat with no byte before it"},
        {"00 00 00", 0x10, "repeat with no byte before it"},
        {"03 41 42 43 00", 2, "literal count overshoots"},
        {"01 41 07 00", 5, "repeat count overshoots"},
        {"01 41 07 01 42", 8, "literal after the last repeat overshoots"},
        {"01 41 07 00 00", 8, "trailing byte"},
        {"01 41 00", 1, "trailing byte"},
        {"01 41 07", 8, "ends before the final literal count"},
        {"03 41 42", 3, "literal bytes cut short"},
        {"01 41 03 00", 8, "ends short of the expanded length"},
        {"01 41 80", 8, "count cut short"},
        {"01 41 FF FF FF FF 7F 00", 8, "overlong count"},
        {"01 41 FF FF 03 00", 0x10000, "expanded length no page can state"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unpackRuns(fromHex(c.packed), c.expandedLength), std::nullopt)
            << c.why << ": " << c.packed;
    }
}

TEST(RunLength, TruncationAtEveryLengthIsRejected) {
    // The input mixes literals, a run of 300 whose repeat count takes two varint bytes, a run of
    // seven and a literal tail.
    const Bytes input = fromText("xy" + rep(300, 'A') + "B" + rep(7, 'C') + "tail");
    const auto packed = packRuns(input);
    ASSERT_TRUE(packed.has_value());
    // Every strict prefix of the packing must fail, since no shorter byte string can expand to the
    // full input length.
    for (std::size_t n = 0; n < packed->size(); ++n) {
        EXPECT_EQ(unpackRuns(std::span(*packed).first(n), input.size()), std::nullopt) << n;
    }
}

TEST(RunLength, RandomInputsRoundTripAndPackOnlyWhenShorter) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 2000; ++round) {
        Bytes input;
        // Up to 11 pieces, each a stretch of one value; about one in eight stretches runs up to
        // 399 bytes.
        const std::size_t pieces = rng() % 12;
        for (std::size_t p = 0; p < pieces; ++p) {
            // Few distinct values, so short accidental runs turn up too.
            const auto value = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : rng() % 3);
            const std::size_t length = rng() % 8 == 0 ? rng() % 400 : rng() % 6;
            input.insert(input.end(), length, value);
        }
        const auto packed = packRuns(input);
        if (!packed) continue;
        // A packing, when produced, must be strictly shorter than its input and must unpack back
        // to it.
        EXPECT_LT(packed->size(), input.size());
        EXPECT_EQ(unpackRuns(*packed, input.size()), input) << toHex(input);

        // A literal count of 0 marks the end, so it only appears last.
        std::size_t pos = 0;
        // Walks the packing by its own grammar: a literal count and its bytes, stopping when they
        // reach the end, otherwise a repeat count must follow.
        while (true) {
            const auto literal = readVarint(*packed, pos);
            ASSERT_TRUE(literal.has_value());
            pos += *literal;
            if (pos == packed->size()) break;
            EXPECT_NE(*literal, 0u) << toHex(input);
            ASSERT_TRUE(readVarint(*packed, pos).has_value());
        }
    }
}

// ----------------------------------------------------------------- entries

TEST(EntryKeyOrder, ComparesBytesAsUnsignedWithPrefixesFirst) {
    using namespace std::string_literals;
    // Bytes compare as unsigned, so 0x80 sorts above 0x7F and 0xFF above "zz"; a key that is a
    // prefix of another sorts first, even when the longer key only adds a zero byte.
    const struct {
        std::string lower;
        std::string higher;
    } cases[] = {
        {"", "a"},
        {"", "\0"s},
        {"a", "b"},
        {"ab", "abc"},
        {"a", "a\0"s},
        {"\x7F", "\x80"},
        {"\x01\xFF", "\x02\x00"s},
        {"zz", "\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareKeys(c.lower, c.higher), std::strong_ordering::less) << c.lower;
        EXPECT_EQ(compareKeys(c.higher, c.lower), std::strong_ordering::greater) << c.lower;
        EXPECT_EQ(compareKeys(c.higher, c.higher), std::strong_ordering::equal) << c.lower;
    }
}

TEST(Entries, PackEachEntryAgainstTheWholeBytesOfTheOneBefore) {
    // Seventy shared bytes exceed the 63 that a flag's low six bits can state.
    const std::string longPrefix = rep(70, 'k');
    // Each entry starts with a flag byte whose low six bits count bytes shared with the previous
    // entry's key and data taken as one string; 0x80 adds a new two-byte total length and 0x40 a
    // new two-byte key length, both little-endian. After these come the unshared bytes: in
    // "ABCDE1" then "ABCDE2", the second entry is 05 then "2xy".
    const struct {
        const char* what;
        std::vector<Entry> entries;
        std::string packed;
    } cases[] = {
        {"nothing", {}, ""},
        {"a first empty entry needs only its flag", {{"", ""}}, "00"},
        {"keys sharing their first 5 bytes",
         {{"ABCDE1", "xy"}, {"ABCDE2", "xy"}},
         "C0 08 00 06 00 41 42 43 44 45 31 78 79 | 05 32 78 79"},
        {"sharing stops at the shorter entry",
         {{"AB", ""}, {"ABC", ""}},
         "C0 02 00 02 00 41 42 | C2 03 00 03 00 43"},
        {"only the total length changes",
         {{"k1", "xx"}, {"k2", "xyz"}},
         "C0 04 00 02 00 6B 31 78 78 | 81 05 00 32 78 79 7A"},
        {"only the key length changes; all bytes shared, across the key end",
         {{"ab", "cde"}, {"abc", "de"}},
         "C0 05 00 02 00 61 62 63 64 65 | 45 03 00"},
        {"data shared after differing keys is not shared",
         {{"a", "same"}, {"b", "same"}},
         "C0 05 00 01 00 61 73 61 6D 65 | 00 62 73 61 6D 65"},
        {"shared count capped at 63",
         {{longPrefix + "1", ""}, {longPrefix + "2", ""}},
         "C0 47 00 47 00 " + toHex(fromText(longPrefix + "1")) + " | 3F " +
             toHex(fromText(rep(7, 'k') + "2"))},
    };
    for (const auto& c : cases) {
        // The encoding must match byte for byte, and decoding with the entry count must give back
        // the same list.
        const Bytes packed = packEntries(c.entries);
        EXPECT_EQ(toHex(packed), toHex(fromHex(c.packed))) << c.what;
        EXPECT_EQ(unpackEntries(packed, c.entries.size()), c.entries) << c.what;
    }
}

TEST(Entries, RejectsMalformedOrUnsortedBodies) {
    // The body is rejected for shares past either entry's length, a key longer than its entry,
    // truncated lengths or bytes, a count that disagrees with the body, and keys that are not
    // strictly ascending by unsigned bytes.
    const struct {
        std::string body;
        std::size_t count;
        const char* why;
    } cases[] = {
        {"", 1, "no entry at all"},
        {"03", 1, "first entry shares bytes with nothing"},
        {"C0 04 00 04 00 61 62 63 64 | 05", 2, "shares more than the previous entry has"},
        {"C0 02 00 02 00 61 62 | C3 05 00 03 00 63 64", 2,
         "shares more than the previous entry has, within its own length"},
        {"C0 04 00 04 00 61 62 63 64 | C3 02 00 01 00", 2, "shares more than its own length"},
        {"C0 02 00 03 00 61 62", 1, "key longer than the entry"},
        {"C0 05 00 05 00 61 62", 1, "bytes run past the body"},
        {"C0 05", 1, "total length cut short"},
        {"C0", 1, "total length missing"},
        {"C0 01 00 01 00 61 | 00", 1, "leftover byte"},
        {"C0 01 00 01 00 61", 2, "fewer entries than counted"},
        {"C0 01 00 01 00 61", 0, "entries although none counted"},
        {"C0 02 00 01 00 61 78 | 01 79", 2, "equal keys"},
        {"C0 01 00 01 00 62 | 00 61", 2, "descending keys"},
        {"C0 01 00 01 00 80 | 00 7F", 2, "descending as unsigned bytes"},
        {"C0 02 00 02 00 61 62 | C1 01 00 01 00", 2, "longer key before its prefix"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unpackEntries(fromHex(c.body), c.count), std::nullopt) << c.why << ": " << c.body;
    }
}

TEST(Entries, UnsignedAscendingKeysAreAccepted) {
    const std::vector<Entry> expected = {{"\x7F", ""}, {"\x80", ""}};
    // 0x80 after 0x7F is ascending when bytes are compared as unsigned, so this body decodes.
    EXPECT_EQ(unpackEntries(fromHex("C0 01 00 01 00 7F | 00 80"), 2), expected);
}

TEST(Entries, TruncationAtEveryLengthIsRejected) {
    // The entries cover an empty first key, shared prefixes, a key extending the previous one and
    // a 300-byte data field.
    const std::vector<Entry> entries = {
        {"", "first"}, {"ABCDE1", "xy"}, {"ABCDE2", "xy"}, {"ABCDE2x", ""}, {"Z", rep(300, ' ')}};
    const Bytes packed = packEntries(entries);
    ASSERT_EQ(unpackEntries(packed, entries.size()), entries);
    // Every strict prefix must fail, since the stated lengths and the entry count cannot all be
    // met by fewer bytes.
    for (std::size_t n = 0; n < packed.size(); ++n) {
        EXPECT_EQ(unpackEntries(std::span(packed).first(n), entries.size()), std::nullopt) << n;
    }
}

// ------------------------------------------------------------------- pages

std::string describe(const std::optional<Page>& page) {
    // Keys and data are shown in hex so bytes that cannot be printed still show in a failure
    // message.
    if (!page) return "no page";
    std::string out = "address " + std::to_string(page->address) + ", level " +
                      std::to_string(page->level) + ", children [";
    for (const std::uint32_t child : page->children) out += " " + std::to_string(child);
    out += " ], entries [";
    for (const Entry& entry : page->entries) {
        out += " {" + toHex(fromText(entry.key)) + " : " + toHex(fromText(entry.data)) + "}";
    }
    return out + " ]";
}

::testing::AssertionResult samePage(const std::optional<Page>& actual, const Page& expected) {
    // Compares each field and, on a mismatch, reports both pages in full instead of a bare false.
    if (actual && actual->address == expected.address && actual->level == expected.level &&
        actual->children == expected.children && actual->entries == expected.entries) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got      " << describe(actual) << "\nexpected " << describe(expected);
}

// Builds a raw 13-byte header: a four-byte little-endian address, then stored length, expanded
// length, entry count and child count as two-byte little-endian fields, then the level byte.
Bytes rawHeader(std::uint32_t address, std::size_t stored, std::size_t expanded,
                std::size_t entries, std::size_t children, std::uint8_t level) {
    Bytes out;
    for (int shift = 0; shift < 32; shift += 8) out.push_back((address >> shift) & 0xFF);
    // Only the low 16 bits of each field are kept, so a length of 0x10000 would be written as 0.
    for (const std::size_t field : {stored, expanded, entries, children}) {
        out.push_back(field & 0xFF);
        out.push_back((field >> 8) & 0xFF);
    }
    out.push_back(level);
    return out;
}

// A page's own consistency, independent of how it was decoded.
void expectWellFormed(const Page& page, std::uint32_t address, const std::string& context) {
    EXPECT_EQ(page.address, address) << context;
    if (page.level == 0) {
        EXPECT_TRUE(page.children.empty()) << context;
    } else {
        EXPECT_EQ(page.children.size(), page.entries.size() + 1) << context;
    }
    for (std::size_t i = 1; i < page.entries.size(); ++i) {
        EXPECT_TRUE(compareKeys(page.entries[i - 1].key, page.entries[i].key) < 0) << context;
    }
    // A decodable page must encode and decode back to itself at the same address.
    EXPECT_TRUE(samePage(decodePage(encodePage(page), address), page)) << context;
}

TEST(Page, EncodesHeaderChildTableAndBody) {
    // A page is the header, then one four-byte little-endian address per child, then the entry
    // body; in the packed case the stored length 0x17 = 13 + 10 packed bytes, while the expanded
    // length 0x77 = 13 + 106 is the body before packing.
    const struct {
        const char* what;
        Page page;
        std::string bytes;
    } cases[] = {
        {"empty leaf", {0x200, 0, {}, {}}, "00 02 00 00 0D 00 0D 00 00 00 00 00 00"},
        {"leaf without runs is stored as is",
         {0x300, 0, {}, {{"k", "v"}}},
         "00 03 00 00 14 00 14 00 01 00 00 00 00 | C0 02 00 01 00 6B 76"},
        {"lengths include the child table",
         {0x10200, 2, {0x200, 0x01020300}, {{"m", ""}}},
         "00 02 01 00 1B 00 1B 00 01 00 02 00 02 | 00 02 00 00 00 03 02 01 | "
         "C0 01 00 01 00 6D"},
        {"index page with a single child and no entries",
         {0x400, 1, {0x500}, {}},
         "00 04 00 00 11 00 11 00 00 00 01 00 01 | 00 05 00 00"},
        {"body with a run is packed; expanded length stays the unpacked one",
         {0x200, 0, {}, {{"r", rep(100, ' ')}}},
         "00 02 00 00 17 00 77 00 01 00 00 00 00 | 07 C0 65 00 01 00 72 20 63 00"},
    };
    for (const auto& c : cases) {
        const Bytes encoded = encodePage(c.page);
        EXPECT_EQ(toHex(encoded), toHex(fromHex(c.bytes))) << c.what;
        // expandedPageSize must predict the expanded length that encodePage writes into the
        // header.
        EXPECT_EQ(expandedPageSize(c.page),
                  static_cast<std::size_t>(decodePageHeader(encoded)->expandedLength))
            << c.what;
        EXPECT_TRUE(samePage(decodePage(encoded, c.page.address), c.page)) << c.what;
    }
}

TEST(Page, HeaderReadsEveryField) {
    // Each field gets a distinct value, so a field read from the wrong offset or in the wrong byte
    // order would show.
    const auto h = decodePageHeader(rawHeader(0x12345678, 0x1234, 0xFEDC, 7, 8, 3));
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->address, 0x12345678u);
    EXPECT_EQ(h->storedLength, 0x1234);
    EXPECT_EQ(h->expandedLength, 0xFEDC);
    EXPECT_EQ(h->entryCount, 7);
    EXPECT_EQ(h->childCount, 8);
    EXPECT_EQ(h->level, 3);
    // Twelve bytes are one short of a header, so nothing is read.
    EXPECT_EQ(decodePageHeader(Bytes(12, 0)), std::nullopt);
}

TEST(Page, DecodeRejectsInconsistentPages) {
    const Bytes kv = fromHex("C0 02 00 01 00 6B 76");  // {"k", "v"}
    const Bytes twoChildren = fromHex("00 03 00 00 00 04 00 00");
    const Bytes runBody = fromHex("07 C0 65 00 01 00 72 20 63 00");  // {"r", 100 blanks}
    Bytes noRuns;
    // Values cycle through 0 to 250, so no byte repeats and packing cannot shrink the body; 13
    // plus this body still fits a 16-bit length yet is above the page size limit.
    for (int i = 0; i < 15100; ++i) noRuns.push_back(static_cast<std::uint8_t>(i % 251));
    const Entry big{"big", std::string(noRuns.begin(), noRuns.end())};
    const Bytes bigBody = packEntries(std::vector<Entry>{big});

    // Each case names a fragment the error text must contain; the "internal error" cases are pages
    // whose header and lengths agree but whose entry body does not decode for the stated count.
    const struct {
        const char* why;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"shorter than a header", Bytes(12, 0), "header truncated"},
        {"another page's address", concat(rawHeader(0x300, 20, 20, 1, 0, 0), kv), "address"},
        {"stored length past the bytes", concat(rawHeader(0x200, 21, 21, 1, 0, 0), kv),
         "page truncated"},
        {"stored length past the page size limit",
         concat(rawHeader(0x200, 13 + bigBody.size(), 13 + bigBody.size(), 1, 0, 0), bigBody),
         "size limit"},
        {"stored length above expanded length", concat(rawHeader(0x200, 20, 19, 1, 0, 0), kv),
         "exceeds expanded"},
        {"leaf with a child",
         concat(rawHeader(0x200, 24, 24, 1, 1, 0), concat(fromHex("00 03 00 00"), kv)),
         "leaf page with child"},
        {"index page without children", rawHeader(0x200, 13, 13, 0, 0, 1), "without child"},
        {"index page with as many entries as children",
         concat(rawHeader(0x200, 24, 24, 1, 1, 1), concat(fromHex("00 03 00 00"), kv)),
         "entry count does not match"},
        {"index page with two children and no entry",
         concat(rawHeader(0x200, 21, 21, 0, 2, 1), twoChildren), "entry count does not match"},
        {"child table past the stored length", concat(rawHeader(0x200, 20, 20, 4, 5, 1), kv),
         "child table"},
        {"packed body that is not a packing",
         concat(rawHeader(0x200, 15, 20, 1, 0, 0), fromHex("00 05")), "run-length"},
        {"packed body expanding short of the expanded length",
         concat(rawHeader(0x200, 23, 13 + 110, 1, 0, 0), runBody), "run-length"},
        {"packed body expanding past the expanded length",
         concat(rawHeader(0x200, 23, 13 + 100, 1, 0, 0), runBody), "run-length"},
        {"more entries counted than stored", concat(rawHeader(0x200, 20, 20, 2, 0, 0), kv),
         "internal error"},
        {"bytes left after the counted entries",
         concat(rawHeader(0x200, 21, 21, 1, 0, 0), concat(kv, fromHex("00"))), "internal error"},
        {"entries although none counted", concat(rawHeader(0x200, 20, 20, 0, 0, 0), kv),
         "internal error"},
        {"unsorted entries",
         concat(rawHeader(0x200, 21, 21, 2, 0, 0), fromHex("C0 01 00 01 00 62 00 61")),
         "internal error"},
    };
    for (const auto& c : cases) {
        std::string error;
        // A failed decode must return no page and must also fill in the error text.
        EXPECT_EQ(describe(decodePage(c.bytes, 0x200, &error)), "no page") << c.why;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.why << ": got \"" << error << '"';
    }
}

Page randomPage(std::mt19937& rng) {
    // below(n) yields a value from 0 to n - 1.
    const auto below = [&rng](std::uint32_t n) { return rng() % n; };
    // Bytes on both sides of 0x80, so signed comparison would misorder them.
    const std::string alphabet("\x00\x01\x61\x62\x7F\x80\xFE\xFF", 8);
    const auto randomText = [&](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += alphabet[below(alphabet.size())];
        return text;
    };

    Page page;
    // Addresses are kFileHeaderSize plus a whole number of kPageUnit steps, up to 2^20 - 1 steps.
    page.address = static_cast<std::uint32_t>(kFileHeaderSize + kPageUnit * below(1u << 20));
    const std::string tableNumber = randomText(4);
    const auto keyOrder = [](const std::string& a, const std::string& b) {
        return compareKeys(a, b) < 0;
    };
    // The set keeps keys unique and in compareKeys order, which is the strict ascending order a
    // page body needs.
    std::set<std::string, decltype(keyOrder)> keys(keyOrder);
    // A quarter of the pages get no entries at all; the rest get below(40), which can also be 0.
    const std::size_t count = below(4) == 0 ? 0 : below(40);
    while (keys.size() < count) {
        switch (below(6)) {
            case 0:
                keys.insert(randomText(below(3)));
                break;
            case 1:  // longer shared prefixes than a flag can hold
                keys.insert(tableNumber + rep(70, 'x') + randomText(below(3)));
                break;
            default:
                keys.insert(tableNumber + randomText(below(9)));
        }
    }
    for (const std::string& key : keys) {
        Entry entry{key, ""};
        for (std::uint32_t piece = below(4); piece > 0; --piece) {
            if (below(2) == 0) {
                entry.data += randomText(below(40));
            } else {
                // One run in four is up to 2999 bytes, long enough for packing to pay off and for
                // multi-byte repeat counts.
                const std::size_t run = below(4) == 0 ? below(3000) : below(8);
                entry.data += std::string(run, alphabet[below(alphabet.size())]);
            }
        }
        page.entries.push_back(std::move(entry));
    }
    if (below(3) == 0) {
        page.level = static_cast<std::uint8_t>(1 + below(255));
    }
    // Entries are dropped from the end until the expanded size fits the 16-bit length field; a
    // page with no entries is accepted as it is.
    const auto fit = [&page] { return page.entries.empty() || expandedPageSize(page) <= 0xFFFF; };
    while (!fit()) page.entries.pop_back();
    // Index pages get one more child than entries, matching what decodePage requires.
    if (page.level > 0) {
        for (std::size_t i = 0; i <= page.entries.size(); ++i) {
            page.children.push_back(
                static_cast<std::uint32_t>(kFileHeaderSize + kPageUnit * below(1u << 20)));
        }
    }
    return page;
}

TEST(Page, RandomPagesRoundTrip) {
    std::mt19937 rng(77);
    bool sawPacked = false;
    bool sawUnpacked = false;
    bool sawEmpty = false;
    bool sawIndex = false;
    for (int round = 0; round < 400; ++round) {
        const Page page = randomPage(rng);
        const Bytes encoded = encodePage(page);
        const auto header = decodePageHeader(encoded);
        ASSERT_TRUE(header.has_value());
        // The stored length must equal the encoded size and may never exceed the expanded length.
        EXPECT_EQ(static_cast<std::size_t>(header->storedLength), encoded.size());
        EXPECT_EQ(static_cast<std::size_t>(header->expandedLength), expandedPageSize(page));
        EXPECT_LE(header->storedLength, header->expandedLength);

        // entryBoundSize gives each entry an upper bound, so their sum plus the header and child
        // table must cover the expanded size.
        std::size_t bound = kPageHeaderSize + 4 * page.children.size();
        for (const Entry& entry : page.entries) bound += entryBoundSize(entry);
        EXPECT_LE(expandedPageSize(page), bound);

        std::string error;
        EXPECT_TRUE(samePage(decodePage(encoded, page.address, &error), page))
            << round << ": " << error;
        Bytes padded = encoded;
        // Decoding must read only up to the stored length, so filler bytes up to the padded size
        // must not change the page.
        padded.resize(paddedPageSize(encoded.size()), 0xA5);
        EXPECT_TRUE(samePage(decodePage(padded, page.address), page)) << round;

        // These flags record which encoding paths the random pages actually reached.
        sawPacked |= header->storedLength < header->expandedLength;
        sawUnpacked |= header->storedLength == header->expandedLength && !page.entries.empty();
        sawEmpty |= page.entries.empty();
        sawIndex |= page.level > 0;
    }
    // Guards the generator: every path above must have been taken.
    EXPECT_TRUE(sawPacked && sawUnpacked && sawEmpty && sawIndex);
}

// A leaf with shared prefixes and a run, and an index page with three children for two entries,
// small enough to damage every byte.
std::vector<Page> smallPages() {
    return {
        {0x700, 0, {}, {{"", "e"}, {"ABCDE1", "xy"}, {"ABCDE2", "xyz"}, {"ABCDE2x", rep(9, ' ')}}},
        {0x900, 2, {0x200, 0x300, 0x400}, {{"ab", "cde"}, {"abc", "de"}}},
    };
}

// Every byte of each encoding is set to each of its 255 other values; decoding must either fail
// with an error or yield a page that passes expectWellFormed.
TEST(Page, EverySingleByteCorruptionIsRejectedOrSelfConsistent) {
    for (const Page& page : smallPages()) {
        const Bytes encoded = encodePage(page);
        for (std::size_t pos = 0; pos < encoded.size(); ++pos) {
            for (int value = 0; value < 256; ++value) {
                if (value == encoded[pos]) continue;
                Bytes damaged = encoded;
                damaged[pos] = static_cast<std::uint8_t>(value);
                std::string error;
                const auto decoded = decodePage(damaged, page.address, &error);
                if (decoded) {
                    expectWellFormed(*decoded, page.address,
                                     "byte " + std::to_string(pos) + " = " + std::to_string(value));
                } else {
                    EXPECT_FALSE(error.empty());
                }
            }
        }
    }
}

TEST(Page, ArbitraryBodiesBehindAPlausibleHeaderNeverCrash) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t bodyLength = rng() % 64;
        const std::size_t children = rng() % 3;
        // The stored length always covers the header, the child table and the random body, so the
        // header itself is consistent.
        const std::size_t stored = 13 + 4 * children + bodyLength;
        const std::size_t expanded = rng() % 2 == 0 ? stored : stored + rng() % 200;
        // With children the entry count is one less, as index pages need; without children the
        // level is 0 and up to five entries are claimed.
        const std::size_t entries = children == 0 ? rng() % 6 : children - 1;
        Bytes bytes = rawHeader(0x200, stored, expanded, entries, children,
                                static_cast<std::uint8_t>(children == 0 ? 0 : 1));
        while (bytes.size() < stored) {
            // Small values make plausible counts, flags and lengths.
            bytes.push_back(static_cast<std::uint8_t>(rng() % 2 == 0 ? rng() % 8 : rng()));
        }
        const auto decoded = decodePage(bytes, 0x200);
        if (decoded) expectWellFormed(*decoded, 0x200, toHex(bytes));
    }
}

TEST(Page, TruncationAtEveryLengthIsRejected) {
    std::vector<Page> pages = smallPages();
    pages.push_back({0x200, 0, {}, {{"r", rep(100, ' ')}}});
    for (const Page& page : pages) {
        const Bytes encoded = encodePage(page);
        for (std::size_t n = 0; n < encoded.size(); ++n) {
            // No strict prefix of an encoded page may decode, the packed page included.
            EXPECT_FALSE(decodePage(std::span(encoded).first(n), page.address).has_value()) << n;
        }
    }
}

}  // namespace
}  // namespace chronoly
