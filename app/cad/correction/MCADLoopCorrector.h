#pragma once
// The loop correction framework's entry: the context handed to every corrector, the
// correction results and their fold, and the set corrector the face runs. The correction
// chain itself lands with the correctors: until then a non-empty loop list is reported as
// not correctable.
#include <cstdint>
#include <string>

#include "cad/core/CadObject.h"
#include "cad/core/MCADParameters.h"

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

protected:
    MCADLoopCorrectorBase() : _AnObject(Class()) {}

    MCADLoopCorrectorParameters* m_parameters = nullptr;
    int32_t m_kind = 0;
};

class MCADLoopSetCorrector : public MCADLoopCorrectorBase {
public:
    static AClass& Class();
    MCADLoopSetCorrector() : _AnObject(Class()) {}

    int32_t Correct() override { return CorrectionFailed; }
    // No parameters or no list: failed; an empty list: nothing to do.
    virtual int32_t CorrectLoopSet();
    virtual int32_t CorrectLoopSetAdvanced();
};
