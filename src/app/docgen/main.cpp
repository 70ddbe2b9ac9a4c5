// Writes the manual pages and the bash completion into a folder, at build
// time: chronoly-docgen DIR VERSION.
#include <fstream>
#include <iostream>
#include <string>

#include "app/docgen/manual_pages.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: chronoly-docgen DIR VERSION\n";
        return 2;
    }
    const std::string dir = argv[1];
    const std::string version = argv[2];
    // Every file's text is built before any file is written, so all three generators run even when
    // the folder later turns out to be unwritable.
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"chronoly.1", chronoly::docgen::chronolyManPage(version)},
        {"chronolyctl.1", chronoly::docgen::chronolyctlManPage(version)},
        {"chronolyctl.bash-completion", chronoly::docgen::chronolyctlCompletion()},
    };
    for (const auto& file : files) {
        std::ofstream out(dir + "/" + file.name, std::ios::binary | std::ios::trunc);
        out << file.text;
        // Closing flushes the stream, so a failed write or a path that could not be opened shows
        // in the state checked next; the first failure stops the remaining files.
        out.close();
        if (!out) {
            std::cerr << "chronoly-docgen: cannot write " << dir << "/" << file.name << "\n";
            return 1;
        }
    }
    return 0;
}
