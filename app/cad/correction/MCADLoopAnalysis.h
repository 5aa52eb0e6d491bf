#pragma once
// Questions about a face's trimming loops in the UV domain, asked before and after the
// loop correctors run: whether loops are closed, connected, in the domain and mark their
// seam crossings, and how many segments jump across a periodic seam. The analysis owns a
// copy of the correction context and changes no loop.
//
// The tests that need the correctors of small fins, spikes and close points, and the
// plane-sweep tests of crossings, nesting and loop directions, are not available yet:
// they record a failed state, so a loop set is never reported clean or acceptable on
// their account.
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/core/MCADParameterList.h"
#include "cad/correction/MCADLoopCorrector.h"

class MCADLoop;
class MCADLoopList;

// The states of the loop set's tests (0 not tested, 1 passed, 2 failed) after those of
// every loop tested.
class MCADLoopSetProperties : public std::vector<MCADLoopProperties> {
public:
    virtual ~MCADLoopSetProperties() = default;
    virtual void Reset();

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

    // Stops at the first failed test (false).
    virtual bool CheckLoop(MCADLoopProperties& properties);
    virtual bool CheckLoopAcceptable(MCADLoopProperties& properties);
    // No correction needed / the corrected loops can be triangulated.
    virtual bool CheckLoopSet(MCADLoopSetProperties& properties);
    virtual bool CheckLoopSetAcceptable(MCADLoopSetProperties& properties);

private:
    template <class Visit>
    void ForEachPointAndSuccessor(Visit visit) const;

    std::unique_ptr<MCADLoopCorrectorParameters> m_parameters;
};
