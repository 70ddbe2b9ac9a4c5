#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "app/ctl/commands.h"
#include "app/ctl/json_text.h"
#include "app/ctl/output.h"
#include "app/ctl/schedule_store.h"
#include "script/step_actions.h"
#include "store/file/key_encoding.h"
#include "store/layout/packed_decimal.h"
#include "store/layout/tables.h"
#include "store/records/integrity.h"

namespace chronoly::ctl {

namespace {

// One field a kind of step uses, under the name the listing gives it.
struct StepField {
    std::string_view name;
    scr::Field field;
};

struct StepKind {
    std::string_view option;  // what `script add` takes it from
    std::string_view action;  // its SCR:ACTION, as the player compares it
    std::span<const StepField> fields;
};

constexpr std::array<StepField, 1> kKeysFields = {{{"keys", scr::Keystrokes}}};
constexpr std::array<StepField, 2> kWaitFields = {
    {{"seconds", scr::SecondsToWait}, {"window", scr::WaitForWindow}}};
constexpr std::array<StepField, 1> kFocusFields = {{{"window", scr::FocusOnWindow}}};
constexpr std::array<StepField, 3> kDdeFields = {{{"application", scr::DdeApplicationName},
                                                  {"topic", scr::DdeApplicationTopic},
                                                  {"command", scr::DdeCommand}}};

constexpr std::array<StepKind, 5> kStepKinds = {{
    {"--keys", step_action::kSendKeystrokes, kKeysFields},
    {"--wait", step_action::kWait, kWaitFields},
    {"--focus", step_action::kSetFocus, kFocusFields},
    {"--dde", step_action::kDde, kDdeFields},
    {"--close", step_action::kCloseProgram, {}},
}};

// "--keys, --wait, --focus, --dde or --close"
std::string stepOptionList() {
    std::string text;
    for (std::size_t i = 0; i < kStepKinds.size(); ++i) {
        if (i > 0) text += i + 1 == kStepKinds.size() ? " or " : ", ";
        text += kStepKinds[i].option;
    }
    return text;
}

// The player ignores trailing blanks but not case, so an action of any
// other spelling is a step it refuses to play; such a step is listed with
// its action alone.
const StepKind* kindOfAction(std::string_view action) {
    const auto it = std::find_if(kStepKinds.begin(), kStepKinds.end(),
                                 [&](const StepKind& k) { return k.action == action; });
    return it == kStepKinds.end() ? nullptr : &*it;
}

const FieldLayout& fieldLayout(scr::Field field) {
    return scriptingTable().fields[static_cast<std::size_t>(field)];
}

// The largest value a packed-decimal field of the table holds.
std::int64_t largestOf(scr::Field field) { return packedDecimalLimit(fieldLayout(field).size); }

enum class Form { List, Add, Remove };

// The operands the parser collected, read by subcommand: `script ID`,
// `script add ID` (with TOPIC and COMMAND after it for --dde) and `script
// remove ID SEQUENCE`.
struct ScriptArguments {
    Form form = Form::List;
    std::string id;
    std::string sequence;                  // remove
    std::vector<std::string> ddeOperands;  // add --dde: TOPIC, COMMAND
};

bool isStepOption(std::string_view option) {
    return option == "--window" ||
           std::any_of(kStepKinds.begin(), kStepKinds.end(),
                       [&](const StepKind& k) { return k.option == option; });
}

// Sorts the operands out; the usage problem, or an empty text.
std::string readArguments(const CommandLine& line, ScriptArguments* args) {
    std::vector<std::string> rest = line.operands;
    const std::string first = rest.empty() ? std::string() : rest.front();
    if (first == "add" || first == "remove") {
        args->form = first == "add" ? Form::Add : Form::Remove;
        rest.erase(rest.begin());
    }
    const std::string_view subcommand = args->form == Form::Add      ? "'script add'"
                                        : args->form == Form::Remove ? "'script remove'"
                                                                     : "listing the steps";
    for (const auto& [option, value] : line.options) {
        const bool fits = option == "--json" ? args->form == Form::List
                                             : isStepOption(option) && args->form == Form::Add;
        if (!fits) return "option " + option + " does not go with " + std::string(subcommand);
    }

    if (rest.empty()) return "missing ID";
    args->id = rest.front();
    rest.erase(rest.begin());
    if (args->form == Form::Remove) {
        if (rest.empty()) return "missing SEQUENCE";
        args->sequence = rest.front();
        rest.erase(rest.begin());
    }
    // The parser has taken APPLICATION as --dde's value; TOPIC and COMMAND
    // come after it as operands.
    if (args->form == Form::Add && line.has("--dde")) {
        if (rest.size() < 2) return "option --dde needs APPLICATION TOPIC COMMAND";
        args->ddeOperands.assign(rest.begin(), rest.begin() + 2);
        rest.erase(rest.begin(), rest.begin() + 2);
    }
    if (!rest.empty()) return "unexpected argument '" + rest.front() + "'";
    return {};
}

class StepOptions {
public:
    explicit StepOptions(Record& step) : step_(step) {}

    const std::string& problem() const { return problem_; }
    bool ok() const { return problem_.empty(); }

    // `what` names the value in messages: "--keys", "--dde TOPIC".
    void text(std::string_view what, const std::string& value, scr::Field field,
              bool blankAllowed) {
        if (!ok()) return;
        const FieldLayout& layout = fieldLayout(field);
        // Cut short, keystrokes or a window title would do something else
        // than asked; refused rather than stored.
        if (value.size() > layout.size) {
            fail(tooLongText(what, value.size(), layout.size));
            return;
        }
        // The player skips an empty text and no window has an empty title,
        // so such a step would do nothing.
        if (!blankAllowed && withoutTrailingBlanks(value).empty()) {
            fail(std::string(what) + " cannot be blank");
            return;
        }
        step_.setText(field, value);
    }

    void seconds(const std::string& value) {
        if (!ok()) return;
        const std::int64_t most = largestOf(scr::SecondsToWait);
        if (const std::optional<std::int64_t> n = parseWholeNumber(value, 0, most)) {
            step_.setNumber(scr::SecondsToWait, *n);
        } else {
            fail("bad --wait '" + value + "' (a whole number from 0 to " + std::to_string(most) +
                 ")");
        }
    }

    void fail(std::string problem) {
        if (ok()) problem_ = std::move(problem);
    }

private:
    Record& step_;
    std::string problem_;
};

// Fills `step` (a cleared record) with the kind of step the options give
// and that kind's fields; the usage problem, or an empty text.
std::string stepFromOptions(const CommandLine& line, const ScriptArguments& args, Record& step) {
    const StepKind* kind = nullptr;
    std::size_t given = 0;
    for (const auto& [option, value] : line.options) {
        for (const StepKind& k : kStepKinds) {
            if (k.option != option) continue;
            kind = &k;
            ++given;
        }
    }
    // A second kind, or the same one twice, is most likely a second step
    // meant to be added; taking just one of them would lose the other.
    if (given == 0) return "no step given (one of " + stepOptionList() + ")";
    if (given > 1) return "one step at a time: give one of " + stepOptionList();
    if (line.has("--window") && kind->option != "--wait") return "--window needs --wait";

    step.setText(scr::Action, kind->action);
    StepOptions o(step);
    const std::string value = line.value(kind->option).value_or("");
    if (kind->option == "--keys") {
        o.text("--keys", value, scr::Keystrokes, false);
    } else if (kind->option == "--wait") {
        o.seconds(value);
        if (const std::optional<std::string> window = line.value("--window")) {
            o.text("--window", *window, scr::WaitForWindow, true);
        }
    } else if (kind->option == "--focus") {
        o.text("--focus", value, scr::FocusOnWindow, false);
    } else if (kind->option == "--dde") {
        o.text("--dde APPLICATION", value, scr::DdeApplicationName, false);
        // A conversation may be opened on any topic the server offers.
        o.text("--dde TOPIC", args.ddeOperands.at(0), scr::DdeApplicationTopic, true);
        o.text("--dde COMMAND", args.ddeOperands.at(1), scr::DdeCommand, false);
    }
    return o.problem();
}

// Positions `scripting` at the first (or, with `last`, past the last) step
// of task `id`.
bool positionAtTaskSteps(Table& scripting, std::int64_t id, bool last) {
    Record probe = scripting.newRecord();
    probe.setNumber(scr::Id, id);
    setKeyComponentExtreme(scriptingTable().keys[scr::KeyId], 1, last, probe);
    return scripting.positionAtKeyValue(scr::KeyId, probe);
}

// The steps of task `id` in playing order, appended. False when a read
// failed; the store's error tells why.
bool readTaskSteps(Table& scripting, std::int64_t id, std::vector<Record>* steps) {
    if (!positionAtTaskSteps(scripting, id, false)) return false;
    Record step = scripting.newRecord();
    while (scripting.next(step)) {
        if (step.number(scr::Id) != id) return true;
        steps->push_back(step);
    }
    return scripting.store().error().code == err::kRecordNotAvailable;
}

// The highest sequence among task `id`'s steps, 0 when it has none; nullopt
// when the read failed.
std::optional<std::int64_t> highestSequence(Table& scripting, std::int64_t id) {
    Record step = scripting.newRecord();
    if (positionAtTaskSteps(scripting, id, true)) {
        if (scripting.previous(step)) {
            return step.number(scr::Id) == id ? step.number(scr::Sequence) : 0;
        }
        if (scripting.store().error().code == err::kRecordNotAvailable) return 0;
    }
    return std::nullopt;
}

// The schedule is opened and task `id` read first, so that a task that is
// not there ends the command before the Scripting table is touched.
int openScriptOf(StoreSession& session, const CommandLine& line, std::int32_t id,
                 std::ostream& err) {
    int code = openSchedule(session, line, MissingFile::Refuse, err);
    if (code != exit_code::kSuccess) return code;
    Record task = session.schedule().newRecord();
    code = readTask(session, line, id, &task, err);
    if (code != exit_code::kSuccess) return code;
    return session.use(line, session.store().scripting(), err);
}

void printStepLines(std::ostream& out, const std::vector<Record>& steps) {
    std::vector<std::vector<std::string>> rows;
    for (const Record& step : steps) {
        const std::string action = step.text(scr::Action);
        std::string details;
        if (const StepKind* kind = kindOfAction(action)) {
            for (const StepField& f : kind->fields) {
                const std::string value = fieldLayout(f.field).isText()
                                              ? step.text(f.field)
                                              : std::to_string(step.number(f.field));
                if (value.empty()) continue;  // a Wait for no window, a topic left blank
                if (!details.empty()) details += "  ";
                details += std::string(f.name) + "=" + escapedForLine(value);
            }
        }
        rows.push_back({std::to_string(step.number(scr::Sequence)), escapedForLine(action),
                        std::move(details)});
    }
    if (!rows.empty()) printColumns(out, {{"SEQUENCE", true}, {"ACTION"}, {"DETAILS"}}, rows);
}

void printStepJson(std::ostream& out, const std::vector<Record>& steps) {
    std::vector<std::string> objects;
    for (const Record& step : steps) {
        const std::string action = step.text(scr::Action);
        JsonObject object;
        object.number("sequence", step.number(scr::Sequence)).text("action", action);
        if (const StepKind* kind = kindOfAction(action)) {
            for (const StepField& f : kind->fields) {
                if (fieldLayout(f.field).isText()) {
                    object.text(f.name, step.text(f.field));
                } else {
                    object.number(f.name, step.number(f.field));
                }
            }
        }
        objects.push_back(object.str());
    }
    out << jsonArray(objects) << '\n';
}

int listSteps(StoreSession& session, const CommandLine& line, std::int32_t id, std::ostream& out,
              std::ostream& err) {
    const int code = openScriptOf(session, line, id, err);
    if (code != exit_code::kSuccess) return code;
    std::vector<Record> steps;
    if (!readTaskSteps(session.store().scripting(), id, &steps)) {
        return failure(line, "cannot read the script: " + session.errorText(), err);
    }
    if (line.has("--json")) {
        printStepJson(out, steps);
    } else {
        printStepLines(out, steps);
    }
    return exit_code::kSuccess;
}

// Attempts at a new sequence number before giving up: each one that fails
// on a duplicate key lost the number to another copy of the program.
constexpr int kAddAttempts = 3;

int addStep(StoreSession& session, const CommandLine& line, std::int32_t id, Record step,
            std::ostream& out, std::ostream& err) {
    int code = openScriptOf(session, line, id, err);
    if (code != exit_code::kSuccess) return code;

    RecordStore& store = session.store();
    Table& scripting = store.scripting();
    const std::int64_t mostSequence = largestOf(scr::Sequence);
    for (int attempt = 1;; ++attempt) {
        // Both tables, so that the task cannot be removed (and its script
        // with it) between the check below and the add.
        if (!store.beginTransaction({&session.schedule(), &scripting})) {
            return failure(line, "cannot lock the script: " + session.errorText(), err);
        }
        Record task = session.schedule().newRecord();
        code = readTask(session, line, id, &task, err);
        if (code != exit_code::kSuccess) {
            store.rollBack();
            return code;
        }
        const std::optional<std::int64_t> highest = highestSequence(scripting, id);
        if (!highest) {
            store.saveErrorAndRollBack();
            return failure(line, "cannot read the script: " + session.errorText(), err);
        }
        if (*highest >= mostSequence) {
            store.rollBack();
            return failure(line,
                           "task " + std::to_string(id) + " has no room for another step (step " +
                               std::to_string(*highest) + " is the last number there is)",
                           err);
        }
        step.setNumber(scr::Id, id);
        step.setNumber(scr::Sequence, *highest + 1);
        if (scripting.add(step) && store.commit()) {
            out << *highest + 1 << '\n';
            return exit_code::kSuccess;
        }
        const bool taken = store.error().code == err::kDuplicateKey;
        store.saveErrorAndRollBack();
        if (!taken || attempt == kAddAttempts) {
            return failure(line, "the step was not added: " + session.errorText(), err);
        }
        store.savedError().clear();
    }
}

int removeStep(StoreSession& session, const CommandLine& line, std::int32_t id,
               std::int64_t sequence, std::ostream& err) {
    const int code = openScriptOf(session, line, id, err);
    if (code != exit_code::kSuccess) return code;

    Table& scripting = session.store().scripting();
    Record probe = scripting.newRecord();
    probe.setNumber(scr::Id, id);
    probe.setNumber(scr::Sequence, sequence);
    Record step = scripting.newRecord();
    const bool found = scripting.positionAtKeyValue(scr::KeyId, probe) && scripting.next(step) &&
                       step.number(scr::Id) == id && step.number(scr::Sequence) == sequence;
    const std::string name = "step " + std::to_string(sequence) + " of task " + std::to_string(id);
    if (!found) {
        const int readCode = session.store().error().code;
        if (readCode != 0 && readCode != err::kRecordNotAvailable) {
            return failure(line, "cannot read the script: " + session.errorText(), err);
        }
        return failure(line, "no " + name, err);
    }
    // The guarded delete locks and re-reads the step; what went wrong it
    // has told through the prompter.
    const std::optional<int> removed =
        runToCompletion(removeScriptingRecord(session.store(), step));
    if (const std::optional<std::string>& halt = session.store().haltRequested()) {
        return failure(line, *halt, err);
    }
    if (removed != 0) return failure(line, name + " was not removed", err);
    return exit_code::kSuccess;
}

}  // namespace

int runScript(const CommandLine& line, const Clock& /*clock*/, std::ostream& out,
              std::ostream& err) {
    ScriptArguments args;
    std::string problem = readArguments(line, &args);
    if (!problem.empty()) return usageError(*line.command, problem, err);
    const std::optional<std::int32_t> id = parseTaskId(args.id);
    if (!id) {
        return usageError(*line.command, "bad task ID '" + args.id + "' (a whole number from 1)",
                          err);
    }

    // Every argument is judged before any file is opened.
    switch (args.form) {
        case Form::List: {
            StoreSession session(err);
            return listSteps(session, line, *id, out, err);
        }
        case Form::Add: {
            Record step(scriptingTable());
            problem = stepFromOptions(line, args, step);
            if (!problem.empty()) return usageError(*line.command, problem, err);
            StoreSession session(err);
            return addStep(session, line, *id, step, out, err);
        }
        case Form::Remove: {
            const std::optional<std::int64_t> sequence =
                parseWholeNumber(args.sequence, 1, largestOf(scr::Sequence));
            if (!sequence) {
                return usageError(*line.command,
                                  "bad sequence '" + args.sequence + "' (a whole number from 1)",
                                  err);
            }
            StoreSession session(err);
            return removeStep(session, line, *id, *sequence, err);
        }
    }
    return exit_code::kFailure;
}

}  // namespace chronoly::ctl
