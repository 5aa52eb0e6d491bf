#pragma once
// Recognises a cylindrical or spherical patch of a mesh from one seed triangle: grows a
// region from the seed until it has enough vertices, fits the primitive to them by least
// squares and keeps growing across neighbours whose far vertex lies on the fitted surface,
// refitting until the region stops growing. The picking of cylinders and spheres runs it.
// Everything fitted is in millimetres in the mesh's own coordinates.
#include <cstdint>
#include <unordered_set>
#include <vector>
#include "kernel/geometry/shapes/LeastSquaresPrimitives.h"
#include "kernel/geometry/shapes/MMCylinder.h"
#include "kernel/mesh/elements/MStlOperand.h"
#include "kernel/mesh/regions/MStlGrowBorder.h"

class MStlBaseOperatorSurfaceFit : public MStlBaseOperator {
public:
    MStlBaseOperatorSurfaceFit(const MStlBaseOperatorSurfaceFit&) = delete;
    MStlBaseOperatorSurfaceFit& operator=(const MStlBaseOperatorSurfaceFit&) = delete;
    ~MStlBaseOperatorSurfaceFit() override;

    // Never run on its own: one of the derived fits is.
    bool Run() override { return false; }
    // Marks or unmarks the grown region (the mark mode decides), the whole region or only
    // its triangles in the seed's triangle list.
    void Apply();

    void SetMesh(MStlBase* mesh) { m_mesh = mesh; }
    void SetSeed(MStlTriangle* seed) { m_seed = seed; }
    // Largest angle in degrees between the normals of a region triangle and a neighbour
    // that may join.
    void SetAngle(double degrees) { m_angle = degrees; }
    // When set, a successful fit marks the region (Apply).
    void SetMarkRegion(bool v) { m_markRegion = v; }
    void SetWholeRegion(bool v) { m_wholeRegion = v; }
    // 0: unmark when the seed is marked, else mark; -1: unmark; anything else: mark.
    void SetMarkMode(int32_t mode) { m_markMode = mode; }
    // Largest accepted fit deviation and distance from the surface, millimetres.
    void SetTolerance(double mm) { m_tolerance = mm; }
    // Vertices to collect before the first fit.
    void SetMinimumPoints(int32_t n) { m_minimumPoints = n; }

    MStlBase* GetMesh() const { return m_mesh; }
    MStlTriangle* GetSeed() const { return m_seed; }
    double GetAngle() const { return m_angle; }
    double GetTolerance() const { return m_tolerance; }
    int32_t GetMinimumPoints() const { return m_minimumPoints; }
    // The collected vertices in millimetres; emptied when a fit fails.
    const CPointList& GetPoints() const { return m_points; }
    // The same vertices as mesh points, in the order they were reached.
    const std::vector<MStlPoint*>& GetReachedVertices() const { return m_reached; }
    // The triangles of the grown region, the seed first.
    const std::vector<MStlTriangle*>& GetRegion() const { return m_border.GetTakenTriangles(); }

protected:
    explicit MStlBaseOperatorSurfaceFit(double tolerance);

    // The distance of a vertex (millimetres) from the fitted surface.
    using SurfaceDistance = double (*)(const MStlBaseOperatorSurfaceFit& self, const CPoint3& p);
    // Grows from the seed until the minimum point count; false when it cannot.
    bool Begin();
    // One walk round the border, taking every neighbour within the angle whose far vertex
    // lies within the tolerance of the surface; with `spreadRadius` > 0 false as soon as
    // the points spread less than 8 % of it. `grew` tells whether a vertex was added.
    bool Walk(SurfaceDistance distance, double spreadRadius, bool& grew);
    // Ends a run: the region marked when asked; on failure the points go.
    bool Finish(bool fitted);

private:
    class Grower : public MStlGrowBorder {
    public:
        explicit Grower(MStlBaseOperatorSurfaceFit& owner) : m_owner(owner) {}
        void PointEntered(MStlPoint* p) override;
        // Across the edge leaving the border point: the region's triangle and the one
        // outside with its far vertex; false unless each is exactly one.
        static bool Across(const MStlPoint* s, const MStlPoint* e, MStlTriangle*& inner, MStlTriangle*& outer,
                           MStlPoint*& far);
        bool GrowAcross(Contour* c, Point* p);
        bool GrowSeed(double minDot);
        template <class Test, class After>
        bool WalkAll(Test test, After after);

    private:
        MStlBaseOperatorSurfaceFit& m_owner;
    };

    void Reached(MStlPoint* p);

protected:
    MStlBase* m_mesh = nullptr;
    MStlTriangle* m_seed = nullptr;
    double m_angle = 1.0;
    bool m_markRegion = true;
    bool m_wholeRegion = true;
    int32_t m_markMode = 0;
    bool m_grew = false;
    double m_tolerance;
    int32_t m_minimumPoints = 7;
    CPointList m_points;
    // The points' TwiceMaxDistance.
    double m_spread = 0;
    std::vector<MStlPoint*> m_reached;
    std::unordered_set<const MStlPoint*> m_visited;
    Grower m_border{*this};
};

class MStlBaseOperatorCylinderFit : public MStlBaseOperatorSurfaceFit {
public:
    MStlBaseOperatorCylinderFit() : MStlBaseOperatorSurfaceFit(0.01) {}
    bool Run() override;
    const CCylinder& GetCylinder() const { return m_cylinder; }

private:
    CCylinder m_cylinder;
};

class MStlBaseOperatorSphereFit : public MStlBaseOperatorSurfaceFit {
public:
    MStlBaseOperatorSphereFit() : MStlBaseOperatorSurfaceFit(0.1) {}
    bool Run() override;
    const CSphere& GetSphere() const { return m_sphere; }

private:
    CSphere m_sphere;
};

// The direction every surface normal of the region is perpendicular to: the normal of the
// plane fitted to the region's unit normals and the origin; zero when none.
void EstimateCylinderAxis(CPoint3& out, const MStlBaseOperatorSurfaceFit& fit);
// The fitted cylinder as a picked one: its radius, and its axis over the axial extent of
// the region's vertices (A to A + D without vertices), millimetres.
void CylinderFitToMMCylinder(const MStlBaseOperatorCylinderFit& fit, MMCylinder& cylinder);
