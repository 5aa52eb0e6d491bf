#pragma once
// What lies under the cursor in the 3D view. Every test is made in window space with a copy
// of the view's world-to-window transformation (x, y in pixels, depth growing towards the
// viewer); hits go into one list kept nearest first, and a mode then asks for the best hit
// of one kind. Mesh triangles are never scanned whole: each mesh's cached triangle tree
// names the triangles whose boxes the cursor's line meets, and the window-space tests then
// decide on those alone, in the mesh's own order.
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <boost/noncopyable.hpp>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/containers/DList.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/PickingContext.h"

struct MStlTriangle;
struct MStlPoint;
class MStlSurfaceBorder;

class MStlBase;
class MSupportSurface;

namespace MeshQueries {
class M3DTriangleTree;
class CompactPickTree;
}
namespace CorvanCore {
class MStlSectionInfo;
}

class MSPicker : private boost::noncopyable {
public:
    // Stored in the entries and compared: the list orders equal depths by kind descending.
    enum Kind : int32_t {
        KIND_OBJECT = 1,
        KIND_SURFACE = 2,
        KIND_SECTION_POINT = 4,
        KIND_SECTION_END = 5,
        KIND_POINT = 6,
        KIND_COMPACT_POINT = 7,
        KIND_SUPPORT_POINT = 8,
        KIND_CONTOUR = 9,
        KIND_EDGE = 10,
        KIND_WIREFRAME = 11,
        KIND_WIREFRAME_SECOND = 12,
        KIND_BORDER = 13,
        KIND_BORDER_SECOND = 14,
        KIND_SECTION_LINE = 15,
        KIND_SUPPORT_LINE = 16,
        KIND_TOOLING = 17,
        KIND_SUPPORT_SURFACE = 18
    };

    // One hit test's outcome.
    struct HitRecord {
        MMPoint3d<double> world{0, 0, 0};
        MMPoint3d<double> window{0, 0, 0};
        double distance = double(FLT_MAX);
        double depth = -double(FLT_MAX);
    };

    struct MIntersection {
        int32_t kind = 0;
        CorvanCore::IPickable* item = nullptr;
        MMPoint3d<double> world{0, 0, 0};
        MMPoint3d<double> window{0, 0, 0};
        double distance = double(FLT_MAX);
        double depth = -double(FLT_MAX);
        std::shared_ptr<Corvan::PickedObject> payload;
        // Per kind: the mesh triangle first, for a surface hit.
        void* elements[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

        void SetRecord(const HitRecord& r)
        {
            world = r.world;
            window = r.window;
            distance = r.distance;
            depth = r.depth;
        }
    };

    // Nearest first: depth descending, then kind descending, then distance ascending; an
    // entry equal to one already held on all three is not added.
    class MIntersectionList : public S_LIST<MIntersection> {
    public:
        MIntersectionList() { Reset(); }
        ~MIntersectionList() override { Clear(); }
        Node* NewNode() override { return new (std::nothrow) Node(); }
        void DeleteNode(Node* node) override
        {
            node->value.payload.reset();
            delete node;
        }
        // Every node freed, a new empty sort index.
        void Reset()
        {
            Clear();
            EnableSortedIndex(&Compare);
        }
        // The new entry, or the equal one already held; null when no node can be made.
        MIntersection* Insert(const MIntersection& hit)
        {
            Node* node = InsertSorted(hit);
            return node ? &node->value : nullptr;
        }
        static int Compare(const MIntersection* e, const Node* n);
    };

    // Support geometry that the support model does not hold: a surface's inclined wall
    // groups and its line networks.
    struct SupportExtras {
        struct InclinedWall {
            float u0, u1, lower0, lower1, upper0, upper1;
        };
        struct InclinedGroup {
            int32_t originX, originY, directionX, directionY;
            float slope, scale, referenceHeight;
            std::vector<InclinedWall> walls;
        };
        struct Segment {
            int32_t a[3], b[3];
        };
        struct LineNetwork {
            std::vector<Segment> segments;
        };
        std::vector<InclinedGroup> inclined;
        std::vector<LineNetwork> networks;
    };

    // What the picker asks of the application around it. Empty slots: every part is
    // drawn shaded, and there is no outside picker.
    struct Environment {
        // The shading mode of the part's material (1 shaded, 2 shaded with wireframe, 4
        // shaded with edges pick; others do not unless every mode is asked for).
        std::function<int32_t(CorvanCore::Part&)> shadingMode;
        // The slice viewer's picker, or null.
        std::function<Corvan::PrimitivesPicker*()> primitivesPicker;
        // Whether the view shows the meshes' borders; hidden ones are found through parts.
        std::function<bool()> bordersShown;
        // The data set's support view settings: with 0x20 the sections cut support hits,
        // with 0x40 the surface pass leaves supports out.
        std::function<int32_t()> supportViewSettings;
        // The application is in its support mode with the all-surfaces toggle off: the
        // surface pass then picks only the current support surface.
        std::function<bool()> currentSupportSurfaceOnly;
        // The surface's inclined walls and line networks, or null.
        std::function<const SupportExtras*(MSupportSurface&)> supportExtras;
    };

    // Without a provider, one of every pickable item of the data set, filled at once.
    explicit MSPicker(CorvanCore::DataSet* set, IItemsProvider* provider = nullptr);
    virtual ~MSPicker();

    // Radius, tolerances, switches and the list stay; without a provider, the picker's own for
    // the same set is kept.
    void Retarget(CorvanCore::DataSet* set, IItemsProvider* provider);
    // Replaces the copy of the view transformation (the provider's view point gives it).
    void SetView(const MMTransformMatrix& view) { m_view = view; }
    const MMTransformMatrix& GetView() const { return m_view; }
    void SetEnvironment(Environment environment) { m_environment = std::move(environment); }
    const Environment& GetEnvironment() const { return m_environment; }

    // Every query starts here: the cursor stored, the list emptied.
    void SetCursor(int32_t x, int32_t y);
    double GetCursorX() const { return m_cursorX; }
    double GetCursorY() const { return m_cursorY; }

    // The passes; each adds to the list.
    void PickSurfaces();
    // The surface test of one item alone (kind 2).
    void PickSurfaceOfItem(CorvanCore::IPickable* item) { SurfaceOfItem(item); }
    // Kind 10: the edges of triangles facing the viewer within the pick radius.
    void PickEdges();
    // Kind 6: mesh points within the pick radius: used, free, wireframe and border points
    // as switched, each once.
    void PickPoints();
    // Kinds 11 (wireframe) and 13 (border segments, the mesh's holes), kinds 15 and 9 (section lines and
    // contours), then the slice pass.
    void PickContours();
    // Kinds 5 (section line ends, first four sections) and 4 (section points).
    void PickSectionPoints();
    void PickSlices(bool hover);
    // Kind 17: the triangles of the parting surfaces of the part's tooling field under the
    // cursor, from each surface's lower side, else its upper side (first element the
    // M2dFieldTriangle, second the MtlPartingSurface); neither visibility nor the
    // sections-only state counts.
    void PickTooling(CorvanCore::Part* part);
    // Kind 18: the walls and meshes of a part's support (only the current surface while the
    // low byte of `mode` is set), and of a line-network surface (type 17) the segments'
    // ends (kind 8) and the segments (kind 16) as accepted; nothing without a current
    // support surface.
    void PickSupport(CorvanCore::IPickable* item, int32_t mode);

    // The nearest best hit of the kind (smallest distance), null when none; nothing behind
    // the first surface is considered, and hits other than surfaces, section points,
    // contours and borders must be visible.
    MIntersection* FindBest(int32_t kind);
    // No visible triangle covers the window point more than 2 depth units nearer.
    bool IsVisible(const MMPoint3d<double>& window);
    bool IsClipped(const MMPoint3d<double>& world) const;

    // Window-space tests shared by the passes.
    bool TestTriangle(const MMPoint3d<double> corners[3], bool sectionTest, HitRecord& out) const;
    bool TestSegment(const MMPoint3d<double>& a, const MMPoint3d<double>& b, bool sectionTest, bool alwaysMeasure,
                     HitRecord& out) const;
    bool TestPoint(const MMPoint3d<double>& p, bool sectionTest, HitRecord& out) const;
    // The box on a plane of outside coordinates that holds every point of the plane's
    // segments (all within `bounds`) that TestSegment can take (PickingContext's form).
    bool PlanePickBox(const double placement[16], double z, const double bounds[4], double box[4]) const;
    // True when the item's projected box lies off the cursor by more than `tolerance`.
    bool RejectByBox(CorvanCore::IPickable* item, double tolerance) const;
    // A hit within 1 mm of the surface hit and behind it sorts level with it.
    void LiftDepth(MIntersection& hit);
    // The same against the given surface hit (null: none): a pass that adds no surface
    // hits looks the best one up once.
    void LiftDepth(MIntersection& hit, const MIntersection* surface);
    MIntersection* Insert(const MIntersection& hit) { return m_intersections->Insert(hit); }

    MIntersectionList& GetIntersections() { return *m_intersections; }
    CorvanCore::DataSet* GetDataSet() const { return m_set; }
    IItemsProvider* GetProvider() const { return m_provider; }

    // The triangles of the mesh whose tree boxes the window line at (x, y) meets, in the
    // mesh's order (null tree: the item has no mesh or the view cannot be inverted).
    // With a radius (pixels), every triangle that may come within it of the line. While
    // the mesh's triangle subset is active only its triangles, unless `subsetOnly` is off.
    std::shared_ptr<MeshQueries::M3DTriangleTree> CollectAlong(CorvanCore::IPickable* item, double x, double y,
                                                               std::vector<uint32_t>& out, double radius = 0,
                                                               bool subsetOnly = true) const;
    // False for a part skipped by the surface pass and by the occlusion test.
    bool PicksSurfaceOf(CorvanCore::IPickable* item);

    double pickRadius = 10.0;
    double lineTolerance;
    double firstFitTolerance;
    double secondFitTolerance;
    bool selectedOnly = false;
    bool pickUsedPoints = true;
    bool pickFreePoints = true;
    bool pickWireframe = true;
    bool pickBorders = true;
    bool acceptSupportLines = false;
    bool acceptSupportPoints = false;
    bool acceptSurfaces = false;
    bool pickSections = true;
    bool pickAllShadingModes = false;
    bool pickSlices = true;
    // The entry the last query found.
    MIntersection* current = nullptr;

    class PickingContextImpl;

private:
    void AdoptProvider(IItemsProvider* provider);
    void SurfaceOfItem(CorvanCore::IPickable* item);
    // The window line at (x, y) in the item's mesh coordinates, and the margin around it
    // that holds everything within `radius` pixels of it.
    bool LineInMesh(const MMTransformMatrix& placement, double x, double y, double radius, double origin[3],
                    double direction[3], double& margin) const;
    // CollectAlong for a mesh under a placement.
    std::shared_ptr<MeshQueries::M3DTriangleTree> CollectAlongMesh(MStlBase* mesh, const MMTransformMatrix& placement,
                                                                   double x, double y, std::vector<uint32_t>& out,
                                                                   double radius, bool subsetOnly) const;
    // The support hits of one surface's walls and meshes.
    void SupportSurfaceHits(CorvanCore::IPickable* item, MSupportSurface& surface, bool sectionTest);
    void SupportExtraHits(CorvanCore::IPickable* item, MSupportSurface& surface, const SupportExtras& extras,
                          bool sectionTest);
    // The compact triangles (or points within the pick radius) the cursor's line may meet,
    // in record order; null outside the compact state.
    std::shared_ptr<const MeshQueries::CompactPickTree> CollectCompactAlong(CorvanCore::IPickable* item, bool points,
                                                                            std::vector<uint32_t>& out) const;
    // The mesh restricts picking to its triangle subset (brought up to date first).
    static bool SubsetActive(MStlBase& mesh);
    static bool InSubset(const MStlTriangle& t);
    void CompactPointsOfItem(CorvanCore::IPickable* item);
    // The compact store's run of each contour, as a closed ring of segments.
    void CompactRingsOfItem(CorvanCore::IPickable* item, MStlSurfaceBorder& rings, int32_t kind);
    // The items the mesh-feature passes visit: shown ones, and no part while only sections show.
    template <class Visit>
    void ForEachFeatureItem(Visit&& visit);
    void EdgesOfItem(CorvanCore::IPickable* item);
    void PointsOfItem(CorvanCore::IPickable* item);
    void WireframeOfItem(CorvanCore::IPickable* item);
    void BordersOfItem(CorvanCore::IPickable* item);
    // The closed rings' segments, lifted; `inFront` sorts them before every surface.
    void RingsOfItem(CorvanCore::IPickable* item, MStlSurfaceBorder& rings, int32_t kind, bool inFront);
    template <class Visit>
    void ForEachSectionInfo(Visit&& visit);
    void SectionLines(CorvanCore::IPickable* item, CorvanCore::MStlSectionInfo& info);
    void SectionPoints(CorvanCore::IPickable* item, CorvanCore::MStlSectionInfo& info);
    void InsertSectionHit(int32_t kind, CorvanCore::IPickable* item, const HitRecord& record, void* first = nullptr,
                          void* second = nullptr, void* third = nullptr);
    bool ShowsSectionsOnly() const;
    // Corners in world and window; true when they straddle (cx, cy) on both axes.
    bool Project(const MMTransformMatrix& placement, const MStlTriangle& t, double cx, double cy,
                 MMPoint3d<double> corners[3], MMPoint3d<double> window[3]) const;

    CorvanCore::DataSet* m_set;
    IItemsProvider* m_provider = nullptr;
    bool m_ownProvider = false;
    MMTransformMatrix m_view;
    double m_cursorX = 0.0;
    double m_cursorY = 0.0;
    std::unique_ptr<MIntersectionList> m_intersections;
    Environment m_environment;
    std::vector<uint32_t> m_candidates;
    std::vector<MStlPoint*> m_points;
    // Point candidates by list position.
    std::vector<std::pair<uint32_t, MStlPoint*>> m_ordered;
};

// What an outside picker sees of the picker.
class MSPicker::PickingContextImpl : public Corvan::PickingContext {
public:
    PickingContextImpl(MSPicker& picker, bool hover) : m_picker(picker), m_hover(hover) {}
    bool IsPointOnLine(const double point[3], const Corvan::PickLine& line) const override;
    bool TestSegment(const Corvan::PickLine& segment) override;
    void AddHit(const std::shared_ptr<Corvan::PickedObject>& object) override;
    double GetFirstFitTolerance() const override { return m_picker.firstFitTolerance; }
    double GetSecondFitTolerance() const override { return m_picker.secondFitTolerance; }
    bool GetPlanePickBox(const double placement[16], double z, const double bounds[4], double box[4]) const override
    {
        return m_picker.PlanePickBox(placement, z, bounds, box);
    }
    bool IsHover() const { return m_hover; }
    const HitRecord& GetRecord() const { return m_record; }

private:
    MSPicker& m_picker;
    HitRecord m_record;
    bool m_hover;
};
