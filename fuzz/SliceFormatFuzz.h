#pragma once
// What the slice-format fuzz targets share: a file opened through a format's layer-record
// reader, its scan, then every layer of the table (at most 10,000) into a slice and into a
// layer record.
#include <string>

#include "slicing/formats/MSliceFormat.h"
#include "slicing/layers/M2DSlice.h"

namespace fuzz {

inline void ReadEveryLayer(MSliceFormat& format, const std::wstring& path, bool withVectors)
{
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
                format.ReadLayerContours(record, withVectors);
            ClearListContour(&record);
        }
    }
    format.Close();
}

} // namespace fuzz
