#pragma once
// The manual pages chronoly(1) and chronolyctl(1) and the bash completion
// of chronolyctl, written from the tables the programs' --help prints, so
// that the three never say something else than the programs do.

#include <string>
#include <string_view>

namespace chronoly::docgen {

std::string chronolyManPage(std::string_view version);
std::string chronolyctlManPage(std::string_view version);
std::string chronolyctlCompletion();

// `text` for roff: backslashes and minus signs escaped, a line that would
// start with a control character guarded, blank lines as new paragraphs.
std::string roffText(std::string_view text);

}  // namespace chronoly::docgen
