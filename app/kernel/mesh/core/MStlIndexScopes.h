#pragma once
// Scopes on a mesh's index tables, ended on every way out.
#include <cstdint>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlIndexing.h"

class MStlTriangleIndexingScope {
public:
    explicit MStlTriangleIndexingScope(MStlBase* mesh) : m_ix(mesh->GetIndexing()) { m_ix.BeginStlTriangleIndexing(); }
    ~MStlTriangleIndexingScope()
    {
        MStlIndexScope s = m_ix.Scope();
        m_ix.EndStlTriangleIndexing(s);
    }
    MStlTriangleIndexingScope(const MStlTriangleIndexingScope&) = delete;
    MStlTriangleIndexingScope& operator=(const MStlTriangleIndexingScope&) = delete;

private:
    MStlIndexing& m_ix;
};

// A table from index to triangle: the one an open reader keeps, else iteration order.
class MStlTriangleTableScope {
public:
    explicit MStlTriangleTableScope(MStlBase* mesh) : m_ix(mesh->GetIndexing()) { m_ix.BeginStlTriangleTable(true); }
    ~MStlTriangleTableScope()
    {
        MStlIndexScope s = m_ix.Scope();
        m_ix.EndStlTriangleTable(s);
    }
    MStlTriangleTableScope(const MStlTriangleTableScope&) = delete;
    MStlTriangleTableScope& operator=(const MStlTriangleTableScope&) = delete;

    // Null for an index outside the table.
    MStlTriangle* At(int64_t i) const
    {
        const MStlIndexTable* t = m_ix.GetTriangleTable();
        return t && i >= 0 && uint64_t(i) < t->GetCount() ? m_ix.GetTableTriangle(uint32_t(i)) : nullptr;
    }

private:
    MStlIndexing& m_ix;
};
