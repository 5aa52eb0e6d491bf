/*
 * Moves values between a dialog's controls and variables, checks them, and runs dialogs from
 * templates, modal or modeless. The exchange functions look their control up through
 * CDataExchange, which remembers it; a failed parse or range check shows a message, puts the focus
 * on that remembered control and throws CUserException, so a check has to come right after the
 * exchange of its own control. On the dialog side, a template from memory, a global handle or a
 * named resource ends up in CreateFromTemplate, which ties the window to its object before
 * WM_INITDIALOG arrives. AfxDlgProc then calls OnInitDialog, which fills the controls. DoModal
 * adds a modal loop on top, and OnOK reads the controls back before it ends the dialog.
 */
#include "platform/mfc/CDialog.h"

#include <cmath>
#include <cwchar>
#include <limits>

#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/modules/Resource.h"

namespace {

// The framework's own texts of the data-exchange checks.
constexpr wchar_t kParseInt[] = L"Please enter an integer.";
constexpr wchar_t kParseReal[] = L"Please enter a number.";
constexpr wchar_t kParseUInt[] = L"Please enter a positive integer.";
// Both bounds arrive as ready text, minimum first, so one format serves the signed and unsigned
// integer checks.
constexpr wchar_t kIntRange[] = L"Please enter an integer between %s and %s.";
constexpr wchar_t kRealRange[] = L"Please enter a number between %s and %s.";
constexpr wchar_t kMaxChars[] = L"Please enter no more than %d characters.";

CString ItemText(CDataExchange* pDX, int id)
{
    HWND control = pDX->PrepareEditCtrl(id);
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    return text;
}

void SetItemText(CDataExchange* pDX, int id, const CString& text)
{
    HWND control = pDX->PrepareEditCtrl(id);
    // Unchanged text is not set again, so the control sends no change notification.
    CString old;
    CWnd::FromHandle(control)->GetWindowText(old);
    if (old != text)
        SetWindowTextW(control, text);
}

// The message comes first because Fail throws; the focus therefore moves to the control after the
// box has closed.
[[noreturn]] void FailWith(CDataExchange* pDX, const CString& message)
{
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

// A whole number of the text, or false.
bool ParseInteger(const CString& text, long long& value, bool allowSign)
{
    CString t = text;
    t.Trim();
    if (t.IsEmpty())
        return false;
    // wcstoll would accept a minus sign, so it is refused here; even "-0" fails for an unsigned
    // field.
    if (!allowSign && t[0] == L'-')
        return false;
    wchar_t* end = nullptr;
    // wcstoll reports overflow through errno and does not clear it on success, so a leftover value
    // would reject a good number.
    errno = 0;
    value = std::wcstoll(t, &end, 10);
    // The whole text must be consumed: "12a" stops at the a and fails, and "abc" stops at its
    // first character.
    return end && *end == 0 && errno == 0;
}

bool ParseReal(const CString& text, double& value)
{
    CString t = text;
    t.Trim();
    if (t.IsEmpty())
        return false;
    wchar_t* end = nullptr;
    value = std::wcstod(t, &end);
    // wcstod also reads "inf" and "nan" and answers infinity on overflow; none of these counts as
    // a number here.
    return end && *end == 0 && std::isfinite(value);
}

template <class T>
void ExchangeInteger(CDataExchange* pDX, int id, T& value, bool allowSign)
{
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        // The text is parsed as long long and then held against the limits of T, so "300" for a
        // BYTE gets the same message as text that is no number. The caller's value stays untouched
        // on failure.
        if (!ParseInteger(ItemText(pDX, id), v, allowSign) || v < static_cast<long long>(std::numeric_limits<T>::min()) ||
            v > static_cast<long long>(std::numeric_limits<T>::max()))
            FailWith(pDX, allowSign ? kParseInt : kParseUInt);
        value = static_cast<T>(v);
    } else {
        // A BYTE or short is promoted to int here, so 65 is shown as "65" and not as a character.
        SetItemText(pDX, id, CString(std::to_wstring(value)));
    }
}

CString FormatReal(double v, int digits)
{
    return CString(hvn::win::FormatW(L"%.*g", digits, v));
}

template <class T>
void ExchangeReal(CDataExchange* pDX, int id, T& value, int digits)
{
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!ParseReal(ItemText(pDX, id), v))
            FailWith(pDX, kParseReal);
        value = static_cast<T>(v);
    } else {
        SetItemText(pDX, id, FormatReal(value, digits));
    }
}

// Checks only while saving, with both bounds allowed: for 1 to 10, 10 passes and 11 fails. The
// value comes as a copy, so a failure does not restore what the caller had stored before.
template <class T>
void CheckRange(CDataExchange* pDX, T value, T minimum, T maximum, const wchar_t* format, const CString& lo,
                const CString& hi)
{
    if (!pDX->m_bSaveAndValidate || (value >= minimum && value <= maximum))
        return;
    // Fail focuses the control prepared last, whichever value was checked; with another exchange
    // in between, the user would land on the wrong field.
    FailWith(pDX, CString(hvn::win::FormatW(format, lo.GetString(), hi.GetString())));
}

} // namespace

// An id without a control throws before anything is recorded, so the previously remembered control
// stays in place.
HWND CDataExchange::PrepareCtrl(int id)
{
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    if (!control)
        throw CInvalidArgException();
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND control = PrepareCtrl(id);
    // Must follow PrepareCtrl, which clears the flag; Fail and DDV_MaxChars send edit messages
    // only when it is set.
    m_bEditLastControl = TRUE;
    return control;
}

// Never returns. While the controls are being filled it throws without moving the focus, since
// there is no user input to correct.
void CDataExchange::Fail()
{
    if (!m_bSaveAndValidate)
        throw CUserException();
    if (m_hWndLastControl && IsWindow(m_hWndLastControl)) {
        SetFocus(m_hWndLastControl);
        // Selecting the whole text lets the user's next typing replace the refused entry.
        if (m_bEditLastControl)
            SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw CUserException();
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    ExchangeInteger(pDX, id, value, true);
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value)
{
    ExchangeInteger(pDX, id, value, false);
}

void DDX_Text(CDataExchange* pDX, int id, long& value)
{
    ExchangeInteger(pDX, id, value, true);
}

void DDX_Text(CDataExchange* pDX, int id, short& value)
{
    ExchangeInteger(pDX, id, value, true);
}

void DDX_Text(CDataExchange* pDX, int id, BYTE& value)
{
    ExchangeInteger(pDX, id, value, false);
}

void DDX_Text(CDataExchange* pDX, int id, double& value)
{
    // 15 significant digits are what a double holds for any decimal number; the float version uses
    // 6 for the same reason.
    ExchangeReal(pDX, id, value, 15);
}

void DDX_Text(CDataExchange* pDX, int id, float& value)
{
    ExchangeReal(pDX, id, value, 6);
}

// The text is taken as it stands, without the trimming the number versions do.
void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    if (pDX->m_bSaveAndValidate)
        value = ItemText(pDX, id);
    else
        SetItemText(pDX, id, value);
}

// The value is the button's check state, so a three-state box gives 2 for indeterminate besides 0
// and 1.
void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    HWND control = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0));
    else
        SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    // The group starts at the control of the id and runs to the next WS_GROUP control.
    HWND control = pDX->PrepareCtrl(id);
    // Stays -1 when no button of the group is checked.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND c = control; c; c = GetWindow(c, GW_HWNDNEXT)) {
        // The first control normally carries WS_GROUP itself, so it must not end its own group.
        if (c != control && (GetWindowLongW(c, GWL_STYLE) & WS_GROUP))
            break;
        // Other controls inside the group are skipped without counting: with radios A and B, a
        // label and then radio C, a checked C gives 2.
        if (!(SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate) {
            // The test for a negative value keeps the first checked button if several are checked.
            if (SendMessageW(c, BM_GETCHECK, 0, 0) && value < 0)
                value = index;
        } else {
            // BM_SETCHECK does not clear the neighbours, so each radio button is set explicitly; a
            // value of -1 clears the whole group.
            SendMessageW(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_Slider(CDataExchange* pDX, int id, int& value)
{
    HWND control = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageW(control, TBM_GETPOS, 0, 0));
    else
        SendMessageW(control, TBM_SETPOS, TRUE, static_cast<LPARAM>(value));
}

// No selection reads as -1, and writing -1 clears the selection, so the index survives the way
// there and back.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index)
{
    HWND control = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
    else
        SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// CB_SELECTSTRING matches the beginning of an item, ignoring case, so "Re" may select "Red" and a
// later save then returns "Red". Without a match the text goes into the edit part.
// DDX_CBStringExact matches whole items instead.
void DDX_CBString(CDataExchange* pDX, int id, CString& value)
{
    HWND control = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        CWnd::FromHandle(control)->GetWindowText(value);
    } else if (SendMessageW(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
               CB_ERR) {
        SetWindowTextW(control, value);
    }
}

void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value)
{
    HWND control = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        CWnd::FromHandle(control)->GetWindowText(value);
        return;
    }
    // The start index -1 searches the list from its first item.
    const LRESULT at = SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(value.GetString()));
    if (at == CB_ERR)
        SetWindowTextW(control, value);
    else
        SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index)
{
    HWND control = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(SendMessageW(control, LB_GETCURSEL, 0, 0));
    else
        SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBString(CDataExchange* pDX, int id, CString& value)
{
    HWND control = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        const LRESULT at = SendMessageW(control, LB_GETCURSEL, 0, 0);
        // Emptied first, so a list without a selection gives an empty string and not the old
        // value.
        value.Empty();
        if (at != LB_ERR) {
            const LRESULT n = SendMessageW(control, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0);
            // The length excludes the terminating null, hence the extra character; ReleaseBuffer
            // then sets the string's length from the text written.
            SendMessageW(control, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(value.GetBuffer(static_cast<int>(n) + 1)));
            value.ReleaseBuffer();
        }
    } else {
        // Selects by the beginning of an item; without a match nothing is reported.
        SendMessageW(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    }
}

// Attaches the object to its control on the first exchange, in either direction. Later exchanges
// return at once, without making this control the remembered one.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    if (control.m_hWnd)
        return;
    HWND hwnd = pDX->PrepareCtrl(id);
    if (!control.SubclassWindow(hwnd))
        throw CInvalidArgException();
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum)
{
    CheckRange(pDX, value, minimum, maximum, kIntRange, CString(std::to_wstring(minimum)), CString(std::to_wstring(maximum)));
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minimum, UINT maximum)
{
    CheckRange(pDX, value, minimum, maximum, kIntRange, CString(std::to_wstring(minimum)), CString(std::to_wstring(maximum)));
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minimum, long maximum)
{
    CheckRange(pDX, value, minimum, maximum, kIntRange, CString(std::to_wstring(minimum)), CString(std::to_wstring(maximum)));
}

void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minimum, DWORD maximum)
{
    CheckRange(pDX, value, minimum, maximum, kIntRange, CString(std::to_wstring(minimum)), CString(std::to_wstring(maximum)));
}

void DDV_MinMaxShort(CDataExchange* pDX, short value, short minimum, short maximum)
{
    CheckRange(pDX, value, minimum, maximum, kIntRange, CString(std::to_wstring(minimum)), CString(std::to_wstring(maximum)));
}

// The bounds are promoted to int by to_wstring, so they appear in the message as numbers.
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minimum, BYTE maximum)
{
    CheckRange(pDX, value, minimum, maximum, kIntRange, CString(std::to_wstring(minimum)), CString(std::to_wstring(maximum)));
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minimum, double maximum)
{
    CheckRange(pDX, value, minimum, maximum, kRealRange, FormatReal(minimum, 15), FormatReal(maximum, 15));
}

void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minimum, float maximum)
{
    CheckRange(pDX, value, minimum, maximum, kRealRange, FormatReal(minimum, 6), FormatReal(maximum, 6));
}

// While saving, a text longer than count is refused: for 10, ten characters pass and eleven fail.
// While filling, the limit is given to the edit control itself, so the user cannot type past it.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int count)
{
    if (pDX->m_bSaveAndValidate && value.GetLength() > count)
        FailWith(pDX, CString(hvn::win::FormatW(kMaxChars, count)));
    // Applies to the control of the exchange just before, and only if that went through
    // PrepareEditCtrl; after DDX_CBString no limit is set.
    if (!pDX->m_bSaveAndValidate && pDX->m_hWndLastControl && pDX->m_bEditLastControl)
        SendMessageW(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
}

// The box belongs to the thread's active window, else to the application's main window, so that
// window is disabled while it is open. The help id is not used.
int AfxMessageBox(LPCWSTR text, UINT type, UINT)
{
    CWinApp* app = AfxGetApp();
    HWND owner = GetActiveWindow();
    if (!owner && app && app->m_pMainWnd)
        owner = app->m_pMainWnd->m_hWnd;
    const wchar_t* caption = app && app->m_pszAppName ? app->m_pszAppName : L"";
    return MessageBoxW(owner, text, caption, type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(textId);
    return AfxMessageBox(text, type, helpId);
}

// ---------------------------------------------------------------- CDialog

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

// The id travels inside the name pointer, so m_lpszTemplateName may hold a number and must not be
// read as text without checking.
CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)), m_pParentWnd(parent)
{
    m_nIDHelp = templateId;
}

CDialog::CDialog(LPCWSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

// At this point the derived part is already gone, so messages sent during the destruction no
// longer reach its overrides.
CDialog::~CDialog()
{
    if (m_hWnd)
        DestroyWindow();
}

INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    // FALSE leaves the other messages to the dialog's default handling; commands reach the object
    // through its message map.
    if (message != WM_INITDIALOG)
        return FALSE;
    // Found only because the creation hook has already attached the window to its CDialog.
    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
    if (!dialog)
        return TRUE;
    // The position and visibility are noted before OnInitDialog, so that a change made there can
    // be told apart afterwards.
    RECT before{};
    ::GetWindowRect(hwnd, &before);
    const bool hidden = !IsWindowVisible(hwnd);
    INT_PTR result = TRUE;
    try {
        result = dialog->OnInitDialog();
    } catch (const CUserException&) {
        // A failed exchange during startup ends here and does not unwind through the window
        // procedure; the dialog stays open.
        result = TRUE;
    }
    // A dialog that placed, showed or made itself a child while it started up keeps that.
    RECT after{};
    // OnInitDialog may have destroyed the window, so it is tested before anything else is asked of
    // it.
    if (IsWindow(hwnd) && dialog->CentresOnOwner() && hidden && !IsWindowVisible(hwnd) &&
        !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && ::GetWindowRect(hwnd, &after) && after.left == before.left &&
        after.top == before.top)
        dialog->CenterWindow();
    return result;
}

// A template in memory wins over a global handle, and that over a named resource. The instance is
// set only for a resource. Memory locked here is unlocked by CreateFromTemplate once the window
// has been made.
const void* CDialog::TemplateBytes(HINSTANCE& instance) const
{
    instance = nullptr;
    if (m_lpDialogTemplate)
        return m_lpDialogTemplate;
    if (m_hDialogTemplate)
        return GlobalLock(m_hDialogTemplate);
    if (!m_lpszTemplateName)
        return nullptr;
    instance = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    HRSRC found = FindResourceW(instance, m_lpszTemplateName, RT_DIALOG);
    return found ? LockResource(LoadResource(instance, found)) : nullptr;
}

HWND CDialog::OwnerForModal() const
{
    // The parent may be a child window; a modal dialog has to be owned by its top-level window.
    if (m_pParentWnd && m_pParentWnd->m_hWnd)
        return GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT);
    CWinApp* app = AfxGetApp();
    // A dialog can itself be the application's main window and must not become its own owner.
    if (app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd && app->m_pMainWnd != this)
        return app->m_pMainWnd->m_hWnd;
    return ::GetActiveWindow();
}

BOOL CDialog::CreateFromTemplate(const void* bytes, HWND owner, HINSTANCE instance)
{
    if (!bytes || m_hWnd)
        return FALSE;
    hvn::win::DialogTemplateInfo info;
    const std::size_t size = hvn::win::KnownTemplateSize(bytes);
    // Settled before the window exists, because WM_INITDIALOG arrives inside the create call.
    // Centring needs a template at 0,0 without a placement or child style, and a dialog that is
    // modal, has no owner or has a disabled one; a modeless dialog over an enabled owner keeps the
    // template's position. If the size is unknown, parsing is bounded at 65536 bytes.
    m_centre = (m_modal || !owner || !::IsWindowEnabled(owner)) &&
               hvn::win::ParseDialogTemplate(bytes, size ? size : std::size_t(1) << 16, info) &&
               !(info.style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN | WS_CHILD)) && info.x == 0 && info.y == 0;
    // Attaches the window to this object as it is being created; otherwise AfxDlgProc would find
    // no dialog and OnInitDialog would not run.
    hvn::win::SetCreationHook([this](HWND hwnd) { SubclassWindow(hwnd); });
    HWND hwnd = CreateDialogIndirectParamW(instance, static_cast<const DLGTEMPLATE*>(bytes), owner, &AfxDlgProc,
                                           reinterpret_cast<LPARAM>(this));
    // The hook captures this object, so it is removed before any later window could be attached to
    // it.
    hvn::win::SetCreationHook(nullptr);
    if (m_hDialogTemplate)
        GlobalUnlock(m_hDialogTemplate);
    return hwnd != nullptr;
}

// Answers -1 when there is no template or the window cannot be made, else the result given to
// EndDialog. The window is made like a modeless one, and the loop is run separately.
INT_PTR CDialog::DoModal()
{
    HINSTANCE instance = nullptr;
    const void* bytes = TemplateBytes(instance);
    if (!bytes)
        return -1;
    HWND owner = OwnerForModal();
    // Set before creation, which reads it for the centring; PreTranslateMessage also relies on it
    // to leave the keys to the modal loop.
    m_modal = true;
    m_nModalResult = -1;
    if (!CreateFromTemplate(bytes, owner, instance)) {
        m_modal = false;
        return -1;
    }
    const INT_PTR result = hvn::win::RunDialogModal(m_hWnd, owner);
    m_nModalResult = static_cast<int>(result);
    if (m_hWnd)
        DestroyWindow();
    // Cleared last, so the same object can be shown again or created modeless.
    m_modal = false;
    return m_nModalResult;
}

// Only stores the source; the bytes are read in DoModal, so the template must stay valid until
// then. The other two sources are cleared because TemplateBytes takes the first one set.
BOOL CDialog::InitModalIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent, void*)
{
    m_lpDialogTemplate = dialogTemplate;
    m_hDialogTemplate = nullptr;
    m_lpszTemplateName = nullptr;
    m_pParentWnd = parent;
    return dialogTemplate != nullptr;
}

BOOL CDialog::InitModalIndirect(HGLOBAL dialogTemplate, CWnd* parent)
{
    m_hDialogTemplate = dialogTemplate;
    m_lpDialogTemplate = nullptr;
    m_lpszTemplateName = nullptr;
    m_pParentWnd = parent;
    return dialogTemplate != nullptr;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    return Create(MAKEINTRESOURCEW(templateId), parent);
}

BOOL CDialog::Create(LPCWSTR templateName, CWnd* parent)
{
    m_lpszTemplateName = templateName;
    // A null parent keeps the one given to the constructor.
    if (parent)
        m_pParentWnd = parent;
    HINSTANCE instance = nullptr;
    const void* bytes = TemplateBytes(instance);
    return CreateFromTemplate(bytes, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, instance);
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent, void*)
{
    if (parent)
        m_pParentWnd = parent;
    return CreateFromTemplate(dialogTemplate, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, nullptr);
}

// The memory is locked only for the creation; the window does not need the template afterwards.
BOOL CDialog::CreateIndirect(HGLOBAL dialogTemplate, CWnd* parent)
{
    const void* bytes = GlobalLock(dialogTemplate);
    const BOOL ok = CreateIndirect(static_cast<const DLGTEMPLATE*>(bytes), parent);
    GlobalUnlock(dialogTemplate);
    return ok;
}

void CDialog::EndDialog(int result)
{
    // Without a window only the result is stored.
    m_nModalResult = result;
    if (m_hWnd)
        ::EndDialog(m_hWnd, result);
}

// An override has to call this, or fill the controls itself, to show the variables' values. TRUE
// lets the dialog manager choose the first focus.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return; // the failed check told the user and focused its control
    EndDialog(IDOK);
}

// Ends without UpdateData, so nothing is read from the controls or checked.
void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    // TRUE says that the first parameter is a window handle; with FALSE, as in the two methods
    // below, 0 means the next control and 1 the previous one.
    if (control)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

void CDialog::NextDlgCtrl() const
{
    SendMessage(WM_NEXTDLGCTL, 0, FALSE);
}

void CDialog::PrevDlgCtrl() const
{
    SendMessage(WM_NEXTDLGCTL, 1, FALSE);
}

void CDialog::SetDefID(UINT id)
{
    SendMessage(DM_SETDEFID, id);
}

// The low word is the id and the high word is DC_HASDEFID; 0 means there is no default button, so
// compare only the low word with an id.
DWORD CDialog::GetDefID() const
{
    return static_cast<DWORD>(SendMessage(DM_GETDEFID));
}

void CDialog::MapDialogRect(LPRECT rect) const
{
    ::MapDialogRect(m_hWnd, rect);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // A modeless dialog gives its keys their dialog meaning (the modal loop does that itself).
    if (!m_modal && msg && m_hWnd && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
        return IsDialogMessageW(m_hWnd, msg);
    return FALSE;
}
