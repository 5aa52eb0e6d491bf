#pragma once
// Border edges of a mesh that run close and nearly parallel to each other. Two uses:
// measuring cracks (how many border edges have a partner within the tolerances, and how the
// overlap of the pairs spreads over gap widths, from which a stitch tolerance is read), and
// orienting shells: pairs of near edges between different shells vote whether the shells
// agree in orientation, the shells are grouped, and the disagreeing ones are turned over
// (or only their bits toggled in a mask, or only counted).
//
// The border edges are the triangle sides with no triangle running the other way. Pairs
// come from a box tree over the edges' boxes (searched in parallel when orienting shells)
// and are visited in sweep order (by lowest x), so the work grows with the edges and their
// near neighbours, not with the square of the edge count, and the result is the same for
// any thread count.
#include <cstdint>
#include <map>
#include <set>
#include <vector>
#include "stdbase/MDataMask.h"

class MStlBase;
struct MStlPoint;
struct MStlTriangle;

class MStlShellJoiner {
public:
    enum Mode : uint8_t {
        STITCH = 0,        // close the cracks (or, analysing, only measure them)
        STITCH_MARKED = 1, // as STITCH, over the edges of marked triangles only
        ORIENT_SHELLS = 2
    };

    MStlShellJoiner() = default;
    MStlShellJoiner(const MStlShellJoiner&) = delete;
    MStlShellJoiner& operator=(const MStlShellJoiner&) = delete;

    void Run();

    // Edges that found a partner (analysis).
    int32_t GetPairedEdgeCount() const { return int32_t(m_paired.size()); }
    // From the analysis histograms (internal units, truncated); 0 when no bin qualifies.
    int32_t EstimateFromHistogram() const;
    int32_t EstimateFromTail() const;

    MStlBase* mesh = nullptr;
    Mode mode = STITCH;
    bool analysisOnly = false;
    int32_t distance = 100; // largest gap between partner edges, internal units
    int32_t delta = 100;    // allowance along the gap
    double cosAngle = 0.9;  // cosine of the largest angle between partner directions
    uint32_t passes = 1;    // measuring passes, the tolerance halved for each earlier one
    int32_t weightExponent = 1;
    bool skipAlignedInAnalysis = false;
    uint32_t histogramBins = 1000;
    // Orientation: toggle the shells' triangles here instead of turning them over.
    MDataMaskBits<MStlTriangle>* flipMask = nullptr;
    // Threads of the orientation's pair search; 0 for one per processor. Stitching and
    // the analysis run on the calling thread.
    int threads = 0;

    // Results.
    std::vector<double> opposedHistogram, alignedHistogram;
    // The tolerance of each measuring pass, in order.
    std::vector<int32_t> passTolerances;
    // Orientation: every shell number with its group number (shells joined share one).
    std::map<uint32_t, uint32_t> shellGroups;
    // Orientation: triangles of the shells turned over (or that would be).
    int32_t flipTriangleCount = 0;
    // Orientation: the shells turned over.
    std::vector<uint32_t> turnedShells;
    // Stitching: points welded into others, points inserted into partner edges and short
    // edges collapsed.
    int32_t weldedPoints = 0;
    int32_t insertedPoints = 0;
    int32_t collapsedEdges = 0;

    struct Edge {
        MStlPoint* a;
        MStlPoint* b;
        MStlTriangle* first;
        MStlTriangle* second; // a second triangle running the same way, or null
        int32_t box[6];       // min x, max x, min y, max y, min z, max z
    };
    struct PairGeometry {
        double dot = 0;        // of the unit directions
        double overlap = 0;
        double startGap = 0, endGap = 0;
        double gaps[4] = {0, 0, 0, 0}; // A0, A1, B0, B1
        double t[4] = {0, 0, 0, 0};    // their parameters along the centre line
        double weight = 0;
        double origin[3] = {0, 0, 0};    // the centre line: a point on it (M0)
        double direction[3] = {0, 0, 0}; // and its unit direction
    };
    // The common measure of a pair; false when it is not near-parallel or does not overlap
    // within the allowance, or a gap exceeds the tolerance.
    static bool MeasurePair(const Edge& A, const Edge& B, double cosAngle, double allowance, int32_t tolerance,
                            int32_t exponent, PairGeometry& g);

    // What the stitch step does with an opposite-running pair, by where B's ends lie along
    // A's range [a, a'] (B0 at b, towards A1; B1 at b'), each within delta of an end or
    // strictly between: at most two new points, each merging some of A0, A1, B0, B1 and
    // perhaps inserted into the border edge A or B.
    enum StitchEnd : uint8_t { END_A0 = 1, END_A1 = 2, END_B0 = 4, END_B1 = 8 };
    enum StitchPlace : uint8_t {
        PLACE_MID_RAW, // the mid point of the two merged ends as they are
        PLACE_ON_LINE, // the merged end's projection on the gap line
        PLACE_M0,      // the gap line's start (between A0 and B1)
        PLACE_M1       // its end (between A1 and B0)
    };
    struct StitchStep {
        uint8_t merge = 0;  // StitchEnd bits
        StitchPlace place = PLACE_ON_LINE;
        char insertInto = 0; // 'A', 'B' or 0
    };
    struct StitchAction {
        int row = -1; // of the stitch table, 1 to 14 (1: B starts before A, nothing); -1 for none
        StitchStep steps[2];
        int stepCount = 0;
    };
    static StitchAction ClassifyStitch(double a, double a1, double b, double b1, double delta);

private:
    void CollectEdges(bool orientation);
    // Merges the ends of every border edge shorter than the delta at its mid point.
    void CollapseShortEdges();
    template <class F>
    // `threaded`: the search may use the pair-search threads (orientation only).
    void SweepPairs(int32_t tolerance, bool threaded, F&& visit) const;
    void AnalysePair(const Edge& a, const Edge& b, int32_t tolerance);
    void AddToHistogram(std::vector<double>& histogram, double g0, double g1, double overlap, int32_t tolerance);
    void OrientShells();
    void StitchPass(int32_t tolerance);

    std::vector<Edge> m_edges;
    std::set<const Edge*> m_paired;
};
