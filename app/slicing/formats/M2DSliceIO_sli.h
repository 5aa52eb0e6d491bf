#pragma once
// SLI slice files: a text header, the data marker 1 2 1 2 3 4 127, then per layer a 0 byte,
// a 16-bit height and typed blocks of 16-bit vectors. Border blocks become contours (or
// "Border" vectors), the other block types hatch blocks of their vector type.
#include <vector>

#include "slicing/layers/I2DSliceIO.h"

class M2DSliceIO_sli_3ds : public I2DSliceIO {
public:
    // One part's hatch spacings (internal units); the header input of WriteHeader is a
    // std::vector of these, or null for the spacings of the header parameter block.
    struct HatchSettings {
        int32_t spacingX = 0;
        int32_t spacingY = 0;
    };
    // Longest block written, in vectors.
    static constexpr uint32_t MAX_BLOCK_VECTORS = 16383;

    bool CloseFinish() override;
    bool WriteHeader(const void* input) override;
    bool WriteLayer(const std::vector<bool>& contoursFirst, int32_t z, const std::vector<M2DSlice*>& slices) override;
    bool ReadHeader(ITarget2DSlices* target) override;
    bool ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool withHatches) override;
    bool ScanLayer(M2DSliceLayerSummary& summary, ITarget2DSlices* target, bool withHatches) override;

    // Block type of a vector type, and vector type (kernel code) of a block type; 0 for a
    // block type that is not valid.
    static uint8_t BlockTypeOf(int32_t vectorType);
    static uint8_t KernelCodeOfBlock(uint8_t blockType);

private:
    bool Read(M2DSlice* slice, M2DSliceLayerSummary& summary, bool withHatches);
    // Vectors in internal units taken to the file's 16-bit grid (GridValue), or, without a
    // grid, already on it.
    bool WriteBlock(uint8_t type, const M2DSliceVector* vectors, size_t count, double grid = 0);
};
