#include "measure/ui/AnnotationTextDialog.h"

#include "common/MColor.h"
#include "guicontrols/drawing/FontStyleWords.h"
#include "platform/mfc/CommonDialogs.h"
#include "ui/preferences/chapters/MeasurementChapter.h"

namespace Measure {

BEGIN_MESSAGE_MAP(CDlgAnnotationText, CDialogCorvan)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgAnnotationText::CDlgAnnotationText(int mode, bool callerSuppliesFont, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), fixedPosition(mode == 1), m_mode(mode)
{
    const CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    if (chapter && chapter->annoColorText)
        colour = ColorToColorref(chapter->annoColorText->GetValue());
    if (!callerSuppliesFont && chapter && chapter->annoTextFont)
        chosenFont = chapter->annoTextFont->GetValue().GetLogFont();
}

CDlgAnnotationText::~CDlgAnnotationText()
{
    if (m_applied)
        m_appliedFont.DeleteObject();
}

std::wstring CDlgAnnotationText::StyleWords(const LOGFONTW& font) { return FontStyleWords(font); }

BOOL CDlgAnnotationText::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(int(kDropArea))) {
        AddDropContainer(nullptr, kDropArea, false, true, false);
        InitDropContainers();
    }
    if (CWnd* fixed = GetDlgItem(int(kFixedPosition)))
        fixed->ShowWindow(m_mode != 0 ? SW_SHOW : SW_HIDE);
    if (CWnd* font = GetDlgItem(int(kFont)))
        font->EnableWindow(!fontLocked);
    fontDescription = std::wstring(chosenFont.lfFaceName) + StyleWords(chosenFont);
    const CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    showInFont = chapter && chapter->annotationShowUserFont && chapter->annotationShowUserFont->GetValue();
    UpdateData(FALSE);
    if (showInFont)
        ApplyFontToEdit();
    UpdateOk();
    // The caret goes into the text, all of it selected, so that typing replaces it.
    if (CWnd* edit = GetDlgItem(int(kText))) {
        GotoDlgCtrl(edit);
        edit->SendMessage(EM_SETSEL, 0, -1);
        edit->SendMessage(EM_SCROLLCARET);
        return FALSE;
    }
    return TRUE;
}

void CDlgAnnotationText::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    CString edited(text.c_str()), described(fontDescription.c_str());
    int fixed = fixedPosition ? 1 : 0, shown = showInFont ? 1 : 0;
    DDX_Text(dx, int(kText), edited);
    DDX_Text(dx, int(kFontText), described);
    DDX_Check(dx, int(kFixedPosition), fixed);
    DDX_Check(dx, int(kShowInFont), shown);
    if (dx->m_bSaveAndValidate) {
        text = edited.GetString();
        fontDescription = described.GetString();
        fixedPosition = fixed != 0;
        showInFont = shown != 0;
    }
}

void CDlgAnnotationText::UpdateOk()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!text.empty());
}

void CDlgAnnotationText::ApplyFontToEdit()
{
    CWnd* edit = GetDlgItem(int(kText));
    if (!edit)
        return;
    if (!m_applied) {
        // The edit control's own font, to come back when the chosen one is not shown.
        if (CFont* own = edit->GetFont(); !own || own->GetObject(sizeof(m_controlFont), &m_controlFont) == 0)
            ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_controlFont), &m_controlFont);
    }
    CFont next;
    const LOGFONTW& wanted = showInFont ? chosenFont : m_controlFont;
    if (!next.CreateFontIndirect(&wanted))
        return;
    edit->SetFont(&next);
    if (m_applied)
        m_appliedFont.DeleteObject();
    m_appliedFont.Attach(next.Detach());
    m_applied = true;
}

void CDlgAnnotationText::TakeChosenFont(const LOGFONTW& font, int tenthsOfPoint, COLORREF chosenColour)
{
    colour = chosenColour;
    chosenFont = font;
    fontDescription = std::wstring(chosenFont.lfFaceName) + L", " + std::to_wstring(tenthsOfPoint / 10) +
                      StyleWords(chosenFont);
    SetDlgItemText(int(kFontText), fontDescription.c_str());
    if (showInFont)
        ApplyFontToEdit();
}

void CDlgAnnotationText::ChooseFont()
{
    UpdateData(TRUE);
    CFontDialog dialog(&chosenFont, CF_SCREENFONTS | CF_EFFECTS | CF_TTONLY | CF_NOSCRIPTSEL, this);
    dialog.m_cf.rgbColors = colour;
    if (dialog.DoModal() != IDOK)
        return;
    LOGFONTW font{};
    dialog.GetCurrentFont(&font);
    TakeChosenFont(font, dialog.GetSize(), dialog.GetColor());
}

BOOL CDlgAnnotationText::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kFont && code == BN_CLICKED && !fontLocked) {
        ChooseFont();
        return TRUE;
    }
    if (id == kShowInFont && code == BN_CLICKED) {
        UpdateData(TRUE);
        ApplyFontToEdit();
        return TRUE;
    }
    if (id == kText && code == EN_CHANGE) {
        UpdateData(TRUE);
        UpdateOk();
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void CDlgAnnotationText::OnDestroy()
{
    UpdateData(TRUE);
    if (CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences(); chapter && chapter->annotationShowUserFont)
        chapter->annotationShowUserFont->SetValue(showInFont);
    if (CWnd* edit = GetDlgItem(int(kText)); edit && m_applied)
        edit->SendMessage(WM_SETFONT, 0, 0);
    if (m_applied) {
        m_appliedFont.DeleteObject();
        m_applied = false;
    }
    CDialogCorvan::OnDestroy();
}

} // namespace Measure
