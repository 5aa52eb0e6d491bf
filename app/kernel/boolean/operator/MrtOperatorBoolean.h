#pragma once
// The exact mesh boolean: combines operand meshes exactly. A run checks the coordinates,
// merges each operand's coincident points, gives every operand point one exact integer
// point, finds the candidate triangle pairs by a sweep, intersects them exactly and
// re-triangulates each cut triangle into exact pieces; the pieces are then classified and
// written by the later steps (Classify, WriteResult, UpdateCurves), which subclasses and the
// result stage provide. Result codes: 0 done, 2 cancelled, 3 no (or too many) operands,
// 4 a coordinate out of range, 5 out of memory, 6 assembly failed, 10 intersection step
// failed (also when cancelled inside it).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/boolean/arrangement/MrtIntersectionContext.h"
#include "kernel/boolean/arrangement/MrtTrianglePair.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/numbers/MrtRationalStl.h"
#include "kernel/boolean/sweep/MrtSweepOrder.h"
#include "kernel/boolean/sweep/MrtTriangleSweep.h"

class IProgressDelegate;
class IncrementalProgressReporter;
class MStlBase;
class MStlFeature;
class MStlFeatureItem;
class MStlSurface;
class MStlSurfaceMap;
class MStlFansForWalk;
class MrtConstraintTriangulator;
class MrtRationalStlTriangle;
class MrtRationalStlPoint;
struct MStlPoint;

class MrtOperatorBoolean {
public:
    enum Result : int {
        kDone = 0,
        kCancelled = 2,
        kNoOperands = 3,
        kOutOfRange = 4,
        kOutOfMemory = 5,
        kAssemblyFailed = 6,
        kIntersectionFailed = 10
    };
    // Operand coordinates must lie within +-kCoordinateLimit (2^29 - 1).
    static constexpr int32_t kCoordinateLimit = 536870911;
    // Operand positions are bytes.
    static constexpr size_t kMaxOperands = 255;

    // Becomes the current operator of this thread. Throws std::bad_alloc.
    MrtOperatorBoolean();
    MrtOperatorBoolean(const MrtOperatorBoolean&) = delete;
    MrtOperatorBoolean& operator=(const MrtOperatorBoolean&) = delete;
    virtual ~MrtOperatorBoolean();

    // The operator being constructed, run or destroyed on this thread.
    static MrtOperatorBoolean* GetCurrent();

    // Configuration (all owned by the caller).
    void SetOperandSet(MrtOperandSet* operands) { m_operandSet = operands; }
    MrtOperandSet* GetOperandSet() const { return m_operandSet; }
    // 1 keep everything; 0 keep the winding label given; 2 and others choose it.
    void SetKeepMode(int mode) { m_keepMode = mode; }
    int GetKeepMode() const { return m_keepMode; }
    void SetKeepLabel(int32_t label) { m_keepLabel = label; }
    int32_t GetKeepLabel() const { return m_keepLabel; }
    // A mesh (one of the operands) that receives the result; each once.
    void AddTarget(MStlBase* mesh);
    const std::vector<MStlBase*>& GetTargets() const { return m_targets; }
    void SetProgressDelegate(boost::shared_ptr<IProgressDelegate> delegate);
    void SetProgressEnabled(bool enabled) { m_progressEnabled = enabled; }
    // Whether the result writing copies the sources' features; taken at construction from
    // the process-wide default (initially on).
    bool GetCopyFeatures() const { return m_copyFeatures; }
    void SetCopyFeatures(bool copy) { m_copyFeatures = copy; }
    static bool GetDefaultCopyFeatures();
    static void SetDefaultCopyFeatures(bool copy);

    // Threads of the parallel stages; 0 (the default) takes the kernel's processor count.
    // The result is the same at every count.
    void SetThreadCount(int threads) { m_threads = threads; }
    int GetThreadCount() const;

    // Per target, the pieces the mending of rounded pieces tries before it stops with the
    // faults it has left (0, the default: until no step helps). After a run, whether a
    // target's mending stopped so.
    void SetRoundingWork(size_t pieces) { m_roundingWork = pieces; }
    bool RoundingStopped() const { return m_roundingStopped; }

    // Runs once; the result code also goes to `result` when given.
    int Execute(int* result = nullptr);

    // True once a cancel request was seen (through the current progress stage).
    bool IsCancelled();
    // A new progress stage replacing the current one; nothing while progress is disabled.
    void BeginProgressStage(uint64_t total, const std::string& text);
    void StepProgressStage();
    void EndProgressStage();

    // What a run has built (valid between Prepare and Cleanup).
    unsigned GetOperandCount() const { return m_count; }
    MStlBase* GetOperandMesh(unsigned i) const { return m_meshes[i]; }
    MrtPointMask* GetPointMask(unsigned i) const { return m_pointMasks[i].get(); }
    MrtTriangleByteMask* GetLabelMask(unsigned i) const { return m_labels[i]; }
    MrtTriangleByteMask* GetFlagMask(unsigned i) const { return m_flags[i]; }
    MrtTriangleByteMask* GetWindingMask(unsigned i) const { return m_winding[i]; }
    MrtRationalStl* GetExactMesh() const { return m_exact.get(); }
    // The exact points that stand for mesh points of several operands (from the point merge).
    const std::vector<MrtRationalStlIntegerPoint*>& GetSharedPoints() const { return m_sharedPoints; }
    MrtIntersectionContext* GetIntersectionContext() const { return m_context.get(); }
    HvnRational::MemoryManager* GetMemoryManager() const { return m_memory.get(); }
    // The operand position of a triangle (its first corner's operand byte during a run).
    static unsigned OperandOf(const MStlTriangle& t) { return MrtIntersectionContext::GetOperand(t); }
    uint8_t GetTriangleFlags(const MStlTriangle& t) const { return m_flags[OperandOf(t)]->GetInfo(t); }
    void SetTriangleFlags(const MStlTriangle& t, uint8_t flags) { m_flags[OperandOf(t)]->SetInfo(t, flags); }

protected:
    // Steps that subclasses and the result stage replace, in run order.
    virtual MStlSurface* GetTargetSurface(MStlBase* target, MStlSurface* source);
    virtual bool Prepare();
    virtual void BeforeRun() {}
    virtual void OnCandidatePairs(std::vector<MrtTriangleRecord>& records);
    virtual bool ComputeIntersections();
    // Gives every uncut operand triangle and every piece its winding label; false when
    // cancelled.
    virtual bool Classify();
    virtual bool ChooseLevel();
    virtual bool Cleanup();
    // Asked for the operands' triangles on several threads at once, one operand each: it may
    // only read.
    virtual bool KeepMeshTriangle(MStlTriangle* t, MStlBase* target);
    virtual bool KeepPiece(MrtRationalStlTriangle* piece, MStlBase* target);
    // Write one kept triangle or piece into a target (the target's operand position given);
    // null when its corners would not be three different points.
    virtual MStlTriangle* CopyMeshTriangle(MStlTriangle* source, MStlBase* target, unsigned operand);
    // What the copies' writing in one batch needs of each copy's source, kept while the
    // copies' points are made: its corners' exact points, its surface and its attribute,
    // winding and label bytes.
    struct CopiedTriangles {
        std::vector<std::array<MrtRationalStlIntegerPoint*, 3>> exact;
        std::vector<MStlSurface*> surfaces;
        std::vector<std::array<uint8_t, 3>> bytes;
    };
    // Makes the target's points for the copies' corners it lacks before the copies are
    // written, in the order the copies would make them, its list searches on the team;
    // whether it did (else the copies make them as they come). Fills `facts` when given.
    bool AddCopiedPoints(const std::vector<MStlTriangle*>& copies, MStlBase* target, unsigned operand,
                         CopiedTriangles* facts);
    // Whether the copies can be written in one batch with the same outcome as one by one.
    bool CanWriteCopiesAtOnce(const std::vector<MStlTriangle*>& copies, MStlBase* target);
    // The copies written in turn with CopyMeshTriangle, or, with their points made and their
    // sources' facts kept, all in one batch of the target's with the same outcome.
    void WriteCopies(const std::vector<MStlTriangle*>& copies, MStlBase* target, unsigned operand,
                     CopiedTriangles* facts);
    virtual MStlTriangle* WritePiece(MrtRationalStlTriangle* piece, MStlBase* target, unsigned operand);
    // The pieces through WritePiece in their order; `ahead` fetches what each will write a
    // few pieces before its turn.
    void WritePieces(const std::vector<MrtRationalStlTriangle*>& pieces, MStlBase* target, unsigned operand,
                     bool ahead);
    // Writes the kept elements into the targets and removes what they lose.
    virtual void WriteResult();
    virtual bool AssembleResult();
    // Puts the points where intersection curves cross the operands' curves into those curves.
    virtual void UpdateCurves();

    // A surface map from the mesh of the source list (a root surface list or a surface) to
    // the target, unless one exists; its receiving feature stands for the source list.
    void PrepareSurfaceMap(MStlFeatureItem* source, MStlBase* target);
    void ClearSurfaceMaps();
    // Features the run created that received nothing leave their meshes again.
    void RemoveEmptyCreatedFeatures();

    // The mesh point of operand `operand` that stands for an exact point: its own owner, a
    // copy of another operand's, or for a computed point the first free integer position
    // around its rounded position (never merged with an existing point).
    MStlPoint* MaterializePoint(MrtRationalStlPoint* p, unsigned operand);
    // The grid position at which operand `operand` will hold an exact point: its owner's, a
    // copy's, or for a computed point the free position MaterializePoint will give it, which
    // is kept for it (and counts as taken) until the target is written.
    std::array<int32_t, 3> ReservePosition(MrtRationalStlPoint* p, unsigned operand);
    // The index of a mesh among the operands, or -1.
    int FindOperandIndex(const MStlBase* mesh) const;
    // Per target: where a written triangle came from (operand triangles map to themselves).
    MStlTriangle* GetResultSource(unsigned operand, const MStlTriangle& t) const;

    // Per record of the intersection step: re-triangulates a cut triangle.
    void ProcessTriangleRecord(MrtTriangleRecord& record);
    // Re-triangulates every cut triangle of the records. A triangle that shares no plane with
    // another one's graph is cut on the run's threads into an output of its own; the outputs
    // are handed over in record order, and the other triangles are cut there in their turn,
    // so the exact mesh is the same at every thread count. False when cancelled.
    bool TriangulateRecords(std::vector<MrtTriangleRecord>& records);

    // The sweep's filters and visitor of the intersection step.
    static bool AcceptAnySource(MrtTriangleRecord& r);
    static bool AcceptChangedSource(MrtTriangleRecord& r);
    static bool IsSweptGraph(MrtTriangleRecord& r);
    void VisitLeavingRecord(MrtTriangleRecord& r);
    // The filters and the exact intersection of one candidate pair; with a collector the
    // pair's crossings at unbalanced edges are collected instead of cut.
    void IntersectPair(MrtTriangleRecord& s, MrtTriangleRecord& o, MrtTriangleCollector* collector = nullptr);
    // The candidate-pair sweep of the intersection step: fills the sweep order in `setup`
    // (its records and their graphs stay there) and hands every pair once to `pair`; the
    // list filter, when given, is the sweep's (list 0 meets only list 1). False when
    // cancelled.
    using PairVisitor = std::function<void(MrtTriangleRecord&, MrtTriangleRecord&)>;
    bool SweepPairs(MrtGridSetup& setup, const PairVisitor& pair, MrtTriangleSweep::Filter list);
    // The intersection step's sweep keeps its pairs and leaving records in sweep order;
    // they are cut on all threads (CutPair only reads) and recorded in that order on this
    // one, so the run is the one the serial sweep makes. False when cancelled.
    struct SweepEvent {
        MrtTriangleRecord* source;
        MrtTriangleRecord* other; // null: the source leaves the sweep
    };
    enum class PairWork : uint8_t { kSkip, kRecord, kSerial };
    // Sets every record's box, z range and collinear bit on the run's threads; false when
    // cancelled.
    bool LearnRecords(std::vector<MrtTriangleRecord>& records);
    PairWork CutPair(MrtTriangleRecord& s, MrtTriangleRecord& o, MrtPairCut& cut) const;
    bool FlushSweepEvents();
    // Runs body(i) for i in [0, n) on up to the run's threads, each with its own pool current;
    // the calling thread polls the cancel and the first exception is thrown again here.
    // False when cancelled.
    bool ParallelFor(size_t n, size_t perThread, const std::function<void(size_t)>& body);
    // The same with the thread's slot (0: the calling thread, below the thread count) and
    // items taken `part` at a time.
    bool ParallelFor(size_t n, size_t perThread, size_t part, const std::function<void(size_t, int)>& body);
    // Deletes the records' graphs and the records on every exit of an intersection step.
    struct RecordRelease {
        std::vector<MrtTriangleRecord>& records;
        ~RecordRelease();
    };

    bool m_cancelled = false;
    bool m_written = false;
    size_t m_roundingWork = 0;
    bool m_roundingStopped = false;
    // Set when a graph leaving a sweep holds a change: another same-label pass follows.
    bool m_again = false;

private:
    int Run();
    // The threads the walks of whole operands get: one for small operands.
    int GetOperandThreadCount() const;
    bool CheckCoordinates() const;
    void CollectOperands();
    // Per operand: 0 when its points want tidying, kTidyWalked when they are tidy and the box
    // was taken from the walk, kTidyUpdate when tidy and the box is still to be brought up
    // to date.
    static constexpr uint8_t kTidyUpdate = 1;
    static constexpr uint8_t kTidyWalked = 2;
    std::vector<uint8_t> TidyOperandPoints();
    void MergeOperandPoints();
    // The point merge, with the sweep order made beside it when a helper turns up.
    void MergeBesideSweepOrder();
    void PrepareSweep(MrtGridSetup& setup);

    MrtOperandSet* m_operandSet = nullptr;
    std::vector<MStlBase*> m_targets;
    boost::shared_ptr<IProgressDelegate> m_delegate;
    std::unique_ptr<IncrementalProgressReporter> m_progress;
    bool m_progressEnabled = true;
    bool m_copyFeatures;
    int m_keepMode = 1;
    int32_t m_keepLabel = 0;
    // The pools of the threads beyond the first (which uses m_memory); what they hand out
    // may be released into any of them, so all live until the operator's objects are gone.
    std::vector<std::unique_ptr<HvnRational::MemoryManager>> m_threadMemory;
    std::shared_ptr<HvnRational::MemoryManager> m_memory;
    int m_threads = 0;
    std::vector<SweepEvent> m_events;
    std::vector<MrtPairCut> m_cuts;
    std::vector<PairWork> m_work;
    bool m_batchSweep = false;

    // Built and torn down by a run.
    unsigned m_count = 0;
    std::vector<MStlBase*> m_meshes;
    std::vector<MrtTriangleByteMask*> m_labels, m_flags, m_winding;
    std::vector<std::unique_ptr<MrtPointMask>> m_pointMasks;
    std::vector<MrtPointMask*> m_pointMaskList;
    std::vector<std::unique_ptr<MStlFansForWalk>> m_fans;
    // Each operand's points in the point order, from the merge of coincident points on.
    std::vector<std::vector<MStlPoint*>> m_orderedPoints;
    // The sweep order made beside the point merge, taken by the run's first sweep.
    MrtGridSetup m_sweepSetup;
    bool m_sweepReady = false;
    std::vector<MrtRationalStlIntegerPoint*> m_sharedPoints;
    std::unique_ptr<MrtRationalStl> m_exact;
    std::unique_ptr<MrtIntersectionContext> m_context;
    // By thread slot.
    std::vector<std::unique_ptr<MrtConstraintTriangulator>> m_triangulators;
    uint64_t m_counter = 1;
    std::vector<std::unique_ptr<MDataMask<MStlTriangle, MStlTriangle*>>> m_resultSources;
    // Keyed by (source mesh, target mesh).
    std::map<std::pair<const MStlBase*, const MStlBase*>, std::unique_ptr<MStlSurfaceMap>> m_surfaceMaps;
    std::vector<MStlFeature*> m_createdFeatures;
    // While one target is written: the positions kept for computed points, and the computed
    // points that the mending of rounded pieces collapsed into others.
    struct PositionHash {
        size_t operator()(const std::array<int32_t, 3>& p) const
        {
            return (size_t(uint32_t(p[0])) * 0x9E3779B97F4A7C15ull) ^ (size_t(uint32_t(p[1])) * 0xC2B2AE3D27D4EB4Full) ^
                   size_t(uint32_t(p[2]));
        }
    };
    std::unordered_map<const MrtRationalStlPoint*, std::array<int32_t, 3>> m_reserved;
    std::unordered_set<std::array<int32_t, 3>, PositionHash> m_reservedAt;
    std::unordered_map<const MrtRationalStlPoint*, MrtRationalStlPoint*> m_collapsedInto;
    // The last answer of GetTargetSurface (cleared with the surface maps).
    MStlSurface* m_lastSource = nullptr;
    MStlSurface* m_lastSurface = nullptr;
    MStlBase* m_lastTarget = nullptr;
};
