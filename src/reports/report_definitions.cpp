// The contents of the five printed reports. Positions are the layout's
// own; only the contents and their order are fixed.
#include <array>

#include "lists/list_columns.h"
#include "reports/report_bands.h"
#include "store/layout/tables.h"

namespace chronoly {

namespace {

// Captions are drawn in bold at this size, smaller than the values beneath them.
constexpr double kLabel = 7.5;  // size of a caption over a value

// Builds the header band repeated on each page: the title in bold at 14 points across the body
// width, the headings (if any) in bold at y 24, then a rule. Without headings the band is 30
// points tall with the rule at 24. With headings it is 44 points tall with the rule at 38.
Band titleBand(const std::string& title,
               const std::vector<std::pair<double, std::string>>& headings) {
    BandBuilder band(headings.empty() ? 30 : 44);
    band.text(0, 0, kBodyWidth, title, true, 14);
    for (const auto& [x, heading] : headings) band.text(x, 24, 120, heading, true);
    band.line(headings.empty() ? 24 : 38, kBodyWidth);
    return band.build();
}

// The three schedule reports all read the schedule table through this getter.
Table& scheduleOf(RecordStore& store) { return store.schedule(); }

}  // namespace

// One schedule record as a 176-point band of captions over values. PageBuilder grows it when the
// message runs past one line.
Band fullTaskBand(const Record& t) {
    BandBuilder band(176);
    const auto label = [&](double x, double y, double width, const char* caption) {
        band.text(x, y, width, caption, true, kLabel);
    };
    label(0, 0, 100, "Task Type");
    label(110, 0, 120, "Category");
    label(240, 0, 283, "Description");
    band.text(0, 10, 100, fieldText(t, sch::TaskType, "@s20"));
    band.text(110, 10, 120, fieldText(t, sch::Category, "@s20"));
    band.text(240, 10, 283, fieldText(t, sch::Description, "@s40"));

    label(0, 26, 100, "Command");
    band.text(0, 36, kBodyWidth, fieldText(t, sch::Command, "@s80"));
    label(0, 52, 100, "Message");
    // The message is the band's only paragraph. The 18 points before the next caption at 80 hold
    // its first line, and any further lines push the rows below it down.
    band.paragraph(0, 62, kBodyWidth, t.memo(sch::MessageMemo));

    label(0, 80, 130, "Schedule Type");
    label(140, 80, 70, "Date");
    label(220, 80, 70, "Time");
    label(300, 80, 150, "Advance Warning");
    band.text(0, 90, 130, fieldText(t, sch::ScheduleType, "@s20"));
    band.text(140, 90, 75, fieldText(t, sch::Date, "@d3"));
    band.text(220, 90, 70, fieldText(t, sch::Time, "@t3"));
    // The warning date and time sit side by side under the one 150-point caption.
    band.text(300, 90, 75, fieldText(t, sch::AdvanceWarnDate, "@d3"));
    band.text(380, 90, 70, fieldText(t, sch::AdvanceWarnTime, "@t3"));

    constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
    // Relies on the seven weekday flags being numbered in a row from sch::Sunday in this order. At
    // 74-point steps Saturday's box starts at 444 and ends at 516.
    for (int d = 0; d < 7; ++d) {
        band.box(d * 74.0, 106, 72, kDays[static_cast<std::size_t>(d)], t.flag(sch::Sunday + d));
    }

    band.text(0, 122, 30, "Every", true, kLabel);
    band.text(30, 122, 40, fieldText(t, sch::Every, "@n6"));
    band.text(72, 122, 80, fieldText(t, sch::EveryType, "@s20"));
    constexpr std::array<const char*, 5> kOrdinals = {"1st", "2nd", "3rd", "4th", "Last"};
    // The same rule applies to the ordinal flags from sch::Every1st. At 38-point steps the Last
    // box ends at 338, clear of the Last Run caption at 350.
    for (int o = 0; o < 5; ++o) {
        band.box(150 + o * 38.0, 122, 36, kOrdinals[static_cast<std::size_t>(o)],
                 t.flag(sch::Every1st + o));
    }
    band.text(350, 122, 45, "Last Run:", true, kLabel);
    band.text(395, 122, 75, fieldText(t, sch::LastRunDate, "@d3"));
    band.text(470, 122, 53, fieldText(t, sch::LastRunTime, "@t3"));

    band.box(0, 138, 100, "Skip Next Time", t.flag(sch::SkipNextTime));
    band.box(110, 138, 50, "Alarm", t.flag(sch::Alarm));
    band.text(160, 138, kBodyWidth - 160, fieldText(t, sch::AlarmFile, "@s80"));
    band.box(0, 154, 190, "Warn if not run on specified date", t.flag(sch::Warn));
    band.box(200, 154, 220, "Give option to skip before performing", t.flag(sch::UserSkip));
    band.box(430, 154, 93, "Disabled", t.flag(sch::Disabled));
    // The rule at 172 closes the band and separates one task from the next.
    band.line(172, kBodyWidth);
    return band.build();
}

// The two full schedule reports share table, header and detail band. They differ only in the key,
// which sets the order the records are read in.
ReportDefinition scheduleByDateReport() {
    return {"Schedule",  "Schedule", scheduleOf, sch::KeyDate, titleBand("Schedule", {}),
            fullTaskBand};
}

ReportDefinition scheduleByCategoryReport() {
    return {"Schedule",  "Schedule", scheduleOf, sch::KeyCategory, titleBand("Schedule", {}),
            fullTaskBand};
}

// One 14-point row per task, with each value starting at the x given to its heading.
ReportDefinition briefScheduleReport() {
    return {"Schedule in Brief",
            "Schedule",
            scheduleOf,
            sch::KeyDate,
            titleBand("Schedule in Brief",
                      {{0, "Date"}, {70, "Time"}, {130, "Category"}, {250, "Description"}}),
            [](const Record& t) {
                return BandBuilder(14)
                    .text(0, 2, 68, fieldText(t, sch::Date, "@d6"))
                    .text(70, 2, 58, fieldText(t, sch::Time, "@t3"))
                    .text(130, 2, 118, fieldText(t, sch::Category, "@s20"))
                    .text(250, 2, kBodyWidth - 250, fieldText(t, sch::Description, "@s40"))
                    .build();
            }};
}

// One 14-point row per category, read in category key order.
ReportDefinition categoryListReport() {
    return {"Category List",
            "Categories",
            [](RecordStore& store) -> Table& { return store.categories(); },
            cat::KeyCategory,
            titleBand("Category List", {{0, "Category"}}),
            [](const Record& c) {
                return BandBuilder(14).text(0, 2, 200, fieldText(c, cat::Category, "@s20")).build();
            }};
}

// Rows come in the order of the done key. The Done box has no caption, and the priority is centred
// in the 36 points under its heading.
ReportDefinition toDoListReport() {
    return {"To Do...",
            "Todo",
            [](RecordStore& store) -> Table& { return store.todo(); },
            tdo::KeyDone,
            titleBand("To Do...", {{0, "Done"}, {40, "Priority"}, {90, "To Do"}}),
            [](const Record& item) {
                return BandBuilder(14)
                    .box(8, 2, 12, "", item.flag(tdo::Done))
                    .centred(40, 2, 36, fieldText(item, tdo::Priority, "@n2"))
                    .text(90, 2, kBodyWidth - 90, fieldText(item, tdo::Todo, "@s40"))
                    .build();
            }};
}

}  // namespace chronoly
