#pragma once

#include <string>
#include <string_view>

namespace chronoly {

// Starts a program or opens a document. The result keeps the old
// start-call convention: 32 or more is success, below 32 a failure code.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // `directory` empty: the current folder.
    virtual int start(std::string_view command, const std::string& directory) const = 0;
};

}  // namespace chronoly
