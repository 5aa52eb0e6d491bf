#pragma once
// The local remesh toolkit: small edits around one point, edge or triangle of a mesh (edge
// flip, point move, splits, collapses, apex to longest edge, 1-to-4 split, cap removal).
// Every edit is first calculated, which leaves the mesh untouched and reports whether the
// edit is feasible, the geometric error it would cause and the triangles it would remove
// and create, rated by a shape measure; the application then performs it and hands back
// the triangles to look at again.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/reduction/LocalRemeshTypes.h"

struct CornerRelocationParameters {
    int16_t directions = 8;
    double stepFactor = 0.03;
    double errorLimit = 5080.0;
    double shapeTarget = 0.6;
    bool traceOnly = true;
};

// What one calculation produced; freed with the object.
struct LocalRemeshRecords {
    RemovedTriangleRecords removed;
    ReplacementRecords replacements;
    NewTriangleRecords newTriangles;

    // Empties the lists for the next calculation; their records wait to be handed out again,
    // so that a search rating many positions does not allocate a record per rating.
    void Recycle();
    // A record in its start state: a recycled one where there is one.
    std::unique_ptr<RemovedTriangleRecord> NewRemoved();
    std::unique_ptr<ReplacementRecord> NewReplacement();

private:
    RemovedTriangleRecords m_spareRemoved;
    ReplacementRecords m_spareReplacements;
};

class LocalRemeshContext {
public:
    // Only the tags 1, 12 and 13 designate a mesh.
    void SetMesh(MStlBase* mesh, int32_t tag)
    {
        m_mesh = mesh;
        m_tag = tag;
    }
    MStlBase* GetMesh() const { return (m_tag == 1 || m_tag == 12 || m_tag == 13) ? m_mesh : nullptr; }

    // Dispatch by the request's kind; a kind outside 1 to 11 is false without effect.
    // Without records only feasibility and error are worked out.
    bool Calculate(LocalRemeshRecords* records, LocalRemeshResult& result);
    bool Apply(std::vector<MStlTriangle*>& triangles);

    LocalRemeshRequest request;
    CornerRelocationParameters relocation;
    QualityAccumulator accumulator;
    // Set while a position search weighs candidates of one edge collapse or apex move, whose
    // surface test does not depend on the position and was made once.
    bool topologyChecked = false;
    // Lent by a position search, so that its calculations reuse one query's storage.
    MStlEdgeQuery* edgeQuery = nullptr;

private:
    MStlBase* m_mesh = nullptr;
    int32_t m_tag = 0;
};

// What a position search reuses from one rating to the next: the context its trial edits
// run in and their records. Serves one search at a time.
struct LocalRemeshScratch {
    LocalRemeshContext context;
    LocalRemeshRecords records;
    MStlEdgeQuery edgeQuery;
};

class LocalRemesher {
public:
    // Chooses the new point of kinds 2 to 7 when the request asks for it.
    using PositionOptimiser = std::function<MMPoint3d<double>(const LocalRemeshContext&)>;

    LocalRemesher();
    // The default optimiser works in this remesher's scratch: a copy would share it.
    LocalRemesher(const LocalRemesher&) = delete;
    LocalRemesher& operator=(const LocalRemesher&) = delete;
    void SetMesh(MStlBase* mesh) { SetMesh(mesh, 1); }
    void SetMesh(MStlBase* mesh, int32_t tag);
    MStlBase* GetMesh() const { return m_context.GetMesh(); }

    // Runs the calculation of the request, which becomes the current one; the mesh stays as
    // it is. The records, when asked for, receive what the edit would remove and create.
    bool Calculate(const LocalRemeshRequest& request, LocalRemeshResult& result, LocalRemeshRecords* records = nullptr);
    // Applies the current request (after a calculation: with the position it stored) and
    // appends the triangles to re-examine.
    bool Apply(std::vector<MStlTriangle*>& triangles);
    // The position the current request's edit would use.
    MMPoint3d<double> OptimisePosition();

    const LocalRemeshRequest& GetRequest() const { return m_request; }
    LocalRemeshContext& GetContext() { return m_context; }
    // The default is the target-shape optimiser (MTargetShapeOptimizer.h); one remesher
    // serves one thread at a time.
    void SetPositionOptimiser(PositionOptimiser optimiser) { m_optimiser = std::move(optimiser); }

private:
    // Steps shared by calculation and application: the position into the request as
    // integers, the optimise flag cleared, the request into the context.
    bool PrepareRequest(LocalRemeshResult& result);

    LocalRemeshRequest m_request;
    LocalRemeshContext m_context;
    // Held apart so that the default optimiser's reference stays valid when the remesher moves.
    std::unique_ptr<LocalRemeshScratch> m_scratch;
    PositionOptimiser m_optimiser;
};

// A plain search of a few candidates (the element's midpoint, its corners) for the least
// error among feasible edits.
MMPoint3d<double> SearchCandidatePositions(const LocalRemeshContext& context);
