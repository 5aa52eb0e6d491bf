#pragma once
// The machine format's SLC files beside the slice-file class: a text header ended by
// CR LF 0x1A, a 256-byte reserved block, a sampling table of layer thicknesses, then per
// layer its Z and its boundaries as float32 vertex lists, ended by a record whose boundary
// count is 0xFFFFFFFF. Values are millimetres or, when the header says "INCH" anywhere,
// inches; little-endian.
#include <cstdint>
#include <string>
#include <vector>

#include "slicing/formats/MSliceFormat.h"

class SlcFormat : public MSliceFormat {
public:
    // The sampling table counts its entries in one byte.
    static constexpr size_t MAX_SAMPLING_ENTRIES = 255;

    bool OpenRead(const MFileName& name) override;
    // A new file (an existing one emptied), open for reading and writing.
    bool OpenWrite(const MFileName& name) override;
    // Reading: closes. Writing: the finished file, header and sampling table in front of
    // what was written, built in an exclusively created file beside the target and put in
    // its place only when whole.
    bool Close() override;
    // Finds the header's end within the header's room and the unit ("INCH" in any letter
    // case before it: 254000 units a file unit, else 10000); leaves the file at the
    // sampling table.
    bool ReadHeader() override;
    // One entry per layer block with boundaries (a block without any gets none). False for a
    // missing header end, a count beyond the bytes left or 2^31 boundaries or more, a file
    // that ends before its terminating record, a value that does not fit, or a cancel.
    bool ReadLayerTable(SliceLayerTable& table) override;
    // The layer block at the current position: each boundary's vertices as a run of
    // segments, closed contours where a boundary's last vertex repeats its first, open runs
    // of kind 0 otherwise.
    bool ReadLayerContours(SliceLayerData& layer, bool mode) override;

    // Appends one layer block: contours as boundaries (outer ones counter-clockwise, closed
    // ones with their first point repeated; contours without points left out), every whole
    // segment of the runs as a boundary of two vertices. The Z field is the layer's Z
    // whatever `writeZ` says: a block without one could not be read.
    bool WriteLayer(SliceLayerData& layer, int32_t unused, bool writeZ);
    // The layers last-written first, through an exclusively created file beside the target;
    // then open for update at its end, the heights in file order.
    bool FinishWrite();
    // The terminating record: the top of the last layer (its Z plus the last thickness).
    bool WriteFooter() override;

    // The header text, its end bytes and the reserved block.
    std::string HeaderText() const;
    // The count byte and the entries (Z, thickness, 0, 0) of each change of thickness
    // between consecutive layers; count 0 under two layers. At most MAX_SAMPLING_ENTRIES
    // (the rest are reported and left out).
    std::string SamplingTable() const;

private:
    float Scale() const { return float(m_unitsPerMillimetre); }

    MFileName m_fileName;
    std::vector<int32_t> m_layerZs;
    // min x, min y, min z, max x, max y, max z
    int32_t m_extents[6] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
};
