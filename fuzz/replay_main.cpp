// Runs the fuzz target once over every saved input, without libFuzzer, so
// that each build (plain, sanitized, any compiler) replays the corpus as an
// ordinary test and a fixed bug stays fixed.
//
// Usage: record_file_replay PATH...   (files, or directories of files)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool readFile(const fs::path& path, std::vector<std::uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::directory_iterator(arg, ec)) {
                if (entry.is_regular_file()) inputs.push_back(entry.path());
            }
        } else if (fs::is_regular_file(arg, ec)) {
            inputs.push_back(arg);
        }
        if (ec) {
            std::fprintf(stderr, "Cannot read %s: %s\n", argv[i], ec.message().c_str());
            return 1;
        }
    }
    // A stable order, so that a failure names the same input on every run.
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        // An empty or misnamed corpus would otherwise pass without testing.
        std::fprintf(stderr, "No inputs found\n");
        return 1;
    }
    for (const fs::path& path : inputs) {
        std::vector<std::uint8_t> bytes;
        if (!readFile(path, &bytes)) {
            std::fprintf(stderr, "Cannot read %s\n", path.c_str());
            return 1;
        }
        // Named before it runs: if the input crashes, the log says which.
        std::fprintf(stderr, "%s\n", path.filename().c_str());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("Replayed %zu inputs\n", inputs.size());
    return 0;
}
