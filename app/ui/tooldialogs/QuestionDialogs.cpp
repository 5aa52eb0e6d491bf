/*
 * Fills the question dialogs from public members the caller sets before running them, and puts
 * what the user chose back into members to read afterwards. Check boxes travel through
 * DoDataExchange, so each dialog needs UpdateData(FALSE) at start-up and UpdateData(TRUE) before
 * it ends. An offer that was not made must leave its flag at 0, even though the hidden box still
 * exists as a control.
 */
#include "ui/tooldialogs/QuestionDialogs.h"

#include <stdexcept>

#include "mfcext/Static.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/modules/Resource.h"
#include "ui/tooldialogs/DialogHelpers.h"

std::unique_ptr<MFCA::StaticImage> questionpictures::ShowPngOn(CWnd& dialog, UINT placeholder, UINT png)
{
    return ShowPngOn(dialog, placeholder, MAKEINTRESOURCEW(png));
}

std::unique_ptr<MFCA::StaticImage> questionpictures::ShowPngOn(CWnd& dialog, UINT placeholder, LPCWSTR png)
{
    CWnd* place = dialog.GetDlgItem(int(placeholder));
    if (!place)
        return nullptr;
    CRect rect;
    place->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    // Read before the placeholder is destroyed; a hidden placeholder gives a hidden picture.
    const DWORD style = place->GetStyle() & WS_VISIBLE;
    // Frees the control id, which the picture window takes over on the next lines.
    place->DestroyWindow();
    auto picture = std::make_unique<MFCA::StaticImage>();
    if (!picture->Create(rect, &dialog, 0, style | WS_CHILD, placeholder))
        return nullptr;
    try {
        picture->SetImageFromResource(png, L"PNG", AfxGetResourceHandle(), 0);
    } catch (const std::runtime_error&) {
        // The picture window stays empty: the question itself still reads.
    }
    // Ownership passes to the caller; the dialogs hold it in m_picture for as long as they exist.
    return picture;
}

BEGIN_MESSAGE_MAP(CDlgFileExists, CDialog)
ON_BN_CLICKED(CDlgFileExists::kChooseName, OnChooseName)
ON_BN_CLICKED(CDlgFileExists::kGenerateName, OnGenerateName)
END_MESSAGE_MAP()

CDlgFileExists::CDlgFileExists(CWnd* parent) : CDialog(kTemplate, parent) {}
// Defined here because the header only forward-declares StaticImage, and unique_ptr needs the
// complete type to delete it.
CDlgFileExists::~CDlgFileExists() = default;

BOOL CDlgFileExists::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_picture = questionpictures::ShowPngOn(*this, kPicture, kPng);
    ShowDialogControl(*this, kApplyToAll, offerApplyToAll);
    // Cleared before the exchange, so a value left by the caller cannot tick the hidden box.
    if (!offerApplyToAll)
        applyToAll = 0;
    UpdateData(FALSE);
    return TRUE;
}

void CDlgFileExists::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, int(kMessage), message);
    DDX_Check(dx, int(kApplyToAll), applyToAll);
}

// Common end of the four buttons. The three choices share IDOK, so the caller must read answer to
// tell overwriting from renaming. The exchange runs for Cancel too, so the tick is current
// whichever button was used.
void CDlgFileExists::Answer(int value, int result)
{
    answer = value;
    UpdateData(TRUE);
    if (!offerApplyToAll)
        applyToAll = 0;
    EndDialog(result);
}

void CDlgFileExists::OnOK() { Answer(kOverwrite, IDOK); }
void CDlgFileExists::OnChooseName() { Answer(kRename, IDOK); }
void CDlgFileExists::OnGenerateName() { Answer(kNewName, IDOK); }
void CDlgFileExists::OnCancel() { Answer(kCancel, IDCANCEL); }

CDlgMessageBoxWithCheckbox::CDlgMessageBoxWithCheckbox(CWnd* parent) : CDialogCorvan(kTemplate, parent)
{
    // Defaults are loaded at construction, so a caller can replace either text before running the
    // dialog.
    message.LoadString(kDefaultMessage);
    checkText.LoadString(kDefaultCheckText);
}

CDlgMessageBoxWithCheckbox::~CDlgMessageBoxWithCheckbox() = default;

BOOL CDlgMessageBoxWithCheckbox::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    CWnd* place = GetDlgItem(int(kPicture));
    CWnd* text = GetDlgItem(int(kMessage));
    if (pictureId != 0) {
        m_picture = questionpictures::ShowPngOn(*this, kPicture, pictureId);
    } else if (place && text) {
        // The message spans from the picture's left and top edges to its own right and
        // bottom edges.
        CRect picture, own;
        place->GetWindowRect(&picture);
        text->GetWindowRect(&own);
        ScreenToClient(&picture);
        ScreenToClient(&own);
        // MoveWindow takes client coordinates, hence the conversions above. With a picture at
        // (10,10)-(42,42) and a text at (50,12)-(300,60), the text ends up at (10,10)-(300,60).
        text->MoveWindow(CRect(picture.left, picture.top, own.right, own.bottom));
        place->ShowWindow(SW_HIDE);
    }
    SetDlgItemText(int(kMessage), message);
    SetDlgItemText(int(kCheck), checkText);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgMessageBoxWithCheckbox::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Check(dx, int(kCheck), ticked);
}

CDlgYesNoCancel::CDlgYesNoCancel(const CString& text, CWnd* parent) : CDialog(kTemplate, parent), message(text) {}

BOOL CDlgYesNoCancel::OnInitDialog()
{
    // System icons loaded with a null module are shared, so m_icon is not destroyed.
    m_icon = ::LoadIconW(nullptr, warning ? IDI_EXCLAMATION : IDI_QUESTION);
    if (CWnd* icon = GetDlgItem(int(kIcon)))
        icon->SendMessage(STM_SETICON, WPARAM(m_icon), 0);
    SetDlgItemText(int(kMessage), message);
    ShowDialogControl(*this, kCheck, offerCheckBox);
    // An empty text keeps the caption from the template.
    if (!yesText.IsEmpty())
        SetDlgItemText(IDYES, yesText);
    if (!noText.IsEmpty())
        SetDlgItemText(IDNO, noText);
    CDialog::OnInitDialog();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgYesNoCancel::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, int(kCheck), ticked);
}

// Yes and No are ended here with their own id as the result, after the box has been read. Other
// commands, Cancel among them, go to the base class without touching ticked here.
BOOL CDlgYesNoCancel::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = int(LOWORD(wParam));
    if ((id == IDYES || id == IDNO) && HIWORD(wParam) == BN_CLICKED) {
        UpdateData(TRUE);
        if (!offerCheckBox)
            ticked = 0;
        EndDialog(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
