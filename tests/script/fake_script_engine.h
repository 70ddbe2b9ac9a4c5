#pragma once
// A script executor on stand-ins, for tests that need one: the program
// starter, the windows (or real ones), the keys and the message bus are
// fakes whose records the test reads.

#include "fake_script_services.h"
#include "recording_key_injector.h"
#include "script/script_executor.h"

namespace chronoly::testing {

struct FakeScriptEngine {
    FakeScriptEngine(RecordStore& store, const Clock& clock, WindowSystem* realWindows = nullptr)
        : executor({store, clock, starter, realWindows ? *realWindows : windows, keys, commands}) {}

    FakeProgramStarter starter;
    FakeWindowSystem windows;
    RecordingKeyInjector injector;
    FakeKeyboardLayout layout;
    KeyPlayer keys{injector, layout};
    FakeApplicationCommands commands;
    ScriptExecutor executor;
};

}  // namespace chronoly::testing
