/*
 * Fills each dialog on opening from members, string resources or preferences, and on closing
 * leaves the answers in members, preferences or the EndDialog code. The oversized-part dialog
 * needs its file name, extents and starting percentage set before it opens, because OnInitDialog
 * shows them; from then on ParseNumber reads the percentage edit and FormatExtent writes the sizes
 * that follow from it. The translate dialog answers through m_result, while the association prompt
 * reads and writes the preferences itself. The splash window takes no answer and shows one bitmap.
 */
#include "document/dialogs/PartDialogs.h"

#include <cmath>
#include <cwchar>

#include "common/MUserUnit.h"
#include "document/parts/Confirmers.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/AfxTypes.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

namespace {

constexpr UINT kOversizedSentence = 37585;
constexpr UINT kAssociationTitle = 1676;
constexpr UINT kAssociationText = 1677;
constexpr UINT kNotANumber = 40878;
constexpr const wchar_t* kAssociations = L"General/File_Associations";

CString LoadText(UINT id)
{
    // An id without a string resource leaves the text empty; the result of the load is not
    // reported.
    CString s;
    s.LoadString(id);
    return s;
}

} // namespace

// ---- CDlgPartOversized ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPartOversized, CDialog)
ON_EN_CHANGE(CDlgPartOversized::IDC_PERCENTAGE, OnPercentageChange)
ON_BN_CLICKED(CDlgPartOversized::IDC_SKIP, OnSkip)
END_MESSAGE_MAP()

CDlgPartOversized::CDlgPartOversized(CWnd* parent) : CDialog(IDD, parent) {}

CString CDlgPartOversized::FormatExtent(double millimetres)
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    CString text;
    // An inch is the longer unit and so gets one decimal more: 25.4 mm reads 25.400 or 1.0000.
    text.Format(unit.GetUnit() == MUserUnit::UNIT_INCH ? L"%.4f" : L"%.3f", unit.ConvertFromMmToUI(millimetres));
    return text;
}

// Leaves value untouched when it returns false, so a caller may go on using its former number.
bool CDlgPartOversized::ParseNumber(const CString& text, double& value)
{
    std::wstring s(static_cast<LPCWSTR>(text));
    // A thousands separator is not supported: "1,5" becomes 1.5, but "1,234.5" becomes "1.234.5",
    // where the conversion stops at the second point and the text is refused.
    for (wchar_t& c : s)
        if (c == L',')
            c = L'.';
    const wchar_t* begin = s.c_str();
    while (*begin == L' ')
        ++begin;
    wchar_t* end = nullptr;
    const double v = std::wcstod(begin, &end);
    // wcstod hands back the start pointer when it finds no number, as for an empty or blank text.
    if (end == begin)
        return false;
    while (*end == L' ')
        ++end;
    // Anything but blanks after the number refuses it, as in "12abc". wcstod also accepts "inf"
    // and "nan" and turns an overflow such as 1e999 into infinity, hence the finite check.
    if (*end != 0 || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

BOOL CDlgPartOversized::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString sentence;
    sentence.Format(LoadText(kOversizedSentence), static_cast<LPCWSTR>(m_fileName));
    SetDlgItemText(IDC_SENTENCE, sentence);
    // A hidden box still carries the state set from m_applyToAll, and OnOK and OnSkip read it
    // back.
    if (CWnd* box = GetDlgItem(IDC_APPLY_TO_ALL))
        box->ShowWindow(m_severalParts ? SW_SHOW : SW_HIDE);
    CheckDlgButton(IDC_APPLY_TO_ALL, m_applyToAll ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SCALE_CHOICE, m_scaleChoice ? BST_CHECKED : BST_UNCHECKED);
    PlacePercentageEdit();
    CString percent;
    // The edit gets three decimals and OnOK reads it back, so 12.34567 left unchanged returns as
    // 12.346.
    percent.Format(L"%.3f", m_percentage);
    SetDlgItemText(IDC_PERCENTAGE, percent);
    // Relies on the ids of the X, Y and Z fields being consecutive, 1069 to 1071 here and 1167 to
    // 1169 for the scaled sizes.
    for (int axis = 0; axis < 3; ++axis)
        SetDlgItemText(IDC_EXTENT_X + axis, FormatExtent(m_extents[axis]));
    ShowScaledExtents(m_percentage);
    return TRUE;
}

void CDlgPartOversized::PlacePercentageEdit()
{
    // The edit starts 20 pixels after the end of its label's text, whatever the language's
    // text length; the percent sign follows the edit at 7 pixels.
    CWnd* label = GetDlgItem(IDC_PERCENT_LABEL);
    CWnd* edit = GetDlgItem(IDC_PERCENTAGE);
    if (!label || !edit)
        return;
    CString text;
    label->GetWindowText(text);
    // Stays zero if no device context is available; the edit then starts 20 pixels from the
    // label's left edge.
    SIZE extent{0, 0};
    if (HDC dc = ::GetDC(label->m_hWnd)) {
        // The text must be measured in the label's own font, as a fresh device context has another
        // one selected. The old font goes back before the context is released.
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(label->SendMessage(WM_GETFONT)));
        GetTextExtentPoint32W(dc, text, text.GetLength(), &extent);
        SelectObject(dc, old);
        ::ReleaseDC(label->m_hWnd, dc);
    }
    CRect labelRect, editRect;
    // GetWindowRect gives screen coordinates, while SetWindowPos places a child in its parent's
    // client coordinates.
    label->GetWindowRect(&labelRect);
    ScreenToClient(&labelRect);
    edit->GetWindowRect(&editRect);
    ScreenToClient(&editRect);
    // With the label at 10, a text 80 wide and an edit 50 wide, the edit starts at 110 and the
    // percent sign at 167.
    const int x = labelRect.left + extent.cx + 20;
    edit->SetWindowPos(nullptr, x, editRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (CWnd* sign = GetDlgItem(IDC_PERCENT_SIGN)) {
        CRect signRect;
        sign->GetWindowRect(&signRect);
        ScreenToClient(&signRect);
        sign->SetWindowPos(nullptr, x + editRect.Width() + 7, signRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

void CDlgPartOversized::ShowScaledExtents(double percentage)
{
    // Always computed from the original extents, so repeated changes do not add up: 2500 mm at 10
    // percent gives 250 mm.
    for (int axis = 0; axis < 3; ++axis)
        SetDlgItemText(IDC_SCALED_X + axis, FormatExtent(m_extents[axis] * percentage / 100.0));
}

void CDlgPartOversized::OnPercentageChange()
{
    // Taken without the range check while the user types.
    CString text;
    GetDlgItemText(IDC_PERCENTAGE, text);
    double value = 0;
    // While the text is no number, as when the edit is empty, the last scaled sizes stay on show.
    if (ParseNumber(text, value))
        ShowScaledExtents(value);
}

void CDlgPartOversized::OnOK()
{
    CString text;
    GetDlgItemText(IDC_PERCENTAGE, text);
    double value = 0;
    CDataExchange dx(this, TRUE);
    try {
        // Must come before the checks: it records the edit as the control that Fail focuses. Fail
        // leaves by an exception, as does DDV_MinMaxDouble on a value out of range.
        dx.PrepareEditCtrl(IDC_PERCENTAGE);
        if (!ParseNumber(text, value)) {
            AfxMessageBox(kNotANumber, MB_OK | MB_ICONERROR);
            dx.Fail();
        }
        DDV_MinMaxDouble(&dx, value, Confirmers::SMALLEST_OVERSIZED_PERCENTAGE, 100.0);
    } catch (...) {
        // The check has told the user and focused the edit: the dialog stays open.
        return;
    }
    // Reached only with a valid number, so a refused entry changes none of the members.
    m_percentage = value;
    m_applyToAll = IsDlgButtonChecked(IDC_APPLY_TO_ALL) == BST_CHECKED ? 1 : 0;
    m_scaleChoice = IsDlgButtonChecked(IDC_SCALE_CHOICE) == BST_CHECKED ? 1 : 0;
    EndDialog(IDOK);
}

void CDlgPartOversized::OnSkip()
{
    // The percentage is neither checked nor stored, so a part can be skipped with an unusable text
    // in the edit.
    m_applyToAll = IsDlgButtonChecked(IDC_APPLY_TO_ALL) == BST_CHECKED ? 1 : 0;
    EndDialog(ID_SKIP_RESULT);
}

// ---- CDlgPartTranslate ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPartTranslate, CDialog)
ON_BN_CLICKED(CDlgPartTranslate::IDC_KEEP, OnKeep)
END_MESSAGE_MAP()

CDlgPartTranslate::CDlgPartTranslate(CWnd* parent) : CDialog(IDD, parent) {}

void CDlgPartTranslate::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Both buttons close with IDOK; the caller tells them apart by m_result alone.
    m_result = 1;
    EndDialog(IDOK);
}

void CDlgPartTranslate::OnKeep()
{
    m_result = 2;
    EndDialog(IDOK);
}

// ---- CDlgPromptFileAssociation -------------------------------------------------------------

CDlgPromptFileAssociation::CDlgPromptFileAssociation(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CDlgPromptFileAssociation::OnInitDialog()
{
    CDialog::OnInitDialog();
    using CorvanCore::GetPreference;
    const auto check = [this](int id, bool on) { CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); };
    // The preference says "ask" and the box says "do not ask", so the value is inverted here and
    // again when stored.
    check(IDC_DONT_ASK, !GetPreference<bool>(kAssociations, L"associate_stl_files_ask_at_startup", true));
    check(IDC_STL, GetPreference<bool>(kAssociations, L"associate_stl_files", false));
    check(IDC_CVX, GetPreference<bool>(kAssociations, L"associate_cvx_files", false));
    check(IDC_HVNAMX, GetPreference<bool>(kAssociations, L"associate_hvnamx_files", false));
    SetWindowText(LoadText(kAssociationTitle));
    SetDlgItemText(IDC_TEXT, LoadText(kAssociationText));
    return TRUE;
}

void CDlgPromptFileAssociation::OnOK()
{
    // Without a preferences object nothing is stored, but the dialog still closes.
    if (CorvanCore::IPreferences* p = CorvanCore::IPreferences::GetInstance()) {
        const auto checked = [this](int id) { return IsDlgButtonChecked(id) == BST_CHECKED; };
        p->SetValue(kAssociations, L"associate_stl_files_ask_at_startup", !checked(IDC_DONT_ASK));
        p->SetValue(kAssociations, L"associate_stl_files", checked(IDC_STL));
        p->SetValue(kAssociations, L"associate_cvx_files", checked(IDC_CVX));
        p->SetValue(kAssociations, L"associate_hvnamx_files", checked(IDC_HVNAMX));
    }
    EndDialog(IDOK);
}

void CDlgPromptFileAssociation::OnCancel()
{
    // An unticked box writes nothing, so Cancel can switch the question off but never on again.
    if (IsDlgButtonChecked(IDC_DONT_ASK) == BST_CHECKED)
        if (CorvanCore::IPreferences* p = CorvanCore::IPreferences::GetInstance())
            p->SetValue(kAssociations, L"associate_stl_files_ask_at_startup", false);
    EndDialog(IDCANCEL);
}

// ---- CDlgSplashScreen ----------------------------------------------------------------------

CDlgSplashScreen::CDlgSplashScreen(bool japanese, CWnd* parent) : CDialog(IDD, parent), m_japanese(japanese) {}

BOOL CDlgSplashScreen::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The picture control does not take over the bitmap, so m_bitmap has to live as long as the
    // window shows it. If loading fails, the window opens without a picture.
    if (m_bitmap.LoadBitmap(GetBitmapId()))
        if (CWnd* picture = GetDlgItem(IDC_PICTURE))
            picture->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(static_cast<HBITMAP>(m_bitmap)));
    UpdateData(FALSE);
    return TRUE;
}
