#pragma once
// Sony SCDB slice data: one layer per file, named by its extension (".007" is layer 7): a
// 1024-byte header (block counts, the layer's box and centre, its Z and thickness) and one
// layer record of 32-byte blocks whose sub-records hold the contours and hatch polylines
// as 3D float points, big-endian throughout. Import cannot read it (no layer table); the
// layer reader follows an index file's "$m" line to a layer file in the same folder.
#include <cstdint>
#include <string>

#include "slicing/formats/MSliceFormat.h"

class SCDBFormat : public MSliceFormat {
public:
    static constexpr int32_t HEADER_BYTES = 1024;

    bool OpenRead(const MFileName& name) override;
    // A new file (an existing one emptied), open for reading and writing.
    bool OpenWrite(const MFileName& name) override;
    // When writing: the header first, so that it carries the last layer's values.
    bool Close() override;
    bool ReadHeader() override { return true; }
    bool ReadLayerTable(SliceLayerTable&) override { return false; }
    // At the index file's "$m" line (six numbers, then a layer file's bare name, read from
    // the index file's folder): that file's sub-records, closed ones as contours, open ones
    // as runs of kind 1. A name with a folder in it, or beyond 256 characters, fails.
    bool ReadLayerContours(SliceLayerData& layer, bool mode) override;
    bool FinishWrite() { return false; }

    // The header at offset 0, then the file's end.
    bool WriteHeader();
    // The layer record behind the header (written first when the file is shorter): the
    // contours with points, their first point repeated, then the touching segments of each
    // run as one polyline (runs of kind 2 left out). False, nothing written, when the file's
    // extension is not a decimal number.
    bool WriteLayer(SliceLayerData& layer, int32_t unused, bool unused2);

    // The header's bytes from the members.
    std::string HeaderBytes() const;

private:
    MFileName m_fileName;
    int32_t m_recordBlocks = 0;
    double m_min[3] = {3.4028234663852886e38, 3.4028234663852886e38, 3.4028234663852886e38};
    double m_max[3] = {-3.4028234663852886e38, -3.4028234663852886e38, -3.4028234663852886e38};
    int32_t m_contourCount = 0;
    int32_t m_polylineCount = 0;
    double m_layerZ = 0;
    double m_thickness = 0;
};
