#pragma once
// Straightens the near-vertical walls of a part before mould tooling: mesh points within a
// small horizontal tolerance of the vertical line through another point of the same steep
// wall move onto that line, and steep edges passing close to the line get a new point on
// it. The 2D field, which works on vertical projections, then sees clean vertical walls.
#include <cstdint>
#include <functional>

class MStlBase;
struct MStlPoint;
struct MStlTriangle;

class MtlPreprocessor {
public:
    enum Direction : int32_t { DOWN = 0, UP = 1 };

    explicit MtlPreprocessor(MStlBase* mesh = nullptr);
    virtual ~MtlPreprocessor() = default;

    // Walks up and down from every point of the mesh (in its point order) and then lets
    // the mesh recompute its derived data, or hands it to `rebuild` when `rebuildAfter` is
    // set and a rebuild is given. False without a mesh.
    virtual bool Run();

    // A wall triangle: marked, with `useMarkedTriangles`; otherwise |nz| at most sinAngle.
    bool IsSteep(const MStlTriangle* t) const;
    // The next point up or down P's wall, moved or made on P's vertical line; null when
    // none of P's steep triangles gives one.
    MStlPoint* NextOnWall(MStlPoint* p, Direction direction);
    MStlPoint* StepInTriangle(MStlPoint* p, MStlTriangle* t, Direction direction);

    // Sets angleDegrees and sinAngle together.
    void SetAngle(double degrees);

    MStlBase* mesh = nullptr;
    uint8_t rebuildAfter = 1;
    uint8_t useMarkedTriangles = 0;
    double tolerance; // internal length units, 0.01 mm by default
    double angleDegrees = 2.0;
    double sinAngle;

    // Percent done, once per point of the list: 0 to 100 by the point's height between the
    // first point's and the last's (100 throughout when those are at one height).
    std::function<void(int32_t)> progress;
    // The rebuild through the mould kernel's field, installed by the design layer.
    std::function<void(MStlBase&)> rebuild;

private:
    MStlPoint* MoveOntoLine(MStlPoint* p, MStlPoint* corner, Direction direction);
};
