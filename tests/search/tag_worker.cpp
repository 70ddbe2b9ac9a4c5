// Another copy of the program for the tag sharing test: in the directory
// given, sets, clears or asks about one schedule tag and prints the answer.
//
//   tag_worker DIR set ID | clear ID | tagged ID

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/prompter.h"
#include "search/tag_service.h"

int main(int argc, char** argv) {
    using namespace chronoly;
    if (argc != 4 || chdir(argv[1]) != 0) return 2;
    const std::string command = argv[2];
    const auto id = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    DefaultAnswerPrompter prompter;
    RecordStore store(prompter);
    ImmediateProgressRunner progress;
    TagService tags(store, progress);
    bool answer = false;
    if (command == "set") answer = *runToCompletion(tags.setTag(kScheduleTags, id, argv[3]));
    if (command == "clear") answer = *runToCompletion(tags.clearTag(kScheduleTags, id));
    if (command == "tagged") answer = *runToCompletion(tags.isTagged(kScheduleTags, id));
    std::printf("%s\n", answer ? "yes" : "no");
    return prompter.shown.empty() ? 0 : 1;
}
