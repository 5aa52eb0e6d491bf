#pragma once
// Adding supports by clicking on the first selected part of the active data set: the points picked
// (scene coordinates) with the triangles under them, and the three ways to finish: a point
// support on the first point, a line support along the points, a gusset from the first to
// the second. Each finish is one undoable step (kinds 146, 147 and 120); a point on a
// triangle of no surface first makes a surface of it, in the same step. Points whose
// triangles lie on different surfaces, or on a surface whose supports are not edited this
// way, are dropped with nothing added. The picks keep no pointer beyond their mesh's life:
// a triangle is used only while its mesh still holds it.
#include <cstddef>
#include <vector>

class MStlBase;
struct MStlTriangle;

namespace SupportGeneration {

// Whether the mesh still holds the triangle: picks may outlive an undo that rebuilt it.
bool MeshHolds(MStlBase& mesh, const MStlTriangle* triangle);

class SupportPlacement {
public:
    struct Pick {
        double point[3];
        MStlTriangle* triangle;
    };

    void Add(const double point[3], MStlTriangle* triangle);
    void Clear() { m_picks.clear(); }
    size_t Count() const { return m_picks.size(); }
    const std::vector<Pick>& Picks() const { return m_picks; }

    // Each clears the picks when it ran (added or refused); false when nothing was added.
    bool AddPointSupport();
    bool AddLineSupport();
    bool AddGussetSupport();

private:
    std::vector<Pick> m_picks;
};

} // namespace SupportGeneration
