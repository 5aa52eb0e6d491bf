#pragma once
// Which contours of a border can nest with a given one in the projection onto some plane:
// a box tree over a ball around each contour. Two contours whose flattened outlines meet in
// a plane, both lying within a distance of that plane, have balls that meet once each is
// widened by its share of the bound, so the nested-contour search of a contour looks only
// at the contours near it instead of at every contour of the border.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>
#include "kernel/geometry/trees/BoxTree.h"

class MStlSurfaceBorder;
class MStlSurfaceBorderContour;

class NestedContourIndex {
public:
    // `planeDistance`: how far from the plane a nested contour may lie.
    NestedContourIndex(const MStlSurfaceBorder& border, double planeDistance);
    ~NestedContourIndex();

    // The contours (x excluded) that may nest with x in a plane with unit normal n and
    // offset d (n.p + d = 0), in border order. x must be a contour of the border.
    void Near(const MStlSurfaceBorderContour* x, const double n[3], double d,
              std::vector<MStlSurfaceBorderContour*>& out) const;

private:
    struct Ball {
        MStlSurfaceBorderContour* contour;
        uint32_t position;
        double centre[3];
        double radius;
    };
    std::vector<Ball> m_balls;
    std::unordered_map<const MStlSurfaceBorderContour*, uint32_t> m_position;
    double m_planeDistance;
    std::unique_ptr<BoxTree<Ball>> m_tree;
};
