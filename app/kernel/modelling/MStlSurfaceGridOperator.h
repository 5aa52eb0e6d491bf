#pragma once
// The grid hole filler: the hole's border is flattened onto its best-fit plane, a square
// grid is laid over the flat polygon and cut by it (the mesh's border edges are split where
// grid lines cross them), the cells are triangulated, the new inner points get heights that
// continue the surrounding surface (a membrane relaxation, or the normal-based fill), and
// the triangles go into the mesh against the border, as the planar filler's do.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/mesh/regions/MDominantAxisProjection.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "kernel/polygon2d/M2dGridOperator.h"
#include "kernel/polygon2d/MMBaseTriangleFiller.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "stdbase/MDataMask.h"

class M2dField;
class MStlBase;
class MStlSurface;
class MStlSurfaceBorder;
struct MStlPoint;

// What the grid knows of a graph point: its mesh point (none yet for a new inner point)
// and its height along the plane's normal.
struct MStlSurfaceGridPointInfo {
    MStlPoint* point = nullptr;
    double height = 0;
    // A corner of a cell of the cut grid.
    bool inCell = false;
};
using MStlSurfaceGridPointInfoMask = MDataMask<M2dGraphPoint, MStlSurfaceGridPointInfo>;

// Cuts the cells' corners on the rim first: an ear at a rim point between one rim point and
// one inner point scores 100, at an inner point beside one rim point 50, an ear of three
// rim points -100, any other 0. A point is on the rim when it has a mesh point.
class M2dBoolBorderFillerMaximisationFunctor : public MMTriangleFillerEvaluator {
public:
    explicit M2dBoolBorderFillerMaximisationFunctor(const MStlSurfaceGridPointInfoMask* const* info) : m_info(info) {}
    double Evaluate(const MMFillerPoint* ear) override;

private:
    bool Fixed(const MMFillerPoint* p) const;
    const MStlSurfaceGridPointInfoMask* const* m_info;
};

// The triangle filler of the grid's cells; the payload of a vertex is its graph point.
class M2dBoolBorderFiller : public MMBaseTriangleFiller {
public:
    explicit M2dBoolBorderFiller(const MStlSurfaceGridPointInfoMask* const* info);
};

class MStlSurfaceGridOperator_M2DGrid : public M2dGridOperator {
public:
    MStlSurfaceGridOperator_M2DGrid();
    ~MStlSurfaceGridOperator_M2DGrid() override;

    // Fills the hole border into the mesh; false when nothing was filled (no grid, height
    // mode below 0, the normal-based set-up failed). Border edges that grid lines cross are
    // split also when the fill then fails.
    bool Run();

    void Clear() override;
    // A cut of a border line between two rim points splits the mesh edge between their
    // mesh points; the cut point takes the new mesh point and the interpolated height.
    void OnLineSplitAt(M2dGraphPoint* point, M2dGraphPoint* pieceStart, M2dGraphPoint* lineEnd) override;
    // The graph's own split (long lines are halved before the cut) does the same first.
    void SplitLine(M2dGraphPoint* point, M2dGraphLine* line) override;
    using M2dGraph::SplitLine;
    bool SplitsAsGraph() const override { return false; }
    // The flat border as graph lines, clockwise.
    void AddRegion() override;
    // Triangulates the cut grid, lifts it and adds it to the mesh (the result of Run).
    void TakeResult() override;

    // The working border: a copy of the hole border's contours.
    void CopyHoleBorder();
    // The plane of the border points by minimisation; then ProjectBorder.
    void FitProjectionPlane();
    // Every working vertex at its point's projected coordinates (truncated); the normal is
    // turned round when the projection runs counter-clockwise.
    void ProjectBorder();

    MStlBase* mesh = nullptr;
    bool markNewTriangles = false;
    bool clearMarking = false;
    MStlSurface* surface = nullptr;
    const MStlSurfaceBorder* holeBorder = nullptr;
    // 0 membrane relaxation, 1 normal-based, below 0 no fill.
    int32_t heightMode = 0;
    // 0 and 2 fit the plane; 1 keep the normal as set.
    int32_t planeMode = 0;
    // A cut point takes its mesh point only when that point lies on triangles.
    bool splitRecording = true;
    double normal[3] = {0, 0, 0};

    MStlBorder workingBorder;
    MDominantAxisProjection projection;
    // Valid during a run.
    MStlSurfaceGridPointInfoMask* info = nullptr;
    // The triangles of the last run's cells, as graph points.
    const std::vector<std::array<M2dGraphPoint*, 3>>& GetCellTriangles() const { return m_triangles; }

private:
    class PointMasks;
    bool FillGrid();
    void TriangulateCells();
    void BuildField(M2dField& field);
    void AddRingTriangles(M2dField& field);
    bool Lift(M2dField& field);
    void AddGridTriangles();
    void SetProjectionNormal();
    // The mesh point of a cut at `point` of the line from a to b.
    void SplitBorderEdge(M2dGraphPoint* point, M2dGraphPoint* a, M2dGraphPoint* b);
    // The projection of a mesh point: truncated x and y, and the height.
    void Project(const MStlPoint* p, int32_t& x, int32_t& y, double& height);

    std::unique_ptr<MStlSurfaceGridPointInfoMask> m_info;
    std::unique_ptr<PointMasks> m_pointMasks;
    M2dBoolBorderFiller m_filler;
    std::vector<std::array<M2dGraphPoint*, 3>> m_triangles;
    bool m_result = false;
};

// The grid filler in the repair's grid slot.
class MStlSurfaceGridOperator : public MGridHoleFiller {
public:
    MStlSurfaceGridOperator();
    ~MStlSurfaceGridOperator() override;

    // Hands the border, the mesh, the target surface and the marking flags to the grid and
    // fills.
    bool Run() override;
    // Internal units; 0 stands for one millimetre.
    void SetCellSize(int32_t x, int32_t y) override;
    void SetGridCellSize(int32_t x, int32_t y) { SetCellSize(x, y); }
    // The plane mode.
    void SetFillMode(int32_t mode) override { m_grid.planeMode = mode; }
    // Tangent: the new points continue the surrounding surface's normals (the normal-based
    // fill); otherwise a membrane between the rim's heights.
    void SetTangent(bool tangent) override { m_grid.heightMode = tangent ? 1 : 0; }
    void SetHeightMode(int32_t mode) { m_grid.heightMode = mode; }

    MStlSurfaceGridOperator_M2DGrid& GetGrid() { return m_grid; }

private:
    MStlSurfaceGridOperator_M2DGrid m_grid;
};
