#pragma once
// Small value classes passed between the kernel's parts: sorted parameter lists of one
// direction, lists of parameter ranges, the record of failed loop checks, the result of a
// segmentation, and the chord test of curve refinement.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "cad/core/MCADDomainLimits.h"
#include "kernel/geometry/MMPoint.h"

class MCADDoubleList : public std::list<double> {
public:
    using std::list<double>::list;
    virtual ~MCADDoubleList() = default;
};

// Parameters in increasing order; every operation keeps the order.
class MCADParameterList_1d : public MCADDoubleList {
public:
    using MCADDoubleList::MCADDoubleList;
    ~MCADParameterList_1d() override = default;
    // Drops the values outside [lo, hi]; with addLimits the list is then closed by lo and hi.
    virtual void ClipToRange(double lo, double hi, bool addLimits);
    // Copies of the list shifted by whole periods of the limits until [lo, hi] is covered;
    // at most 21 periods. Nothing happens for limits without a usable period.
    virtual void RepeatOverPeriods(double lo, double hi, const MCADDomainLimits& limits);
};

// The list becomes a uniform subdivision of [lo, hi] with steps of at most maxStep, always
// ending with hi. A step that is not positive and finite, or one that would need more than
// 2^24 values, is refused: the list then holds lo and hi only, and the answer is false.
bool SetUniform(MCADDoubleList& list, double lo, double hi, double maxStep);
// lo becomes the first and hi the last value; a value within a tenth of the mean spacing
// of a limit is replaced by it. The new element count.
int AddRangeLimits(double lo, MCADDoubleList& list, double hi);

class MCADDomainLimitsList : public std::list<MCADDomainLimits> {
public:
    virtual ~MCADDomainLimitsList() = default;
    virtual bool Contains(double value) const;
};

// Test states of the loop checks: 0 not tested, 1 passed, 2 failed.
class MCADLoopProperties {
public:
    virtual ~MCADLoopProperties() = default;
    virtual int Reset();
    // The texts of the failed tests, joined without a separator.
    virtual std::wstring Describe() const;

    int32_t m_closed = 0;
    int32_t m_finConnection = 0;
    int32_t m_uvBoundaryCrossing = 0;
    int32_t m_degenerate = 0;
    int32_t m_intersections = 0;
    int32_t m_closePoints = 0;
    int32_t m_inDomain = 0;
    int32_t m_areaTest = 0;
    int32_t m_smallFinTest = 0;
    int32_t m_spikes = 0;
};

// The distance reached by the projection of one point.
struct MCADUVSurfaceProjectionResult {
    double m_distance = 0.0;
    bool m_isWithin = false;
};

class MCADUVSurfaceProjectionResultList : public std::vector<MCADUVSurfaceProjectionResult> {};

class MCADSegmentationResult {
public:
    MCADUVSurfaceProjectionResultList& GetResults() { return m_results; }
    const MCADUVSurfaceProjectionResultList& GetResults() const { return m_results; }

private:
    MCADUVSurfaceProjectionResultList m_results;
};

// Whether b is a genuine intermediate point between a and c: off the chord a-c by at
// least the tolerance, or, when checkLength is set and the chord is longer than maxLength,
// at least the tolerance away from both ends.
bool PointDeviatesFromChord(bool checkLength, const MMPoint3d<double>& a, const MMPoint3d<double>& b,
                            const MMPoint3d<double>& c, double maxLength, double tolerance);
