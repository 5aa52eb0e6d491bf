#pragma once
// Fills planar polygons with holes with triangles by ear clipping under a list of test
// functors: holes are bridged into the outer contour of their group that can see them,
// then each contour is cut ear by ear, an ear being cut only when the tests agree; each
// run of n failures drops the last test still in force, so every contour of n points ends
// in n - 2 triangles. A subclass may set an evaluator whose best-scored ear goes first.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/mesh/containers/M3dBorder.h"
#include "kernel/polygon2d/M2dEdgeIndex.h"

// The caller's data of a point, handed back in the triangles, and the point's score while
// an evaluator orders the ears.
struct MMBaseTriangleFillerPointInfo {
    int32_t x = 0;
    int32_t y = 0;
    void* reference = nullptr;
    double score = 0;
};

using MMFillerPoint = M3dBorderPoint<double, MMBaseTriangleFillerPointInfo>;
using MMFillerContour = M3dBorderContour<double, MMBaseTriangleFillerPointInfo, MMFillerPoint>;
using MMFillerBorder = M3dBorder<double, MMBaseTriangleFillerPointInfo, MMFillerContour>;

// A test on the ear at a point (the triangle previous - point - next).
class MMTriangleFillerTest {
public:
    virtual ~MMTriangleFillerTest() = default;
    virtual bool Test(const MMFillerPoint* ear) = 0;
    // The edge index of the contour being filled, null for a small contour (set by the
    // filler before each contour).
    virtual void SetEdgeIndex(const M2dEdgeIndex<MMFillerPoint>* /*index*/) {}
};

// Scores the ear at a point; higher is better.
class MMTriangleFillerEvaluator {
public:
    virtual ~MMTriangleFillerEvaluator() = default;
    virtual double Evaluate(const MMFillerPoint* ear) = 0;
};

class MMBaseTriangleFiller {
public:
    // Passes when the corner measure equals `value` (passWhenEqual) or differs from it.
    class MAngleFunctor : public MMTriangleFillerTest {
    public:
        MAngleFunctor(double value, bool passWhenEqual) : m_value(value), m_passWhenEqual(passWhenEqual) {}
        bool Test(const MMFillerPoint* ear) override;

    private:
        double m_value;
        bool m_passWhenEqual;
    };
    // Passes when the corner measure is at most the value (no reflex corner for 2).
    class MAngleGreaterThanFunctor : public MMTriangleFillerTest {
    public:
        explicit MAngleGreaterThanFunctor(double value) : m_value(value) {}
        bool Test(const MMFillerPoint* ear) override;

    private:
        double m_value;
    };
    // Cutting the ear must narrow the corners at both neighbours and leave no zero corner.
    class MAngleTestFunctor : public MMTriangleFillerTest {
    public:
        bool Test(const MMFillerPoint* ear) override;
    };
    // The diagonal previous -> next must cross no edge of the contour (edges sharing an end
    // position with it are left out).
    class MIntersectionTestFunctor : public MMTriangleFillerTest {
    public:
        bool Test(const MMFillerPoint* ear) override;
        void SetEdgeIndex(const M2dEdgeIndex<MMFillerPoint>* index) override { m_index = index; }

    private:
        const M2dEdgeIndex<MMFillerPoint>* m_index = nullptr;
    };

    // The default tests: no reflex corner, narrowing neighbours, no crossing, no straight
    // corner (the last dropped first).
    MMBaseTriangleFiller();
    MMBaseTriangleFiller(const MMBaseTriangleFiller&) = delete;
    MMBaseTriangleFiller& operator=(const MMBaseTriangleFiller&) = delete;
    virtual ~MMBaseTriangleFiller() = default;

    // Empties `triangles`, prepares the contours and fills each of them; true.
    virtual bool Fill();
    // Classifies the contours, bridges holes into outer contours of their group and puts
    // the holes left over back as contours of their own.
    virtual void PrepareContours();

    // Makes the contour start at its point of smallest x, ties smallest y (mode 0), or of
    // smallest y, ties smallest x (mode 1).
    static void FindExtremePoint(MMFillerContour& contour, int mode);
    static void ReverseContour(MMFillerContour& contour) { contour.Reverse(); }
    // Joins the hole (in `holes`) to the outer contour through its extreme point of mode 0,
    // else of mode 1, and the first point of the outer contour that sees it; the hole is
    // then deleted. False when no such point exists.
    bool BridgeHole(MMFillerContour& outer, MMFillerContour* hole);

    MMFillerBorder contours;
    MMFillerBorder holes;
    std::vector<std::array<MMBaseTriangleFillerPointInfo, 3>> triangles;
    MAngleFunctor zeroCornerTest{0.0, true};
    std::vector<std::unique_ptr<MMTriangleFillerTest>> tests;
    std::unique_ptr<MMTriangleFillerEvaluator> evaluator;

protected:
    void FillContour(MMFillerContour& contour);

private:
    bool BridgeFrom(MMFillerContour& outer, MMFillerContour* hole);
    // Every edge of `contours` and `holes` while holes are being bridged.
    M2dEdgeIndex<MMFillerPoint>* m_bridgeIndex = nullptr;
};
