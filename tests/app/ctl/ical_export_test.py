"""chronolyctl export --ical, expanded by libraries of others.

Adds a table of tasks, one for every schedule type and its edge cases,
exports them, expands each event with python3-icalendar and python3-dateutil
as a calendar program would (DTSTART, RRULE and RDATE together) and compares
the first 50 occurrences with `chronolyctl next -n 50 --json`.

Chronoly's calendar makes every fourth year a leap year (1900 aside); from
29 February 2100 on its dates are not Gregorian, so occurrences are compared
up to then.

Usage: ical_export_test.py CHRONOLYCTL
"""

import datetime
import json
import subprocess
import sys
import tempfile

from dateutil import rrule
import icalendar

COUNT = 50
# 29 February 2100 is Chronoly's date only; 1 March 2100 the Gregorian one after 28 February.
CHRONOLY_PARTS = "2100-02-29"
CALENDARS_PART = datetime.datetime(2100, 3, 1)

# (what it shows, the options of `chronolyctl add`)
SCHEDULES = [
    ("once", ["--schedule", "Once", "--date", "2026-06-01", "--time", "10:00"]),
    ("task type None at 23:59:54.99",
     ["--type", "None", "--schedule", "Day of Week", "--days", "sat", "--date", "2026-01-03"]),
    ("weekdays, starting on one", ["--schedule", "Day of Week", "--days", "mon,thu",
                                   "--date", "2026-01-05", "--time", "08:15"]),
    ("weekdays, starting off them", ["--schedule", "Day of Week", "--days", "mon,thu",
                                     "--date", "2026-01-07", "--time", "08:15"]),
    ("no weekday ticked: every day", ["--schedule", "Day of Week", "--days", "none",
                                      "--date", "2026-02-27", "--time", "06:00"]),
    ("every weekday", ["--schedule", "Day of Week", "--days", "sun,mon,tue,wed,thu,fri,sat",
                       "--date", "2026-03-01", "--time", "12:00"]),
    ("1st Monday, month starting on one",
     ["--schedule", "Day of Month", "--days", "mon", "--ordinals", "1st",
      "--date", "2025-12-01", "--time", "09:00"]),
    ("first and third Monday", ["--schedule", "Day of Month", "--days", "mon",
                                "--ordinals", "1st,3rd", "--date", "2026-01-05", "--time", "09:00"]),
    ("last Friday, from a month of five",
     ["--schedule", "Day of Month", "--days", "fri", "--ordinals", "last",
      "--date", "2025-10-31", "--time", "17:00"]),
    ("2nd and 4th Tue and Wed, off to start",
     ["--schedule", "Day of Month", "--days", "tue,wed", "--ordinals", "2nd,4th",
      "--date", "2026-01-01", "--time", "10:30"]),
    ("4th and last together", ["--schedule", "Day of Month", "--days", "sun",
                               "--ordinals", "4th,last", "--date", "2026-02-01", "--time", "11:00"]),
    ("weekdays without an ordinal", ["--schedule", "Day of Month", "--days", "tue,fri",
                                     "--ordinals", "none", "--date", "2026-01-01", "--time", "07:45"]),
    ("first seven days, no weekday", ["--schedule", "Day of Month", "--days", "none",
                                      "--ordinals", "1st", "--date", "2026-01-03", "--time", "07:00"]),
    ("last 7 days, no weekday, off to start",
     ["--schedule", "Day of Month", "--days", "none", "--ordinals", "last",
      "--date", "2026-01-10", "--time", "07:00"]),
    ("no weekday and no ordinal: every day",
     ["--schedule", "Day of Month", "--days", "none", "--ordinals", "none",
      "--date", "2026-01-30", "--time", "07:00"]),
    ("monthly on the 15th", ["--schedule", "Monthly", "--date", "2026-01-15", "--time", "09:00"]),
    ("monthly from 31 January 2025", ["--schedule", "Monthly", "--date", "2025-01-31",
                                      "--time", "09:00"]),
    ("monthly from 31 January 2024", ["--schedule", "Monthly", "--date", "2024-01-31",
                                      "--time", "09:00"]),
    ("monthly from 29 January 2024", ["--schedule", "Monthly", "--date", "2024-01-29",
                                      "--time", "09:00"]),
    ("monthly from 30 November", ["--schedule", "Monthly", "--date", "2025-11-30",
                                  "--time", "09:00"]),
    ("yearly on 4 July", ["--schedule", "Yearly", "--date", "2026-07-04", "--time", "20:00"]),
    ("yearly from 29 February 2024", ["--schedule", "Yearly", "--date", "2024-02-29",
                                      "--time", "08:00"]),
    ("yearly on 31 December", ["--schedule", "Yearly", "--date", "2025-12-31", "--time", "23:59"]),
    ("every 90 minutes across midnight", ["--schedule", "Custom", "--every", "90", "--unit",
                                          "minute(s)", "--date", "2026-01-01", "--time", "23:00"]),
    ("every minute, with seconds", ["--schedule", "Custom", "--every", "1", "--unit", "minute(s)",
                                    "--date", "2026-01-01", "--time", "23:59:30"]),
    ("every 2 hours", ["--schedule", "Custom", "--every", "2", "--unit", "hour(s)",
                       "--date", "2026-01-01", "--time", "08:00"]),
    ("every 7 hours", ["--schedule", "Custom", "--every", "7", "--unit", "hour(s)",
                       "--date", "2026-01-01", "--time", "20:00"]),
    ("every 3 days", ["--schedule", "Custom", "--every", "3", "--unit", "day(s)",
                      "--date", "2026-02-27", "--time", "06:30"]),
    ("every 2 weeks", ["--schedule", "Custom", "--every", "2", "--unit", "week(s)",
                       "--date", "2026-01-07", "--time", "18:00"]),
    ("every 14 months from 15 Nov 2024",
     ["--schedule", "Custom", "--every", "14", "--unit", "month(s)",
      "--date", "2024-11-15", "--time", "09:00"]),
    ("every 2 months from 31 January", ["--schedule", "Custom", "--every", "2", "--unit",
                                        "month(s)", "--date", "2025-01-31", "--time", "09:00"]),
    ("every 12 months from 31 January", ["--schedule", "Custom", "--every", "12", "--unit",
                                         "month(s)", "--date", "2025-01-31", "--time", "09:00"]),
    ("every 4 years from 29 Feb 2024",
     ["--schedule", "Custom", "--every", "4", "--unit", "year(s)",
      "--date", "2024-02-29", "--time", "09:00"]),
    ("every 3 years from 29 Feb 2024",
     ["--schedule", "Custom", "--every", "3", "--unit", "year(s)",
      "--date", "2024-02-29", "--time", "09:00"]),
]


def run(program, *args):
    result = subprocess.run([program, *args], capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit(f"FAIL: chronolyctl {' '.join(args)}: {result.stderr}")
    return result.stdout


def expanded_occurrences(event, count):
    """The event's first `count` occurrences, as a calendar program gives them."""
    start = event.decoded("DTSTART")
    dates = rrule.rruleset()
    dates.rdate(start)
    if "RRULE" in event:
        dates.rrule(rrule.rrulestr(event["RRULE"].to_ical().decode(), dtstart=start))
    rdates = event.get("RDATE", [])
    for rdate in rdates if isinstance(rdates, list) else [rdates]:
        for value in rdate.dts:
            dates.rdate(value.dt)
    found = []
    for moment in dates:
        if moment >= CALENDARS_PART or len(found) == count:
            break
        found.append(moment)
    return found


def main():
    program = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        names = {}
        for name, options in SCHEDULES:
            task_id = run(program, "-C", scratch, "add", "--description", name, *options).strip()
            names[task_id] = name
        run(program, "-C", scratch, "add", "--description", "disabled", "--disabled")
        exported = run(program, "-C", scratch, "export", "--ical")
        calendar = icalendar.Calendar.from_ical(exported)
        events = {}
        for event in calendar.walk("VEVENT"):
            task_id = str(event["UID"]).split("-")[1]
            events[task_id] = event
        if set(events) != set(names):
            failures.append(f"events for tasks {sorted(events)}, wanted {sorted(names)}")
        for task_id, name in names.items():
            if task_id not in events:
                continue
            if str(events[task_id]["SUMMARY"]) != name:
                failures.append(f"{name}: SUMMARY is {events[task_id]['SUMMARY']}")
            wanted = expected_occurrences(program, scratch, task_id)
            got = expanded_occurrences(events[task_id], len(wanted))
            if got != wanted:
                first = next((i for i, (a, b) in enumerate(zip(got, wanted)) if a != b),
                             min(len(got), len(wanted)))
                failures.append(
                    f"{name}: occurrence {first + 1} differs: "
                    f"calendar {got[first] if first < len(got) else 'none'}, "
                    f"chronolyctl next {wanted[first] if first < len(wanted) else 'none'}\n"
                    f"    {exported_event(exported, task_id)}")
        for failure in failures:
            print("FAIL:", failure)
        print(f"{len(names) - len(failures)} of {len(names)} schedules expand as chronolyctl next")
    return 1 if failures else 0


def expected_occurrences(program, folder, task_id):
    moments = []
    for occurrence in json.loads(run(program, "-C", folder, "next", task_id,
                                     "-n", str(COUNT), "--json")):
        if occurrence["date"] >= CHRONOLY_PARTS:
            break
        date = datetime.date.fromisoformat(occurrence["date"])
        # Calendars keep whole seconds; a missing time is the day's start.
        clock = (occurrence["time"] or "00:00:00")[:8]
        moments.append(datetime.datetime.combine(date, datetime.time.fromisoformat(clock)))
    return moments


def exported_event(exported, task_id):
    for block in exported.split("BEGIN:VEVENT")[1:]:
        if f"UID:task-{task_id}-" in block:
            return block.split("END:VEVENT")[0].strip().replace("\r\n", "\n    ")
    return ""


if __name__ == "__main__":
    sys.exit(main())
