/*
 * Tests encoding, decoding and comparing table definition streams against declared TableLayouts.
 * encodeTableDefinition turns a layout into bytes. decodeTableDefinition parses bytes back into an
 * optional layout, with an error text on refusal. compareTableDefinition checks a stored stream
 * against a declared layout and returns an empty string on a match, or otherwise a text describing
 * a difference. The tests cover round trips, pinned stream bytes, name differences that must be
 * tolerated, differences that must be reported, malformed and truncated streams, and random
 * damage. Any layout that decoding accepts is then driven through record and key code.
 */
#include "store/file/table_definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "store/file/key_encoding.h"
#include "store/layout/record.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Compares item by item, leaving out declaredName, which a decoded layout leaves empty. Counts are
// checked with ASSERT before indexing, so the loops never read past the shorter vector.
void expectSameItems(const TableLayout& got, const TableLayout& want) {
    EXPECT_EQ(got.prefix, want.prefix);
    EXPECT_EQ(got.recordLength, want.recordLength);
    ASSERT_EQ(got.fields.size(), want.fields.size());
    for (std::size_t i = 0; i < want.fields.size(); ++i) {
        const FieldLayout& g = got.fields[i];
        const FieldLayout& w = want.fields[i];
        EXPECT_EQ(g.name, w.name);
        EXPECT_EQ(g.type, w.type) << w.name;
        EXPECT_EQ(g.offset, w.offset) << w.name;
        EXPECT_EQ(g.size, w.size) << w.name;
    }
    ASSERT_EQ(got.memos.size(), want.memos.size());
    for (std::size_t i = 0; i < want.memos.size(); ++i) {
        EXPECT_EQ(got.memos[i].name, want.memos[i].name);
        EXPECT_EQ(got.memos[i].size, want.memos[i].size);
    }
    ASSERT_EQ(got.keys.size(), want.keys.size());
    for (std::size_t i = 0; i < want.keys.size(); ++i) {
        EXPECT_EQ(got.keys[i].name, want.keys[i].name);
        EXPECT_EQ(got.keys[i].attributes, want.keys[i].attributes) << want.keys[i].name;
        EXPECT_EQ(got.keys[i].components, want.keys[i].components) << want.keys[i].name;
    }
}

// Every declaration must encode, decode to the same items, match its source, and re-encode to
// identical bytes. So the encoder is deterministic and decoding loses nothing it writes.
TEST(TableDefinition, EveryDeclarationSurvivesARoundTrip) {
    for (const TableLayout* table : allTableDeclarations()) {
        SCOPED_TRACE(table->prefix);
        const Bytes stream = encodeTableDefinition(*table);
        std::string error;
        const auto decoded = decodeTableDefinition(stream, &error);
        ASSERT_TRUE(decoded.has_value()) << error;
        EXPECT_EQ(decoded->declaredName, "");
        expectSameItems(*decoded, *table);
        EXPECT_EQ(compareTableDefinition(stream, *table), "");
        EXPECT_EQ(encodeTableDefinition(*decoded), stream);
    }
}

// Names in the stream end with a zero byte, so the helper appends one.
Bytes text(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Other drivers read these streams, so the bytes themselves are pinned.
TEST(TableDefinition, StreamBytes) {
    const Bytes categories = concat({
        {0x01, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00},  // header
        {0x12, 0x00, 0x00},                                            // STRING at 0
        text("CAT:CATEGORY"),
        {0x01, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00},  // elements, size, reserved
        {0x14, 0x00, 0x00},                                // string size, ""
        {0x00},                                            // key's external name
        text("CAT:KEYCATEGORY"),
        {0x06, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00},  // attributes, 1 component: field 0
    });
    EXPECT_EQ(encodeTableDefinition(categoriesTable()), categories);

    // Only the opening bytes of this stream are pinned. The ASSERT_GE first keeps the iterator
    // arithmetic inside the stream.
    const Bytes scripting = encodeTableDefinition(scriptingTable());
    const Bytes scriptingStart = concat({
        {0x01, 0x00, 0x6E, 0x02, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x00},
        {0x0A, 0x00, 0x00},  // DECIMAL at 0
        text("SCR:ID"),
        {0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x0B, 0x00},  // 11 digits, no places
        {0x0A, 0x06, 0x00},
    });
    ASSERT_GE(scripting.size(), scriptingStart.size());
    EXPECT_EQ(Bytes(scripting.begin(), scripting.begin() + scriptingStart.size()), scriptingStart);

    const Bytes schedule = encodeTableDefinition(scheduleTable());
    const Bytes memo = concat({{0x00}, text("SCH:MESSAGE"), {0xE8, 0x03, 0x00, 0x00}});
    // The memo entry is searched for anywhere in the stream rather than at a fixed position.
    EXPECT_NE(std::search(schedule.begin(), schedule.end(), memo.begin(), memo.end()),
              schedule.end());
}

TEST(TableDefinition, APrefixOrLetterCaseOfNamesMakesNoDifference) {
    const Bytes sch = encodeTableDefinition(scheduleTable());
    const Bytes sch1 = encodeTableDefinition(schedule1Table());
    EXPECT_EQ(compareTableDefinition(sch, schedule1Table()), "");
    EXPECT_EQ(compareTableDefinition(sch1, scheduleTable()), "");
    EXPECT_EQ(compareTableDefinition(sch, scheduleTable().withPrefix("sch2")), "");

    TableLayout renamed = todoTable();
    renamed.fields[tdo::Done].name = "tdo:done";
    renamed.fields[tdo::Todo].name = "ToDoList:ToDo";
    renamed.keys[tdo::KeyTodo].name = "Tdo:KeyToDo";
    EXPECT_EQ(compareTableDefinition(encodeTableDefinition(todoTable()), renamed), "");

    EXPECT_NE(compareTableDefinition(sch, historyTable()), "");
    EXPECT_NE(compareTableDefinition(encodeTableDefinition(categoriesTable()), todoTable()), "");
}

TEST(TableDefinition, AcceptsBothVersions) {
    Bytes stream = encodeTableDefinition(tagFileTable());
    // Only version bytes 1 and 2 are known; both decoding and comparison refuse 0 and 3.
    for (std::uint8_t version : {0, 1, 2, 3}) {
        stream[0] = version;
        const bool known = version == 1 || version == 2;
        EXPECT_EQ(decodeTableDefinition(stream).has_value(), known) << int{version};
        EXPECT_EQ(compareTableDefinition(stream, tagFileTable()).empty(), known) << int{version};
    }
}

// The base layout is encoded as the stored stream, and a changed copy is the declared layout.
// difference is the exact text expected back.
struct Mutation {
    const char* what;
    const TableLayout& base;
    std::function<void(TableLayout&)> change;
    const char* difference;  // expected text when the base is stored
};

// Numbers in the texts count from 1: memos[0] appears as memo 1 and keys[0] as key 1. Each text
// names the item by its declared name, followed by the stored and declared values.
TEST(TableDefinition, EveryChangedItemIsReported) {
    using namespace key_attr;
    const Mutation mutations[] = {
        {"field size", scheduleTable(), [](TableLayout& t) { t.fields[sch::Category].size = 24; },
         "field 3 (SCH:CATEGORY): size 20 stored, 24 declared"},
        {"field type", scheduleTable(),
         [](TableLayout& t) { t.fields[sch::AlarmFile].type = FieldType::String; },
         "field 32 (SCH:ALARMFILE): type CSTRING stored, STRING declared"},
        {"number type", tagFileTable(),
         [](TableLayout& t) { t.fields[tf::Tbl].type = FieldType::Long; },
         "field 2 (TF_:TBL): type SHORT stored, LONG declared"},
        {"field offset", scheduleTable(), [](TableLayout& t) { t.fields[sch::Time].offset = 305; },
         "field 26 (SCH:TIME): offset 304 stored, 305 declared"},
        {"field name", scheduleTable(), [](TableLayout& t) { t.fields[sch::Warn].name += "ING"; },
         "field 37 (SCH:WARNING): name SCH:WARN stored, SCH:WARNING declared"},
        {"group size", scheduleTable(),
         [](TableLayout& t) { t.fields[sch::AdvancedWarning].size = 8; },
         "field 33 (SCH:ADVANCEDWARNING): size 9 stored, 8 declared"},
        {"decimal size", scriptingTable(),
         [](TableLayout& t) { t.fields[scr::SecondsToWait].size = 4; },
         "field 5 (SCR:SECONDSTOWAIT): size 3 stored, 4 declared"},
        {"record length", todoTable(), [](TableLayout& t) { t.recordLength = 43; },
         "record length 42 stored, 43 declared"},
        {"added field", categoriesTable(),
         [](TableLayout& t) {
             // Adding a field is reported only as a change in the count, 1 stored against 2
             // declared.
             t.fields.push_back({"CAT:ALL", FieldType::Group, 0, 20});
         },
         "fields 1 stored, 2 declared"},
        {"memo size", historyTable(), [](TableLayout& t) { t.memos[0].size = 500; },
         "memo 1 (HIS:MESSAGE): size 1000 stored, 500 declared"},
        {"memo name", historyTable(), [](TableLayout& t) { t.memos[0].name = "HIS:NOTE"; },
         "memo 1 (HIS:NOTE): name HIS:MESSAGE stored, HIS:NOTE declared"},
        {"removed memo", scheduleTable(), [](TableLayout& t) { t.memos.clear(); },
         "memos 1 stored, 0 declared"},
        {"key attribute", scheduleTable(),
         [](TableLayout& t) { t.keys[sch::KeyDate].attributes &= ~kDuplicates; },
         "key 2 (SCH:KEYDATE): attributes 0x07 stored, 0x06 declared"},
        {"case attribute", todoTable(),
         [](TableLayout& t) { t.keys[tdo::KeyTodo].attributes &= ~kIgnoreCase; },
         "key 3 (TDO:KEYTODO): attributes 0x05 stored, 0x01 declared"},
        {"key component", scheduleTable(),
         [](TableLayout& t) { t.keys[sch::KeyDate].components[1] = sch::LastRunTime; },
         "key 2 (SCH:KEYDATE): component 2 field 26 (SCH:TIME) stored, field 28 "
         "(SCH:LASTRUNTIME) declared"},
        {"component order", scriptingTable(),
         [](TableLayout& t) { std::swap(t.keys[0].components[0], t.keys[0].components[1]); },
         "key 1 (SCR:KEYID): component 1 field 1 (SCR:ID) stored, field 2 (SCR:SEQUENCE) "
         "declared"},
        {"added component", tagFileTable(),
         [](TableLayout& t) { t.keys[tf::PtrKey].components.push_back(tf::Val); },
         "key 1 (TF_:PTRKEY): components 3 stored, 4 declared"},
        {"key name", scheduleTable(), [](TableLayout& t) { t.keys[sch::KeyId].name = "SCH:PK"; },
         "key 1 (SCH:PK): name SCH:KEYID stored, SCH:PK declared"},
        {"removed key", scheduleTable(), [](TableLayout& t) { t.keys.pop_back(); },
         "keys 9 stored, 8 declared"},
    };
    for (const Mutation& m : mutations) {
        // A copy is changed so the shared declaration itself stays untouched.
        TableLayout changed = m.base;
        m.change(changed);
        EXPECT_EQ(compareTableDefinition(encodeTableDefinition(m.base), changed), m.difference)
            << m.what;
        // The other way round the text differs, or the changed layout is not
        // even a valid stream; either way the table is refused.
        EXPECT_NE(compareTableDefinition(encodeTableDefinition(changed), m.base), "") << m.what;
    }
}

// change alters the layout before encoding, so the encoder itself writes an invalid stream. damage
// alters the bytes afterwards. error only needs to appear somewhere within the decoding error.
struct Malformed {
    const char* what;
    std::function<void(TableLayout&)> change;
    std::function<void(Bytes&)> damage;
    const char* error;  // part of the decoding error
};

TEST(TableDefinition, MalformedStreamsAreRefusedWithAReason) {
    // A generic lambda, so one no-op serves as both a layout change and a byte damage.
    auto none = [](auto&) {};
    // Bytes 4 and 5 hold the field count and 8 and 9 the key count; 0xFFFF gives the 65535 in the
    // texts. Index 20 is 10 header bytes, 1 type byte, 2 offset bytes and "SCH:ID" with its zero,
    // the first field's element count. A component of 40 is out of range, since 40 fields are
    // numbered 0 to 39.
    const Malformed cases[] = {
        {"unknown type code", [](TableLayout& t) { t.fields[0].type = FieldType{99}; }, none,
         "unknown type code 99"},
        {"field beyond the record", [](TableLayout& t) { t.recordLength = 411; }, none,
         "field 40 (SCH:COMPLETED): bytes 411 to 412 beyond the record length 411"},
        {"group beyond the record",
         [](TableLayout& t) { t.fields[sch::AdvancedWarning].size = 20; }, none,
         "beyond the record length"},
        {"LONG of 3 bytes", [](TableLayout& t) { t.fields[sch::Every].size = 3; }, none,
         "size 3 for a LONG"},
        {"STRING of 0 bytes", [](TableLayout& t) { t.fields[sch::Path].size = 0; }, none, "size 0"},
        {"component naming no field", [](TableLayout& t) { t.keys[0].components[0] = 40; }, none,
         "names field number 40 of 40"},
        {"component naming a group",
         [](TableLayout& t) { t.keys[0].components[0] = sch::AlarmGroup; }, none,
         "is the group SCH:ALARMGROUP"},
        {"key without components", [](TableLayout& t) { t.keys[3].components.clear(); }, none,
         "has no components"},
        {"field without name", [](TableLayout& t) { t.fields[5].name.clear(); }, none,
         "field 6 has no name"},
        {"memo without name", [](TableLayout& t) { t.memos[0].name.clear(); }, none,
         "memo 1 has no name"},
        {"key without name", [](TableLayout& t) { t.keys[8].name.clear(); }, none,
         "key 9 has no name"},
        {"trailing byte", none, [](Bytes& b) { b.push_back(0); },
         "continues for 1 bytes after the last key"},
        {"field count beyond the stream", none, [](Bytes& b) { b[4] = b[5] = 0xFF; },
         "65535 fields cannot fit"},
        {"key count beyond the stream", none, [](Bytes& b) { b[8] = b[9] = 0xFF; },
         "65535 keys cannot fit"},
        // The first field's elements follow the header, type, offset and "SCH:ID".
        {"array field", none, [](Bytes& b) { b[10 + 1 + 2 + 7] = 2; },
         "field 1 (SCH:ID): 2 elements"},
    };
    // Each stream must be refused with its reason, and comparing it with the intact schedule must
    // also report a difference.
    for (const Malformed& c : cases) {
        TableLayout layout = scheduleTable();
        c.change(layout);
        Bytes stream = encodeTableDefinition(layout);
        c.damage(stream);
        std::string error;
        EXPECT_FALSE(decodeTableDefinition(stream, &error).has_value()) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(compareTableDefinition(stream, scheduleTable()), "") << c.what;
    }
}

// These bytes decode to layouts that cannot be held, so decoding refuses them, while comparison
// still names the exact item that differs.
TEST(TableDefinition, DecimalItemsALayoutCannotHoldAreRefusedAndReported) {
    // SCR:ID's digit count and decimal places follow its 6 reserved bytes.
    constexpr std::size_t kDigits = 10 + 1 + 2 + 7 + 2 + 2 + 4;
    struct Case {
        std::size_t at;
        std::uint8_t value;
        const char* difference;
    };
    const Case cases[] = {
        {kDigits, 9, "field 1 (SCR:ID): digits 9 stored, 11 declared"},
        {kDigits + 1, 2, "field 1 (SCR:ID): decimal places 2 stored, 0 declared"},
    };
    for (const Case& c : cases) {
        Bytes stream = encodeTableDefinition(scriptingTable());
        stream[c.at] = c.value;
        EXPECT_FALSE(decodeTableDefinition(stream).has_value()) << c.difference;
        EXPECT_EQ(compareTableDefinition(stream, scriptingTable()), c.difference);
    }
    Bytes arrays = encodeTableDefinition(scheduleTable());
    // The same element count that decoding refuses as an array field is reported by comparison as
    // a plain difference from 1.
    arrays[10 + 1 + 2 + 7] = 4;
    EXPECT_EQ(compareTableDefinition(arrays, scheduleTable()),
              "field 1 (SCH:ID): elements 4 stored, 1 declared");
}

// Every cut from 0 bytes to one short of the full length must be refused with a non-empty error,
// and must also fail comparison.
TEST(TableDefinition, EveryTruncationIsRefused) {
    for (const TableLayout* table : allTableDeclarations()) {
        const Bytes stream = encodeTableDefinition(*table);
        for (std::size_t length = 0; length < stream.size(); ++length) {
            // A span over the first length bytes, so no copy is made for each cut.
            const std::span<const std::uint8_t> cut(stream.data(), length);
            std::string error;
            EXPECT_FALSE(decodeTableDefinition(cut, &error).has_value())
                << table->prefix << " cut at " << length;
            EXPECT_NE(error, "") << table->prefix << " cut at " << length;
            EXPECT_NE(compareTableDefinition(cut, *table), "")
                << table->prefix << " cut at " << length;
        }
    }
}

// Whatever decoding accepts must be safe to build records from and to encode
// keys with; the sanitizers report any read beyond a record or the stream.
void useDecodedLayout(const TableLayout& layout) {
    // Each field gets a value of its own kind and is read back; groups are skipped. Each key is
    // encoded and its components are set to extremes, alternating the flag by component. Finally
    // the layout must match its own encoding.
    Record r(layout);
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldLayout& f = layout.fields[i];
        // An ASSERT here ends only this helper, and the caller's loop carries on.
        ASSERT_LE(f.offset + f.size, layout.recordLength) << f.name;
        const int n = static_cast<int>(i);
        if (f.isText()) {
            r.setText(n, "text");
            (void)r.text(n);
        } else if (!f.isGroup()) {
            r.setNumber(n, -1);
            (void)r.number(n);
        }
    }
    for (const KeyLayout& key : layout.keys) {
        (void)encodeKeyValue(key, r);
        (void)keyComponentsEmpty(key, r);
        for (std::size_t c = 0; c < key.components.size(); ++c) {
            ASSERT_LT(key.components[c], layout.fields.size());
            setKeyComponentExtreme(key, static_cast<int>(c), c % 2 == 0, r);
        }
    }
    EXPECT_EQ(compareTableDefinition(encodeTableDefinition(layout), layout), "");
}

TEST(TableDefinition, DamagedStreamsNeverCrash) {
    // A fixed seed makes every run try the same damaged streams.
    std::mt19937 rng(7);
    int accepted = 0;
    for (const TableLayout* table : allTableDeclarations()) {
        const Bytes original = encodeTableDefinition(*table);
        for (int round = 0; round < 1500; ++round) {
            Bytes stream = original;
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int i = 0; i < flips; ++i) {
                // The mask runs from 1 to 255, so every flip really changes its byte.
                stream[rng() % stream.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
            }
            // In one round of eight the stream is also cut to a random shorter length, possibly 0.
            if (rng() % 8 == 0) stream.resize(rng() % stream.size());
            const auto decoded = decodeTableDefinition(stream);
            (void)compareTableDefinition(stream, *table);
            if (decoded) {
                ++accepted;
                useDecodedLayout(*decoded);
            }
        }
    }
    for (int round = 0; round < 2000; ++round) {
        // Noise buffers of 0 to 63 bytes, three quarters of whose bytes are 0 to 2. Small counts
        // and lengths let parsing get further than fully random bytes would.
        Bytes noise(rng() % 64);
        for (auto& b : noise) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : rng() % 3);
        if (const auto decoded = decodeTableDefinition(noise)) useDecodedLayout(*decoded);
        (void)compareTableDefinition(noise, categoriesTable());
    }
    // Flips inside names and reserved items are harmless, so some damaged
    // streams decode; they are the ones worth using.
    EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace chronoly
