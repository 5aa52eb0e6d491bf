/*
 * Displays the measurements of one support surface and passes a typed surface number on to the
 * list page. The list page drives it: it hands over the support and the surface, then the number
 * row, and then asks for a refresh, which recomputes the values and writes them to the controls.
 * Both pointers are borrowed and may outlive their objects, so the methods that read the stored
 * surface go through ValidSurface first. The SkipNone setting is shared through the preferences,
 * which both pages read when their dialogs start.
 */
#include "support/editing/pages/SupportSurfaceInfoPage.h"

#include <algorithm>

#include "common/MUserUnit.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/editing/pages/SupportSurfaceListPage.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

// Registered by the constructor, so that the list page can reach this page without owning it.
CToolPageSupportSurfaceInfo* g_infoPage = nullptr;

// For types 15 and 16 OnUpdateCmdUI blanks the measurements and disables the value controls.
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
    // Another page may have registered itself since, so a page removes only its own entry.
    if (g_infoPage == this)
        g_infoPage = nullptr;
}

CToolPageSupportSurfaceInfo* CToolPageSupportSurfaceInfo::Instance()
{
    return g_infoPage;
}

// Fills the slots in the order of kValueControls: axis * 3 is the minimum, + 1 the maximum and + 2
// the size, so y (axis 1) takes slots 3 to 5. An empty box leaves all the values at zero.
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
    // The slenderness is shown as zero when the converted area is zero.
    v[11] = v[10] != 0.0 ? double(surface.slenderness) : 0.0;
    return v;
}

BOOL CToolPageSupportSurfaceInfo::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    SetDlgItemInt(int(kNumber), UINT(std::max(0, m_number)), FALSE);
    CheckDlgButton(int(kSkipNone),
                   PreferenceValue<int32_t>(L"Module_Settings/Support", L"SkipNone", 0) == 1 ? BST_CHECKED : BST_UNCHECKED);
    Refresh();
    return TRUE;
}

// Compares the stored support pointer with the first part's support before dereferencing it, then
// looks for the surface by address among those the support holds. A surface that is gone is
// therefore rejected without being read.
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
        // Clear drops both pointers, so the support is put back afterwards and only the surface
        // and its values go.
        MSupport* support = m_support;
        Clear();
        m_support = support;
    } else {
        m_values = ComputeValues(*surface);
    }
    ShowValues();
}

void CToolPageSupportSurfaceInfo::ShowNumber(int32_t number, const std::wstring& count, bool skipNone)
{
    // Stored even without a window, since OnInitDialog shows it later; the count text is not kept.
    m_number = number;
    if (!m_hWnd)
        return;
    SetDlgItemInt(int(kNumber), UINT(std::max(0, number)), FALSE);
    if (CWnd* text = GetDescendantWindow(int(kCount)))
        text->SetWindowText(count.c_str());
    CheckDlgButton(int(kSkipNone), skipNone ? BST_CHECKED : BST_UNCHECKED);
}

void CToolPageSupportSurfaceInfo::OnOK()
{
    BOOL ok = FALSE;
    // Text that is not an unsigned number leaves ok false and goes on as 0, which ApplyNumber
    // refuses, so the previous number comes back.
    const int32_t typed = int32_t(GetDlgItemInt(int(kNumber), &ok, FALSE));
    // The list page does the selecting and shows the number on both pages; without it the
    // number stays as it was.
    if (CToolPageSupportSurfaceList* list = CToolPageSupportSurfaceList::Instance(); list && list->m_hWnd)
        list->ApplyNumber(ok ? typed : 0);
    else if (m_hWnd)
        SetDlgItemInt(int(kNumber), UINT(std::max(0, m_number)), FALSE);
}

LRESULT CToolPageSupportSurfaceInfo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kSkipNone && HIWORD(wParam) == BN_CLICKED) {
        const bool on = IsDlgButtonChecked(int(kSkipNone)) == BST_CHECKED;
        SetPreferenceValue<int32_t>(L"Module_Settings/Support", L"SkipNone", on ? 1 : 0);
        // The preference is already written, so the list page only has to update its check box.
        if (CToolPageSupportSurfaceList* list = CToolPageSupportSurfaceList::Instance())
            list->SetSkipNone(on);
        return 0;
    }
    return CDockToolPage::WindowProc(message, wParam, lParam);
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
    // Once blanked, the values are all zero, so the texts are not rewritten on each further
    // update.
    if (structure && std::any_of(m_values.begin(), m_values.end(), [](double v) { return v != 0.0; })) {
        m_values = Values{};
        ShowValues();
    }
    for (UINT id : kValueControls)
        if (CWnd* control = GetDescendantWindow(int(id)))
            control->EnableWindow(structure ? FALSE : TRUE);
}
