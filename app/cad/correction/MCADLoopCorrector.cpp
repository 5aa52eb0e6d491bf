#include "cad/correction/MCADLoopCorrector.h"

#include <new>

#include "cad/face/MCADFace.h"
#include "cad/loops/MCADLoop.h"
#include "cad/surfaces/MCADSurface.h"

namespace {
AnObject* CreateCadLoopSetCorrector()
{
    return new (std::nothrow) MCADLoopSetCorrector();
}
} // namespace

void CombineCorrectionResults(int32_t& accumulated, int32_t result)
{
    switch (result) {
    case CorrectionFailed:
        accumulated = CorrectionFailed;
        break;
    case CorrectionDone:
        if (accumulated != CorrectionFailed && accumulated != CorrectionRebuilt && accumulated != CorrectionLarge)
            accumulated = CorrectionDone;
        break;
    case CorrectionRebuilt:
        if (accumulated == CorrectionDone || accumulated == CorrectionNone)
            accumulated = CorrectionRebuilt;
        break;
    case CorrectionLarge:
        if (accumulated != CorrectionFailed)
            accumulated = CorrectionLarge;
        break;
    default:
        break;
    }
}

MCADLoopCorrectorParameters::MCADLoopCorrectorParameters(MCADLoop* loop) : m_loop(loop)
{
    if (loop) {
        m_face = loop->GetFace();
        m_surface = m_face ? dynamic_cast<MCADUVSurface*>(m_face->GetSurface()) : nullptr;
    }
}

MCADLoopCorrectorParameters::MCADLoopCorrectorParameters(MCADLoopList* list) : m_loopList(list)
{
    SelectFirstLoop();
}

MCADLoopCorrectorParameters::MCADLoopCorrectorParameters(MCADLoopList* list, MCADFace* face,
                                                         const MCADTriangulationParameters& parameters)
    : m_triangulationParameters(parameters)
{
    SetFace(face);
    m_loopList = list;
    m_loop = nullptr;
    SelectFirstLoop();
}

void MCADLoopCorrectorParameters::SetFace(MCADFace* face)
{
    m_face = face;
    if (!face)
        return;
    if (m_loopList != &face->GetLoops() && m_loopList != &face->GetWorkLoops())
        m_loopList = &face->GetWorkLoops();
    m_surface = dynamic_cast<MCADUVSurface*>(face->GetSurface());
    SelectFirstLoop();
}

void MCADLoopCorrectorParameters::SelectFirstLoop()
{
    if (m_loopList && !m_loopList->empty())
        m_loop = m_loopList->front().Get();
}

AClass& MCADLoopCorrectorBase::Class()
{
    static AClass cls(L"Abstract Loop Corrector", 579, int32_t(sizeof(MCADLoopCorrectorBase)), nullptr,
                      {&AnObject::Class()});
    return cls;
}

std::wstring MCADLoopCorrectorBase::GetCorrectionName(const int32_t& kind) const
{
    switch (kind) {
    case 1:
        return L"border points";
    case 2:
    case 21:
        return L"domain";
    case 3:
        return L"fin direction";
    case 5:
        return L"periodic";
    case 7:
        return L"fix pole points";
    case 8:
        return L"close points epsilon";
    case 9:
        return L"small fins";
    case 10:
        return L"fin connection";
    case 11:
        return L"single periodic segment";
    case 12:
        return L"mirror points";
    case 14:
        return L"close points";
    case 15:
        return L"spikes";
    case 16:
        return L"touching loops";
    case 17:
        return L"first periodic segment";
    case 19:
        return L"loop direction";
    case 20:
        return L"degenerate loop";
    default:
        return std::wstring();
    }
}

AClass& MCADLoopSetCorrector::Class()
{
    static AClass cls(L"Loop SetCorrector", 599, int32_t(sizeof(MCADLoopSetCorrector)), &CreateCadLoopSetCorrector,
                      {&MCADLoopCorrectorBase::Class()});
    return cls;
}

int32_t MCADLoopSetCorrector::CorrectLoopSet()
{
    if (!m_parameters || !m_parameters->m_loopList)
        return CorrectionFailed;
    if (m_parameters->m_loopList->empty())
        return CorrectionNone;
    return CorrectionFailed;
}

int32_t MCADLoopSetCorrector::CorrectLoopSetAdvanced()
{
    if (!m_parameters || !m_parameters->m_loopList)
        return CorrectionFailed;
    if (m_parameters->m_loopList->empty())
        return CorrectionNone;
    return CorrectionFailed;
}
