/*
 * Checks how key values are encoded as byte strings that sort by unsigned byte comparison. Numbers
 * order numerically and match fixed stored bytes. Texts are blank-padded to the field width and
 * folded when the key ignores case. Several components are joined at full width. Also checks
 * keyComponentsEmpty and setKeyComponentExtreme, which sets a component to its type's lowest or
 * highest value. A random test over every declared table and the types table shows that such
 * extremes bracket every record sharing the leading components, and another shows that only the
 * component's own bytes change. The helpers encode a record from the types table with one field
 * set, through a key on that field alone.
 */
#include "store/file/key_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "store/layout/packed_decimal.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

// One field of every type, each with a key of its own; the texts also have a
// key that ignores case.
enum TypeField : int { FByte, FShort, FLong, FDec6, FDec3, FStr, FCStr };
// These index typesTable().keys, so their order must match the order of the .key calls; the two
// Fold keys use the STR and CS fields again, with kIgnoreCase.
enum TypeKey : int { KByte, KShort, KLong, KDec6, KDec3, KStr, KCStr, KStrFold, KCStrFold };

// Built once on first use and kept for the whole run, so the keys and fields looked up by index
// stay put.
const TableLayout& typesTable() {
    static const TableLayout layout = TableLayoutBuilder("Types", "T")
                                          .field("B", FieldType::Byte)
                                          .field("S", FieldType::Short)
                                          .field("L", FieldType::Long)
                                          .field("D6", FieldType::Decimal, 6)
                                          .field("D3", FieldType::Decimal, 3)
                                          .field("STR", FieldType::String, 8)
                                          .field("CS", FieldType::CString, 8)
                                          .key("KB", 0, {"B"})
                                          .key("KS", 0, {"S"})
                                          .key("KL", 0, {"L"})
                                          .key("KD6", 0, {"D6"})
                                          .key("KD3", 0, {"D3"})
                                          .key("KSTR", 0, {"STR"})
                                          .key("KCS", 0, {"CS"})
                                          .key("KSTRI", key_attr::kIgnoreCase, {"STR"})
                                          .key("KCSI", key_attr::kIgnoreCase, {"CS"})
                                          .build();
    return layout;
}

const KeyLayout& typeKey(int key) { return typesTable().keys[key]; }
// Each types key has a single component, so this is the one field it reads.
int fieldOf(int key) { return typeKey(key).components[0]; }

// Negative, zero or positive as unsigned bytes compare, the way key entries
// are sorted.
int byteOrder(const std::string& a, const std::string& b) {
    // memcmp compares unsigned bytes, so "\xE9" sorts above "z"; when one string is a prefix of
    // the other, the shorter comes first, so "ab" sorts before "ab ".
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Upper-case hex, bytes split by single spaces, the form the expected strings in
// NumberBytesAreTheStoredForm are written in.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

std::string encodedNumber(int key, std::int64_t value) {
    Record r(typesTable());
    r.setNumber(fieldOf(key), value);
    return encodeKeyValue(typeKey(key), r);
}

std::string encodedText(int key, const std::string& text) {
    Record r(typesTable());
    r.setText(fieldOf(key), text);
    return encodeKeyValue(typeKey(key), r);
}

TEST(KeyEncoding, NumbersSortInNumericOrder) {
    constexpr auto i16min = std::numeric_limits<std::int16_t>::min();
    constexpr auto i16max = std::numeric_limits<std::int16_t>::max();
    constexpr auto i32min = std::numeric_limits<std::int32_t>::min();
    constexpr auto i32max = std::numeric_limits<std::int32_t>::max();
    struct Case {
        int key;
        std::vector<std::int64_t> ascending;
    };
    const Case cases[] = {
        {KByte, {0, 1, 127, 128, 254, 255}},
        {KShort, {i16min, -256, -255, -1, 0, 1, 255, 256, i16max}},
        {KLong, {i32min, -65536, -256, -1, 0, 1, 255, 256, 65536, i32max}},
        {KDec6,
         {-99999999999, -10000000000, -100, -99, -12, -10, -9, -1, 0, 1, 9, 10, 12, 99, 100,
          10000000000, 99999999999}},
        {KDec3, {-99999, -10000, -100, -12, -10, -9, -1, 0, 1, 9, 10, 12, 100, 10000, 99999}},
    };
    for (const Case& c : cases) {
        // The encoded width must equal the field's stored size, so the components of a key sit at
        // fixed positions when joined.
        const std::size_t width = typesTable().fields[fieldOf(c.key)].size;
        std::vector<std::string> encoded;
        for (std::int64_t v : c.ascending) encoded.push_back(encodedNumber(c.key, v));
        // Every pair is compared, not only neighbours, so a failure names the two values that are
        // out of order.
        for (std::size_t i = 0; i < encoded.size(); ++i) {
            EXPECT_EQ(encoded[i].size(), width);
            for (std::size_t j = i + 1; j < encoded.size(); ++j) {
                EXPECT_LT(byteOrder(encoded[i], encoded[j]), 0)
                    << typeKey(c.key).name << ": " << c.ascending[i] << " [" << hex(encoded[i])
                    << "] should sort before " << c.ascending[j] << " [" << hex(encoded[j]) << "]";
            }
        }
    }
}

// Files written by other drivers hold these exact bytes, so order alone is
// not enough.
TEST(KeyEncoding, NumberBytesAreTheStoredForm) {
    struct Case {
        int key;
        std::int64_t value;
        std::string bytes;
    };
    // For the two's-complement types the top bit is flipped and bytes go high first: 0x0102 gives
    // 81 02, and -2, held as FF FE, gives 7F FE, below 0 as 80 00.
    const Case cases[] = {
        {KByte, 7, "07"},
        {KShort, 0x0102, "81 02"},
        {KShort, -2, "7F FE"},
        {KLong, 0, "80 00 00 00"},
        {KLong, 1, "80 00 00 01"},
        {KLong, -1, "7F FF FF FF"},
        {KLong, 0x01020304, "81 02 03 04"},
        {KDec3, 0, "80 00 00"},
        {KDec3, 12345, "81 23 45"},
        {KDec3, -1, "7F FF FE"},
        {KDec3, -12345, "7E DC BA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(encodedNumber(c.key, c.value)), c.bytes)
            << typeKey(c.key).name << " " << c.value;
    }
}

TEST(KeyEncoding, TextsSortInByteOrderWithBlankPaddingAndOptionalCaseFolding) {
    // Groups in ascending order; the texts inside a group encode equally.
    using Groups = std::vector<std::vector<std::string>>;
    // "" and " " encode equally because of blank padding. Without folding, byte values decide, so
    // 'Z' sorts before '[' and '[' before 'a'.
    const Groups keepCase = {{"", " "}, {"ABC"},         {"B"},   {"Z"}, {"["},    {"a"},
                             {"ab"},    {"abc", "abc "}, {"abd"}, {"b"}, {"\xC9"}, {"\xE9"}};
    // Folding lowers case, as TextBytesArePaddedWithBlanks shows, so '[' sorts before folded "a"
    // and '{' after "z"; the bytes \xC9 and \xE9 stay apart.
    const Groups foldCase = {
        {"", " "}, {"@"},      {"["},      {"a", "A"}, {"ab", "AB", "aB"}, {"abc", "ABC", "abc "},
        {"abd"},   {"b", "B"}, {"z", "Z"}, {"{"},      {"\xC9"},           {"\xE9"}};
    struct Case {
        int key;
        const Groups* groups;
    };
    const Case cases[] = {
        {KStr, &keepCase}, {KCStr, &keepCase}, {KStrFold, &foldCase}, {KCStrFold, &foldCase}};
    for (const Case& c : cases) {
        const std::size_t width = typesTable().fields[fieldOf(c.key)].size;
        std::vector<std::vector<std::string>> encoded;
        for (const auto& group : *c.groups) {
            encoded.emplace_back();
            for (const auto& text : group) encoded.back().push_back(encodedText(c.key, text));
        }
        // Each text must equal its group's first and sort below the first of every later group;
        // since groups equal within, that orders every member against every later one.
        for (std::size_t g = 0; g < encoded.size(); ++g) {
            for (std::size_t m = 0; m < encoded[g].size(); ++m) {
                const std::string& text = (*c.groups)[g][m];
                EXPECT_EQ(encoded[g][m].size(), width);
                EXPECT_EQ(byteOrder(encoded[g][m], encoded[g][0]), 0)
                    << typeKey(c.key).name << ": \"" << text << "\" should equal \""
                    << (*c.groups)[g][0] << "\"";
                for (std::size_t h = g + 1; h < encoded.size(); ++h) {
                    EXPECT_LT(byteOrder(encoded[g][m], encoded[h][0]), 0)
                        << typeKey(c.key).name << ": \"" << text << "\" should sort before \""
                        << (*c.groups)[h][0] << "\"";
                }
            }
        }
    }
}

TEST(KeyEncoding, TextBytesArePaddedWithBlanks) {
    // A CString key is padded with blanks too, and a folded key holds lower case whichever field
    // type it reads.
    EXPECT_EQ(encodedText(KCStr, "ab"), "ab      ");
    EXPECT_EQ(encodedText(KCStrFold, "AbC"), "abc     ");
    EXPECT_EQ(encodedText(KStrFold, "AbC"), "abc     ");
    EXPECT_EQ(encodedText(KStr, "AbC"), "AbC     ");
}

TEST(KeyEncoding, ComponentsAreConcatenatedAtFullWidthInKeyOrder) {
    const TableLayout& sch = scheduleTable();
    const KeyLayout& byDate = sch.keys[sch::KeyDate];
    auto dateKey = [&](std::int64_t date, std::int64_t time) {
        Record r(sch);
        r.setNumber(sch::Date, date);
        r.setNumber(sch::Time, time);
        return encodeKeyValue(byDate, r);
    };
    {
        Record r(sch);
        r.setNumber(sch::Date, 36528);
        r.setNumber(sch::Time, 360001);
        // The date key is exactly the two components side by side, with nothing between them.
        EXPECT_EQ(encodeKeyValue(byDate, r),
                  encodeKeyComponent(sch.fields[sch::Date], r, false) +
                      encodeKeyComponent(sch.fields[sch::Time], r, false));
    }
    // The first component decides before the second: (-1, 8640000) sorts before (0, 0), and
    // (36528, -1) before (36528, 0) shows the time's sign order.
    const std::pair<std::int64_t, std::int64_t> ascending[] = {
        {-1, 8640000}, {0, 0}, {0, 2}, {36528, -1}, {36528, 0}, {36528, 1}, {36529, 0}};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        const auto [d1, t1] = ascending[i];
        const auto [d2, t2] = ascending[i + 1];
        EXPECT_LT(byteOrder(dateKey(d1, t1), dateKey(d2, t2)), 0)
            << "(" << d1 << ", " << t1 << ") before (" << d2 << ", " << t2 << ")";
    }

    // Texts keep their full width, so a longer first component cannot spill
    // into the second: ("ab", "zz") sorts before ("abc", "aa").
    const KeyLayout& byCategory = sch.keys[sch::KeyCategory];
    auto categoryKey = [&](const char* category, const char* description) {
        Record r(sch);
        r.setText(sch::Category, category);
        r.setText(sch::Description, description);
        return encodeKeyValue(byCategory, r);
    };
    // The two text components together take 60 bytes, whatever the texts hold.
    EXPECT_EQ(categoryKey("ab", "zz").size(), 60u);
    EXPECT_LT(byteOrder(categoryKey("ab", "zz"), categoryKey("abc", "aa")), 0);
    // Equal keys for differently cased texts show that this key ignores case.
    EXPECT_EQ(categoryKey("Work", "Call Bob"), categoryKey("WORK", "call bob"));
}

TEST(KeyComponentsEmpty, TextsBlankNumbersZeroCStringsStartingWithTerminator) {
    struct Case {
        const char* what;
        int key;
        std::function<void(Record&)> set;
        bool empty;
    };
    auto number = [](int field, std::int64_t v) {
        return [=](Record& r) { r.setNumber(field, v); };
    };
    auto text = [](int field, const char* t) { return [=](Record& r) { r.setText(field, t); }; };
    auto imageByte = [](int field, int at, std::uint8_t v) {
        // Writes one raw byte of the field in the record image, making states that setText and
        // setNumber cannot.
        return [=](Record& r) { r.image()[r.layout().fields[field].offset + at] = v; };
    };
    // A string of blanks counts as empty but one of NULs does not; a CString counts as empty when
    // its first byte is the terminator, whatever follows, yet " " is not.
    const Case cases[] = {
        {"byte 0", KByte, number(FByte, 0), true},
        {"byte 1", KByte, number(FByte, 1), false},
        {"short -1", KShort, number(FShort, -1), false},
        {"long 0", KLong, number(FLong, 0), true},
        {"long min (top byte only)", KLong, number(FLong, INT32_MIN), false},
        {"decimal 0", KDec6, number(FDec6, 0), true},
        {"decimal minus zero", KDec6, imageByte(FDec6, 0, 0xF0), true},
        {"decimal 1", KDec6, number(FDec6, 1), false},
        {"decimal -1", KDec6, number(FDec6, -1), false},
        {"decimal leading digit", KDec6, number(FDec6, 10000000000), false},
        {"string cleared", KStr, [](Record&) {}, true},
        {"string of blanks", KStr, text(FStr, "   "), true},
        {"string last character", KStr, text(FStr, "       x"), false},
        {"string of NULs", KStr, imageByte(FStr, 0, 0), false},
        {"cstring cleared", KCStr, [](Record&) {}, true},
        {"cstring terminator then junk", KCStr, imageByte(FCStr, 1, 'x'), true},
        {"cstring a", KCStr, text(FCStr, "a"), false},
        {"cstring blank", KCStr, text(FCStr, " "), false},
    };
    for (const Case& c : cases) {
        Record r(typesTable());
        c.set(r);
        EXPECT_EQ(keyComponentsEmpty(typeKey(c.key), r), c.empty) << c.what;
    }

    const TableLayout& sch = scheduleTable();
    const KeyLayout& byDate = sch.keys[sch::KeyDate];
    Record r(sch);
    // A fresh schedule record leaves both date components empty; a key counts as empty only while
    // every component is.
    EXPECT_TRUE(keyComponentsEmpty(byDate, r));
    r.setNumber(sch::Time, 1);
    EXPECT_FALSE(keyComponentsEmpty(byDate, r)) << "one component set is enough";
    r.setNumber(sch::Time, 0);
    r.setNumber(sch::Date, 1);
    EXPECT_FALSE(keyComponentsEmpty(byDate, r));
}

TEST(KeyComponentExtreme, SetsTheTypesLimits) {
    Record r(typesTable());
    auto set = [&](int key, bool highest) { setKeyComponentExtreme(typeKey(key), 0, highest, r); };
    set(KByte, false);
    set(KShort, false);
    set(KLong, false);
    set(KDec3, false);
    set(KStr, false);
    set(KCStr, false);
    // Lowest values: 0 for BYTE, the minimum for SHORT and LONG, -99999 for a three-byte DECIMAL,
    // all NULs for a STRING; only the CString's last byte is checked.
    EXPECT_EQ(r.number(FByte), 0);
    EXPECT_EQ(r.number(FShort), INT16_MIN);
    EXPECT_EQ(r.number(FLong), INT32_MIN);
    EXPECT_EQ(r.number(FDec3), -99999);
    EXPECT_EQ(r.rawText(FStr), std::string(8, '\0'));
    EXPECT_EQ(r.image()[r.layout().fields[FCStr].offset + 7], 0x00);
    set(KByte, true);
    set(KShort, true);
    set(KLong, true);
    set(KDec3, true);
    set(KStr, true);
    set(KCStr, true);
    // Highest values mirror the lowest: 255, the maximums, 99999, all 0xFF bytes, and 0xFF in the
    // CString's last byte.
    EXPECT_EQ(r.number(FByte), 255);
    EXPECT_EQ(r.number(FShort), INT16_MAX);
    EXPECT_EQ(r.number(FLong), INT32_MAX);
    EXPECT_EQ(r.number(FDec3), 99999);
    EXPECT_EQ(r.rawText(FStr), std::string(8, '\xFF'));
    EXPECT_EQ(r.image()[r.layout().fields[FCStr].offset + 7], 0xFF);
}

// Fills every field with a random value within its type's range; groups hold no value of their own
// and are skipped.
void randomizeRecord(Record& r, std::mt19937& rng) {
    auto pick = [&rng](std::int64_t lo, std::int64_t hi) {
        // Limits come up often, since that is where lowest and highest meet.
        switch (rng() % 8) {
            case 0:
                return lo;
            case 1:
                return hi;
            default:
                return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
        }
    };
    static const std::string letters = "aAbBzZ 09~";
    const auto& fields = r.layout().fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldLayout& f = fields[i];
        const int n = static_cast<int>(i);
        switch (f.type) {
            case FieldType::Byte:
                r.setNumber(n, pick(0, 255));
                break;
            case FieldType::Short:
                r.setNumber(n, pick(INT16_MIN, INT16_MAX));
                break;
            case FieldType::Long:
                r.setNumber(n, pick(INT32_MIN, INT32_MAX));
                break;
            case FieldType::Decimal: {
                const std::int64_t limit = packedDecimalLimit(f.size);
                r.setNumber(n, pick(-limit, limit));
                break;
            }
            case FieldType::String:
            case FieldType::CString: {
                // A CSTRING cannot hold NUL, and one holding control characters
                // could sort below its lowest value, which is all NULs read as
                // blanks.
                const int lowest = f.type == FieldType::String ? 0 : ' ';
                // Lengths run from 0 to the full width, so both empty and full texts come up.
                std::string t(rng() % (f.size + 1), ' ');
                for (char& c : t) {
                    // A quarter of the characters are any byte from lowest up to 255; the rest
                    // come from letters, which mixes cases, blanks, digits and '~'.
                    c = rng() % 4 == 0 ? static_cast<char>(lowest + rng() % (256 - lowest))
                                       : letters[rng() % letters.size()];
                }
                r.setText(n, t);
                break;
            }
            case FieldType::Group:
                break;
        }
    }
}

void copyField(const Record& from, Record& to, int field) {
    const FieldLayout& f = from.layout().fields[field];
    // Copies the field's raw bytes, so other holds exactly base's stored value.
    std::memcpy(&to.image()[f.offset], &from.image()[f.offset], f.size);
}

TEST(KeyComponentExtreme, PositionsBeforeOrAfterEveryRecordSharingTheLeadingComponents) {
    std::mt19937 rng(20240611);
    std::vector<const TableLayout*> tables = allTableDeclarations();
    tables.push_back(&typesTable());
    for (const TableLayout* table : tables) {
        for (const KeyLayout& key : table->keys) {
            const int components = static_cast<int>(key.components.size());
            // c is how many leading components the two records share; components from c on are set
            // to extremes.
            for (int c = 0; c < components; ++c) {
                for (int round = 0; round < 40; ++round) {
                    Record base(*table), other(*table);
                    randomizeRecord(base, rng);
                    randomizeRecord(other, rng);
                    for (int k = 0; k < c; ++k) copyField(base, other, key.components[k]);

                    // low and high copy base with every component from c onwards at its extreme;
                    // both records share the first c components, so their keys must fall between.
                    // With c at 0 every component is extreme and the pair must bracket any record.
                    Record low = base, high = base;
                    for (int k = c; k < components; ++k) {
                        setKeyComponentExtreme(key, k, false, low);
                        setKeyComponentExtreme(key, k, true, high);
                    }
                    const std::string lowKey = encodeKeyValue(key, low);
                    const std::string highKey = encodeKeyValue(key, high);
                    for (const Record* r : {&base, &other}) {
                        const std::string k = encodeKeyValue(key, *r);
                        EXPECT_LE(byteOrder(lowKey, k), 0)
                            << key.name << " component " << c << ": [" << hex(lowKey) << "] above ["
                            << hex(k) << "]";
                        EXPECT_GE(byteOrder(highKey, k), 0)
                            << key.name << " component " << c << ": [" << hex(highKey)
                            << "] below [" << hex(k) << "]";
                    }
                }
            }
        }
    }
}

TEST(KeyComponentExtreme, LeavesTheNeighbouringBytesAlone) {
    std::vector<std::pair<const TableLayout*, KeyLayout>> keys;
    for (const TableLayout* table : allTableDeclarations()) {
        for (const KeyLayout& key : table->keys) keys.emplace_back(table, key);
    }
    // No declared key has SCH:EVERY, a LONG at an odd offset between two runs
    // of flags.
    keys.emplace_back(&scheduleTable(),
                      KeyLayout{"SCH:KEYEVERY", 0, {static_cast<std::uint16_t>(sch::Every)}});
    for (const auto& [table, key] : keys) {
        for (std::size_t c = 0; c < key.components.size(); ++c) {
            const FieldLayout& f = table->fields[key.components[c]];
            for (bool highest : {false, true}) {
                Record r(*table);
                // Every byte starts as 0x5A, so a write outside the component's field shows as a
                // changed byte.
                std::fill(r.image().begin(), r.image().end(), 0x5A);
                const Record before = r;
                setKeyComponentExtreme(key, static_cast<int>(c), highest, r);
                // Only bytes inside the field may differ; the field itself is not checked here.
                for (std::size_t i = 0; i < r.image().size(); ++i) {
                    const bool inField = i >= f.offset && i < std::size_t{f.offset} + f.size;
                    if (!inField) {
                        ASSERT_EQ(r.image()[i], before.image()[i]) << key.name << " " << i;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace chronoly
