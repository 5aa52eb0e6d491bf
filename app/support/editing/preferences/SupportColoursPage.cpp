#include "support/editing/preferences/SupportColoursPage.h"

#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/parttools/TexturePositionDialogs.h"

namespace {

constexpr const wchar_t* kSupportColourPath = L"Visualisation/Colors/Support";
constexpr const wchar_t* kRangeBegin = L"triangle_angle_color_range_begin";
constexpr const wchar_t* kRangeEnd = L"triangle_angle_color_range_end";

COLORREF SupportPageColour(const wchar_t* tag)
{
    return ButtonColour(PreferenceValue<MColor>(kSupportColourPath, tag));
}

// Red, green and blue each the byte over 255; the stored alpha stays.
void StoreSupportPageColour(const wchar_t* tag, COLORREF value)
{
    if (auto* element = PreferenceSimple<MColor>(kSupportColourPath, tag)) {
        MColor colour = element->GetValue();
        TakeButtonColour(colour, value);
        element->SetValue(colour);
    }
}

} // namespace

const UINT CPreferencesPageRPViewColorsSupport::kButtonIds[kButtonCount] = {4885, 4886, 4887, 6668,
                                                                             4888, 4889, 4890, 5815};
const wchar_t* const CPreferencesPageRPViewColorsSupport::kColourTags[kButtonCount] = {
    L"current_support", L"normal_support", L"selected_support", L"support_bumps_into_part",
    L"triangle",        L"edges",          L"surface",          L"no_support_zones"};

CPreferencesPageRPViewColorsSupport::CPreferencesPageRPViewColorsSupport()
    : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD)
{
}

CPreferencesPageRPViewColorsSupport::~CPreferencesPageRPViewColorsSupport()
{
    if (m_range && m_range->GetSafeHwnd())
        m_range->DestroyWindow();
}

void CPreferencesPageRPViewColorsSupport::LoadControls()
{
    // A control that cannot be subclassed keeps no colour; the page goes on.
    for (int i = 0; i < kButtonCount; ++i) {
        if (m_buttons[i].GetSafeHwnd())
            m_buttons[i].SetColor(SupportPageColour(kColourTags[i]));
        else
            m_buttons[i].Attach(kButtonIds[i], this, SupportPageColour(kColourTags[i]));
    }
    const COLORREF begin = SupportPageColour(kRangeBegin), end = SupportPageColour(kRangeEnd);
    if (!m_range) {
        m_range = std::make_shared<CDlgColorRangeSelection>(begin, end);
        if (m_range->CreateAt(kRangeTemplate, kRangeAnchor, this))
            m_range->ShowWindow(SW_SHOW);
    } else if (m_range->GetSafeHwnd()) {
        m_range->SetColours(begin, end);
    }
}

BOOL CPreferencesPageRPViewColorsSupport::OnInitDialog()
{
    CPreferencesPageRP::OnInitDialog();
    LoadControls();
    CRect area;
    if (CWnd* place = GetDlgItem(int(kHueBarPlace))) {
        place->GetWindowRect(&area);
        ScreenToClient(&area);
    }
    m_hue.SetFullHueRange();
    m_hue.Create(L"", WS_CHILD | WS_VISIBLE, area, this);
    return TRUE;
}

bool CPreferencesPageRPViewColorsSupport::_UpdateControls()
{
    if (GetSafeHwnd())
        LoadControls();
    return true;
}

bool CPreferencesPageRPViewColorsSupport::_UpdateValues()
{
    for (int i = 0; i < kButtonCount; ++i)
        if (m_buttons[i].GetSafeHwnd())
            StoreSupportPageColour(kColourTags[i], m_buttons[i].GetColor());
    if (m_range && m_range->GetSafeHwnd()) {
        StoreSupportPageColour(kRangeBegin, m_range->GetStartColour());
        StoreSupportPageColour(kRangeEnd, m_range->GetEndColour());
    }
    return true;
}

void CPreferencesPageRPViewColorsSupport::ResetToDefaults()
{
    ResetPreferences(kSupportColourPath, {kColourTags[0], kColourTags[1], kColourTags[2], kColourTags[3],
                                          kColourTags[4], kColourTags[5], kColourTags[6], kColourTags[7],
                                          kRangeBegin, kRangeEnd});
    if (GetSafeHwnd())
        LoadControls();
}
