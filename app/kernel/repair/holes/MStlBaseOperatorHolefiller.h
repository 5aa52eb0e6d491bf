#pragma once
// The base of every hole-filling operator: it gathers the contours one fill must close into
// a contour set of its own; subclasses fill them. Also the slots through which the fillers
// built above repair (triangulating, ruled and grid fills, the band between two contours)
// are made: their modules fill the slots at start-up, and an empty slot fills nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>
#include "kernel/mesh/regions/MStlBorder.h"

class MStlBase;
class MStlSurface;
class MStlSurfaceBorder;
class MStlSurfaceBorderContour;
struct MStlTriangle;

class MStlBaseOperatorHolefiller {
public:
    // What a filler throws when it cannot fill; ExecuteHoleFiller turns it into false.
    class BaseHolefillerException : public std::runtime_error {
    public:
        explicit BaseHolefillerException(const char* what = "the hole cannot be filled") : std::runtime_error(what) {}
    };

    MStlBaseOperatorHolefiller() = default;
    MStlBaseOperatorHolefiller(const MStlBaseOperatorHolefiller&) = delete;
    MStlBaseOperatorHolefiller& operator=(const MStlBaseOperatorHolefiller&) = delete;
    virtual ~MStlBaseOperatorHolefiller() = 0;

    // Fills every contour of the border; true on success.
    virtual bool Run() = 0;

    // Replaces the contours by copies of the given border's.
    virtual void SetBorder(const MStlSurfaceBorder& source);
    // Replaces the contours by the given curves, in order.
    virtual void AddCurves(const MStlBorder& curves);
    // Appends a copy of the source (after emptying the set when `reset`); a contour of
    // another mesh is mapped onto this mesh by coordinates, points added where missing.
    virtual void AddContour(const MStlSurfaceBorderContour* source, bool reset);
    // Appends the curve: its mesh points, and its two coordinates as parameters where
    // either is non-zero.
    virtual void AddCurve(const MStlBorderContour& curve, bool reset);

    // Deletes the contours and starts an empty set on the mesh.
    void ResetBorder();

    void SetMesh(MStlBase* mesh) { m_mesh = mesh; }
    MStlBase* GetMesh() const { return m_mesh; }
    void SetSurface(MStlSurface* surface) { m_surface = surface; }
    MStlSurface* GetSurface() const { return m_surface; }
    void SetMarkNewTriangles(bool mark) { m_markNewTriangles = mark; }
    bool GetMarkNewTriangles() const { return m_markNewTriangles; }
    // Set: the mesh's marking is cleared before the new triangles come and not brought back.
    void SetClearMarking(bool clear) { m_clearMarking = clear; }
    bool GetClearMarking() const { return m_clearMarking; }
    // Null until a contour was added or a border set.
    MStlSurfaceBorder* GetBorder() const { return m_border.get(); }

protected:
    MStlSurface* m_surface = nullptr; // not owned
    std::unique_ptr<MStlSurfaceBorder> m_border;
    bool m_markNewTriangles = false;
    bool m_clearMarking = false;
    MStlBase* m_mesh = nullptr; // not owned

private:
    // The set ready for one more contour: made when missing, else emptied when `reset`.
    void PrepareBorder(bool reset);
};

// Runs the filler; false also when it threw BaseHolefillerException (other exceptions pass).
bool ExecuteHoleFiller(MStlBaseOperatorHolefiller& filler);

// The surface of the first mesh triangle that holds an edge of the contour (its points
// taken in order); null when none does.
MStlSurface* FindContourSurface(const MStlSurfaceBorderContour& contour);

// A filler with a ruled surface along a direction.
class MRuledHoleFiller : public MStlBaseOperatorHolefiller {
public:
    // A unit vector.
    virtual void SetDirection(const double direction[3]) = 0;
    virtual bool FillRuledSurface() = 0;
};

// A filler with a grid surface.
class MGridHoleFiller : public MStlBaseOperatorHolefiller {
public:
    // Cell sizes in internal units.
    virtual void SetCellSize(int32_t x, int32_t y) = 0;
    virtual void SetFillMode(int32_t mode) = 0;
    virtual void SetTangent(bool tangent) = 0;
};

// A band of triangles between two contours.
class IContourChainTriangulator {
public:
    struct Settings {
        double lookAheadPercent = 25.0;
        int32_t alignmentSamples = 5;
        int32_t alignmentWindow = 20;
        int32_t orientationMode = 0; // 0 choose, 1 keep, 2 reverse
    };
    virtual ~IContourChainTriangulator() = default;
    virtual void SetChains(MStlSurfaceBorderContour* first, MStlSurfaceBorderContour* second) = 0;
    virtual void SetSettings(const Settings& settings) = 0;
    virtual bool Triangulate() = 0;
    // The triangles the last Triangulate made.
    virtual const std::vector<MStlTriangle*>& GetNewTriangles() const = 0;
};

// Makers of the fillers; each slot may be empty.
struct HoleFillerCreators {
    std::function<std::unique_ptr<MStlBaseOperatorHolefiller>()> borderFiller;
    std::function<std::unique_ptr<MRuledHoleFiller>()> ruledFiller;
    std::function<std::unique_ptr<MGridHoleFiller>()> gridFiller;
    std::function<std::unique_ptr<IContourChainTriangulator>()> chainTriangulator;
};

// The process-wide slots (filled at start-up, read by the hole-filling step).
HoleFillerCreators& GetHoleFillerCreators();
