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

class MStlPointIndexingScope {
public:
    explicit MStlPointIndexingScope(MStlBase* mesh) : m_ix(mesh->GetIndexing()) { m_ix.BeginStlPointIndexing(); }
    ~MStlPointIndexingScope()
    {
        MStlIndexScope s = m_ix.Scope();
        m_ix.EndStlPointIndexing(s);
    }
    MStlPointIndexingScope(const MStlPointIndexingScope&) = delete;
    MStlPointIndexingScope& operator=(const MStlPointIndexingScope&) = delete;

private:
    MStlIndexing& m_ix;
};

// A table from index to point in list order (the one an open scope keeps, else a new one).
class MStlPointTableScope {
public:
    explicit MStlPointTableScope(MStlBase* mesh) : m_ix(mesh->GetIndexing()) { m_open = m_ix.BeginStlPointTable(true); }
    ~MStlPointTableScope()
    {
        if (!m_open)
            return;
        MStlIndexScope s = m_ix.Scope();
        m_ix.EndStlPointTable(s);
    }
    MStlPointTableScope(const MStlPointTableScope&) = delete;
    MStlPointTableScope& operator=(const MStlPointTableScope&) = delete;

    // Null for an index outside the table (or when no table could be made).
    MStlPoint* At(int64_t i) const
    {
        const MStlIndexTable* t = m_open ? m_ix.GetPointTable() : nullptr;
        return t && i >= 0 && uint64_t(i) < t->GetCount() ? m_ix.GetTablePoint(uint32_t(i)) : nullptr;
    }

private:
    MStlIndexing& m_ix;
    bool m_open = false;
};
