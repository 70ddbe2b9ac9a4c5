#pragma once
// Deterministic sample tasks for the benchmarks: the same records on every
// run and every machine, so that two runs measure the same work.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/date_time.h"
#include "store/layout/record.h"
#include "store/layout/tables.h"

namespace chronoly::bench {

// splitmix64: the same sequence on every platform, which <random>'s
// distributions do not promise.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
    bool chance(std::uint32_t percent) { return below(100) < percent; }
    template <std::size_t N>
    std::string_view pick(const std::array<std::string_view, N>& from) {
        return from[below(N)];
    }

private:
    std::uint64_t state_;
};

inline constexpr std::array<std::string_view, 8> kCategories = {
    "Backup", "Reports", "Maintenance", "Email", "Personal", "Billing", "Reminders", "Sync"};
inline constexpr std::array<std::string_view, 4> kTaskTypes = {"Display Message", "Run Program",
                                                               "Both", "None"};
inline constexpr std::array<std::string_view, 6> kScheduleTypes = {
    "Once", "Monthly", "Yearly", "Day of Week", "Day of Month", "Custom"};
inline constexpr std::array<std::string_view, 6> kEveryTypes = {"minute(s)", "hour(s)",  "day(s)",
                                                                "week(s)",   "month(s)", "year(s)"};
inline constexpr std::array<std::string_view, 10> kVerbs = {
    "Back up", "Send", "Check", "Archive", "Remind", "Clean", "Update", "Print", "Sync", "Review"};
inline constexpr std::array<std::string_view, 10> kObjects = {
    "project files", "weekly report", "mail folders", "invoices",     "photos",
    "database",      "team calendar", "server logs",  "budget sheet", "contacts"};
inline constexpr std::array<std::string_view, 16> kWords = {
    "please", "check", "the",    "backup", "before", "leaving", "call", "office",
    "about",  "next",  "review", "and",    "send",   "results", "to",   "everyone"};

// A time of day between 06:00 and 21:55, on five-minute steps.
inline TimeValue anyTime(Random& r) {
    return timeValueOf(6 + static_cast<int>(r.below(16)), 5 * static_cast<int>(r.below(12)), 0, 0);
}

// What every sample task has, whatever it is used for: its ID, its texts,
// its schedule and a memo of minLength to minLength + spread characters.
// Dates, times and flags are the caller's.
inline void fillSampleTask(Record& rec, std::int32_t id, Random& r, std::size_t minLength,
                           std::uint32_t spread) {
    using namespace sch;
    rec.setNumber(Id, id);
    rec.setText(TaskType, r.pick(kTaskTypes));
    rec.setText(Category, r.pick(kCategories));
    rec.setText(Description, std::string(r.pick(kVerbs)) + " " + std::string(r.pick(kObjects)) +
                                 " " + std::to_string(r.below(1000)));
    rec.setText(Command, "/usr/bin/chronoly-task --job " + std::to_string(r.below(100000)));
    rec.setText(Path, "work/" + std::string(r.pick(kCategories)));
    rec.setText(sch::ScheduleType, r.pick(kScheduleTypes));
    for (int day = Sunday; day <= Saturday; ++day) rec.setFlag(day, r.chance(40));
    rec.setNumber(Every, 1 + r.below(4));
    for (int ordinal = Every1st; ordinal <= EveryLast; ++ordinal) {
        rec.setFlag(ordinal, r.chance(20));
    }
    rec.setText(EveryType, r.pick(kEveryTypes));
    std::string memo;
    const std::size_t length = minLength + r.below(spread + 1);
    while (memo.size() < length) {
        if (!memo.empty()) memo += ' ';
        memo += r.pick(kWords);
    }
    rec.setMemo(memo, MessageMemo);
}

}  // namespace chronoly::bench
