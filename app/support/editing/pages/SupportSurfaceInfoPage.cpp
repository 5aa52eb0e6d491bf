#include "support/editing/pages/SupportSurfaceInfoPage.h"

#include <algorithm>

#include "common/MUserUnit.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"

namespace {

CToolPageSupportSurfaceInfo* g_infoPage = nullptr;

bool IsStructureSurface(const MSupportSurface& surface)
{
    return surface.supportType == 15 || surface.supportType == 16;
}

} // namespace

CToolPageSupportSurfaceInfo::CToolPageSupportSurfaceInfo() : CDockToolPage(kToolSheetId, kTemplate)
{
    g_infoPage = this;
}

CToolPageSupportSurfaceInfo::~CToolPageSupportSurfaceInfo()
{
    if (g_infoPage == this)
        g_infoPage = nullptr;
}

CToolPageSupportSurfaceInfo* CToolPageSupportSurfaceInfo::Instance()
{
    return g_infoPage;
}

CToolPageSupportSurfaceInfo::Values CToolPageSupportSurfaceInfo::ComputeValues(const MSupportSurface& surface)
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    const SupportBox& b = surface.box;
    const auto length = [&unit](int64_t stl) { return unit.ConvertFromStlUnitsToUI(int32_t(stl)); };
    Values v{};
    if (b.IsEmpty())
        return v;
    // Sizes from the integer differences, so that nothing is lost before the conversion.
    const int32_t lows[3] = {b.xmin, b.ymin, b.zmin}, highs[3] = {b.xmax, b.ymax, b.zmax};
    for (int axis = 0; axis < 3; ++axis) {
        v[size_t(axis * 3)] = length(lows[axis]);
        v[size_t(axis * 3 + 1)] = length(highs[axis]);
        v[size_t(axis * 3 + 2)] = length(int64_t(highs[axis]) - lows[axis]);
    }
    v[9] = unit.ConvertFromStlUnitsToUI(int32_t(surface.borderLength));
    v[10] = unit.ConvertFromStlUnitsSquareToUI(double(surface.area));
    v[11] = v[10] != 0.0 ? double(surface.slenderness) : 0.0;
    return v;
}

BOOL CToolPageSupportSurfaceInfo::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    Refresh();
    return TRUE;
}

MSupportSurface* CToolPageSupportSurfaceInfo::ValidSurface() const
{
    if (!m_support || !m_surface)
        return nullptr;
    if (SupportGeneration::GetPartSupport(SupportGeneration::GetFirstPart()) != m_support)
        return nullptr;
    const auto& surfaces = m_support->Surfaces();
    const bool held = std::any_of(surfaces.begin(), surfaces.end(), [this](const auto& s) { return s.get() == m_surface; });
    return held ? m_surface : nullptr;
}

bool CToolPageSupportSurfaceInfo::IsToolpageAvailable() const
{
    const MSupportSurface* surface = ValidSurface();
    if (!surface)
        return false;
    const int32_t kind = surface->GetTypeClass();
    return kind >= 1 && kind <= 3;
}

void CToolPageSupportSurfaceInfo::SetSurface(MSupport* support, MSupportSurface* surface)
{
    m_support = support;
    m_surface = surface;
}

void CToolPageSupportSurfaceInfo::Clear()
{
    m_values = Values{};
    m_support = nullptr;
    m_surface = nullptr;
}

void CToolPageSupportSurfaceInfo::Refresh()
{
    const MSupportSurface* surface = ValidSurface();
    if (!surface) {
        MSupport* support = m_support;
        Clear();
        m_support = support;
    } else {
        m_values = ComputeValues(*surface);
    }
    ShowValues();
}

void CToolPageSupportSurfaceInfo::ShowValues()
{
    if (!m_hWnd)
        return;
    for (size_t i = 0; i < m_values.size(); ++i) {
        wchar_t text[64];
        swprintf(text, 64, i == 11 ? L"%.2f" : L"%.3f", m_values[i]);
        if (CWnd* control = GetDescendantWindow(int(kValueControls[i])))
            control->SetWindowText(text);
    }
    const std::wstring unit = MUserUnit::GetInstance().GetAbbreviation();
    for (CWnd* label : {GetDescendantWindow(int(kLengthUnit)), GetDescendantWindow(3817), GetDescendantWindow(3818),
                        GetDescendantWindow(5526)})
        if (label)
            label->SetWindowText(unit.c_str());
    if (CWnd* label = GetDescendantWindow(int(kAreaUnit)))
        label->SetWindowText((unit + L"^2").c_str());
}

void CToolPageSupportSurfaceInfo::OnUpdateCmdUI()
{
    const MSupportSurface* surface = ValidSurface();
    const bool structure = surface && IsStructureSurface(*surface);
    if (structure && std::any_of(m_values.begin(), m_values.end(), [](double v) { return v != 0.0; })) {
        m_values = Values{};
        ShowValues();
    }
    for (UINT id : kValueControls)
        if (CWnd* control = GetDescendantWindow(int(id)))
            control->EnableWindow(structure ? FALSE : TRUE);
}
