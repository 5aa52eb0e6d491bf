#pragma once
// SLC slice files: a text header ended by 13 10 26, 256 reserved bytes, a sampling table,
// then per layer a float height and boundaries of float vertices, and an end record.
// Boundaries become contours (or "Border" vectors); two-vertex boundaries always vectors.
#include "slicing/layers/I2DSliceIO.h"

class M2DSliceIO_slc : public I2DSliceIO {
public:
    bool CloseFinish() override;
    bool WriteHeader(const void* input) override;
    bool WriteLayer(const std::vector<bool>& contoursFirst, int32_t z, const std::vector<M2DSlice*>& slices) override;
    bool WriteEnd(int unused) override;
    bool ReadHeader(ITarget2DSlices* target) override;
    bool ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool withHatches) override;
    bool ScanLayer(M2DSliceLayerSummary& summary, ITarget2DSlices* target, bool withHatches) override;

private:
    bool Read(M2DSlice* slice, M2DSliceLayerSummary& summary);
};
