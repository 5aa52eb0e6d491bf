// Machine slice files from anywhere through a format's layer-record reader: the scan, then
// every layer of the table into a slice, then every layer again without vectors. The binary
// CLI reader unless SLICE_FORMAT_SSL, SLICE_FORMAT_FS, SLICE_FORMAT_SLI or SLICE_FORMAT_SLC names another
// format.
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "SliceFormatFuzz.h"
#include "platform/win/CodePage.h"
#include "slicing/formats/CliFormat.h"
#include "slicing/formats/FSFormat.h"
#include "slicing/formats/SlcFormat.h"
#include "slicing/formats/SliFormat.h"
#include "slicing/formats/SslFormat.h"

namespace {

std::unique_ptr<MSliceFormat> MakeFormat(const uint8_t* data, size_t size)
{
#if defined(SLICE_FORMAT_SSL)
    (void)data;
    (void)size;
    return std::make_unique<SslFormat>();
#elif defined(SLICE_FORMAT_FS)
    (void)data;
    (void)size;
    return std::make_unique<FSFormat>();
#elif defined(SLICE_FORMAT_SLI)
    (void)data;
    (void)size;
    return std::make_unique<SliFormat>();
#elif defined(SLICE_FORMAT_SLC)
    (void)data;
    (void)size;
    return std::make_unique<SlcFormat>();
#else
    return std::make_unique<CliFormat>(size > 0 && (data[0] & 1));
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    const std::unique_ptr<MSliceFormat> made = MakeFormat(data, size);
    MSliceFormat& format = *made;
    fuzz::ReadEveryLayer(format, path, false);
    return 0;
}
