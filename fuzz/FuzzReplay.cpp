// Runs fuzz targets over saved inputs, without libFuzzer: the test build links every target
// into this program (each entry renamed after its target) and CTest replays each target's
// seed corpus through it.
//
// Usage: CorvanFuzzReplay <target> <file or folder>...
// Folders are read recursively, in name order. The empty input runs first, as libFuzzer
// runs it. Each input is named before it runs, so a crash names the input that caused it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzReplayTargets.h"
#include "FuzzSupport.h"

#define X(name) extern "C" int CorvanFuzz_##name(const uint8_t* data, size_t size);
CORVAN_FUZZ_TARGETS
#undef X

namespace {

struct Target {
    const char* name;
    int (*entry)(const uint8_t*, size_t);
};

const Target kTargets[] = {
#define X(name) {#name, CorvanFuzz_##name},
    CORVAN_FUZZ_TARGETS
#undef X
};

bool Collect(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        inputs.push_back(path);
        return true;
    }
    if (!std::filesystem::is_directory(path, error))
        return false;
    std::vector<std::filesystem::path> found;
    for (std::filesystem::recursive_directory_iterator it(path, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error))
            found.push_back(it->path());
    }
    if (error)
        return false;
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...\n", argv[0]);
        return 2;
    }
    const Target* target = nullptr;
    for (const Target& t : kTargets) {
        if (std::strcmp(t.name, argv[1]) == 0)
            target = &t;
    }
    if (!target) {
        std::fprintf(stderr, "%s: no fuzz target \"%s\"\n", argv[0], argv[1]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i) {
        if (!Collect(argv[i], inputs)) {
            std::fprintf(stderr, "%s: cannot read the inputs at %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    // A corpus that went missing must not pass as a corpus that passed.
    if (inputs.empty()) {
        std::fprintf(stderr, "%s: no inputs for %s\n", argv[0], target->name);
        return 2;
    }
    const uint8_t none = 0;
    std::printf("%s: the empty input\n", target->name);
    std::fflush(stdout);
    target->entry(&none, 0);
    for (const std::filesystem::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
            return 2;
        }
        std::printf("%s: %s (%zu bytes)\n", target->name, path.c_str(), bytes.size());
        std::fflush(stdout);
        target->entry(bytes.empty() ? &none : reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::error_code ignored;
    std::filesystem::remove(fuzz::InputPath(), ignored);
    std::printf("%s: %zu inputs replayed\n", target->name, inputs.size() + 1);
    return 0;
}
