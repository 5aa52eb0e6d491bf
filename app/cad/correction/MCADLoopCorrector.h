#pragma once
// The loop correction framework: the context handed to every corrector, the correction
// kinds and results with their fold, the factories that make a kind's corrector through the
// class registry, and the set corrector that runs the standard chain of kinds over a face's
// loops. A kind whose corrector is not registered does nothing (a set kind fails), so the
// chain reports a loop set it cannot clean as failed.
#include <cstdint>
#include <string>

#include "cad/core/CadObject.h"
#include "cad/core/MCADParameters.h"
#include "cad/surfaces/MCADUVRectangle.h"

class MCADFace;
class MCADLoop;
class MCADLoopList;
class MCADUVSurface;

enum MCADCorrectionResult : int32_t {
    CorrectionFailed = 0,
    CorrectionDone = 3,
    CorrectionRebuilt = 4,
    CorrectionLarge = 5,
    CorrectionNone = 6,
};

// Failure dominates, then a large correction, a rebuild, a plain correction, nothing done.
void CombineCorrectionResults(int32_t& accumulated, int32_t result);

class MCADLoopCorrectorParameters {
public:
    MCADLoopCorrectorParameters() = default;
    MCADLoopCorrectorParameters(const MCADLoopCorrectorParameters&) = default;
    MCADLoopCorrectorParameters& operator=(const MCADLoopCorrectorParameters&) = default;
    explicit MCADLoopCorrectorParameters(MCADLoop* loop);
    explicit MCADLoopCorrectorParameters(MCADLoopList* list);
    MCADLoopCorrectorParameters(MCADLoopList* list, MCADFace* face, const MCADTriangulationParameters& parameters);

    virtual void Assign(const MCADLoopCorrectorParameters& other) { *this = other; }
    virtual ~MCADLoopCorrectorParameters() = default;
    virtual void SetFace(MCADFace* face);
    virtual double GetDistance3D() const { return m_triangulationParameters.GetSegmentation().GetDistance3D(); }
    virtual double GetAnalysisTolerance() const { return m_triangulationParameters.GetAnalysisTolerance(); }
    virtual void SelectFirstLoop();

    MCADLoop* m_loop = nullptr;
    MCADLoopList* m_loopList = nullptr;
    MCADUVSurface* m_surface = nullptr;
    MCADFace* m_face = nullptr;
    MCADTriangulationParameters m_triangulationParameters;
};

enum MCADCorrectionKind : int32_t {
    KindBorderPoints = 1,
    KindDomain = 2,
    KindFinDirection = 3,
    KindFinDirection3D = 4,
    KindPeriodic = 5,
    KindFixPolePoints = 7,
    KindClosePointsEpsilon = 8,
    KindSmallFins = 9,
    KindFinConnection = 10,
    KindSinglePeriodicSegment = 11,
    KindMirrorPoints = 12,
    KindClosePoints = 14,
    KindSpikes = 15,
    KindTouchingLoops = 16,
    KindFirstPeriodicSegment = 17,
    KindSetSinglePeriodicSegment = 18,
    KindLoopDirection = 19,
    KindDegenerateLoop = 20,
    KindSetDomain = 21,
};

class MCADLoopCorrectorBase;

// The corrector of a per-loop kind (1 to 17) or of a set kind (18 to 21) from the class
// registry, by class id; an empty handle for a kind without a class or an unregistered one.
AHandle<MCADLoopCorrectorBase> CreateLoopCorrector(int32_t kind);
AHandle<MCADLoopCorrectorBase> CreateSetCorrector(int32_t kind);
// Tests put their own correctors in place of the registry's (null restores it); the maker
// answers for both per-loop and set kinds.
using MCADCorrectorMaker = AHandle<MCADLoopCorrectorBase> (*)(int32_t kind);
void SetCorrectorMakerForTests(MCADCorrectorMaker maker);

class MCADLoopCorrectorBase : public AnObject {
public:
    static AClass& Class();

    virtual std::wstring GetCorrectionName(const int32_t& kind) const;
    virtual void SetCorrectionKind(const int32_t& kind) { m_kind = kind; }
    virtual MCADLoop* GetLoop() const { return m_parameters ? m_parameters->m_loop : nullptr; }
    virtual MCADLoopList* GetLoopList() const { return m_parameters ? m_parameters->m_loopList : nullptr; }
    virtual int32_t Correct() { return CorrectionNone; }
    virtual MCADUVSurface* GetUVSurface() const { return m_parameters ? m_parameters->m_surface : nullptr; }
    virtual MCADLoopCorrectorParameters* GetParameters() const { return m_parameters; }
    virtual void SetParameters(MCADLoopCorrectorParameters* parameters) { m_parameters = parameters; }
    // Moves the current loop's points that jump across a periodic seam to the image next to
    // their predecessor; with retry, once more when the jumps left are an even number all at
    // poles.
    virtual int32_t RemovePeriodJumps(bool retry);
    // The loop list as a Matlab script for debugging, under the next dump name of the label.
    virtual void DumpMatlab(const std::wstring& fileName) const;
    int32_t GetCorrectionKind() const { return m_kind; }

protected:
    MCADLoopCorrectorBase() : _AnObject(Class()) {}

    MCADLoopCorrectorParameters* m_parameters = nullptr;
    int32_t m_kind = 0;
};

class MCADLoopSetProperties;

// The straight UV line from a to b sampled on the surface as a trimming curve would be:
// matching UV and 3D lists, a first and b last. False (lists empty) without a surface.
bool SampleUVLine(MCADUVSurface* surface, const MCADUV& a, const MCADUV& b,
                  const MCADSegmentationParameters& segmentation, MCADPoint2dDoubleList& uv,
                  MCADPoint3dDoubleList& xyz);

// The base of the per-loop correctors, with the point moves several of them share.
class MCADLoopCorrector : public MCADLoopCorrectorBase {
public:
    static AClass& Class();

    // Each coordinate within the tolerance of a bound of the surface's domain onto it, u
    // before v, lower before upper; whether one moved. Without a surface nothing moves.
    virtual bool SnapToDomainBounds(MCADUV& point, const double& tolerance) const;
    // The current loop's points wrapped into the domain's periods.
    virtual int32_t WrapPointsIntoDomain();
    // The current loop's points moved into the domain; a move beyond a hundredth of the
    // domain's side is large, and a surface that grows its domain round the loop keeps it.
    virtual int32_t MovePointsIntoDomain();

protected:
    MCADLoopCorrector() : _AnObject(Class()) {}
};

class MCADLoopSetCorrector : public MCADLoopCorrectorBase {
public:
    static AClass& Class();
    MCADLoopSetCorrector() : _AnObject(Class()) {}

    int32_t Correct() override { return CorrectionFailed; }
    // The standard chain; no parameters or no list: failed; an empty list: nothing to do.
    virtual int32_t CorrectLoopSet();
    // Removes the loops' intersections through their polyline.
    virtual int32_t CorrectLoopSetAdvanced();
    virtual int32_t RunCorrection(const int32_t& kind);
    virtual int32_t RunCorrectionOnEachLoop(const int32_t& kind);
    // Every loop point's 3D position from the surface at its UV position.
    virtual bool UpdateLoopPoints3D();

protected:
    // Whether the loops need no correction / can be triangulated once corrected.
    virtual bool IsLoopSetClean(MCADLoopSetProperties& properties);
    virtual bool IsLoopSetAcceptable(MCADLoopSetProperties& properties);

private:
    void LogResult(int32_t kind, int32_t result) const;
};
