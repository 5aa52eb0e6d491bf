#pragma once
// Binary CLI slice files read layer by layer through a layer record: an ASCII header whose
// keywords are matched in any letter case, then 16-bit commands with short (16-bit) or long
// (32-bit and single-precision) parameters. Closed polylines become contours (the last read
// first), open ones line segments of kind 1, hatches vector runs of kind 2 or, once the file
// holds a long hatch command, of the kind their identifier names.
#include <cstdint>
#include <string>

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
    // A new file (an existing one emptied), open for reading and writing.
    bool OpenWrite(const MFileName& name) override;
    // A file written with WriteHeader first gets that header again, now with the layers'
    // bounds, count and the date; false when it would no longer fit the room the first one
    // took (more than 999999 layers, bounds wider than the fixed widths).
    bool Close() override;
    // The header text at the current position.
    bool WriteHeader();
    // The label lines: one part label, or three hatch labels.
    void WriteLabels();
    // Appends one layer (a layer command first when `withLayerStart`): closed contours
    // re-oriented in the caller's record (material counter-clockwise, holes clockwise),
    // each repeated at its first written point; hatch runs as hatch commands; other runs
    // joined into open polylines. False, nothing written, for a version other than 200 and,
    // in the short form, for values or a contour beyond 16 bits.
    bool WriteLayer(SliceLayerData& layer, int32_t unused, bool withLayerStart);
    // The finished file: a new header and the layers last-written first, through an
    // exclusively created file beside the target, exchanged with it; the target is then
    // open for update at its start.
    bool FinishWrite();
    // The header text as WriteHeader (or, with `finishing`, FinishWrite) writes it now.
    std::string HeaderText(bool finishing) const;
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
    void WidenBounds(const CONTOUR_BOUNDS& bounds, int32_t z);

    bool m_hatchLabels;
    int32_t m_longCommands;
    int32_t m_version = 200;
    int64_t m_fileSize = 0;
    MFileName m_fileName;
    int32_t m_layerCount = 0;
    int32_t m_minX = INT32_MAX, m_minY = INT32_MAX, m_minZ = INT32_MAX;
    int32_t m_maxX = INT32_MIN, m_maxY = INT32_MIN, m_maxZ = INT32_MIN;
    // The length of the header WriteHeader put at the start, which Close rewrites; 0 when
    // there is none to rewrite (never written, or the file finished by FinishWrite).
    int64_t m_headerLength = 0;
};
