#pragma once
// SLI slice files read and written layer by layer through a layer record: a header of
// blank-separated keyword tokens ended by a seven-byte marker, then records of 16-bit words:
// layer starts, border segments and hatch vectors of ten kinds, in 1/resolution mm. The
// parameters keep the resolution in `parameterA`, the layer thickness in `sliceThickness`,
// the hatch spacings in `length1` and `length2` and the millimetre flag in `flag1`.
#include <cstdint>
#include <string>

#include "slicing/formats/MSliceFormat.h"

class SliFormat : public MSliceFormat {
public:
    // A border record is closed once it holds more than this; vector records hold at most it.
    static constexpr uint32_t RECORD_WORDS = 60000;

    bool OpenRead(const MFileName& name) override;
    bool OpenWrite(const MFileName& name) override;
    bool Close() override;
    // Finds the marker, then "-RES", "-HX", "-HY" and "-ZS" (any letter case, before the
    // marker) with their numbers; leaves the file behind the marker. False for a missing
    // marker, keyword or number, and for a resolution of 0.
    bool ReadHeader() override;
    bool ReadLayerTable(SliceLayerTable& table) override;
    // The layer starting at the current position: its border segments, from all its border
    // records, chained into closed contours and open runs of kind 1; its vectors (unless
    // `withVectors` is false) as runs of their kinds. Word counts beyond the bytes left fail.
    bool ReadLayerContours(SliceLayerData& layer, bool withVectors) override;

    bool WriteHeader();
    // Appends one layer (a layer start first when `startLayer`): contours as closed loops of
    // border segments, runs of kind 1 as borders, others as records of their kind, borders
    // first when `bordersFirst`. Values outside the file's 0 to 65535 are clamped and
    // reported.
    bool WriteLayer(SliceLayerData& layer, bool bordersFirst, bool startLayer);
    // The finished file: a fresh header and the layers last-written first, through an
    // exclusively created file beside the target; then open for update at its start.
    bool FinishWrite();

    // The header bytes, marker included.
    std::string HeaderText(bool millimetres) const;
    // The record type of a vector kind and back (-1 for an invalid type).
    static uint8_t RecordType(int16_t kind);
    static int16_t VectorKind(uint8_t type);

private:
    // Internal units of one file unit.
    float Scale() const;

    MFileName m_fileName;
};
