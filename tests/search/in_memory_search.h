#pragma once
// What the search tests work on: a record store on a memory file system, a
// scripted prompter, a recording progress runner and the tag service.

#include "search/recording_progress.h"
#include "search/tag_service.h"
#include "store/file/memory_file_system.h"
#include "support/scripted_prompter.h"

namespace chronoly::testing_support {

struct InMemorySearch {
    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    ScriptedPrompter prompter;
    RecordStore store{prompter, registry};
    RecordingProgress progress;
    TagService tags{store, progress};
};

}  // namespace chronoly::testing_support
