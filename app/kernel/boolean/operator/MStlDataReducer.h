#pragma once
// Thinning of a triangle mesh where it is flat: a point goes when it and its neighbours lie
// within a distance of one plane, its fan does not fold over, and the hole it leaves can be
// filled again by triangles whose normals stay within an angle of that plane. Feature
// edges (between surfaces, or sharper than the angle) are kept: a point on one feature line
// goes only along that line, and corners stay. The support model runs the support variant
// on generated supports with 1 micrometre and 1 degree.
//
// A run edits the mesh in place on the calling thread and holds the points' scratch bytes;
// nothing else may read or edit the mesh meanwhile.
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/mesh/regions/MDominantAxisProjection.h"

class MStlBase;
struct MStlPoint;
struct MStlTriangle;

// Examines one point at a time; its buffers are reused from point to point.
class MPointReducer {
public:
    // How a point's fan lies (after Collect).
    enum Class : uint8_t {
        CLASS_NONE = 0,
        CLASS_FLAT = 1,     // closed fan, no feature edge: removable
        CLASS_CREASE = 2,   // one feature edge (or one inside an open fan): kept
        CLASS_BORDER = 3,   // open fan: removable along the border when border points may go
        CLASS_LINE = 4,     // two feature edges: removable along the feature line
        CLASS_CORNER = 5    // three or more feature edges: kept
    };

    MPointReducer(MStlBase* mesh, int32_t distance, double cosAngle, bool reduceBorderPoints);
    virtual ~MPointReducer() = default;
    MPointReducer(const MPointReducer&) = delete;
    MPointReducer& operator=(const MPointReducer&) = delete;

    // Different surfaces, or unit normals meeting at more than the angle.
    virtual bool IsFeatureEdge(const MStlTriangle* t1, const MStlTriangle* t2) const;

    // Walks and classifies the point's fan; false when the point has no triangles.
    bool Collect(MStlPoint* p);
    Class GetClass() const { return m_class; }
    // Whether the point may go (after Collect): the fan lies flat within the tolerances.
    bool IsFeasible();
    // Fills the holes of the chains; false when a new triangle would tilt beyond the angle.
    bool Triangulate();
    // Replaces the fan by the new triangles; a new triangle that meets an existing one of
    // the opposite orientation removes both.
    void Apply();

    bool GetReduceBorderPoints() const { return m_reduceBorderPoints; }

    // One side of the point: its fan triangles in order and the ring of neighbours along
    // them, with the fitted plane and the new triangles.
    struct Chain {
        std::vector<MStlTriangle*> fan;
        std::vector<MStlPoint*> ring;
        MDominantAxisProjection projection;
        double plane[4] = {0, 0, 0, 0}; // unit normal and offset, in coordinates around the point
        std::vector<int64_t> u, v;      // the ring in the projection plane
        std::vector<MStlPoint*> triangles; // corner triples
    };
    const Chain& GetChain(int i) const { return m_chains[i]; }
    int GetChainCount() const { return m_chainCount; }

    // The ear clipping of a cyclic ring of integer points into n - 2 corner triples (as
    // ring positions): the ear at the head is cut when its turn is not outward, its
    // neighbours' turns get sharper and its diagonal crosses no ring edge, the conditions
    // easing as attempts at one size pass n, 2n, 3n and 4n.
    static void EarClip(const std::vector<int64_t>& u, const std::vector<int64_t>& v, std::vector<int32_t>& out);

private:
    bool ChainIsFlat(Chain& chain);
    bool TriangulateChain(Chain& chain);

    MStlBase* m_mesh;
    int32_t m_distance;
    double m_cosAngle;
    bool m_reduceBorderPoints;

    MStlPoint* m_point = nullptr;
    Class m_class = CLASS_NONE;
    // The walk: fan triangles and ring points (ring[i], ring[i + 1] are the ring corners of
    // fan[i]; a closed fan's ring has as many points as the fan).
    std::vector<MStlTriangle*> m_fan;
    std::vector<MStlPoint*> m_ring;
    bool m_closed = false;
    MStlPoint* m_split[2] = {nullptr, nullptr};
    Chain m_chains[2];
    int m_chainCount = 0;
    std::vector<int32_t> m_ears;
};

// The support variant: border points may always go.
class MSupportStlPointReducer : public MPointReducer {
public:
    MSupportStlPointReducer(MStlBase* mesh, int32_t distance, double cosAngle)
        : MPointReducer(mesh, distance, cosAngle, true)
    {
    }
};

class MStlDataReducer {
public:
    MStlDataReducer() = default;
    virtual ~MStlDataReducer() = default;
    MStlDataReducer(const MStlDataReducer&) = delete;
    MStlDataReducer& operator=(const MStlDataReducer&) = delete;

    // Reduces the mesh in place: the distance (internal units) clamped to 0 .. 100 mm, the
    // angle (degrees) to 0 .. 60.
    void Run(MStlBase* mesh, int32_t distance, double angleDegrees);

    // The point reducer of a run, owned by the caller.
    virtual std::unique_ptr<MPointReducer> CreatePointReducer();

    MStlBase* mesh = nullptr;
    int32_t distanceTolerance = 0; // set by Run; 0.1 mm before
    double angleTolerance = 0;     // degrees, set by Run
    bool reduceBorderPoints = false;
    // Within one pass a corner of a new triangle is not examined again.
    bool skipChangedPoints = true;

    // What the last run did.
    int32_t removedPoints = 0;
};

// The support model's reducer: its point reducer takes border points, and changed points
// are examined again in the same pass.
class MSupportStlReducer : public MStlDataReducer {
public:
    MSupportStlReducer() { skipChangedPoints = false; }
    std::unique_ptr<MPointReducer> CreatePointReducer() override;
    // 1 micrometre and 1 degree.
    void RunForSupport(MStlBase* target);
};
