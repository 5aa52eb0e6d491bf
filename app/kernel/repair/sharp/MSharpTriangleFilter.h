#pragma once
// The sharp-triangle filter: finds tiny, short-edged and flat "cap" triangles that sit on a
// fold of the surface, queues them smallest first (caps after all others) and removes them
// with local edits: centroid or cluster collapse, the remeshing tools' local operations,
// or a merge of the largest-angle corner into the opposite edge. Every edit goes through
// an operations processor with the texture updater and the child-attribute initialiser
// attached, and what an edit creates is considered again. It can also delete the sharp
// triangles, or only hand each to a notifier that marks or counts it.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <boost/shared_ptr.hpp>
#include "common/progress/ProgressDelegate.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/meshops/MOperationsProcessor.h"
#include "kernel/meshops/MTriangleChildAttributesInitializer.h"
#include "kernel/repair/sharp/MLocalOperation.h"
#include "kernel/repair/sharp/MTextureUpdater.h"
#include "stdbase/MDataMask.h"

class IncrementalProgress;

enum MSharpKind : int { SHARP_NONE = 0, SHARP_TINY = 1, SHARP_SHORT_EDGE = 2, SHARP_CAP = 3 };

// Corners 0, 1, 2 in stored order; edge k runs from corner k to corner k+1 (mod 3).
struct MSharpTriangleClassification {
    MStlTriangle* triangle = nullptr;
    int apex = 0;      // the corner with the largest interior angle (the first of equals)
    int shortEdge = 0; // the last edge found short
    int shortCount = 0;
    bool shortFlags[3] = {false, false, false};
    float apexCosine = 100.0f;
    float size = 0.0f; // the shortest edge; for a cap the apex's height over its opposite edge
    int kind = SHARP_NONE;
};

// Classifies three corner positions against the distance (no crease check).
MSharpTriangleClassification ClassifySharpTriangle(const MMPoint3d<double> corners[3], double distance);

// False when merging p into target would leave an edge at target used other than once each
// way, or two triangles on the same corners, where every edge at both points was used once
// each way before: the merge would open or fold a closed surface.
bool MergeKeepsClosed(const MStlPoint* target, const MStlPoint* p);

// Told of every sharp triangle; true queues it for repair.
class MStlSmallTrianglesFilterNotifier {
public:
    virtual ~MStlSmallTrianglesFilterNotifier() = default;
    virtual bool OnSharpTriangle(const MSharpTriangleClassification& classification) = 0;
};

// A queue entry. Ties of size are broken by the triangle's mask index, so that runs repeat.
struct MTriangleInfo {
    MStlTriangle* triangle;
    int kind;
    float size;
    uint32_t order;

    friend bool operator<(const MTriangleInfo& a, const MTriangleInfo& b)
    {
        const bool capA = a.kind == SHARP_CAP, capB = b.kind == SHARP_CAP;
        if (capA != capB)
            return capB;
        if (a.size != b.size)
            return a.size < b.size;
        return a.order < b.order;
    }
};

// Everything but the container: the instances differ only in how the first pass visits
// the container and how membership is tested.
class MSharpTriangleFilterBase {
public:
    using Queue = std::set<MTriangleInfo>;
    using Processor = OperatorsFramework::MStlOperationsProcessor;

    static constexpr double DEFAULT_MAXIMUM_MOVE = 100000.0;
    static constexpr double DEFAULT_CREASE_COSINE = 0.8660254037844387; // 30 degrees
    static constexpr uint32_t VISITS_PER_TRIANGLE = 20;
    static constexpr uint32_t CLUSTER_FAN_SIZE = 34; // three times the count exceeds 100

    MSharpTriangleFilterBase(bool deleteMode, double distance);
    MSharpTriangleFilterBase(const MSharpTriangleFilterBase&) = delete;
    MSharpTriangleFilterBase& operator=(const MSharpTriangleFilterBase&) = delete;
    virtual ~MSharpTriangleFilterBase();

    void SetCreaseCosine(double c) { m_creaseCosine = c; }
    void SetMaximumMove(double m) { m_maximumMove = m; }
    // Not owned; null for none.
    void SetNotifier(MStlSmallTrianglesFilterNotifier* n) { m_notifier = n; }
    void SetProgressDelegate(boost::shared_ptr<IProgressDelegate> d) { m_progressDelegate = std::move(d); }
    double GetCreaseCosine() const { return m_creaseCosine; }
    double GetMaximumMove() const { return m_maximumMove; }
    double GetDistance() const { return m_distance; }
    bool IsDeleteMode() const { return m_deleteMode; }

    // True when the run ended normally, false when its progress was aborted; edits made stay.
    bool Run();
    // True when a run's first pass would meet no sharp triangle: the run would then queue
    // nothing and leave the mesh as it is. Stops at the first one it meets.
    bool MeetsNoSharpTriangle() const;
    // The sharp classifications met during the last run.
    int GetSharpCount() const { return m_sharpCount; }
    // The most entries the queue held at once during the last run.
    size_t GetLargestQueue() const { return m_largestQueue; }

    // The classification with the crease check: kind 0 when the surface does not fold there.
    MSharpTriangleClassification SharpTest(MStlTriangle* t) const;

protected:
    virtual MStlBase* GetFilterMesh() const = 0;
    virtual bool Holds(const MStlTriangle* t) const = 0;
    // Visits the container's triangles in order until the visitor answers false.
    virtual void VisitContainer(const std::function<bool(MStlTriangle*)>& visit) const = 0;

private:
    class QueueGuard;
    using QueueMask = MDataMask<MStlTriangle, Queue::const_iterator>;
    using VisitMask = MDataMask<MStlPoint, uint32_t>;

    bool IsQueued(const MStlTriangle* t) const { return m_queuePosition->GetInfo(*t) != m_queue.end(); }
    void Dequeue(MStlTriangle* t);
    void Consider(MStlTriangle* t);
    void ConsiderFan(MStlPoint* p);
    bool WorkQueue(IncrementalProgress& progress);
    void Repair(const MSharpTriangleClassification& c);
    void DeleteTriangle(MStlTriangle* t);
    // False when the merge was refused: it would open or fold a surface closed around both.
    bool Merge(MStlPoint* target, MStlPoint* p);

    void CollapseTinyTriangle(const MSharpTriangleClassification& c);
    void CollapseCluster(const MSharpTriangleClassification& c);
    void RepairByLocalOperation(const MSharpTriangleClassification& c);
    void MergeApexIntoOppositeEdge(const MSharpTriangleClassification& c);
    MStlPoint* InsertPointIntoEdge(const MMPoint3d<double>& position, MStlPoint* a, MStlPoint* b);

    // Declared before the observers, which detach from it when they go.
    std::shared_ptr<Processor> m_processor;
    OperatorsFramework::Updaters::MStlTextureUpdater m_textureUpdater;
    OperatorsFramework::Tools::MStlTriangleChildAttributesInitializer m_initializer;

    double m_distance;
    double m_maximumMove = DEFAULT_MAXIMUM_MOVE;
    double m_creaseCosine = DEFAULT_CREASE_COSINE;
    bool m_deleteMode;
    MStlSmallTrianglesFilterNotifier* m_notifier = nullptr;
    MLocalOperationContext m_localOperations;
    int m_sharpCount = 0;
    size_t m_largestQueue = 0;
    bool m_edited = false;
    boost::shared_ptr<IProgressDelegate> m_progressDelegate;
    boost::shared_ptr<IProgressDelegate> m_nestedDelegate;

    Queue m_queue;
    MStlBase* m_mesh = nullptr;
    std::unique_ptr<QueueMask> m_queuePosition;
    std::unique_ptr<VisitMask> m_visits;
};

// The filter over one container: MStlBaseContainer, MStlMarkedTrianglesContainer,
// MStlFeatureContainer, MStlTriangleListContainer or MStlSurfaceTrianglesContainer
// (kernel/mesh/regions/MStlTriangleContainers.h). The container must outlive the filter.
template <class Container>
class MSharpTriangleFilter : public MSharpTriangleFilterBase {
public:
    MSharpTriangleFilter(const Container& container, bool deleteMode, double distance)
        : MSharpTriangleFilterBase(deleteMode, distance), m_container(&container)
    {
    }

protected:
    MStlBase* GetFilterMesh() const override { return m_container->GetMesh(); }
    bool Holds(const MStlTriangle* t) const override { return m_container->Holds(t); }
    void VisitContainer(const std::function<bool(MStlTriangle*)>& visit) const override
    {
        m_container->ForEachTriangle(visit);
    }

private:
    const Container* m_container;
};
