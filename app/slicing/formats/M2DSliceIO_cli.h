#pragma once
// Binary CLI files: an ASCII header between "$$HEADERSTART" and "$$HEADEREND", then 16-bit
// commands with long (32-bit integers and floats) or short (16-bit) parameters. Polylines
// become contours, hatches "Hatching" blocks; each command's id goes into IndexModel.
#include "slicing/layers/I2DSliceIO.h"

class M2DSliceIO_cli : public I2DSliceIO {
public:
    enum Command : uint16_t { LayerLong = 127, LayerShort = 128, PolylineShort = 129, PolylineLong = 130,
                              HatchesShort = 131, HatchesLong = 132 };
    static constexpr int32_t MAX_LAYERS = 999999;

    explicit M2DSliceIO_cli(bool longCommands = true) : longCommands(longCommands ? 1 : 0) {}

    bool CloseFinish() override;
    bool WriteHeader(const void* input) override;
    bool WriteLayer(const std::vector<bool>& contoursFirst, int32_t z, const std::vector<M2DSlice*>& slices) override;
    bool ReadHeader(ITarget2DSlices* target) override;
    bool ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool withHatches) override;
    bool ScanLayer(M2DSliceLayerSummary& summary, ITarget2DSlices* target, bool withHatches) override;

    // Internal units in one file unit: the reciprocal of "$$UNITS/" when read, else the
    // base's resolution / divisor.
    double GetScale() const { return m_scale > 0 ? m_scale : GetFileScale(); }

    int32_t longCommands;
    bool threeLabels = false;

private:
    bool Read(M2DSlice* slice, M2DSliceLayerSummary& summary, bool withHatches);
    // Points in internal units (long commands) or on the 16-bit grid (short commands).
    bool WritePolyline(int32_t id, int32_t dir, const std::vector<int32_t>& xy);
    bool WriteHatch(int32_t id, const M2DSliceVector& v);

    double m_scale = 0;
    int32_t m_startX = 0, m_startY = 0, m_endX = 0, m_endY = 0;
};
