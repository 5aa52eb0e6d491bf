// Binary CLI files from anywhere through the layer-record reader: the scan, then every
// layer of the table into a slice, then every layer again without vectors.
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/win/CodePage.h"
#include "slicing/formats/CliFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    CliFormat format(size > 0 && (data[0] & 1));
    SliceLayerTable table;
    if (format.OpenRead(MFileName(path.c_str())) && format.ReadLayerTable(table)) {
        int count = 0;
        for (const auto& [z, entry] : table.layers) {
            if (++count > 10000)
                break;
            M2DSlice slice;
            if (format.SeekLayer(entry.position))
                format.ReadSlice(slice);
            SliceLayerData record;
            InitListContour(&record);
            if (format.SeekLayer(entry.position))
                format.ReadLayerContours(record, false);
            ClearListContour(&record);
        }
    }
    format.Close();
    return 0;
}
