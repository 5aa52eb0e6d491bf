#pragma once
// What the slice-format fuzz targets share: a file opened through a format's layer-record
// reader, its scan, then every layer of the table (at most 10,000) into a slice and into a
// layer record.
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "FuzzSupport.h"
#include "slicing/formats/MSliceFormat.h"
#include "slicing/layers/M2DSlice.h"

namespace fuzz {

// A private folder per process for targets whose input is several files side by side.
inline const std::string& SideFolder()
{
    static const std::string folder = [] {
        std::string f = ScratchFolder() + "side";
        mkdir(f.c_str(), 0700);
        return f + "/";
    }();
    return folder;
}

inline bool WriteBytes(const std::string& path, std::string_view bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Cuts the input at each "@@SIDE@@" into the files `names` (the last takes the rest) in
// the side folder.
template <size_t N>
bool WriteSideFiles(std::string_view input, const char* const (&names)[N])
{
    constexpr std::string_view separator = "@@SIDE@@";
    for (size_t k = 0; k < N; ++k) {
        const size_t cut = k + 1 < N ? input.find(separator) : std::string_view::npos;
        if (!WriteBytes(SideFolder() + names[k], input.substr(0, cut)))
            return false;
        input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + separator.size());
    }
    return true;
}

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
