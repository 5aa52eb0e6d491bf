#pragma once
// Binary CLI slice files read layer by layer through a layer record: an ASCII header whose
// keywords are matched in any letter case, then 16-bit commands with short (16-bit) or long
// (32-bit and single-precision) parameters. Closed polylines become contours (the last read
// first), open ones line segments of kind 1, hatches vector runs of kind 2 or, once the file
// holds a long hatch command, of the kind their identifier names.
#include <cstdint>

#include "slicing/formats/MSliceFormat.h"

class CliFormat : public MSliceFormat {
public:
    enum Command : uint16_t { LayerLong = 127, LayerShort = 128, PolylineShort = 129, PolylineLong = 130,
                              HatchesShort = 131, HatchesLong = 132 };

    explicit CliFormat(bool hatchLabels = false, int32_t longCommands = 1)
        : m_hatchLabels(hatchLabels), m_longCommands(longCommands)
    {
    }
    ~CliFormat() override;

    bool OpenRead(const MFileName& name) override;
    // Writing CLI files through this class is not offered.
    bool OpenWrite(const MFileName&) override { return false; }
    bool Close() override;
    // Finds the keywords, records the resolution (file units per millimetre) in the
    // parameters and the version, and leaves the file at the binary section. False for a
    // header without its keywords, a units value giving no resolution of 1 to 65535, or a
    // present version without a number.
    bool ReadHeader() override;
    // The whole file: one entry per layer command. Warns "Missing information" for a header
    // it cannot use (a version 100 file included: its layers hold nothing readable).
    bool ReadLayerTable(SliceLayerTable& table) override;
    bool ReadLayerContours(SliceLayerData& layer, bool withVectors) override;

    bool HasHatchLabels() const { return m_hatchLabels; }
    int32_t GetVersion() const { return m_version; }
    // Integer units of one file unit, single precision.
    float GetScale() const;

    // A long (single-precision) value: the single-precision product rounded half away from
    // zero. A short value: the product truncated toward zero. False out of 32-bit range.
    static bool RoundedValue(float value, float scale, int32_t& out);
    static bool TruncatedValue(uint16_t value, float scale, int32_t& out);
    // The vector kind of a hatch command.
    int16_t HatchKind(bool longCommand, int32_t id) const;

private:
    bool m_hatchLabels;
    int32_t m_longCommands;
    int32_t m_version = 200;
    int64_t m_fileSize = 0;
    MFileName m_fileName;
};
