// CLS slice files from anywhere, with up to two side files: the input is the main file,
// then after each "@@SIDE@@" the next side file ("side1.cls", "side2.cls" beside the main
// file). Read whole into a stack, then through the format adapter: the table, every layer
// into a slice and into a layer record.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "SliceFormatFuzz.h"
#include "platform/win/CodePage.h"
#include "slicing/formats/ClsFileReader.h"
#include "slicing/formats/ClsFormat.h"
#include "slicing/layers/M2DSliceStack.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        std::string f = "/tmp/corvan-fuzz-cls-" + std::to_string(getpid());
        mkdir(f.c_str(), 0700);
        return f + "/";
    }();
    return folder;
}

bool Write(const std::string& path, std::string_view bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

struct Stack : M2DSliceStack {
    Stack() { SetCachingStrategy(M2DSliceStack::NoTempFiles); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view separator = "@@SIDE@@";
    const char* names[] = {"main.cls", "side1.cls", "side2.cls"};
    for (int k = 0; k < 3; ++k) {
        const size_t cut = k < 2 ? input.find(separator) : std::string_view::npos;
        if (!Write(Folder() + names[k], input.substr(0, cut)))
            return 0;
        input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + separator.size());
    }
    const std::wstring path = hvn::win::Utf8ToWide(Folder() + names[0]);
    {
        MFile file;
        if (file.OPEN_READ(MFileName(path.c_str()))) {
            Stack stack;
            MCLSliceFileReader reader(file, &stack);
            reader.ReadClsFile();
        }
    }
    ClsFormat format;
    fuzz::ReadEveryLayer(format, path, true);
    return 0;
}
