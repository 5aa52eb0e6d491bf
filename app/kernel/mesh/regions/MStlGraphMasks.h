#pragma once
// Scalar and index values per graph edge in project XML ("ScalarMaskEdges",
// "IndexMaskEdges"). Values travel in the order in which the mesh's graphs list their
// edges, so they are read back only into a mesh whose graphs hold as many edges.
#include <cstdint>
#include "kernel/mesh/regions/MStlNamedMaskPersister.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"

// Shared reading and writing of one 4-byte value per graph edge.
template <class M>
class MSaxStlGraphEdgeMaskBase : public MSaxStlNamedMaskBase {
public:
    MSaxStlGraphEdgeMaskBase(MStlBase* mesh, M* mask, const wchar_t* kindElement, const wchar_t* dataType)
        : MSaxStlNamedMaskBase(mesh, mask, 1, kindElement, dataType, L"DataBlock")
    {
    }

    bool ReadData(MSAXStreamBinaryIn& stream) override;
    bool WriteData(MSAXStreamBinaryOut& stream) const override;
    M* GetEdgeMask() const { return static_cast<M*>(m_mask); }

protected:
    bool MayReadData() const override { return !m_maskId.empty(); }
    bool RejectsMaskOnLayoutMismatch() const override { return true; }
};

class MSaxStlScalarMaskGraphEdges : public MSaxStlGraphEdgeMaskBase<MStlScalarMaskGraphEdges> {
public:
    explicit MSaxStlScalarMaskGraphEdges(MStlBase* mesh, MStlScalarMaskGraphEdges* mask = nullptr)
        : MSaxStlGraphEdgeMaskBase(mesh, mask, L"ScalarMaskEdges", L"float")
    {
    }
    bool HasUnitDimensions() const override { return true; }
    void ApplyUnitDimensions() override
    {
        if (GetEdgeMask())
            GetEdgeMask()->SetUnitDimension(m_unitDimensionRead);
    }

protected:
    int32_t GetMaskUnitDimension() const override { return GetEdgeMask() ? GetEdgeMask()->GetUnitDimension() : 0; }
};

class MSaxStlIndexMaskGraphEdges : public MSaxStlGraphEdgeMaskBase<MStlIndexMaskGraphEdges> {
public:
    explicit MSaxStlIndexMaskGraphEdges(MStlBase* mesh, MStlIndexMaskGraphEdges* mask = nullptr)
        : MSaxStlGraphEdgeMaskBase(mesh, mask, L"IndexMaskEdges", L"long")
    {
    }
};

extern template class MSaxStlGraphEdgeMaskBase<MStlScalarMaskGraphEdges>;
extern template class MSaxStlGraphEdgeMaskBase<MStlIndexMaskGraphEdges>;
