#include "measure/ui/AnnotationPage.h"

#include <algorithm>

#include "common/MColor.h"
#include "common/strings/LoadResourceText.h"
#include "measure/Measurements.h"
#include "measure/ui/TextMode.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MeasureInfo.h"
#include "platform/mfc/CommonDialogs.h"
#include "ui/mouse/MouseManager.h"
#include "ui/preferences/chapters/MeasurementChapter.h"

namespace Measure {

namespace {

using MenuItem = CMeasurementXYZGroupedDockPropertyPage::MenuItem;
constexpr MenuItem kItems[] = {{CToolPageMeasureAnnotation::ITEM_FREE, 37278, 0},
                               {CToolPageMeasureAnnotation::ITEM_ANCHORED, 37279, 1}};
// The arrow styles' captions, in the order of the preference's values.
constexpr UINT kFirstArrowStyle = 36387, kArrowStyles = 4;
constexpr UINT kFontCaption = 36396, kEditCaption = 36397;

CToolPageMeasureAnnotation*& LivePage()
{
    static CToolPageMeasureAnnotation* page = nullptr;
    return page;
}

RPMeasurement* SelectedText()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::DataSet* set = application ? application->GetDatabase()->GetActiveDataSet() : nullptr;
    RPMeasurement* only = GetSingleSelectedMeasurement(set);
    // A tag's text is its part's: there is nothing of it to edit.
    return only && only->IsText() && !only->IsNameTag() ? only : nullptr;
}

} // namespace

CToolPageMeasureAnnotation::CToolPageMeasureAnnotation() : CMeasurementXYZGroupedDockPropertyPage(kName) {}

CToolPageMeasureAnnotation::~CToolPageMeasureAnnotation()
{
    if (LivePage() == this)
        LivePage() = nullptr;
}

BOOL CToolPageMeasureAnnotation::OnInitDialog()
{
    const BOOL result = CMeasurementXYZGroupedDockPropertyPage::OnInitDialog();
    PrepareMenus();
    for (const MenuItem& item : kItems)
        AddItem(FirstMenu(), item);
    FirstMenu().SET_CURRENT_ITEM(MMouseMeasureAnnotationText::Anchored() ? ITEM_ANCHORED : ITEM_FREE);
    // One point, or none, for each text.
    SecondMenu().ShowWindow(SW_HIDE);
    ComponentsMenu().ShowWindow(SW_HIDE);

    // The annotation settings below the information text.
    CRect info(0, 0, 240, 80);
    if (CWnd* text = GetDlgItem(int(kInfoText))) {
        text->GetWindowRect(&info);
        ScreenToClient(&info);
    }
    const int x = info.left, y = info.bottom + 6;
    CFont* font = GetFont();
    const CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    if (m_arrowStyle.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,
                            CRect(x, y, x + 90, y + 120), this, kArrowStyle)) {
        m_arrowStyle.SetFont(font);
        for (UINT i = 0; i < kArrowStyles; ++i)
            m_arrowStyle.AddString(LoadResourceText(kFirstArrowStyle + i).c_str());
        const int32_t style = chapter && chapter->annoArrows ? chapter->annoArrows->GetValue() : 1;
        m_arrowStyle.SetCurSel(std::clamp(style, 0, int32_t(kArrowStyles) - 1));
    }
    if (m_arrowColour.Create(L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                             CRect(x + 96, y, x + 126, y + 20), this, kArrowColour))
        m_arrowColour.Attach(kArrowColour, this,
                             chapter && chapter->annoArrowColor ? ColorToColorref(chapter->annoArrowColor->GetValue())
                                                                : RGB(255, 255, 0));
    const int32_t sizes[2] = {chapter && chapter->annoArrowWidth ? chapter->annoArrowWidth->GetValue() : 10,
                              chapter && chapter->annoArrowHeight ? chapter->annoArrowHeight->GetValue() : 10};
    const UINT edits[2] = {kArrowWidth, kArrowHeight};
    for (int i = 0; i < 2; ++i)
        if (m_sizes[i].Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER,
                              CRect(x + 132 + 44 * i, y, x + 172 + 44 * i, y + 20), this, edits[i])) {
            m_sizes[i].SetFont(font);
            SetDlgItemInt(int(edits[i]), UINT(std::max(sizes[i], 0)), FALSE);
        }
    const int row = y + 26;
    if (m_fontButton.Create(LoadResourceText(kFontCaption).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                            CRect(x, row, x + 70, row + 22), this, kFontButton))
        m_fontButton.SetFont(font);
    if (m_fontFace.Create(L"", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(x + 76, row + 4, x + 240, row + 20), this,
                          kFontFace)) {
        m_fontFace.SetFont(font);
        if (chapter && chapter->annoTextFont)
            m_fontFace.SetWindowText(chapter->annoTextFont->GetValue().GetLogFont().lfFaceName);
    }
    if (m_editText.Create(LoadResourceText(kEditCaption).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                          CRect(x, row + 28, x + 90, row + 50), this, kEditText))
        m_editText.SetFont(font);
    // The page grows to hold them.
    CRect own;
    GetClientRect(&own);
    const int bottom = std::max(int(own.bottom), row + 56);
    SetWindowPos(nullptr, 0, 0, own.Width(), bottom, SWP_NOZORDER | SWP_NOMOVE);
    SetHeight(bottom);
    LivePage() = this;
    RefreshEditButton();
    return result;
}

void CToolPageMeasureAnnotation::RefreshEditButton()
{
    if (CWnd* edit = m_hWnd ? GetDlgItem(int(kEditText)) : nullptr)
        edit->EnableWindow(SelectedText() ? TRUE : FALSE);
}

void CToolPageMeasureAnnotation::SelectionChanged()
{
    if (CToolPageMeasureAnnotation* page = LivePage())
        page->RefreshEditButton();
}

bool CToolPageMeasureAnnotation::EditSelectedText()
{
    RPMeasurement* text = SelectedText();
    const auto& edit = AnnotationPropertiesEditor();
    if (!text || !edit)
        return false;
    edit(*text, m_hWnd);
    RefreshEditButton();
    return true;
}

void CToolPageMeasureAnnotation::StoreArrowSize(UINT id)
{
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    CPreferencesElementSimpleRP<int32_t>* element =
        !chapter ? nullptr : id == kArrowWidth ? chapter->annoArrowWidth : chapter->annoArrowHeight;
    BOOL read = FALSE;
    const UINT value = GetDlgItemInt(int(id), &read, FALSE);
    if (element && read)
        element->SetValue(int32_t(std::min<UINT>(value, 1000)));
}

void CToolPageMeasureAnnotation::ChooseFont()
{
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    if (!chapter || !chapter->annoTextFont || !chapter->annoColorText)
        return;
    LOGFONTW chosen = chapter->annoTextFont->GetValue().GetLogFont();
    CFontDialog dialog(&chosen, CF_SCREENFONTS | CF_EFFECTS, this);
    dialog.m_cf.rgbColors = ColorToColorref(chapter->annoColorText->GetValue());
    if (dialog.DoModal() != IDOK)
        return;
    LOGFONTW font{};
    dialog.GetCurrentFont(&font);
    MFontMillimeters stored = chapter->annoTextFont->GetValue();
    stored.SetLogFont(font);
    chapter->annoTextFont->SetValue(stored);
    MColor colour = chapter->annoColorText->GetValue();
    ColorrefToColor(colour, dialog.GetColor());
    chapter->annoColorText->SetValue(colour);
    SetDlgItemText(int(kFontFace), font.lfFaceName);
}

LRESULT CToolPageMeasureAnnotation::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && lParam) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
        if (id == kArrowStyle && code == CBN_SELCHANGE) {
            if (chapter && chapter->annoArrows && m_arrowStyle.GetCurSel() >= 0)
                chapter->annoArrows->SetValue(m_arrowStyle.GetCurSel());
            return 0;
        }
        if (id == kArrowColour && code == BN_CLICKED) {
            if (chapter && chapter->annoArrowColor) {
                MColor colour = chapter->annoArrowColor->GetValue();
                ColorrefToColor(colour, m_arrowColour.GetColor());
                chapter->annoArrowColor->SetValue(colour);
            }
            return 0;
        }
        if ((id == kArrowWidth || id == kArrowHeight) && code == EN_KILLFOCUS) {
            StoreArrowSize(id);
            return 0;
        }
        if (id == kFontButton && code == BN_CLICKED) {
            ChooseFont();
            return 0;
        }
        if (id == kEditText && code == BN_CLICKED) {
            EditSelectedText();
            return 0;
        }
    }
    return CMeasurementXYZGroupedDockPropertyPage::WindowProc(message, wParam, lParam);
}

void CToolPageMeasureAnnotation::ChooseFirst(int32_t item)
{
    if (FirstMenu().m_hWnd)
        FirstMenu().SET_CURRENT_ITEM(item);
    MMouseMeasureAnnotationText::Anchored() = item == ITEM_ANCHORED;
    ShowMeasureInfo(CorvanCore::MeasureInfo(), *this);
    StartMode();
}

void CToolPageMeasureAnnotation::StartMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (!mouse)
        return;
    SetActivePage(this);
    // The menu's choice holds from the first use on.
    if (FirstMenu().m_hWnd)
        MMouseMeasureAnnotationText::Anchored() = GetFirstItem() == ITEM_ANCHORED;
    if (auto* mode = dynamic_cast<MMouseMeasureAnnotationText*>(mouse->ActivateMode(kPageMode)))
        mode->Reset();
}

} // namespace Measure
