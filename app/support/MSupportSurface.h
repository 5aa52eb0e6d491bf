#pragma once
// One region of a part's down-facing triangles supported in one way: its triangles and
// border, its own copy of the support parameters, the structure built for it (planes,
// polylines, meshes) and the 2D regions cached while building.
#include <climits>
#include <functional>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include "kernel/mesh/regions/MStlBorder.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "machines/support/SupportParameters.h"
#include "support/AngledTransformation.h"
#include "support/SupportPlane.h"
#include "support/surface/SupportGusset.h"
#include "support/SupportStlSet.h"
#include "xmlpersist/SAXPersist.h"

class MMTransform;
class MStlBase;
class ObstacleSet;
struct BorderBand;
struct LoweredSurface;
struct ToothContext;
class MSupport;
struct SupportCone;
struct MStlPoint;
struct MStlTriangle;
class MStlTriangleList;

// A contour layer owned by value: freed with its holder, copied by content.
struct SupportContourLayer {
    SupportContourLayer();
    ~SupportContourLayer();
    SupportContourLayer(const SupportContourLayer&) = delete;
    SupportContourLayer& operator=(const SupportContourLayer&) = delete;
    void Clear();
    void CopyFrom(const SupportContourLayer& source);

    CONTOUR_LAYER layer;
};

// A cached 2D region and whether it matches the surface.
struct SupportRegion {
    SupportContourLayer contours;
    bool valid = false;
};

// Box of six int32 values; empty: minima at INT32_MAX, maxima at INT32_MIN.
struct SupportBox {
    int32_t xmin = INT32_MAX, xmax = INT32_MIN;
    int32_t ymin = INT32_MAX, ymax = INT32_MIN;
    int32_t zmin = INT32_MAX, zmax = INT32_MIN;

    bool IsEmpty() const { return xmin > xmax; }
    void Extend(int32_t x, int32_t y, int32_t z);
    bool operator==(const SupportBox&) const = default;
};

// The plane list in chain order; keeps each plane's `next` link and owner.
class SupportPlaneList {
public:
    explicit SupportPlaneList(MSupportSurface* owner) : m_owner(owner) {}
    SupportPlaneList(const SupportPlaneList&) = delete;
    SupportPlaneList& operator=(const SupportPlaneList&) = delete;
    ~SupportPlaneList();

    size_t Count() const { return m_planes.size(); }
    bool Empty() const { return m_planes.empty(); }
    SupportPlane* At(size_t i) const { return m_planes[i].get(); }
    SupportPlane* First() const { return m_planes.empty() ? nullptr : m_planes.front().get(); }
    // Takes the plane and sets its owner; the surface's plane kinds learn its type.
    SupportPlane* Append(std::unique_ptr<SupportPlane> plane);
    void Clear();
    // Destroys the planes the test picks; the others keep their order and chain links.
    void RemoveIf(const std::function<bool(const SupportPlane&)>& pick);
    // Destroys the last `count` planes (all when there are fewer).
    void PopBack(size_t count);
    // Planes outlive the list's owner only as orphans: their back references go first.
    void DropOwner();

    auto begin() const { return m_planes.begin(); }
    auto end() const { return m_planes.end(); }

private:
    MSupportSurface* m_owner;
    std::vector<std::unique_ptr<SupportPlane>> m_planes;
};

// The support types and the classes that choose how a surface is rebuilt.
enum SupportTypeClass : int32_t {
    SUPPORT_CLASS_NONE = 0,
    SUPPORT_CLASS_PLANES = 1,
    SUPPORT_CLASS_VOLUME = 2,
    SUPPORT_CLASS_CONES = 3,
    SUPPORT_CLASS_MESHES = 4
};
int32_t GetSupportTypeClass(int32_t type, bool hasTriangles);
// The type a surface falls back to when it loses its planes: 1 and 4 to 1, 2 and 6 to 2,
// any other to 0.
int32_t NormaliseSupportType(int32_t type);
// Types 1, 2, 4 and 6 are never grown by angle.
bool IsGrownByAngle(int32_t type);

// A chain of lowest-line edges of a surface, point after point, and its length in the
// platform plane.
struct SupportLowestLine {
    std::vector<MStlPoint*> points;
    float length = 0.0f;
};

class MSupportSurface : public ISAXReference {
public:
    explicit MSupportSurface(MSupport* owner);
    ~MSupportSurface() override;
    MSupportSurface(const MSupportSurface&) = delete;
    MSupportSurface& operator=(const MSupportSurface&) = delete;

    // Triangles, plane kinds, planes, regions, volume contours and meshes emptied.
    void Clear();
    void InvalidateRegions();
    // The box of the triangles (empty without any), and the angulation centre from it.
    void ComputeBox();
    // ComputeBox widened by the border points (nothing while the owner holds indices).
    void ComputeFullBox();
    // The border points' own coordinates from their mesh points.
    void RefreshBorderCoordinates();
    // A copy of a surface of this or another support; triangles and border points are
    // mapped by index when the supports' meshes differ.
    void CopyFrom(const MSupportSurface& source);
    int32_t GetTypeClass() const { return GetSupportTypeClass(supportType, TriangleCount() != 0); }
    bool HasTriangle(const MStlTriangle* t) const;
    size_t TriangleCount() const { return trianglesAsIndices() ? triangleIndices.size() : triangles.size(); }
    // The surface offsets of the parameters taken into the caches, regions dropped when
    // they changed.
    void TakeSurfaceOffsets();
    // The offset of the type offset region; the region is dropped when it changes.
    void SetTypeOffset(int32_t offset);
    // Moves the structure with the part (planes, spans, segments, transformations, box).
    void Translate(int32_t dx, int32_t dy, int32_t dz);
    // Scales the planes' lines about the centre (heights stay) and mirrors the border when
    // the factors' product is negative.
    void Scale(const float factors[3], const int32_t centre[3]);
    // Applies a point transformation to the planes' lines.
    void Transform(const MMTransform& transformation);
    // The cached height range of the structure is stale.
    void ResetStructureRange();

    // ---- rebuilding ----
    // The structure rebuilt from the triangles, planes and parameters by the type class.
    void Rebuild();
    // 0.1 mm above the highest triangle: the top of the planes' query boxes.
    int32_t DefaultTop() const;
    // The profiles reset to one span and shaped by the ceilings; then by obstacles and
    // floors and finished. The planes' segments come from the sweeps before each.
    void PlanePassOne();
    void PlanePassTwo();
    // Platform-only supports: modes 0 and 1 drop the planes unless some (every) span stands
    // on the platform, modes 2 and 3 drop the spans that do not.
    void ApplyPlatformOnly(int32_t mode);

    // ---- triangles and border ----
    // The border traced from the triangles: contours along the triangles' own edges, the
    // surface on their right seen from above. Nothing without a supported mesh.
    void BuildBorder();
    void EnsureBorder();
    // Re-selection around the current triangles: those not within `angle` degrees of
    // straight down peeled off, qualifying neighbours added (never another surface's).
    // Nothing for 0 or the types that are not grown by angle.
    void GrowByAngle(double angle);
    // Adds the down-facing triangles the test accepts; false when nothing changed.
    bool AddDownFacingTriangles(const std::function<bool(const MStlTriangle*)>& test);

    // ---- regions ----
    // Makes region `kind` (0 outline, 1 wall strip, 2 clear outline, 3 type offset region)
    // valid; nothing for the types that have no regions.
    void GetRegion(int kind);
    void BuildWallStrip();
    // Total XY length of the border edges with a wall distance; contours with a free edge
    // restart at the first one.
    float WallBorderLength();

    // ---- angled supports and extent ----
    void SetUpAngledTransformation(bool fitTop);
    void HeightRange();
    void WidenExtent(int32_t& xmin, int32_t& ymin, int32_t& zmin, int32_t& xmax, int32_t& ymax, int32_t& zmax);

    // ---- parameter lookups and plane rules ----
    const SupportToothParameters* ToothParametersFor(const SupportPlane& plane) const;
    const SupportLineParameters& LineParameters() const;
    SupportLineParameters& LineParameters();
    void ResetSupportType();
    bool IsSelected() const { return selected; }
    // The line tooth pattern fitted along the whole contour (less the margin at both ends)
    // into the context, for cross lines that follow the teeth; false, the context
    // untouched, unless teeth are synchronised along lines and the line teeth are on.
    bool FitTeethAlongContour(const CONTOUR& contour, ToothContext& context, float margin);
    void DropLowReinforcements(int32_t threshold);

    // ---- hanging walls and the border band ----
    // The band of quads along the border, built again when asked for another width.
    MStlBase* GetBorderBand(int32_t width);
    // Per border edge a quad of the width on its left, stretched by the width past both
    // ends; a type 6 surface gets a second one on the right.
    void BuildBorderBand(int32_t width);
    // The band's records into the set, for a reinforced line surface (types 5 and 6).
    void CollectBorderBand(ObstacleSet& set);
    // The lowered surface's records into the set (rebuilt when the length or the
    // angulation changed), then the planes' floor stretches beyond the border.
    void CollectLoweredSurface(ObstacleSet& set);
    void RebuildLoweredSurface();
    void AddFloorSegments();
    // Each plane's bottom hung the set length (less its sunken allowance) below its
    // top; a plane sunken deeper than the length goes, its records leaving the set.
    void HangPlanes(ObstacleSet& set);

    // ---- planes drawn as polylines ----
    // The planes of types 40 and 41 made again from the reinforcement lines, a wall of the
    // reinforcement height per polyline segment; nothing while there are no lines.
    void MakeReinforcementPlanes();
    // The reinforcement lines read back from the chains of types 40 and 41.
    void ReadReinforcementLines();
    // The gussets (type 35) made again along the advanced gusset lines: one every interval,
    // leaning back along themselves, braces when reinforced, trimmed to the clear outline
    // when asked; nothing while there are no lines.
    void MakeAdvancedGussets();

    // ---- solid supports ----
    // The gap solid under the region: the part's block from the platform up, its foot
    // raised by lowerGap off the part below, its top dropped by upperGap (plus up to
    // `variance` more as its faces tilt) under the part; the sheared prism instead when
    // the angulation shifts or drafts. It becomes the raw mesh of the volume item; a cut
    // that fails says so and leaves no volume item.
    void MakeGapSolid(const CONTOUR_LAYER& region, int32_t lowerGap, int32_t upperGap, int32_t variance);
    // The volume lines: the type offset region less the planes widened by the inner gap.
    void ComputeVolumeLines();
    // The volume item made again from the volume lines when the gap is on; without the gap
    // no volume item and no volume lines.
    void BuildGapVolume();
    // The volume contours read back from the chains of outline planes (types 28 and 29):
    // one anticlockwise contour per chain through the planes' start points.
    void ReadVolumeOutline();
    // A new support mesh item on the platform holding the cone (its preview graph when the
    // cone asks for one).
    SupportStlItem* AddConeItem(const SupportCone& cone);
    // The surface's triangles added to the mesh on points of its own.
    void CopyTrianglesTo(MStlBase& mesh) const;
    // The thickness item made again from the walls when thickness is on, the thin walls
    // then kept only in the tooth areas of no thickness; the height range stale.
    void ApplyThickness();

    // ---- cones ----
    // The cones of the whole surface made again: the structure cleared, candidates on the
    // grid, at the local minima and along the lowest lines, and a cone from each usable
    // candidate's contact point above down to the platform or into the part below.
    void PlaceCones();
    // Where a cone hanging from the tip stands: the first part face under it along the
    // support's (possibly leaning) path, else the floor.
    static double ConeBaseHeight(const AngledTransformation& angulation, MStlBase* mesh, const double tip[3],
                                 double floor);
    // The chains of edges along which the surface has a valley that the regular grid may
    // miss.
    std::vector<SupportLowestLine> FindLowestLines() const;
    // The edge from a to b (seen from one side only) is a lowest-line edge: flat enough,
    // between two surface triangles that rise from it on both sides by the sharp-edge
    // height before they leave the surfaces.
    bool IsLowestLineEdge(MStlPoint* a, MStlPoint* b) const;
    // The chain's cone candidates: one at its middle when it is shorter than the interval,
    // else one every interval from a top radius in.
    void AddLowestLineCones(const SupportLowestLine& chain, float length);

    // Triangles to indices and back, with the border's points (inside the caller's
    // indexing scopes).
    void TrianglesToIndices();
    void IndicesToTriangles(MStlBase& mesh);

    MSupport* owner;
    SupportStlSet meshes;
    SupportPlaneList planes;
    SupportContourLayer reinforcementLines;
    SupportContourLayer advancedGussetLines;
    SupportContourLayer crossLines;
    SupportContourLayer volumeLines;
    SupportBuildParameters parameters;
    AngledTransformation angulation;
    // Built on demand and kept while their key holds; moving the surface drops both.
    std::unique_ptr<BorderBand> band;
    std::unique_ptr<LoweredSurface> cutCache;
    // Goes up whenever the triangles, the border or the part under them change: the band
    // and the lowered surface built at another count are stale. A count rather than a
    // reset, so a rebuild holding their records never sees them freed under it.
    uint64_t revision = 0;
    SupportBox box;
    bool structureRangeSet = false;
    int32_t structureLow = INT32_MIN;
    int32_t structureHigh = INT32_MAX;
    float supportAngle = 0.0f;
    SupportContourLayer volumeContours;
    int32_t supportType = 0;
    bool selected = false;
    int32_t wallOffset = -1;
    int32_t wallSearchLimit = -1;
    int32_t typeOffset = -1;
    bool onPlatform = false;
    bool flagged = false;
    float lengthOnPlatform = 0.0f;
    float lengthFlagged = 0.0f;
    float totalLength = 0.0f;
    // Triangle references; while the owner holds indices, `triangleIndices` instead.
    std::vector<MStlTriangle*> triangles;
    std::vector<int32_t> triangleIndices;
    MStlBorder border;
    bool borderValid = false;
    bool edited = false;
    bool perforationsApplied = false;
    int32_t planeKinds = 0;
    float area = 0.0f;
    float borderLength = 0.0f;
    float width = 0.0f;
    float slenderness = 0.0f;
    float overhang = 0.0f;
    float pctSelfSupporting = 0.0f;
    float supEdgesGussetSupportedArea = -1.0f;
    float allEdgesGussetSupportedArea = -1.0f;
    int32_t centroidX = 0;
    int32_t centroidY = 0;
    bool propertiesValid = false;
    // Regions of kinds 0 to 3: outline, wall strip, clear outline, type offset region.
    SupportRegion regions[4];
    std::vector<std::pair<int32_t, int32_t>> localMinima;
    bool localMinimaValid = false;
    // Which test results the list kept (bit 0: passed, bit 1: failed): a finder that keeps
    // others needs the list made again.
    uint8_t localMinimaKept = 0;
    int32_t index = 0;
    std::vector<std::pair<int32_t, int32_t>> coneCandidates;
    // The part's face group this surface was made from, for the types that support their
    // own triangles from inside (10 and 11); null otherwise.
    const MStlTriangleList* ownFaceGroup = nullptr;

    // Gussets: walls standing on border edges, in list order.
    std::vector<std::unique_ptr<SupportGusset>> gussets;

private:
    bool trianglesAsIndices() const;
    // With `outsideMarked` the caller has marked every triangle outside the surface.
    void TraceBorder(const void* scratchOwner = nullptr, bool outsideMarked = false);
};
