// CLS slice files from anywhere, with up to two side files: the input is the main file,
// then after each "@@SIDE@@" the next side file ("side1.cls", "side2.cls" beside the main
// file). Read whole into a stack, then through the format adapter: the table, every layer
// into a slice and into a layer record.
#include <cstdint>
#include <string_view>

#include "SliceFormatFuzz.h"
#include "platform/win/CodePage.h"
#include "slicing/formats/ClsFileReader.h"
#include "slicing/formats/ClsFormat.h"
#include "slicing/layers/M2DSliceStack.h"

namespace {

struct Stack : M2DSliceStack {
    Stack() { SetCachingStrategy(M2DSliceStack::NoTempFiles); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const names[] = {"main.cls", "side1.cls", "side2.cls"};
    if (!fuzz::WriteSideFiles(std::string_view(reinterpret_cast<const char*>(data), size), names))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::SideFolder() + names[0]);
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
