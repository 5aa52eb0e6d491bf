#pragma once
// Triangle reduction by repeated edge collapse. Every point carries an error quadric made
// from the planes of its triangles (and the constraint planes of its special edges); an
// edge collapses into the one point where the two end points' summed quadric is least,
// provided the error stays below the square of the geometric tolerance and the collapse
// keeps the surface's topology, its normals and the mesh's box. The operator is one class
// template over the container that says which points and triangles take part: the whole
// mesh, one surface, one feature or the marked triangles.
//
// The operator is made for one run: built from a parameter set (directly, or by name
// through its creator), run once, destroyed. It uses the points' state bytes while it
// gathers a container's points, so no other algorithm may work on the same mesh meanwhile.
//
// In parallel mode on a machine with more than one processor, the container's points are
// split into the eight octants of their box and the octants are reduced concurrently, up
// to eight at a time. A point with a neighbour in a lower octant is an octant border point
// and stays as it is meanwhile, so a worker changes only triangles whose every corner is
// its octant's or a border point; the border points are reduced serially afterwards. The
// mesh's shared structures (the fans of border points, the triangle lists and stores, the
// change trackers) change under one lock; the mesh's observers are told nothing during the
// concurrent phase: its notifications are kept per octant and dispatched on the calling
// thread afterwards, octant by octant, and removed triangles are released only then. Every
// octant's work depends on its own points alone, so the result does not depend on the
// number of threads or on which thread takes which octant. The collapse listener is called
// from the workers, one call at a time.
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>
#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include "common/progress/ProgressDelegate.h"
#include "common/progress/ProgressReporter.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlOperand.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/repair/MDynamicParams.h"
#include "kernel/repair/MOperatorCreator.h"
#include "stdbase/MDataMask.h"

class IReduceCollapseListener;
class MStlNotificationQueue;
class MStlTexture;
class MStlTriangleList;

// The names of the reduction's parameters, shared with the automation and the reduction tool.
namespace ReduceParamNames {
inline constexpr const wchar_t* kEps = L"m_eps";
inline constexpr const wchar_t* kIterations = L"m_iterations_count";
inline constexpr const wchar_t* kStoreQuadrics = L"m_fl_store_quadrics";
inline constexpr const wchar_t* kThresholdAngle = L"m_threshold_angle";
inline constexpr const wchar_t* kSpecialEdgePenalty = L"m_special_edge_penalty";
inline constexpr const wchar_t* kThresholdNormalDif = L"m_threshold_normal_dif";
inline constexpr const wchar_t* kParallel = L"dpgn_fl_parallel_mode";
inline constexpr const wchar_t* kNonManifoldEdges = L"m_non_manifold_edges";
inline constexpr const wchar_t* kBadEdges = L"m_bad_edges";
inline constexpr const wchar_t* kSharpEdges = L"m_sharp_edges";
inline constexpr const wchar_t* kSharpEdgeAngle = L"m_threshold_of_sharp_edge_angle";
inline constexpr const wchar_t* kSurfaceBorder = L"m_surface_border";
inline constexpr const wchar_t* kColorBorder = L"m_color_border";
inline constexpr const wchar_t* kTextureBorder = L"m_texture_border";
inline constexpr const wchar_t* kInput = L"dpgn_input_model_0";
} // namespace ReduceParamNames

class MStlBaseOperatorReduceExBase : public IOperator {
public:
    // The numbers the operator copies when it is built.
    struct MParams {
        double m_eps = 3000.0;               // geometric error, internal length units
        uint32_t m_iterations_count = 3;     // most passes over the points
        bool m_fl_store_quadrics = false;    // compute each quadric once and merge on collapse
        double m_threshold_angle = 15.0;     // most rotation of a surviving normal, degrees
        double m_special_edge_penalty = 10.0;
        double m_threshold_normal_dif = 180.0; // most bend between neighbours after a collapse, degrees
        bool dpgn_fl_parallel_mode = false;
        // Not a named parameter: the observer of collapses, null for none.
        IReduceCollapseListener* m_listener = nullptr;

        static const wchar_t* ParameterSetName() { return L"MStlBaseOperatorReduceEx"; }
        static void DeclareParameters(MDynamicParams<MParams>& set);
    };

    // A symmetric 4x4 plane quadric; error(v) is the sum of squared distances of v to the
    // planes added.
    struct Quadric {
        double xx = 0, yy = 0, zz = 0, dd = 0, xy = 0, xz = 0, xd = 0, yz = 0, yd = 0, zd = 0;

        // The plane through `point` with the unit `normal`, weight 1.
        void AddPlane(const double point[3], const double normal[3]);
        void Add(const Quadric& other);
        void Scale(double factor);
        // The point of least error by Cramer's rule; false when the determinant is exactly 0.
        bool SolveMinimum(double out[3]) const;
        // The error at (x, y, z), in extended precision.
        long double Error(double x, double y, double z) const;
    };

    // An optimum's coordinate as a mesh coordinate: 0.5 added (subtracted below 0), then
    // truncated, so halves go away from zero.
    static double RoundCoordinate(double v) { return v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5); }

    // One possible collapse: P survives, Q goes, the merged point stands at `position`.
    struct CollapseCandidate {
        MStlPoint* p = nullptr;
        MStlPoint* q = nullptr;
        float cost = 0;
        double position[3] = {0, 0, 0};
    };
};

using MStlReduceParams = MDynamicParams<MStlBaseOperatorReduceExBase::MParams>;

class IReduceCollapseListener {
public:
    virtual ~IReduceCollapseListener() = default;
    // After every test passed, before the mesh changes.
    virtual void BeforeCollapse(const MStlBaseOperatorReduceExBase::CollapseCandidate& candidate) = 0;
    // After the collapse; `survivor` is where P and Q went.
    virtual void AfterCollapse(const MStlBaseOperatorReduceExBase::CollapseCandidate& candidate,
                               MStlPoint* survivor) = 0;
};

// The inputs of a reduction set: the whole mesh, or a copy of a marked-triangles container.
boost::any MakeReduceInput(MStlBase* mesh);
boost::any MakeReduceInput(const MStlMarkedTrianglesContainer& marked);

// What a container is to the reduction (its key, its triangles, its points); one
// specialisation per container type.
template <class C>
class MStlReduceContainer;

// The triangles on the edge between two points, on both sides: side A runs from the first
// given point to the second, side B the other way. End points are taken in order of their
// triangle counts, then of their registered indices.
struct MStlReduceEdge {
    MStlEdgeQuery query;
    const std::vector<MStlEdgeRecord>& SideA() const { return query.forward; }
    const std::vector<MStlEdgeRecord>& SideB() const { return query.backward; }
    // The order flag: true when the walked point is the one given second.
    bool Swapped() const { return query.walkedIsSecond; }
    void Collect(MStlPoint* p, MStlPoint* q);
    // The same through p's fan alone, whatever q's: q's fan may be changing elsewhere.
    void CollectAround(MStlPoint* p, MStlPoint* q);
};

#include "kernel/reduction/MStlReduceContainers.h"

template <class C>
class MStlBaseOperatorReduceEx : public IParallel, public MStlBaseOperator, public MStlBaseOperatorReduceExBase {
public:
    using Container = MStlReduceContainer<C>;
    using Key = typename Container::Key;

    class IBorderRestrictionCheck {
    public:
        virtual ~IBorderRestrictionCheck() = default;
        // Whether the edge P-Q is special for this restriction.
        virtual bool IsRestricted(const MStlPoint* p, const MStlPoint* q, const MStlReduceEdge& edge, Key key) const = 0;
    };
    class IBorderRestrictionFunction {
    public:
        virtual ~IBorderRestrictionFunction() = default;
        // Adds the restriction's planes to P's quadric (true), or forbids reduction at P (false).
        virtual bool Restrict(const MStlPoint* p, const MStlPoint* q, const MStlReduceEdge& edge, Key key,
                              Quadric& quadric) const = 0;
    };
    using Restriction = std::pair<std::unique_ptr<IBorderRestrictionCheck>, std::unique_ptr<IBorderRestrictionFunction>>;

    // boost::bad_any_cast when the input parameter does not hold exactly a C, or a flag
    // parameter does not hold its type; std::invalid_argument when the set lacks one of them.
    explicit MStlBaseOperatorReduceEx(const IDynamicParams& params);
    ~MStlBaseOperatorReduceEx() override;

    // Reduces the container's mesh in place; true, also after a cancellation.
    bool Run() override;
    bool Operate() override { return Run(); }

    // Where progress goes ("Reducing STL"); empty: the process's provider.
    void SetProgressDelegate(boost::shared_ptr<IProgressDelegate> delegate) { m_progressDelegate = std::move(delegate); }

    // What construction stored.
    double GetErrorThreshold() const { return m_epsSquared; }
    double GetCosThresholdAngle() const { return m_cosThresholdAngle; }
    double GetCosNormalDifference() const { return m_cosNormalDif; }
    uint32_t GetIterations() const { return m_iterations; }
    double GetSpecialEdgePenalty() const { return m_penalty; }
    bool GetStoreQuadrics() const { return m_storeQuadrics; }
    IReduceCollapseListener* GetListener() const { return m_listener; }
    const std::list<Restriction>& GetRestrictions() const { return m_restrictions; }
    const Container& GetContainer() const { return *m_container; }
    // True after a run that the progress cancelled.
    bool WasCancelled() const { return m_cancelled; }
    // True while the run works in place (decided at its start).
    bool IsInPlace() const { return m_inPlace; }

    // ---- the steps, open for their tests ----
    // The point's quadric into `quadric` (zeroed first); false: the point takes part in no
    // collapse (no triangles, no normals, or frozen by a restriction).
    bool ComputePointQuadric(MStlPoint* p, Quadric& quadric);
    // Fills the candidate's position and cost from P's quadric; false when Q has none.
    bool EvaluateCandidate(CollapseCandidate& candidate, const Quadric& quadricP);
    // The best candidate around P and the alternatives below the threshold.
    bool CollectCandidates(MStlPoint* p, CollapseCandidate& best);
    const std::vector<CollapseCandidate>& GetAlternatives() const { return ThisWorker().alternatives; }
    // One collapse at P; true when the mesh changed. `cursor` is the pass's point cursor or null.
    bool ReduceAtPoint(MStlPoint* p, typename Container::Cursor* cursor);
    // The tests, then the change; true when the mesh changed.
    bool Collapse(const CollapseCandidate& candidate, typename Container::Cursor* cursor);
    bool NormalRotationExceeded(const CollapseCandidate& candidate);
    void SetErrorThreshold(double threshold) { m_epsSquared = threshold; }

    // The point class marks (points with a restricted edge), the mesh's box and, when
    // quadrics are stored, every point's quadric; Run makes them and ReleaseMarks drops them.
    void InitialiseMarks();
    // In place (points move) when the container has more than half the mesh's points, else
    // with new points through the point index; Run decides it at its start.
    bool DecideInPlace();
    void ReleaseMarks();
    // Whether the point has a restricted edge (after InitialiseMarks).
    bool IsRestrictedPoint(const MStlPoint* p) const { return m_class && (m_class->GetInfo(*p) & 1); }
    // Whether the point has a neighbour in a lower octant (parallel runs, after InitialiseMarks).
    bool IsOctantBorderPoint(const MStlPoint* p) const { return m_class && (m_class->GetInfo(*p) & 2); }
    // The octant 0 to 7 of a point in the container's box: 4 ix + 2 iy + iz, each index 0 for
    // the lower and 1 for the upper half of its axis (parallel runs, after InitialiseMarks).
    int OctantOf(const MStlPoint* p) const;
    // The half extents of the box, (max - min) / 2 + 1 per axis.
    const int64_t* GetHalfExtents() const { return m_half; }
    // The points of an octant in point-set order (until the concurrent phase ends).
    const std::vector<MStlPoint*>& GetOctantPoints(int k) const { return m_octants[size_t(k)].points; }
    // True while the octants are being reduced concurrently.
    bool IsInParallelPhase() const { return m_parallelPhase; }
    // The threads of the last run's concurrent phase (1 for a serial run).
    int GetThreadCount() const { return m_threads; }
    // P's triangles that the container holds.
    uint32_t CountContainerTriangles(const MStlPoint* p) const;

private:
    // What one thread works with, reused from point to point.
    struct Worker {
        Quadric scratch[2];
        int selector = 0;
        // Around the point being reduced; around the point whose quadric is being made;
        // around P and Q of the collapse being tested.
        std::vector<MStlPoint*> neighbours, quadricNeighbours, neighboursP, neighboursQ;
        // The collapse's edge; the edge of a quadric or a mark; an edge next to the collapse.
        MStlReduceEdge edge, quadricEdge, sideEdge;
        std::vector<CollapseCandidate> alternatives;
        struct Kept {
            Quadric quadric;
            uint32_t updates = 0;
        };
        // Quadrics of points with large fans, kept between uses (without the cache only).
        std::unordered_map<const MStlPoint*, Kept> kept;
        // The octant being reduced (-1 outside the concurrent phase) and the box its
        // collapses test against and grow.
        int octant = -1;
        double* box = nullptr;
    };
    // One octant of the concurrent phase.
    struct Octant {
        std::vector<MStlPoint*> points;
        double box[6] = {0, 0, 0, 0, 0, 0};
        std::unique_ptr<MStlNotificationQueue> notifications;
    };

    Worker& ThisWorker();
    const Worker& ThisWorker() const;
    void CreateRestrictions(const IDynamicParams& params);
    bool GetQuadric(MStlPoint* p, Quadric*& quadric);
    void MarkEdge(MStlPoint* p, MStlPoint* q);
    void BuildOctants();
    void CacheQuadrics();
    void Reduce();
    bool VisitPass(bool borderOnly);
    void ReduceOctants(bool& cancelled);
    void ReduceOctant(int k, IncrementalProgress& progress);
    void ReduceBorderPoints();
    bool NormalDifferenceExceeded(const CollapseCandidate& candidate);
    // The neighbour of t across its edge k (corner k to k + 1) running it the other way,
    // found through `walk`'s fan (a corner of that edge); null on a border or a
    // non-manifold edge.
    const MStlTriangle* AcrossEdge(const MStlTriangle* t, int k, const MStlPoint* walk) const;
    // The edge's triangles through a fan the current thread may read.
    void CollectEdge(MStlReduceEdge& edge, MStlPoint* p, MStlPoint* q);
    void InterpolateTextures(const CollapseCandidate& candidate);
    void ExecuteInPlace(const CollapseCandidate& candidate, typename Container::Cursor* cursor);
    void ExecuteInOctant(const CollapseCandidate& candidate);
    void ExecuteWithNewPoint(const CollapseCandidate& candidate, MStlPoint* r, typename Container::Cursor* cursor);
    bool WithinBox(const double s[3]) const;
    void TakeBox();
    void Widen(const double s[3]);
    const Quadric* KeptQuadric(MStlPoint* p);
    void TakeOutOfKept(const MStlPoint* p, const MStlPoint* q);
    void PutBackIntoKept(const MStlPoint* survivor);

    std::unique_ptr<Container> m_container;
    std::list<Restriction> m_restrictions;
    double m_epsSquared = 0;
    uint32_t m_iterations = 0;
    double m_cosThresholdAngle = 1;
    double m_penalty = 1;
    IReduceCollapseListener* m_listener = nullptr;
    bool m_storeQuadrics = false;
    double m_cosNormalDif = -1;
    bool m_inPlace = false;
    bool m_cancelled = false;
    boost::shared_ptr<IProgressDelegate> m_progressDelegate;

    // Alive during a run. The class marks are a byte a point, so that workers mark their
    // own points without touching their neighbours' bytes.
    std::unique_ptr<MDataMaskBits<MStlPoint>> m_visit;
    std::unique_ptr<MDataMask<MStlPoint, uint8_t>> m_class;
    std::unique_ptr<MDataMask<MStlPoint, Quadric*>> m_quadricOf;
    std::vector<std::unique_ptr<Quadric[]>> m_quadricBlocks;
    // The mesh's box when the run began, grown by every collapse's position.
    double m_box[6] = {0, 0, 0, 0, 0, 0};

    // The parallel scheme: the container's box (lower corner, half extents), the octants,
    // the threads of the concurrent phase and its state.
    int64_t m_min[3] = {0, 0, 0};
    int64_t m_half[3] = {1, 1, 1};
    std::array<Octant, 8> m_octants;
    int m_threads = 1;
    bool m_parallelPhase = false;
    std::atomic<bool> m_stop{false};

    // One a thread of the team; the first serves the calling thread.
    std::vector<std::unique_ptr<Worker>> m_workers;
};

// The creator registered for "MStlBaseOperatorReduceEx": the instance for the container type
// the input parameter holds, whole mesh, surface, feature or marked triangles, else none.
struct MStlReduceCreatorTag {
    template <class C>
    using Operator = MStlBaseOperatorReduceEx<C>;
    using Containers =
        MContainerTypes<MStlBaseContainer, MStlSurfaceContainer, MStlFeatureContainer, MStlMarkedTrianglesContainer>;
    using Params = MStlReduceParams;
    static const wchar_t* InputName() { return ReduceParamNames::kInput; }
};
using MStlReduceOperatorCreator = MOperatorCreator1<MStlReduceCreatorTag>;
