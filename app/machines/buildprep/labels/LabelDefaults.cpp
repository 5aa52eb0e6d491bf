/*
 * Fills label parameters from the preferences, compares two parameter sets, lists the display's
 * font families and works out how wide a combo box must drop down. The parameter object is both
 * input and output: its current values serve as fallbacks for the preferences. The width helper
 * expects its box's window to exist, then one call per text and a final call that sends the
 * result.
 */
#include "machines/buildprep/labels/LabelDefaults.h"

#include <set>

#include "model/projectmodel/assembly/Label.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Printing.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/system/SystemFacts.h"

namespace LabelPlanning {

namespace {

template <class T>
T Preference(const wchar_t* name, T fallback)
{
    return CorvanCore::GetPreference<T>(kPreferenceChapter, name, fallback);
}

int NoteFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM lParam)
{
    // The length is bounded by the array, so a face name without a terminator is not read past its
    // end.
    const std::wstring face(font->lfFaceName, wcsnlen(font->lfFaceName, sizeof(font->lfFaceName) / sizeof(wchar_t)));
    if (!face.empty())
        reinterpret_cast<std::set<std::wstring>*>(lParam)->insert(face);
    // A non-zero result keeps the enumeration going; zero would end it after the first family.
    return 1;
}

} // namespace

void SetLabelParametersFromPreferences(HvnAM::LabelParameters& p)
{
    p.templateText = Preference<std::wstring>(L"content", p.templateText);
    p.font = Preference<std::wstring>(L"font_name", p.font);
    p.bold = Preference(L"bold", p.bold);
    p.italic = Preference(L"italic", p.italic);
    p.underline = Preference(L"underlined", p.underline);
    // Lengths are kept as doubles of internal units; the label takes whole units.
    p.height = static_cast<int32_t>(Preference(L"text_height", double(p.height)));
    p.mode3D = Preference(L"raised", p.mode3D == HvnAM::LabelMode3D::Raised) ? HvnAM::LabelMode3D::Raised
                                                                               : HvnAM::LabelMode3D::Engraved;
    // The preference counts depth upward while z1 runs downward, hence both signs: a z1 of -500
    // offers 500 as fallback, and a kept 300.7 is cut to 300 and stored as -300.
    p.z1 = -static_cast<int32_t>(Preference(L"text_depth", -double(p.z1)));
    p.autoShrink = Preference(L"autoshrink", p.autoShrink);
    p.autoExpand = Preference(L"autoexpand", p.autoExpand);
}

bool LabelParametersEqual(const HvnAM::LabelParameters& a, const HvnAM::LabelParameters& b)
{
    return a.font == b.font && a.templateText == b.templateText && a.enabled == b.enabled && a.bold == b.bold &&
           a.italic == b.italic && a.underline == b.underline && a.strikeout == b.strikeout && a.height == b.height &&
           a.maxEdge == b.maxEdge && a.mode3D == b.mode3D && a.z1 == b.z1 && a.autoExpand == b.autoExpand &&
           a.autoShrink == b.autoShrink;
}

void EnumerateFontFamilies(std::vector<std::wstring>& families)
{
    std::set<std::wstring> faces;
    HDC dc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (dc) {
        // Every character set, an empty face: every family, reported once per set.
        LOGFONTW request{};
        request.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc, &request, NoteFamily, reinterpret_cast<LPARAM>(&faces), 0);
        DeleteDC(dc);
    }
    // Replaces whatever the caller's list held; without a display context the set is empty and so
    // is the list.
    families.assign(faces.begin(), faces.end());
}

DropDownWidth::DropDownWidth(CComboBox& combo) : m_combo(combo)
{
    CRect rect;
    combo.GetWindowRect(&rect);
    m_width = rect.Width();
}

void DropDownWidth::AddText(const std::wstring& text)
{
    CClientDC dc(&m_combo);
    // The context starts with a default font, so the box's own is selected for measuring and the
    // previous one put back before the context goes.
    CFont* previous = dc.SelectObject(m_combo.GetFont());
    SIZE size{};
    GetTextExtentPoint32W(dc.GetSafeHdc(), text.c_str(), static_cast<int>(text.size()), &size);
    if (previous)
        dc.SelectObject(previous);
    const int candidate = 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL) + size.cx;
    if (candidate > m_width) {
        m_width = candidate;
        m_applied = false;
    }
}

bool DropDownWidth::Apply()
{
    // The flag starts false, so the first call sends the width even when no text exceeded the
    // window width.
    if (m_applied)
        return false;
    m_combo.SetDroppedWidth(static_cast<UINT>(m_width));
    m_applied = true;
    return true;
}

} // namespace LabelPlanning
