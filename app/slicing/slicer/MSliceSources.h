#pragma once
// Where a slicer finds the triangles and points of a mesh and in which coordinates it reads
// them: the mesh's own integer coordinates or coordinates placed by a transformation
// (truncated toward zero), from a standard or a compact mesh. The slicer templates call the
// sources' members directly:
//   Advance(lowerZ, upperZ)   the candidates for a level (nothing for the plain sources)
//   ForEachCandidate(f)       every triangle tested for crossing (its corners are read)
//   Read(point, xyz)          a point's coordinates
//
// Z-optimised sources keep the candidates near the level across layers. The standard one
// sweeps the mesh's Z-ordered point list with a 4-bit counter per triangle; the placed one and
// the compact sources use a triangle sweep (MSliceTriangleSweep); both move up and down.
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/queries/MSliceTriangleSweep.h"

class MMTransform;

// The level a slicer cuts at: triangle slicers use `level`, the graph slicer the range.
struct MSliceMediumZ {
    int32_t level = 0;
    int32_t lowerZ = 0;
    int32_t upperZ = 0;
};

class ITemplateSliceArgument {
public:
    virtual ~ITemplateSliceArgument() = default;
};

// ---- standard meshes ----

class MSliceSourceStlStandard : public ITemplateSliceArgument {
public:
    explicit MSliceSourceStlStandard(MStlBase* mesh) : m_mesh(mesh) {}

    MStlBase* GetMesh() const { return m_mesh; }
    void Advance(int32_t, int32_t) {}
    void Read(const MStlPoint* p, int32_t out[3]) const
    {
        out[0] = p->x;
        out[1] = p->y;
        out[2] = p->z;
    }
    // Graph-edge ends.
    void ReadFloat(const MStlPoint* p, float out[3]) const
    {
        out[0] = float(p->x);
        out[1] = float(p->y);
        out[2] = float(p->z);
    }
    template <class F>
    void ForEachCandidate(F&& f) const;

protected:
    MStlBase* m_mesh;
};

class MSliceSourceStlStandardTransformed : public MSliceSourceStlStandard {
public:
    // A null placement reads the mesh's own coordinates.
    MSliceSourceStlStandardTransformed(MStlBase* mesh, const MMTransform* placement)
        : MSliceSourceStlStandard(mesh), m_placement(placement)
    {
    }

    const MMTransform* GetPlacement() const { return m_placement; }
    void Read(const MStlPoint* p, int32_t out[3]) const;
    void ReadFloat(const MStlPoint* p, float out[3]) const;

protected:
    const MMTransform* m_placement;
};

// Candidates from a sweep over the mesh's point list, which the mesh keeps in ascending Z: a
// triangle enters when its first corner is passed at or below the upper Z and leaves when all
// three lie below the lower Z. The counters and the candidate lists are the source's own, so
// several sources and slicers may work on one mesh. A restart (first advance, or the mesh
// changed since) visits every triangle once; going down steps the sweeps back.
class MSliceSourceStlStandardZOptimized : public MSliceSourceStlStandard, public MStlCallback {
public:
    explicit MSliceSourceStlStandardZOptimized(MStlBase* mesh);
    ~MSliceSourceStlStandardZOptimized() override;

    using MSliceSourceStlStandard::GetMesh;
    void Advance(int32_t lowerZ, int32_t upperZ);
    // The mesh going (event 0) leaves the source without a mesh: empty lists from then on.
    void Notify(int event, void* data) override;

    const std::vector<MStlTriangle*>& GetCandidates() const { return m_current; }
    // How often the sweep started from the first point (for tests).
    uint32_t GetRestartCount() const { return m_restarts; }

    template <class F>
    void ForEachCandidate(F&& f) const
    {
        for (MStlTriangle* t : m_current)
            f(t);
    }

private:
    using MSliceSourceStlStandard::m_mesh;
    void Forget();
    void Restart();
    // Counts a corner passed (+1) or stepped back over (-1) for every triangle around p.
    void Pass(MStlPoint* p, int step);

    std::unique_ptr<MDataMaskBits<MStlTriangle>> m_counters;
    std::vector<MStlTriangle*> m_current;
    std::vector<MStlTriangle*> m_spare;
    // Points passed by the upper sweep, in list order; the first m_lower also by the lower one.
    std::vector<MStlPoint*> m_passed;
    MStlPoint* m_next = nullptr;
    size_t m_lower = 0;
    int32_t m_lowerZ = INT32_MAX;
    int32_t m_upperZ = INT32_MAX;
    bool m_started = false;
    // The point list is not in Z order: every triangle is a candidate.
    bool m_unordered = false;
    uint32_t m_restarts = 0;
    MCacheSlotSet m_changes;
};

// Candidates from a triangle sweep over the placed mesh, which also places every point once;
// the placed Z extent is measured at construction.
class MSliceSourceStlStandardTransformedZOptimized : public MSliceSourceStlStandardTransformed {
public:
    MSliceSourceStlStandardTransformedZOptimized(MStlBase* mesh, const MMTransform* placement);

    void Advance(int32_t lowerZ, int32_t upperZ);
    // Inline: the slicer reads every candidate corner through it.
    void Read(const MStlPoint* p, int32_t out[3]) const
    {
        if (m_sweep.IsPlaced()) {
            const int32_t* q = m_sweep.GetPlacedPoint(p->index);
            out[0] = q[0];
            out[1] = q[1];
            out[2] = q[2];
        } else {
            MSliceSourceStlStandard::Read(p, out);
        }
    }
    // The placed Z extent widened by 200 units each way, rounded down to multiples of 100.
    int32_t GetExtentLowerBound() const { return m_lowerBound; }
    int32_t GetExtentUpperBound() const { return m_upperBound; }
    const MSliceTriangleSweep& GetSweep() const { return m_sweep; }

    template <class F>
    void ForEachCandidate(F&& f) const
    {
        for (uint32_t n : m_sweep.GetCandidates())
            f(m_sweep.GetTriangle(n));
    }

private:
    void Bind();

    MSliceTriangleSweep m_sweep;
    int32_t m_lowerBound = 0;
    int32_t m_upperBound = 0;
};

template <class F>
void MSliceSourceStlStandard::ForEachCandidate(F&& f) const
{
    if (m_mesh)
        m_mesh->ForEachTriangle(f);
}

// ---- compact meshes ----

// Without a sweep every triangle is classified; with one (kept by the caller
// across layers) only the triangles near the level.
class MSliceSourceStlCompact : public ITemplateSliceArgument {
public:
    explicit MSliceSourceStlCompact(MStlCompact* compact, MSliceTriangleSweep* sweep = nullptr);

    MStlCompact* GetCompact() const { return m_compact; }
    void Advance(int32_t lowerZ, int32_t upperZ)
    {
        if (m_sweep)
            m_sweep->Advance(lowerZ, upperZ);
    }
    void Read(uint32_t p, int32_t out[3]) const
    {
        const MStlCompactPoint& q = m_compact->GetPoint(p);
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
    }
    template <class F>
    void ForEachCandidate(F&& f) const
    {
        if (m_sweep) {
            for (uint32_t t : m_sweep->GetCandidates())
                f(t);
        } else {
            for (uint32_t t = 0, n = m_compact->GetTriangleCount(); t < n; ++t)
                f(t);
        }
    }

protected:
    MSliceSourceStlCompact(MStlCompact* compact, const MMTransform* placement, MSliceTriangleSweep* sweep);

    MStlCompact* m_compact;
    MSliceTriangleSweep* m_sweep;
};

class MSliceSourceStlCompactTransformed : public MSliceSourceStlCompact {
public:
    MSliceSourceStlCompactTransformed(MStlCompact* compact, const MMTransform* placement,
                                      MSliceTriangleSweep* sweep = nullptr);

    const MMTransform* GetPlacement() const { return m_placement; }
    void Read(uint32_t p, int32_t out[3]) const
    {
        if (m_sweep && m_sweep->IsPlaced()) {
            const int32_t* q = m_sweep->GetPlacedPoint(p);
            out[0] = q[0];
            out[1] = q[1];
            out[2] = q[2];
        } else {
            ReadUnswept(p, out);
        }
    }

private:
    void ReadUnswept(uint32_t p, int32_t out[3]) const;

    const MMTransform* m_placement;
};
