/*
 * Keeps the tag table's records in step with callers. Most awaited methods open the tag file
 * through use(), find the tag with a probe record positioned on PtrKey, act on it, show any
 * failure to the user through report(), and release the file before returning. find() is the
 * shared lookup: its result together with the store's error tells found, absent and failed apart.
 * Counting and slow clearing run as progress jobs that call find() again and again from the last
 * identity reached. cached_ holds one table's count, moved by each add or erase through
 * adjustCached().
 */
#include "search/tag_service.h"

#include "store/file/key_encoding.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

constexpr std::int32_t kUser = 0;  // the program keeps no user numbers

// Fills only the user, table and identity numbers, which is what positioning on PtrKey needs;
// setTag also reuses it as the body of a new tag before setting the value.
Record tagProbe(int table, std::uint32_t identity) {
    Record probe(tagFileTable());
    probe.setNumber(tf::Usr, kUser);
    probe.setNumber(tf::Tbl, table);
    probe.setNumber(tf::Ptr, identity);
    return probe;
}

// Positioning can land on a tag of another table or user once this table's tags run out, so each
// tag read is checked against the table asked for.
bool belongsTo(const Record& tag, int table) {
    return tag.number(tf::Usr) == kUser && tag.number(tf::Tbl) == table;
}

std::uint32_t identityOf(const Record& tag) {
    return static_cast<std::uint32_t>(tag.number(tf::Ptr));
}

// kRecordNotAvailable is the code find() sets for an absent tag, so it counts as no failure; any
// other nonzero code does.
bool failed(const RecordStore& store) {
    return store.error().code != 0 && store.error().code != err::kRecordNotAvailable;
}

}  // namespace

// For code 35, message "x" and context "SetTag_/PUT" this yields "Error #35 - x (SetTag_/PUT)".
std::string TagService::errorMessage(const ErrorState& error, std::string_view context) {
    return "Error #" + std::to_string(error.code) + " - " + error.message() + " (" +
           std::string(context) + ")";
}

Task<bool> TagService::use() {
    // A failed open may carry halt text, which is passed on as a halt request; the caller only
    // sees false.
    const OpenOutcome outcome = co_await store_.useTable(store_.tagFile());
    if (!outcome.opened && outcome.haltText) store_.requestHalt(*outcome.haltText);
    co_return outcome.opened;
}

Task<void> TagService::report(std::string_view context) {
    const Message message = plainMessage(errorMessage(store_.error(), context), "Tags");
    co_await store_.prompter().ask(message);
}

// Positions at the probe and reads the first tag at or after it. With orAfter false only an exact
// identity in the same table counts; with orAfter true any later tag of the table counts. A
// mismatch sets kRecordNotAvailable, so through failed() callers treat it as absent rather than as
// an error.
bool TagService::find(int table, std::uint32_t identity, Record& tag, bool orAfter) {
    Table& tags = store_.tagFile();
    const Record probe = tagProbe(table, identity);
    if (!tags.positionAtKeyValue(tf::PtrKey, probe) || !tags.next(tag)) return false;
    if (!belongsTo(tag, table) || (!orAfter && identityOf(tag) != identity)) {
        store_.setError(Status::error(err::kRecordNotAvailable));
        return false;
    }
    return true;
}

// Moves the count only when it belongs to this table. A decrement at zero is ignored so the
// unsigned count cannot wrap: count 0 with by -1 stays 0.
void TagService::adjustCached(int table, int by) {
    if (!cached_ || cached_->table != table) return;
    if (by < 0 && cached_->count == 0) return;
    cached_->count = static_cast<std::uint32_t>(static_cast<int>(cached_->count) + by);
}

// Updates the found tag in place, or adds a fresh one when there is none; a read failure changes
// nothing. Any step that did not succeed is reported with its own context, and then the file is
// released.
Task<bool> TagService::setTag(int table, std::uint32_t identity, std::string_view value) {
    const bool opened = co_await use();
    if (!opened) co_return false;
    Table& tags = store_.tagFile();
    Record tag = tags.newRecord();
    bool done = false;
    std::string_view context;
    if (find(table, identity, tag)) {
        tag.setText(tf::Val, value);
        done = tags.put(tag);
        context = "SetTag_/PUT";
    } else if (failed(store_)) {
        context = "SetTag_/GET";
    } else {
        // The probe replaces the record read by find(), which may hold another identity or table.
        tag = tagProbe(table, identity);
        tag.setText(tf::Val, value);
        done = tags.add(tag);
        context = "SetTag_/ADD";
        if (done) adjustCached(table, +1);
    }
    if (!done) co_await report(context);
    release();
    co_return done;
}

// A missing tag counts as success because done starts true; only a failed delete or a failed read
// returns false.
Task<bool> TagService::clearTag(int table, std::uint32_t identity) {
    const bool opened = co_await use();
    if (!opened) co_return false;
    Table& tags = store_.tagFile();
    Record tag = tags.newRecord();
    bool done = true;
    if (find(table, identity, tag)) {
        // erase() is given no record, so it acts on the tag that find() has just read.
        done = tags.erase();
        if (done) {
            adjustCached(table, -1);
        } else {
            co_await report("ClrTag_/DELETE");
        }
    } else if (failed(store_)) {
        done = false;
        co_await report("ClrTag_/GET");
    }
    release();
    co_return done;
}

Task<bool> TagService::isTagged(int table, std::uint32_t identity) {
    // Table 0 is answered without touching the file.
    if (table == 0) co_return false;
    const bool opened = co_await use();
    if (!opened) co_return false;
    Record tag = store_.tagFile().newRecord();
    const bool tagged = find(table, identity, tag);
    if (!tagged && failed(store_)) co_await report("IsTag_/GET");
    release();
    co_return tagged;
}

// Neither opens nor releases the tag table: it reads only while another caller holds the table
// open, and a read failure stays unreported in the store's error.
bool TagService::isTaggedNow(int table, std::uint32_t identity) {
    if (table == 0 || store_.tagFile().openCount() == 0) return false;
    Record tag = store_.tagFile().newRecord();
    return find(table, identity, tag);
}

// Returns an empty vector, not nullopt, when the table is 0, the file is closed, positioning fails
// or a read fails. It returns nullopt only when there are more than `most` tags: with most 2 and
// three tags, reaching the third gives nullopt.
std::optional<std::vector<std::uint32_t>> TagService::taggedNow(int table, std::size_t most) {
    std::vector<std::uint32_t> identities;
    Table& tags = store_.tagFile();
    if (table == 0 || tags.openCount() == 0) return identities;
    // One pass along the key from the table's first tag.
    if (!tags.positionAtKeyValue(tf::PtrKey, tagProbe(table, 0))) return identities;
    for (Record tag = tags.newRecord(); tags.next(tag) && belongsTo(tag, table);) {
        // Checked before pushing, so up to `most` identities are accepted.
        if (identities.size() == most) return std::nullopt;
        identities.push_back(identityOf(tag));
    }
    // When a read error ends the loop, the partial list is dropped, so callers see nothing tagged
    // rather than part of the tags.
    if (failed(store_)) identities.clear();
    return identities;
}

Task<std::uint32_t> TagService::walkFrom(int table, std::uint32_t identity) {
    const bool opened = co_await use();
    if (!opened) co_return 0;
    Record tag = store_.tagFile().newRecord();
    std::uint32_t found = 0;
    // With orAfter set this finds the table's first tag at or above identity. 0 stands for none
    // left, which firstTag and nextTag also use as the end.
    if (find(table, identity, tag, true)) {
        found = identityOf(tag);
    } else if (failed(store_)) {
        co_await report("NxtTag_/NEXT");
    }
    release();
    co_return found;
}

Task<std::uint32_t> TagService::firstTag(int table) { return walkFrom(table, 0); }

Task<std::uint32_t> TagService::nextTag(int table, std::uint32_t previous) {
    // UINT32_MAX has no successor; adding 1 would wrap to 0 and restart the walk from the first
    // tag.
    if (previous == UINT32_MAX) co_return 0;
    const std::uint32_t next = co_await walkFrom(table, previous + 1);
    co_return next;
}

// Counts a table's tags, a hundred per tick.
class TagService::CountJob final : public ProgressJob {
public:
    CountJob(TagService& service, int table) : service_(service), table_(table) {}
    Task<bool> step() override {
        RecordStore& store = service_.store_;
        Record tag = store.tagFile().newRecord();
        for (int i = 0; i < 100; ++i) {
            // Each find starts one past the last identity counted, so every tag is visited once in
            // ascending order; the first call starts at 0.
            const std::uint32_t from = started_ ? last_ + 1 : 0;
            started_ = true;
            if (!service_.find(table_, from, tag, true)) {
                if (failed(store)) co_await service_.report("CntTag_/NEXT");
                // False here covers both the end of the table's tags and a failure.
                co_return false;
            }
            last_ = identityOf(tag);
            ++count_;
        }
        co_return true;
    }
    std::uint32_t count() const { return count_; }

private:
    TagService& service_;
    int table_;
    bool started_ = false;
    std::uint32_t last_ = 0;
    std::uint32_t count_ = 0;
};

Task<std::uint32_t> TagService::countTags(int table) {
    const bool opened = co_await use();
    if (!opened) co_return 0;
    CountJob job(*this, table);
    const ProgressLook look{"CNTTAG_$PROGRESSWINDOW", "Counting Tags", false};
    co_await progress_.run(look, job);
    release();
    // The count is cached even when the walk stopped on an error, and then holds what was counted
    // up to that point.
    cached_ = CachedCount{table, job.count()};
    co_return job.count();
}

// Deletes a table's tags from the first on, ten per tick.
class TagService::SlowClearJob final : public ProgressJob {
public:
    SlowClearJob(TagService& service, int table, std::uint32_t total)
        : service_(service), table_(table), total_(total) {}
    Task<bool> step() override {
        RecordStore& store = service_.store_;
        Record tag = store.tagFile().newRecord();
        for (int i = 0; i < 10; ++i) {
            // Always starts from identity 0: the previous first tag was just erased, so the next
            // find lands on the new first one.
            if (!service_.find(table_, 0, tag, true)) {
                if (failed(store)) co_await service_.report("NewTag_/SlowButSure/NEXT");
                co_return false;
            }
            if (!store.tagFile().erase()) {
                co_await service_.report("NewTag_/SlowButSure/DELETE");
                co_return false;
            }
            ++deleted_;
            service_.adjustCached(table_, -1);
        }
        co_return true;
    }
    std::string percentText() const override {
        const std::uint32_t share =
            total_ == 0 ? 100 : std::min<std::uint32_t>(100, deleted_ * 100 / total_);
        return std::to_string(share) + "%";
    }

private:
    TagService& service_;
    int table_;
    std::uint32_t total_;
    std::uint32_t deleted_ = 0;
};

Task<bool> TagService::clearAllTags(int table) {
    // Counting first gives the slow job its total for the percentage, and an empty table returns
    // at once; countTags releases the file, hence the second open.
    const std::uint32_t total = co_await countTags(table);
    if (total == 0) co_return true;
    const bool opened = co_await use();
    if (!opened) co_return false;
    Table& tags = store_.tagFile();
    // When the first and the last tag of the whole table are this table's,
    // there are no others, and the table can be emptied in one step.
    Record first = tags.newRecord();
    Record last = tags.newRecord();
    // Any failed positioning or read makes quick false, which falls back to the slow job instead
    // of emptying the whole table.
    const bool quick = tags.positionByKey(tf::PtrKey) && tags.next(first) &&
                       tags.positionByKey(tf::PtrKey) && tags.previous(last) &&
                       belongsTo(first, table) && belongsTo(last, table);
    bool done = true;
    if (quick) {
        // empty() removes every tag in the tag table, which is why the check above must find only
        // this table's tags.
        done = tags.empty();
        if (done) {
            cached_ = CachedCount{table, 0};
        } else {
            co_await report("NewTag_/TryQuick/EMPTY");
        }
    } else {
        SlowClearJob job(*this, table, total);
        const ProgressLook look{"NEWTAG_$PROGRESSWINDOW", "Clearing Tags", false};
        co_await progress_.run(look, job);
        // The job's own result is not kept; success is judged from the store's error once it ends.
        done = !failed(store_);
    }
    release();
    co_return done;
}

}  // namespace chronoly
