#pragma once
// Slice layers to and from the plain contour and hatch lists of the 2D kernel (support
// surfaces, the slice viewer, the machine formats), and the scan-kind tags of machine
// processes with the conversion of a slice into a machine layer record.
//
// Kernel records carry one type byte (`kind`) for the vector type, and bytes 7 for an outer
// or right-handed ("clockwise") state that is not determined. Hatch records hold four ints
// per vector (x1, y1, x2, y2) and the kernel code of their block's type.
#include <cstdint>

#include "kernel/polygon2d/ContourLayer.h"
#include "slicing/layers/M2DSlice.h"

using HatchLayer = LIST_CONTOUR;

// The layer's contours replaced by the records: closed and outer from their bytes (7 counts
// as set); a closed record whose orientation disagrees with its determined outer byte (a
// right-handed hole, a left-handed outer contour) is reversed.
void ContoursFromKernel(const CONTOUR_LAYER* kernel, M2DSliceContourLayer& layer);
// The layer's blocks replaced by one block per record with values.
void VectorsFromKernel(const POLYLINE_LIST* kernel, M2DSliceVectorLayer& layer);
// The slice cleared, then contours and vectors from the kernel layer.
void SliceFromKernelLayer(const LIST_CONTOUR* kernel, M2DSlice& slice);
// Both lists emptied; additional contours first, then contours, then the vectors as hatch
// records. Points are not converted.
void SliceToKernelLayer(M2DSlice& slice, LIST_CONTOUR* kernel);
// Appends a record per contour with points (right-handed byte undetermined).
void ContoursToKernel(const M2DSliceContourLayer& layer, CONTOUR_LAYER* kernel);
// The list emptied, then a record per block with vectors.
void VectorsToKernel(const M2DSliceVectorLayer& layer, POLYLINE_LIST* kernel);

// Around an offset: the target emptied, then every contour with its points (coordinates
// and payload), closed and outer flags, the two further flag bytes and the 32-bit value.
void ContoursToOffsetContours(const M2DSliceContourLayer& layer, MIntBorder& contours);
void ContoursFromOffsetContours(const MIntBorder& contours, M2DSliceContourLayer& layer);

namespace M2DSliceUtilities {

// Ready-made tags: each starts from "General", every index -1 and no flag.
struct M2DSliceVectorTypeInfoBeamCompensatedBorder : M2DSliceVectorTypeInfo {
    M2DSliceVectorTypeInfoBeamCompensatedBorder();
};
struct M2DSliceVectorTypeInfoIncrementalOffsetInside : M2DSliceVectorTypeInfo {
    explicit M2DSliceVectorTypeInfoIncrementalOffsetInside(int16_t n);
};
struct M2DSliceVectorTypeInfoIncrementalOffsetOutside : M2DSliceVectorTypeInfo {
    explicit M2DSliceVectorTypeInfoIncrementalOffsetOutside(int16_t n);
};
struct M2DSliceVectorTypeInfoQuadrantSkin : M2DSliceVectorTypeInfo {
    explicit M2DSliceVectorTypeInfoQuadrantSkin(int16_t q);
};
struct M2DSliceVectorTypeInfoQuadrantCore : M2DSliceVectorTypeInfo {
    explicit M2DSliceVectorTypeInfoQuadrantCore(int16_t q);
};
struct M2DSliceVectorTypeInfoSupport : M2DSliceVectorTypeInfo {
    M2DSliceVectorTypeInfoSupport();
};

class IVectorTypeFilterObject {
public:
    virtual ~IVectorTypeFilterObject() = default;
    virtual bool Test(const M2DSliceVectorTypeInfo& type) const = 0;
};

// k = -1 accepts any number.
class VectorTypeFilterBeamCompensatedBorder : public IVectorTypeFilterObject {
public:
    bool Test(const M2DSliceVectorTypeInfo& type) const override;
};
class VectorTypeFilterIncrementalOffsetInside : public IVectorTypeFilterObject {
public:
    explicit VectorTypeFilterIncrementalOffsetInside(int16_t k = -1) : m_k(k) {}
    bool Test(const M2DSliceVectorTypeInfo& type) const override;

private:
    int16_t m_k;
};
class VectorTypeFilterIncrementalOffsetOutside : public IVectorTypeFilterObject {
public:
    explicit VectorTypeFilterIncrementalOffsetOutside(int16_t k = -1) : m_k(k) {}
    bool Test(const M2DSliceVectorTypeInfo& type) const override;

private:
    int16_t m_k;
};
class VectorTypeFilterQuadrantSkin : public IVectorTypeFilterObject {
public:
    explicit VectorTypeFilterQuadrantSkin(int16_t k = -1) : m_k(k) {}
    bool Test(const M2DSliceVectorTypeInfo& type) const override;

private:
    int16_t m_k;
};
class VectorTypeFilterQuadrantCore : public IVectorTypeFilterObject {
public:
    explicit VectorTypeFilterQuadrantCore(int16_t k = -1) : m_k(k) {}
    bool Test(const M2DSliceVectorTypeInfo& type) const override;

private:
    int16_t m_k;
};
class VectorTypeFilterSupport : public IVectorTypeFilterObject {
public:
    bool Test(const M2DSliceVectorTypeInfo& type) const override;
};

// Contour type codes of machine layer records.
enum EHatchContourCode : uint8_t {
    CodeBeamCompensatedBorder = 100,
    CodeQuadrantSkin = 101,
    CodeQuadrantCore = 102,
    CodeMainContour = 104,
    CodeOffsetInside = 105,
    CodeOffsetOutside = 106
};

// Appends a record per ring with points at the end of the record's contours: the points in
// ring order from the ring's first, the closed byte from the ring's closed flag, the outer
// byte from its outer (right-handed) flag, the right-handed byte undetermined, and `tag`.
void ContourRingsToLayerData(const M2DSliceContourLayer& rings, HatchLayer* layer, uint8_t tag = CodeMainContour);

// The slice as a machine layer record: its contours (code 104), then its additional
// contours once per filter they pass, then its vectors.
void SliceToHatchLayer(HatchLayer* layer, M2DSlice& slice);

} // namespace M2DSliceUtilities
