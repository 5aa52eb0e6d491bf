#pragma once
// The steps of a parting-line calculation that bring a part's projection into the root
// field: the half-fields made anew, the triangles of one pass selected by the Z of their
// normals, and the projection made conforming (a point that lies on a triangle's side,
// or inside it, becomes a corner of it), so that the dividing step meets every change of
// the visible layer at an edge.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"

class IProgressDelegate;
class MStlFeature;
struct MtlHiddenLayerSets;

// XY places of mesh vertices, sorted by x, then y, each once.
using MtlBoundaryPoints = std::vector<std::pair<int32_t, int32_t>>;
// Pairs of root triangles (inner, outer): the inner lies wholly in the outer.
using MtlNestedTriangles = std::vector<std::pair<uint32_t, uint32_t>>;

// The progress text of a calculation with these passes ("Calculating Parting Lines
// (lower,upper)" and so on; empty with none).
std::string PartingLineProgressText(bool lower, bool upper, bool undercuts);

// Deletes both half-fields (and the root's parting surfaces with them), then makes the
// ones asked for; an undercut field is made when asked and missing, an existing one stays.
void CreateChildFields(M2dField& root, bool lower, bool upper, bool undercuts);
// Empties the undercut field a calculation refills (its layers from a former calculation
// would be found twice) and resets the root's list of hidden mesh triangles.
void ResetUndercuts(M2dField& root, std::vector<MStlTriangle*>& undercutTriangles);

// Adds every mesh triangle of the root's mesh whose normal Z lies in [low, high] (vertical
// ones never enter). With `boundary`, it receives the vertices of the triangles outside
// the window.
void SelectTriangles(M2dField& root, double low, double high, MtlBoundaryPoints* boundary);
// Adds the listed mesh triangles, the vertical ones left out.
void AddUndercutTriangles(M2dField& root, const std::vector<MStlTriangle*>& triangles);

// Where an integral point lies against a field triangle of integral corners (clockwise):
// 1, 2, 4 at corner 0, 1, 2; 8, 16, 32 strictly inside side 0, 1, 2; 64 strictly inside;
// 0 outside.
int LocateInTriangle(const M2dField& field, uint32_t triangle, int64_t x, int64_t y);
// The box of a field triangle's corners as LocateInTriangle reads them, and whether the
// triangle has no area there: a point beyond the box of one with area is outside it
// (LocateInTriangle gives 0), told without reading the triangle's corners again.
struct MtlTriangleBound {
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool flat = true;
    bool SurelyOutside(int64_t x, int64_t y) const { return !flat && (x < minX || x > maxX || y < minY || y > maxY); }
};
MtlTriangleBound TriangleBound(const M2dField& field, uint32_t triangle);

// Makes every listed point that lies strictly inside a triangle's side a corner of the
// triangles there: each is split in two (an identical existing triangle reused), every
// record's height at the point taken from the record's plane. Returns the splits made.
uint32_t PrepareDataMode1(M2dField& field, const MtlBoundaryPoints& points);
// Mode 1 with the listed points (when any), then the field's own points split the
// triangles they lie on or (unless their own triangles surround them) strictly inside;
// then identical triangles are merged and triangles without records removed. Returns
// the splits made. With `nested`, it receives each triangle left lying wholly in another
// (its sides crossing none of the other's), with that one, by the inner triangle's number.
uint32_t PrepareDataMode2(M2dField& field, const MtlBoundaryPoints* points, MtlNestedTriangles* nested = nullptr);

// Splits the field's triangles at every point of the field lying strictly inside one of
// their sides across which the layers facing up and down do not pair (told exactly for
// integral and rational points), each record's height there taken from its own plane,
// until none lies so; flat triangles (corners on one line) are removed first. Two sheets
// written by different divisions meet along one outline, each cut at its own points: so
// split, every side of one sheet meets a side of the other end to end, and walls along
// the outline pair the two. Returns the splits made. A cancel of the delegate stops it
// (`cancelled` then set).
uint32_t SplitAtPointsOnSides(M2dField& field, const boost::shared_ptr<IProgressDelegate>& progress = {},
                              bool* cancelled = nullptr);

// Empties the root after a pass; the tree, its sides and the undercut area stay.
void ResetPass(M2dField& root);

// ---- dividing and the whole calculation ----

// When the side fields' data is reduced: each point as soon as the last piece round it is
// written (which keeps the side fields small while dividing), and every point once more
// after the division; or only after it.
enum class MtlReduction { WhileDividing, AfterDividing };

// A proper crossing of two of the root's edges, at n/d along `on` and m/d along `off`.
struct MtlSweptCrossing {
    uint32_t on, off;
    int64_t n, m, d;
};

// What the dividing sweep meets, in the order it meets it.
class MtlDividingSweepVisitor {
public:
    virtual ~MtlDividingSweepVisitor() = default;
    // `inside`: the triangles the crossing lies strictly inside, in the triangles' x order;
    // `onSides`: those it lies on a side of that is neither of its edges (where three or
    // more edges cross at one point), in the same order.
    virtual void Crossing(const MtlSweptCrossing& crossing, const std::vector<uint32_t>& inside,
                          const std::vector<uint32_t>& onSides) = 0;
    // Every live triangle once: as soon as the sweep has left it behind, the rest at the end.
    virtual void Passed(uint32_t triangle) = 0;
    // A visitor that has no use for the passed triangles says so: the sweep then keeps no
    // order of the triangles by their highest x, nor their marks, and calls no `Passed`.
    virtual bool TakesPassed() const { return true; }
};

// The sweep in x over the root's edges that carry sides (in the order of their lowest x,
// then their number): each edge against the earlier ones still reaching its x, every
// crossing found strictly inside both edges reported with the triangles round it, each in
// the order of the earlier edges, and the triangles passed between edges. Each edge meets
// only the edges whose y range meets its own, and a crossing only the triangles near it,
// so the time grows with the number of edges, not with the width of the band; the search
// runs in stretches on the processors, at most a few stretches ahead of the visitor, which
// runs on the calling thread in sweep order.
// Returns the crossings found. A cancel of the delegate stops the sweep (`cancelled` then
// set); without `countSteps` the sweep only listens for it and reports no steps.
// `fineStretches`: the caller expects dozens of crossings an edge; the search then runs in
// shorter stretches, so that fewer found crossings wait for the visitor at once (the same
// crossings, in the same order).
uint32_t SweepEdgeCrossings(const M2dField& root, MtlDividingSweepVisitor& visitor,
                            const boost::shared_ptr<IProgressDelegate>& progress = {}, bool* cancelled = nullptr,
                            bool countSteps = true, bool fineStretches = false);

// A pass of one half (lower or upper alone; with `undercut`, its hidden layers also go to
// the undercut field, left for one reduction after both halves) first takes out the part
// layers that are surely hidden wherever they lie (every corner and every crossing on their
// sides behind a nearer layer), as hidden layers wholly hidden, their area counted as
// undercut; the division then meets only the layers that may be seen. Then it
// finds every proper crossing of the root's edges in one sweep in x (the triangles a
// crossing lies strictly inside listed with it), lets the contour maker write the pieces
// into the side fields asked for and record the outlines of the part's shadow as the
// root's border, and reduces the side fields' data. `hidden` (when given) receives the
// mesh triangles of part layers found between others; `sets` (with `hidden`) gathers what
// the undercut pass needs besides them, and is read by an undercut pass. Returns the crossings found. A
// cancel of the delegate stops it in the sweep, the side fields left for ReleaseData.
// `nested` (from PrepareDataMode2) gives a whole triangle that no crossing touches the
// layers of the triangles it lies in as well.
uint32_t DivideData(M2dField& root, bool lower, bool upper, bool undercut, std::vector<void*>* hidden,
                    const boost::shared_ptr<IProgressDelegate>& progress = {},
                    MtlReduction reduction = MtlReduction::WhileDividing, MtlHiddenLayerSets* sets = nullptr,
                    const MtlNestedTriangles* nested = nullptr);

// Index -2's feature: of the mesh's top-level features whose triangles (those of the
// surfaces directly in it) cover more than 2^-26 in XY, the one of the highest mean normal
// Z weighted by that area (the first of equals); the first feature when none covers any;
// null without features.
MStlFeature* ChooseBaseFeature(M2dField& root);
// Parting lines taken from one feature: its triangles go to the upper half-field, all
// others to the lower (walls, normal Z 0, kept flat), and the feature's border rings with
// the box outline become the sides of both halves, a pair for each contour that starts a
// region (the box's first, marked as the box side). The planes are then linked with both
// filters at 0, refined and filled. False for a feature of another mesh or a cancel.
bool SurfaceBasedPartingLines(M2dField& root, MStlFeature& feature, const M2dFieldBox& box, MtlNearLineTable& nearLine,
                              const boost::shared_ptr<IProgressDelegate>& progress = {});
// The full calculation for a part placed for a +Z pull (surfaceIndex -1), or the parting
// lines from the top-level feature of that index (0 and up) or from ChooseBaseFeature's
// (-2); any other index, or one naming no feature, gives false at once. The mould box is
// copied, the half-fields made anew, then the lower ([-1, 0]), upper ([0, 1]) and undercut
// passes, each handing its outlines to its half-field as sides (the outline of the box
// first, holes after their outer contour); then the planes are linked and filled. False
// when the delegate cancels (the field is then left for ReleaseData).
bool CalculatePartingLines(M2dField& field, int32_t surfaceIndex, bool lower, bool upper, bool undercuts,
                           const M2dFieldBox& box, MtlNearLineTable& nearLine,
                           const boost::shared_ptr<IProgressDelegate>& progress = {});

// A point on the border between p and its successor at t: on new field points there in
// both half-fields (their triangles split at them), on the element of that pair, with the
// heights interpolated; a twin of p gets one after it too. Returns the new point.
MtlPartingBorderPoint* InsertBorderPoint(MtlPartingSurface& surface, MtlPartingBorderPoint* p, double t);
// The same with the kind bits ORed in; t of 0 or 1 gives p or its successor, unless
// `newElement` asks for a point of its own: then it stands on a fresh element of its
// field points (the successor's at t = 1) and takes p's tag. A twin's copy has its
// heights from the twin's segment at 1 - t.
MtlPartingBorderPoint* InsertBorderPoint(MtlPartingSurface& surface, MtlPartingBorderPoint* p, double t, uint8_t kind,
                                         bool newElement);
// Every contour of every parting surface of the root refined so that no segment is longer
// than `spacing` (nothing for a spacing of 0); the block's outline is left as it is, for
// the block's floor and lid to meet the planes along the same edges.
void RefineSurfaceBorders(M2dField& root, int32_t spacing);
