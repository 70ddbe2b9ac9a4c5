#pragma once
// What both benchmarks need around their measurements: a scratch folder,
// counts from the command line, and figures in readable units.

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace chronoly::bench {

[[noreturn]] inline void fail(const std::string& what) { throw std::runtime_error(what); }

inline double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

inline std::string humanBytes(std::uintmax_t bytes) {
    char text[32];
    if (bytes >= (1u << 20)) {
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    } else if (bytes >= (1u << 10)) {
        std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / (1 << 10));
    } else {
        std::snprintf(text, sizeof text, "%ju B", bytes);
    }
    return text;
}

inline std::string humanTime(double seconds) {
    char text[32];
    if (seconds >= 1) {
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    } else if (seconds >= 1e-3) {
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    }
    return text;
}

// A whole number from `min` to `max`, nothing else.
inline bool parseCount(const char* text, std::size_t min, std::size_t max, std::size_t* out) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || value < min || value > max) return false;
    *out = static_cast<std::size_t>(value);
    return true;
}

// The folder a run works in: the one the user named, or a new one below
// TMPDIR that goes again with the run. `prefix` names the new ones.
class WorkDir {
public:
    WorkDir(const std::string& requested, const std::string& prefix) {
        if (!requested.empty()) {
            path_ = std::filesystem::absolute(requested);
            std::filesystem::create_directories(path_);
            return;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) fail("Cannot make a directory like " + pattern);
        path_ = pattern;
        owned_ = true;
    }
    ~WorkDir() {
        std::error_code ec;
        if (owned_) std::filesystem::remove_all(path_, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    bool owned_ = false;
};

}  // namespace chronoly::bench
