#pragma once
// F&S slice files: per layer a 128-byte header tagged "F&S2.1" (record and item counts per
// record kind, bounds and height), polyline records starting "XX" (closed contours and open
// polylines as float pairs, hatch segments as 16-bit triples) and an end record. File
// coordinates are fortieths of a millimetre, heights millimetres, little-endian.
#include <cstdint>

#include "slicing/formats/MSliceFormat.h"

class FSFormat : public MSliceFormat {
public:
    // The largest record the writer makes of a hatch run, in values (four a segment).
    static constexpr size_t MAX_RECORD_VALUES = 30000;

    FSFormat();

    bool OpenRead(const MFileName& name) override;
    // A new file (an existing one emptied), open for reading and writing.
    bool OpenWrite(const MFileName& name) override;
    bool Close() override;
    bool ReadHeader() override { return true; }
    // One entry per layer header; a record type other than a header, a polyline record or
    // an end record ends the data. False for a broken or unknown polyline record, a count
    // beyond the bytes left, or a cancel.
    bool ReadLayerTable(SliceLayerTable& table) override;
    // The layer whose header is at the current position, its records up to its end record
    // (whatever the header's count, which keeps only 16 bits): contours of kind 0 and 1
    // (the last read first), open polylines and hatch segments as vector runs.
    bool ReadLayerContours(SliceLayerData& layer, bool mode) override;
    bool WriteFooter() override;
    bool ReadFooter() override;

    // Appends one layer (its header first when `withHeader`; without, the counts go to the
    // header written last, and nothing is counted when there is none): closed contours with
    // their first point repeated, runs of kinds 39 to 41 then 36 to 38 in records of at most
    // 7500 segments, other runs left out. Hatch coordinates beyond 16 bits are clamped and
    // reported. False, nothing written, for a contour of more points than a record counts.
    bool WriteLayer(SliceLayerData& layer, int32_t unused, bool withHeader);
    // The finished file with the layers last-written first, through an exclusively created
    // file beside the target; then open for update at its end.
    bool FinishWrite();

    // The record kind of a vector run kind, -1 for runs the file does not hold.
    static int RecordKind(int16_t runKind);

private:
    int64_t m_headerPosition = -1;
    uint16_t m_recordCounts[11] = {};
    uint32_t m_itemCounts[11] = {};
    MFileName m_fileName;
};
