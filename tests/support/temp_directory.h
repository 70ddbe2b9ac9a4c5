#pragma once
// A fresh directory under the test temp dir, removed with everything in it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace chronoly::testing_support {

class TempDirectory {
public:
    explicit TempDirectory(const std::string& name = "chronoly") {
        std::string pattern = ::testing::TempDir() + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            std::error_code ec;
            const auto canonical = std::filesystem::canonical(pattern, ec);
            path_ = ec ? pattern : canonical.string();
        }
    }
    ~TempDirectory() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    // Empty when the directory could not be made.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace chronoly::testing_support
