/*
 * Reads and writes dialog values through DDX: each DoDataExchange copies between controls and
 * public fields, and the caller reads those fields after DoModal returns. The stitcher's fields
 * come from its constructor, and the identical-triangles dialog loads its own from the
 * preferences. The password prompt is a static function, so it can be handed over as a plain
 * function pointer.
 */
#include "ui/tooldialogs/commands/SmallToolDialogs.h"

#include <algorithm>

#include "common/MUserUnit.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"

// ---------------------------------------------------------------- stitching

CDlgMarkedTrianglesStitcher::CDlgMarkedTrianglesStitcher(float toleranceValue, float angleValue, CWnd* parent)
    : CDialog(kTemplate, parent), tolerance(toleranceValue), angle(angleValue)
{
}

CDlgMarkedTrianglesStitcher::~CDlgMarkedTrianglesStitcher() = default;

BOOL CDlgMarkedTrianglesStitcher::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(int(kUnitName), MUserUnit::GetInstance().GetName());
    return TRUE;
}

void CDlgMarkedTrianglesStitcher::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, int(kTolerance), tolerance);
    // The check runs only while reading the controls. Written as a negated comparison it refuses
    // NaN along with 0 and negative values. Fail() leaves the exchange by exception, so the angle
    // below is not read and UpdateData returns FALSE.
    if (dx->m_bSaveAndValidate && !(tolerance > 0.0f)) {
        CString format, limit, text;
        format.LoadString(kRangeMessage);
        limit.Format(L"%g", 0.0);
        text.Format(format.GetString(), limit.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    DDX_Text(dx, int(kAngle), angle);
}

// ---------------------------------------------------------------- password

CDlgPassword::CDlgPassword(CWnd* parent) : CDialog(kTemplate, parent) {}

CDlgPassword::~CDlgPassword()
{
    // The characters are wiped where they lie, so the freed memory keeps no copy.
    const int length = password.GetLength();
    if (length > 0) {
        wchar_t* characters = password.GetBuffer();
        std::fill(characters, characters + length, L'\0');
        password.ReleaseBuffer(0);
    }
}

void CDlgPassword::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, int(kPassword), password);
}

ContainerPasswordPrompt CDlgPassword::Ask(const std::wstring&)
{
    CWinThread* thread = AfxGetThread();
    CDlgPassword dialog(thread ? thread->GetMainWnd() : nullptr);
    ContainerPasswordPrompt prompt;
    prompt.ok = dialog.DoModal() == IDOK;
    // The text is taken over while the dialog still exists, because its destructor clears the
    // field. After a cancel the prompt keeps its default password.
    if (prompt.ok)
        prompt.password = dialog.password;
    return prompt;
}

// ---------------------------------------------------------------- identical triangles

CDlgRemoveIdenticalTriangles::CDlgRemoveIdenticalTriangles(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

CDlgRemoveIdenticalTriangles::~CDlgRemoveIdenticalTriangles() = default;

void CDlgRemoveIdenticalTriangles::LoadSettings()
{
    // With nothing stored, the first choice starts at 1 and the second at 0.
    identical = CorvanCore::GetPreference<int32_t>(kChapter, L"identical_triangles", 1);
    opposite = CorvanCore::GetPreference<int32_t>(kChapter, L"opposite_triangles", 0);
}

void CDlgRemoveIdenticalTriangles::SaveSettings()
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        preferences->SetValue(kChapter, L"identical_triangles", int32_t(identical));
        preferences->SetValue(kChapter, L"opposite_triangles", int32_t(opposite));
    }
}

BOOL CDlgRemoveIdenticalTriangles::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(int(kDropContainer))) {
        AddDropContainer(nullptr, kDropContainer, true, true, false);
        InitDropContainers();
    }
    if (CWnd* picture = GetDlgItem(int(kPicture)))
        m_picture.SubclassWindow(picture->m_hWnd);
    m_picture.SetTransparentColour(RGB(255, 0, 255));
    // Both fields start at -1, which DDX_Radio shows as no button chosen, so the settings must be
    // loaded before they are sent to the controls.
    LoadSettings();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgRemoveIdenticalTriangles::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // DDX_Radio exchanges the zero-based position within the radio group that starts at the given
    // control, not a control identifier.
    DDX_Radio(dx, int(kIdentical), identical);
    DDX_Radio(dx, int(kOpposite), opposite);
}

void CDlgRemoveIdenticalTriangles::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Without this flag the choices apply to the current call only and the stored defaults stay as
    // they are.
    if (storeAsDefaults)
        SaveSettings();
    EndDialog(IDOK);
}
