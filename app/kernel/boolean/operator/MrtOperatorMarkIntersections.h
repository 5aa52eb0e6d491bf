#pragma once
// Finds, exactly, the triangles of a mesh that intersect other triangles of it (or of the
// other operands) without changing any triangle: the boolean's steps up to the exact pair
// intersection, then every triangle whose pair intersection cut it for real is marked.
// Degenerate (collinear) triangles are counted apart; they take part in no pair.
#include <functional>
#include <memory>
#include <vector>

#include "stdbase/MDataMask.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"

class MrtOperatorMarkIntersections : public MrtOperatorBoolean {
public:
    using MarkMask = MDataMask<MStlTriangle, bool>;

    // Keep mode 1; no targets.
    MrtOperatorMarkIntersections();
    ~MrtOperatorMarkIntersections() override;

    int GetMarkedCount() const { return m_markedCount; }
    int GetDegenerateCount() const { return m_degenerateCount; }
    // Null until a run reached Prepare (results 3 and 4, or an early cancel).
    MarkMask* GetMarkedMask(const MStlBase* mesh) const;
    bool HasMasks() const { return !m_masks.empty(); }
    // Marked in the mask (false without masks).
    bool IsMarked(const MStlTriangle& t) const;

protected:
    bool Prepare() override;
    void OnCandidatePairs(std::vector<MrtTriangleRecord>& records) override;

private:
    // Marks t once, however many pairs find it.
    void MarkTriangle(const MStlTriangle& t);

    std::vector<std::pair<MStlBase*, std::unique_ptr<MarkMask>>> m_masks;
    int m_markedCount = 0;
    int m_degenerateCount = 0;
};

// The triangles of a mesh that cross another of its triangles, counted by the marker on a
// copy (the marker merges the points of the mesh it runs on, so the mesh stays as it is);
// -1 when the marker fails. `withCollinear` adds the triangles whose corners lie on one
// line, which an outside checker takes for faces crossing too.
long CountCrossingTriangles(const MStlBase& mesh, bool withCollinear = false);

// The same marking, each marked triangle of the copy handed to `visit` (its corners stand
// where the mesh's do); how many, or -1 when the marker fails.
long VisitCrossingTriangles(const MStlBase& mesh, const std::function<void(const MStlTriangle&)>& visit);
