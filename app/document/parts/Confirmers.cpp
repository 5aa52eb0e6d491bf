#include "document/parts/Confirmers.h"

#include <cmath>
#include <cstdlib>

#include "document/dialogs/PartDialogs.h"
#include "model/scene/core/IPreferences.h"

namespace Confirmers {

double ProposeOversizedScale(double proposal, double extent, double factor)
{
    // A box that is not finite fits at no scale: the import refuses such files before.
    if (!std::isfinite(extent) || !std::isfinite(factor) || factor <= 0)
        return 0.0;
    double scale = proposal;
    if (!(scale >= 0.01) || (extent > 0 && scale > MESH_COORDINATE_LIMIT / extent / factor))
        scale = 1.0;
    while (MESH_COORDINATE_LIMIT / factor < scale * extent)
        scale /= 10.0;
    return scale;
}

OversizedPart::OversizedPart() : m_state(&m_own) {}

OversizedPart::OversizedPart(double extent, double factor, const std::wstring& fileName, const OversizedPartBox& box,
                             OversizedPartState* shared)
    : m_state(shared ? shared : &m_own), m_fileName(fileName), m_shared(shared != nullptr), m_box(box)
{
    SetInput(extent, 1.0, factor);
}

void StoreOversizedAnswer(const OversizedPartState& answer)
{
    if (CorvanCore::IPreferences* p = CorvanCore::IPreferences::GetInstance()) {
        p->SetValue(L"Import/STL", L"rescale_factor_for_oversized_part", answer.scale);
        p->SetValue(L"Import/STL", L"add_rescale_to_name_for_oversized_part", answer.appendScaleToName);
    }
}

void StoreOversizedAnswerIfRemembered(const OversizedPartState& answer)
{
    if (answer.rememberAsDefault)
        StoreOversizedAnswer(answer);
}

OversizedPart::~OversizedPart()
{
    StoreOversizedAnswerIfRemembered(*m_state);
}

void OversizedPart::SetSharedState(OversizedPartState* state)
{
    m_state = state ? state : &m_own;
    m_shared = state != nullptr;
}

void OversizedPart::SetInput(double extent, double, double factor)
{
    m_extent = extent;
    m_factor = factor;
    // A coordinate that is not finite never fits.
    m_oversized = !std::isfinite(extent * factor) || extent * factor > MESH_COORDINATE_LIMIT;
}

bool OversizedPart::Confirm()
{
    if (!m_oversized)
        return true;
    if (!std::isfinite(m_extent))
        return false;
    if (m_state->applyToAll)
        return m_state->result == OversizedPartState::Rescale;

    m_state->scale = ProposeOversizedScale(m_state->scale, m_extent, m_factor);

    CDlgPartOversized dialog;
    dialog.m_severalParts = m_shared;
    dialog.m_applyToAll = m_state->applyToAll ? 1 : 0;
    dialog.m_percentage = m_state->scale * 100.0;
    dialog.m_scaleChoice = m_state->appendScaleToName ? 1 : 0;
    dialog.m_fileName = m_fileName.c_str();
    dialog.m_extents[0] = std::fabs(double(m_box.maxX) - double(m_box.minX));
    dialog.m_extents[1] = std::fabs(double(m_box.maxY) - double(m_box.minY));
    dialog.m_extents[2] = std::fabs(double(m_box.maxZ) - double(m_box.minZ));
    const INT_PTR answer = dialog.DoModal();

    m_state->result = OversizedPartState::Cancel;
    if (answer == IDOK)
        m_state->result = OversizedPartState::Rescale;
    else if (answer == CDlgPartOversized::ID_SKIP_RESULT)
        m_state->result = OversizedPartState::Skip;
    m_state->applyToAll = dialog.m_applyToAll != 0;
    m_state->appendScaleToName = dialog.m_scaleChoice != 0;
    m_state->scale = dialog.m_percentage / 100.0;
    return m_state->result == OversizedPartState::Rescale;
}

double OversizedPart::GetScale()
{
    return m_oversized ? m_state->scale : 1.0;
}

bool OversizedPart::GetAppendScaleToName()
{
    return m_oversized && m_state->appendScaleToName;
}

void OversizedPartAuto::SetInput(double extent, double scale, double factor)
{
    m_extent = extent;
    m_scale = scale;
    m_factor = factor;
}

bool OversizedPartAuto::Confirm()
{
    if (!m_enabled)
        return false;
    // A coordinate that is not finite fits at no scale.
    if (!std::isfinite(m_extent) || !std::isfinite(m_factor) || m_factor <= 0)
        return false;
    double scale = 1.0;
    if (MESH_COORDINATE_LIMIT / m_factor < m_extent)
        while (scale * m_extent > MESH_COORDINATE_LIMIT / m_factor)
            scale /= 10.0;
    m_scale = scale;
    m_rescaled = true;
    return true;
}

} // namespace Confirmers
