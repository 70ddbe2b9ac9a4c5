#pragma once
// Tags: the persistent set of selected records in the tag table
// (TagFile_.KDB). A tag names a table (1 for the schedule) and a record's
// identity within it (for the schedule, the record's position number) and
// carries a short value (the task's ID as text). A record is selected
// exactly while its tag exists, in every copy of the program that shares
// the file.
//
// Each call opens the tag table for itself and releases it afterwards (the
// store's use count keeps it open while someone else uses it too), so a
// tag set by another copy is seen by the next call. Failures are reported
// to the user as "Error #code - text (context)" and answered as false, 0 or
// nothing done.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/task.h"
#include "search/progress.h"
#include "store/records/record_store.h"

namespace chronoly {

inline constexpr int kScheduleTags = 1;

class TagService {
public:
    TagService(RecordStore& store, ProgressRunner& progress) : store_(store), progress_(progress) {}

    // Adds the tag, or stores the new value in the one there is.
    Task<bool> setTag(int table, std::uint32_t identity, std::string_view value);
    // Removes the tag if there is one.
    Task<bool> clearTag(int table, std::uint32_t identity);
    // Table 0 never has tags.
    Task<bool> isTagged(int table, std::uint32_t identity);
    // The same answer at once, for a list's filter, which cannot wait for
    // the user: while no one holds the tag table open, or when it cannot be
    // read, nothing is tagged, and nothing is reported.
    bool isTaggedNow(int table, std::uint32_t identity);
    // The table's tagged identities at once, in ascending order, when they
    // are at most `most`; none when there are more. As isTaggedNow, nothing
    // is tagged while no one holds the tag table open or it cannot be read.
    std::optional<std::vector<std::uint32_t>> taggedNow(int table, std::size_t most);
    // The table's tagged identities in ascending order, 0 past the last.
    Task<std::uint32_t> firstTag(int table);
    Task<std::uint32_t> nextTag(int table, std::uint32_t previous);
    // Walks and counts under the "Counting Tags" window; the count is cached.
    Task<std::uint32_t> countTags(int table);
    // Removes all of a table's tags: at once when the tag table holds no
    // others, else ten per tick under the "Clearing Tags" window.
    Task<bool> clearAllTags(int table);

    // The count last counted, kept up by set and clear, for one table.
    struct CachedCount {
        int table = 0;
        std::uint32_t count = 0;
    };
    const std::optional<CachedCount>& cachedCount() const { return cached_; }

    // "Error #code - text (context)", as tag failures are reported.
    static std::string errorMessage(const ErrorState& error, std::string_view context);

private:
    class CountJob;
    class SlowClearJob;

    Task<bool> use();
    void release() { store_.releaseTable(store_.tagFile()); }
    Task<void> report(std::string_view context);
    // Reads the tag (or the first one from `identity` on with `orAfter`);
    // true when it is there. The store's error tells a failure from none.
    bool find(int table, std::uint32_t identity, Record& tag, bool orAfter = false);
    Task<std::uint32_t> walkFrom(int table, std::uint32_t identity);
    void adjustCached(int table, int by);

    RecordStore& store_;
    ProgressRunner& progress_;
    std::optional<CachedCount> cached_;
};

}  // namespace chronoly
