// SCDB slice data from anywhere: the input is the index file, then after "@@SIDE@@" the
// layer file it may name ("layer.001" beside it). Read through the format's layer-record
// reader, as the layer import does.
#include <cstdint>
#include <string_view>

#include "SliceFormatFuzz.h"
#include "platform/win/CodePage.h"
#include "slicing/formats/SCDBFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const names[] = {"index.scdb", "layer.001"};
    if (!fuzz::WriteSideFiles(std::string_view(reinterpret_cast<const char*>(data), size), names))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::SideFolder() + names[0]);
    SCDBFormat format;
    if (format.OpenRead(MFileName(path.c_str()))) {
        SliceLayerData record;
        InitListContour(&record);
        format.ReadLayerContours(record, true);
        ClearListContour(&record);
    }
    format.Close();
    return 0;
}
