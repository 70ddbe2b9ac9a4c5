#include "store/file/key_heads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace chronoly {
namespace {

// Every probe finds the same place through the heads as through whole keys.
void expectSameBounds(const std::vector<std::string>& keys) {
    std::vector<std::string> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EntryBlock block;
    for (const std::string& k : sorted) block.append(k, "data");
    KeyHeads heads;
    heads.build(block);
    ASSERT_TRUE(heads.covers(block));

    // The keys, and keys just around each of them: shorter, longer, a byte
    // up or down at every place, and the extremes.
    std::set<std::string> probes = {"", std::string(1, '\0'), std::string(20, '\xff')};
    for (const std::string& k : sorted) {
        probes.insert(k);
        for (std::size_t n = 0; n < k.size(); ++n) probes.insert(k.substr(0, n));
        probes.insert(k + '\0');
        probes.insert(k + '\xff');
        probes.insert(k + "\x01\x02\x03\x04\x05\x06\x07\x08\x09");
        for (std::size_t i = 0; i < k.size(); ++i) {
            for (const int step : {-1, 1}) {
                std::string near = k;
                near[i] = static_cast<char>(static_cast<unsigned char>(near[i]) + step);
                probes.insert(near);
            }
        }
    }
    for (const std::string& probe : probes) {
        EXPECT_EQ(heads.lowerBound(block, probe), block.lowerBound(probe)) << probe;
        EXPECT_EQ(heads.upperBound(block, probe), block.upperBound(probe)) << probe;
    }
}

TEST(KeyHeads, FindTheSamePlacesAsWholeKeys) {
    const std::string table("\x5a\x10\x00\x07", 4);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"only"},
        // A shared prefix, then record numbers most significant byte first.
        {table + "\xf3" + std::string("\x00\x00\x00\x01", 4),
         table + "\xf3" + std::string("\x00\x00\x01\x00", 4),
         table + "\xf3" + std::string("\x00\x01\x00\x00", 4),
         table + "\xf3" + std::string("\xff\xff\xff\xfe", 4)},
        // Keys that begin each other, and zero bytes against short keys.
        {"ab", std::string("ab\0", 3), std::string("ab\0\0", 4), "abc", "abcdefghij", "abcdefghijk",
         "abcdefghijl", "abd"},
        // Ties in the eight bytes after the prefix, settled further on.
        {"p12345678a", "p12345678b", "p12345678b0", "p12345678c", "p12345679"},
        // No shared prefix at all, bytes above 0x7f included.
        {std::string(1, '\0'), "A", "z", "\x80", "\xfe\xff", "\xff"},
        // A page whose first key is all its keys share.
        {"key", "key1", "key2", "key\xff"},
    };
    for (const auto& keys : cases) {
        SCOPED_TRACE(keys.size());
        expectSameBounds(keys);
    }
}

TEST(KeyHeads, ACopyIsMadeToChangeAndStartsWithoutHeads) {
    EntryBlock block;
    block.append("a", "");
    block.append("b", "");
    KeyHeads heads;
    heads.build(block);
    KeyHeads copy(heads);
    EXPECT_TRUE(heads.covers(block));
    EXPECT_FALSE(copy.covers(block));
}

}  // namespace
}  // namespace chronoly
