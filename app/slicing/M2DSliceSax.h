#pragma once
// Slice stacks in project XML. Coordinates never appear as text: every "Data" element is a
// blob value of little-endian 32-bit integers (X, Y per point; x1, y1, x2, y2 per vector),
// all of one stack in the stack's named blob. A component parked in its temporary slice
// file is written straight from the file, and read back into one when the stack's caching
// strategy streams it, so stacks larger than memory travel without being loaded.
//
// Also the kernel contour lists of support surfaces ("Contours").
#include <cstdint>
#include <string>

#include "kernel/polygon2d/ContourLayer.h"
#include "slicing/layers/M2DSlice.h"
#include "xmlpersist/SAXPersist.h"

class M2DSliceStack;

// The content of "SliceStack": "id", "Label", "NumSlices", the slices and "Properties".
class MSaxM2DSliceStack : public MSAXPersistHelper<M2DSliceStack> {
public:
    explicit MSaxM2DSliceStack(M2DSliceStack* stack);
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // "SliceStack_ox" and the stack's reference number in hex (the writer's number, so the
    // name is the same on every run).
    static std::string BlobName(unsigned int referenceNumber);

private:
    M2DSliceStack* m_stack;
};

// The content of one "Slice": writes one slice, or reads into the stack slice named by
// "Height".
class MSaxM2DSlice : public ISAXPersistHelper {
public:
    MSaxM2DSlice(M2DSliceStack* stack, M2DSlice* slice, std::string blobName = {})
        : m_stack(stack), m_slice(slice), m_blobName(std::move(blobName))
    {
    }
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

private:
    M2DSliceStack* m_stack;
    M2DSlice* m_slice;
    std::string m_blobName;
};

// The content of "Border", "Areas", "Vectors" or "Points" for one component, in memory or
// streamed to the component's temporary file.
template <class Layer>
class MSaxM2DSliceLayer : public ISAXPersistHelper {
public:
    MSaxM2DSliceLayer(M2DSliceComponent<Layer>* component, std::string blobName = {})
        : m_component(component), m_blobName(std::move(blobName))
    {
    }
    void SetDefaults() override;
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

private:
    M2DSliceComponent<Layer>* m_component;
    std::string m_blobName;
};

using MSaxM2DSliceContourLayer = MSaxM2DSliceLayer<M2DSliceContourLayer>;
using MSaxM2DSliceVectorLayer = MSaxM2DSliceLayer<M2DSliceVectorLayer>;
using MSaxM2DSlicePointLayer = MSaxM2DSliceLayer<M2DSlicePointLayer>;

// Kernel contour list: the element "Contours" with one "Contour" per record. Records read
// are put in front of the list, so a list comes back in reverse order.
class MSaxContourLayer : public ISAXPersistHelper {
public:
    MSaxContourLayer(CONTOUR_LAYER* layer, std::string blobName = {})
        : m_layer(layer), m_blobName(std::move(blobName))
    {
    }
    void SetDefaults() override;
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;

private:
    CONTOUR_LAYER* m_layer;
    std::string m_blobName;
    bool m_inContours = false;
    ISAXPersistHelper* m_current = nullptr;
};

namespace slicesax {
// Decimal text of a signed or unsigned 32-bit value without sign slack or trailing junk
// (blanks around it allowed); false otherwise.
bool ParseInt(const std::wstring& text, int64_t low, int64_t high, int64_t& value);
} // namespace slicesax
