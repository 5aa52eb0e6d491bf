#pragma once
// Questions about a face's trimming loops in the UV domain, asked before and after the
// loop correctors run: whether loops are closed, connected, in the domain and mark their
// seam crossings, and how many segments jump across a periodic seam. The analysis owns a
// copy of the correction context and changes no loop.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cad/core/MCADParameterList.h"
#include "cad/correction/MCADLoopCorrector.h"

class MCADFin;
class MCADLoop;
class MCADLoopList;
class MCADUVRectangle;
class MCADUVSurfaceLimits;

// The states of the loop set's tests (0 not tested, 1 passed, 2 failed) after those of
// every loop tested.
class MCADLoopSetProperties : public std::vector<MCADLoopProperties> {
public:
    virtual ~MCADLoopSetProperties() = default;
    virtual void Reset();
    // The failed tests' texts; a failed loop names its number and its own failures.
    virtual std::wstring Describe() const;

    int32_t m_intersections = 0;
    int32_t m_closePoints = 0;
    int32_t m_containment = 0;
    int32_t m_loopDirections = 0;
    int32_t m_loopErrors = 0;
    int32_t m_degenerate = 0;
};

class MCADLoopAnalysis {
public:
    MCADLoopAnalysis();
    explicit MCADLoopAnalysis(MCADLoop* loop);
    explicit MCADLoopAnalysis(MCADLoopList* list);
    explicit MCADLoopAnalysis(const MCADLoopCorrectorParameters& parameters);
    virtual ~MCADLoopAnalysis() = default;

    // The current loop, its face and the face's UV surface.
    virtual void SelectLoop(MCADLoop* loop);
    MCADLoopCorrectorParameters& GetParameters() { return *m_parameters; }

    // Without a loop, and for one of fewer than four points: true.
    virtual bool IsClosed() const;
    virtual bool HasEnoughPoints() const;
    virtual bool AreFinsConnected() const;
    virtual bool IsInDomain() const;
    virtual bool IsInPeriodicDomain() const;
    virtual bool AreCrossingsMarked() const;
    // Points with their cyclic successor whose step jumps across a seam by the fraction of
    // a period; atPoles counts those with an end on a pole side.
    virtual int CountCrossings(double fraction) const;
    virtual int CountCrossingsWithPoles(int& atPoles, double fraction) const;

    // Both fins hold points and the first's last point is strictly the second's first.
    virtual bool FinsJoin(const MCADFin* fin, const MCADFin* nextFin) const;
    // Border, pole and run marks (seam pair marks) of the list's outer loop before trimming.
    virtual bool MarkBorderPoints(const MCADUVSurfaceLimits& field, const MCADTriangulationParameters& parameters);
    virtual bool MarkSeamRuns(const MCADUVSurfaceLimits& field, const MCADTriangulationParameters& parameters);
    virtual bool CheckFinJoints(MCADLoop* loop);
    virtual bool IsPositive() const;
    virtual double GetArea() const;
    virtual double GetAbsoluteArea() const { return std::fabs(GetArea()); }
    virtual double GetLoopListArea() const;
    virtual double GetLoopListLength() const;
    virtual double GetLoopListLength3D() const;
    // The largest UV segment over the list's loops; 0 without one.
    virtual double GetLongestSegment() const;
    virtual double GetSize3D() const;
    virtual bool GetLoopListBounds(MCADUVRectangle& rectangle) const;
    virtual bool CheckLoopWithIntersections(MCADLoop* loop);

    // 0.49 times the smallest UV segment of the loop (the largest double without a loop).
    virtual double GetShortestSegment() const;
    // 0.9 times the smallest distance of a segment's end from the line of the segment before
    // it, over joints turning by less than 90 degrees: points closer may be merged.
    virtual double GetNeighbourDistance() const;
    virtual double GetLength() const;
    virtual double GetLength3D() const;
    // Consecutive fins (the last not paired with the first) meet in UV within a hundredth
    // of the domain's smaller side, or across a seam, and do not fold back onto each other.
    virtual bool AreFinJointsSound() const;
    // No two points of the list's loops within tol of each other.
    virtual bool HasNoClosePointsInSet(double tol) const;

    // The smallest extents a loop must span (the analysis tolerance times the domain's
    // sides) and their product; false without a surface.
    virtual bool GetMinimumSize(double sizes[2], double& area) const;
    // The loop spans the minimum extents and area, or, in a list flagged 4, is longer in 3D
    // than the surface across those extents.
    virtual bool PassesAreaTest() const;
    // Enough points, on the face's surface, large enough; with four or five points also a
    // 3D size of at least the squared 3D distance.
    virtual bool IsSignificant() const;
    // Every loop with points significant; false for an empty list.
    virtual bool AreLoopsSignificant();

    // Plane sweeps over the list's loops (over the current loop alone).
    virtual bool IsLoopSetFreeOfIntersections() const;
    virtual bool IsLoopSetContainmentValid() const;
    virtual bool IsFreeOfSelfIntersections() const;

    // The test modes of the small-fin, spike, close-point and loop-direction correctors.
    virtual bool HasNoSmallFins() const;
    virtual bool HasNoSpikes() const;
    virtual bool HasNoClosePoints() const;
    virtual bool HasConsistentLoopDirections() const;

    // Stops at the first failed test (false).
    virtual bool CheckLoop(MCADLoopProperties& properties);
    virtual bool CheckLoopAcceptable(MCADLoopProperties& properties);
    // CheckLoop, then the loop's own crossings.
    virtual bool CheckLoopWithIntersections(MCADLoopProperties& properties);
    // No correction needed / the corrected loops can be triangulated.
    virtual bool CheckLoopSet(MCADLoopSetProperties& properties);
    virtual bool CheckLoopSetAcceptable(MCADLoopSetProperties& properties);

private:
    template <class Visit>
    void ForEachPointAndSuccessor(Visit visit) const;

    std::unique_ptr<MCADLoopCorrectorParameters> m_parameters;
};

// The cosine between the two fins' 3D directions where the first ends and the second
// starts, from their curves' points; 0 when either has fewer than two.
double GetFinJointCosine(const MCADFin* fin, const MCADFin* nextFin);
// Half the cross products of the first segment's 3D vector with every later one: twice
// the area of a triangle; 0 for a null loop.
double GetLoopSize3D(const MCADLoop* loop);
