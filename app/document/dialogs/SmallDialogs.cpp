/*
 * Implements the small shared dialogs, whose members carry the data: the caller fills them, runs
 * the dialog, and reads them back after it closes. OnInitDialog and DoDataExchange move the
 * members into the controls, and the handlers move them back before ending the dialog. The folder
 * picker uses the name dialog to ask for a new folder's name. The status list helpers at the end
 * serve long tasks: they add a line, let the window handle its messages, and report whether the
 * task should stop.
 */
#include "document/dialogs/SmallDialogs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "platform/mfc/AfxControls.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/files/Paths.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Prompter.h"

namespace {

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Child positions are set in the parent's client coordinates, while GetWindowRect answers in
// screen coordinates. The layout code below depends on this conversion before it calls
// SetWindowPos on a control.
CRect ChildRect(CWnd& parent, CWnd& child)
{
    CRect rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

bool FolderExists(const CString& path)
{
    // With an error code the query does not throw for an unreachable path; it just answers false,
    // the same as for a file or an empty path.
    std::error_code error;
    return !path.IsEmpty() && std::filesystem::is_directory(hvn::win::ToFsPath(std::wstring_view(path.GetString())), error);
}

// With the missing parents; whether the folder exists afterwards.
bool MakeFolder(const CString& path)
{
    // The result of create_directories is not used, since it is also false when the folder already
    // existed. Looking at the folder afterwards covers both cases.
    std::error_code error;
    std::filesystem::create_directories(hvn::win::ToFsPath(std::wstring_view(path.GetString())), error);
    return FolderExists(path);
}

} // namespace

void AddPlainDropContainer(CDialogXPStyle& dialog, UINT placeholderId)
{
    if (!dialog.GetDlgItem(int(placeholderId)))
        return;
    dialog.AddDropContainer(nullptr, placeholderId, false, true, false);
    dialog.InitDropContainers();
}

// ---- text entry -------------------------------------------------------------------------------

CDlgTextEntry::CDlgTextEntry(const CString& caption, const CString& value, CWnd* parent)
    : CDialogCorvan(IDD, parent), m_caption(caption), m_value(value)
{
}

BOOL CDlgTextEntry::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    SetWindowText(m_caption);
    SetDlgItemText(IDC_LABEL, m_caption);
    return TRUE;
}

void CDlgTextEntry::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Text(dx, IDC_VALUE, m_value);
}

bool ShowTextEntryDialog(const CString& caption, CString& text)
{
    CDlgTextEntry dialog(caption, text);
    // The caller's text is replaced only after OK. The value can still be read once the window is
    // gone because it lives in the member, not in the edit.
    if (dialog.DoModal() != IDOK)
        return false;
    text = dialog.m_value;
    return true;
}

// ---- rename on save ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSaveRename, CDialogCorvan)
ON_EN_CHANGE(CSaveRename::IDC_NEW_NAME, OnNameChange)
END_MESSAGE_MAP()

CSaveRename::CSaveRename(CWnd* parent) : CDialogCorvan(IDD, parent) {}

BOOL CSaveRename::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddPlainDropContainer(*this, IDC_CONTAINER);
    // OnPrepare is a derived class's chance to fill the texts, so it must run before
    // UpdateData(FALSE) shows them. OnNameChange comes last because it reads the controls back
    // into the members: called earlier, it would replace the prepared texts with the template's.
    // It also gives OK its first state.
    OnPrepare();
    if (m_hideCancel)
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->ShowWindow(SW_HIDE);
    UpdateData(FALSE);
    OnNameChange();
    return TRUE;
}

void CSaveRename::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Text(dx, IDC_LABEL, m_label);
    DDX_Text(dx, IDC_MESSAGE, m_message);
    DDX_Text(dx, IDC_NEW_NAME, m_newName);
}

void CSaveRename::OnNameChange()
{
    // The label and the message are read back along with the name, as they share the same
    // exchange.
    UpdateData(TRUE);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!m_newName.IsEmpty());
}

// ---- name -------------------------------------------------------------------------------------

int CDlgName::Growth(int textWidth, int editWidth)
{
    constexpr int kWidestEdit = 400;
    if (textWidth <= editWidth)
        return 0;
    // For an edit of 200 pixels, a title of 300 gives 100 and a title of 500 gives 200, the limit
    // of 400 less 200. An edit already 450 wide with a title of 500 would give -50; the outer max
    // turns that into 0, so the dialog never shrinks.
    return std::max(0, std::min(textWidth, kWidestEdit) - editWidth);
}

CDlgName::CDlgName(const CString& title, INameValidator* validator, CWnd* parent)
    : CDialog(IDD, parent), m_title(title), m_validator(validator)
{
}

BOOL CDlgName::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    FitTitle();
    UpdateData(FALSE);
    return TRUE;
}

// The title doubles as the label of the name: the edit widens (to a limit) so that a name
// as long as the title fits.
void CDlgName::FitTitle()
{
    CWnd* edit = GetDlgItem(IDC_NAME);
    if (!edit)
        return;
    // Stays zero when no device context is available; Growth then answers 0 and the layout is left
    // alone.
    SIZE extent{0, 0};
    if (HDC dc = ::GetDC(edit->m_hWnd)) {
        // A fresh device context does not carry the edit's font, so the width would be measured in
        // another one. The old font goes back before the context is released.
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(edit->SendMessage(WM_GETFONT)));
        GetTextExtentPoint32W(dc, m_title, m_title.GetLength(), &extent);
        SelectObject(dc, old);
        ::ReleaseDC(edit->m_hWnd, dc);
    }
    CRect client;
    edit->GetClientRect(&client);
    const int growth = Growth(extent.cx, client.Width());
    if (growth == 0)
        return;
    CRect window;
    GetWindowRect(&window);
    // Dialog and edit widen by the same amount and the buttons move right by it, so the margins on
    // the right stay as they were. With a growth of 100, a dialog 300 wide becomes 400 and a
    // button at 210 moves to 310.
    SetWindowPos(nullptr, 0, 0, window.Width() + growth, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const CRect editRect = ChildRect(*this, *edit);
    edit->SetWindowPos(nullptr, 0, 0, editRect.Width() + growth, editRect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    for (int id : {IDOK, IDCANCEL})
        if (CWnd* button = GetDlgItem(id)) {
            const CRect r = ChildRect(*this, *button);
            button->SetWindowPos(nullptr, r.left + growth, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
}

void CDlgName::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NAME, m_text);
}

void CDlgName::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Without a validator any text passes, even an empty one, so callers that need a name check
    // for it themselves. A refused text keeps the dialog open with the whole text selected, ready
    // to be typed over.
    if (m_validator && !m_validator->IsAcceptable(m_text)) {
        if (CWnd* edit = GetDlgItem(IDC_NAME)) {
            GotoDlgCtrl(edit);
            edit->SendMessage(EM_SETSEL, 0, -1);
            edit->SendMessage(EM_SCROLLCARET, 0, 0);
        }
        return;
    }
    // The text was already taken by UpdateData above, so the dialog is ended directly.
    EndDialog(IDOK);
}

// ---- wrong units ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgWrongUnits, CDialogCorvan)
ON_BN_CLICKED(CDlgWrongUnits::IDC_CONVERT, OnConvert)
ON_BN_CLICKED(CDlgWrongUnits::IDC_KEEP, OnKeep)
ON_BN_CLICKED(CDlgWrongUnits::IDC_SAME_FOR_ALL, OnSameForAll)
END_MESSAGE_MAP()

CDlgWrongUnits::CDlgWrongUnits(CWnd* parent) : CDialogCorvan(IDD, parent) {}

// Call it before the dialog runs, because OnInitDialog copies these texts into the controls. Any
// kind other than KindTooLarge gets the texts for a part that is too small.
void CDlgWrongUnits::SetWrongUnitsTexts(int kind, const CString& partName, double sizeMm)
{
    const CString quoted = L"\"" + partName + L"\"";
    const double size = MUserUnit::GetInstance().ConvertFromMmToUI(sizeMm);
    const bool tooLarge = kind == KindTooLarge;
    // The resource text is the format string, so each translation must take a wide string first
    // and a double second.
    m_message.Format(Text(tooLarge ? 34836 : 34834).GetString(), quoted.GetString(), size);
    m_question = Text(tooLarge ? 34837 : 34838);
    m_checkText = Text(tooLarge ? 1448 : 1449);
}

BOOL CDlgWrongUnits::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddPlainDropContainer(*this, IDC_CONTAINER);
    SetDlgItemText(IDC_MESSAGE, m_message);
    SetDlgItemText(IDC_QUESTION, m_question);
    SetDlgItemText(IDC_SAME_FOR_ALL, m_checkText);
    // The warning icon is a shared system one and must not be destroyed.
    if (CWnd* icon = GetDlgItem(IDC_ICON))
        icon->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_WARNING)), 0);
    return TRUE;
}

void CDlgWrongUnits::OnConvert()
{
    // The box is read while the window still exists. Convert and keep both end with IDOK, so
    // callers must look at m_answer to tell them apart.
    OnSameForAll();
    m_answer = 0;
    EndDialog(IDOK);
}

void CDlgWrongUnits::OnKeep()
{
    OnSameForAll();
    m_answer = 1;
    EndDialog(IDOK);
}

void CDlgWrongUnits::OnSameForAll() { m_sameForAll = IsDlgButtonChecked(IDC_SAME_FOR_ALL) == BST_CHECKED; }

// The flag follows the box on every way out, Cancel too.
void CDlgWrongUnits::OnCancel()
{
    OnSameForAll();
    m_answer = 2;
    CDialogCorvan::OnCancel();
}

// ---- folder picker ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgDirectory, CDialog)
ON_NOTIFY(TVN_SELCHANGEDW, CDlgDirectory::IDC_TREE, OnTreeSelection)
ON_BN_CLICKED(CDlgDirectory::IDC_NEW_FOLDER, OnNewFolder)
END_MESSAGE_MAP()

CDlgDirectory::CDlgDirectory(const CString& startFolder, bool showNewFolder, const CString& prompt,
                             const wchar_t* title, CWnd* parent, bool showHidden)
    : CDialog(IDD, parent), m_prompt(prompt), m_path(startFolder), m_selected(startFolder),
      m_title(title ? CString(title) : Text(392)), m_showNewFolder(showNewFolder), m_showHidden(showHidden)
{
}

void CDlgDirectory::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Attaches m_tree to its control in the first exchange. The tree can therefore be used only
    // after the base OnInitDialog has run.
    DDX_Control(dx, IDC_TREE, m_tree);
    DDX_Text(dx, IDC_PROMPT, m_prompt);
    DDX_Text(dx, IDC_PATH, m_path);
    DDX_Check(dx, IDC_CHECK, m_checked);
}

BOOL CDlgDirectory::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    if (CWnd* button = GetDlgItem(IDC_NEW_FOLDER))
        button->ShowWindow(m_showNewFolder ? SW_SHOW : SW_HIDE);
    m_tree.SET_HIDDEN(m_showHidden);
    m_tree.INIT(false);
    m_tree.GOTO(m_selected, false, false);
    if (m_prompt.IsEmpty())
        CloseUpEmptyPrompt();
    if (CWnd* box = GetDlgItem(IDC_CHECK)) {
        box->EnableWindow(m_showCheckBox);
        box->ShowWindow(m_showCheckBox ? SW_SHOW : SW_HIDE);
    }
    // The tree's own selection may have replaced the start folder in the edit.
    m_path = m_selected;
    UpdateData(FALSE);
    return TRUE;
}

// Without a prompt its line goes: what stood below it moves up into its place, and the
// tree keeps its bottom, so it grows by that much.
void CDlgDirectory::CloseUpEmptyPrompt()
{
    CWnd* prompt = GetDlgItem(IDC_PROMPT);
    CWnd* edit = GetDlgItem(IDC_PATH);
    if (!prompt || !edit)
        return;
    prompt->ShowWindow(SW_HIDE);
    // Measured before anything moves, since the edit is itself among the controls shifted below.
    const int up = ChildRect(*this, *edit).top - ChildRect(*this, *prompt).top;
    // The casts give the list one element type; the class's own enumerators and the int constants
    // would not mix in it.
    for (int id : {int(IDC_PATH), int(IDC_PATH_LABEL), IDOK, IDCANCEL, int(IDC_NEW_FOLDER)})
        if (CWnd* control = GetDlgItem(id)) {
            const CRect r = ChildRect(*this, *control);
            control->SetWindowPos(nullptr, r.left, r.top - up, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
    // With the prompt at 10 and the edit at 34, `up` is 24. A tree at 60 with a height of 130 then
    // goes to 36 with a height of 154, and its bottom stays at 190.
    const CRect tree = ChildRect(*this, m_tree);
    m_tree.SetWindowPos(nullptr, tree.left, tree.top - up, tree.Width(), tree.Height() + up, SWP_NOZORDER);
}

void CDlgDirectory::OnTreeSelection(NMHDR*, LRESULT* result)
{
    // Only m_selected and the edit follow the tree; m_path catches up at the next
    // UpdateData(TRUE). OnOK therefore takes what the edit shows, and a path typed after the last
    // click in the tree wins.
    m_selected = m_tree.GET_DIRECTORY().c_str();
    SetDlgItemText(IDC_PATH, m_selected);
    if (result)
        *result = 0;
}

void CDlgDirectory::OnNewFolder()
{
    CDlgName name(Text(393));
    if (name.DoModal() != IDOK || name.m_text.IsEmpty())
        return;
    // The new folder goes below the selected one. "C:\parts" and "new" give "C:\parts\new", while
    // "/data/parts" gives "/data/parts/new". A path that already ends in a separator gets no
    // second one.
    CString folder = m_selected;
    // The separator the folder's path already uses.
    if (!folder.IsEmpty() && folder.Right(1) != L"\\" && folder.Right(1) != L"/")
        folder += folder.Find(L'\\') >= 0 ? L"\\" : L"/";
    folder += name.m_text;
    if (!MakeFolder(folder)) {
        AfxMessageBox(40218, MB_ICONERROR);
        return;
    }
    // The selection is assigned after the refresh: a selection change raised by the tree meanwhile
    // would go through OnTreeSelection and overwrite m_selected.
    m_tree.REFRESH();
    m_selected = folder;
    SetDlgItemText(IDC_PATH, m_selected);
    m_tree.GOTO(m_selected, false, false);
}

void CDlgDirectory::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Declining to create the folder, or failing to create it, closes the whole picker as
    // cancelled instead of returning to it. m_selected also changes while the user browses, so it
    // counts as the choice only when the dialog ended with IDOK.
    if (!FolderExists(m_path)) {
        if (AfxMessageBox(40217, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            EndDialog(IDCANCEL);
            return;
        }
        if (!MakeFolder(m_path)) {
            AfxMessageBox(40218, MB_ICONERROR);
            EndDialog(IDCANCEL);
            return;
        }
    }
    m_selected = m_path;
    EndDialog(IDOK);
}

// ---- the status window's list -------------------------------------------------------------

void PumpWindowMessages(HWND window)
{
    MSG message{};
    // The null test matters because PeekMessageW without a window takes the messages of every
    // window of the thread. Handlers run inside this loop, so a button click may change the
    // caller's state before it returns.
    while (window && PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool AddStatusLine(CWnd& dialog, HWND list, int minimumLevel, int nesting, int level, const CString& text)
{
    // A line below the minimum is dropped, but the cancel state is still answered, so a task can
    // poll through this call whatever it reports.
    if (level >= minimumLevel && list) {
        CString line;
        // Nesting 1, or less, gives no tab; nesting 3 gives two.
        for (int i = 1; i < nesting; ++i)
            line += L'\t';
        line += text;
        const LRESULT index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.GetString()));
        // A negative index is the list box's error answer, and then nothing is selected. Otherwise
        // selecting the new line scrolls it into view.
        if (index >= 0)
            SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0);
        if (dialog.m_hWnd) {
            // The data goes to the controls before the messages are handled, so the repaint
            // already shows it. This direction overwrites input in exchanged controls that has not
            // been read yet.
            dialog.UpdateData(FALSE);
            PumpWindowMessages(dialog.m_hWnd);
        }
    }
    // Read after the messages were handled, so a cancel click waiting in the queue can already
    // count for this line.
    return MProgress::GetAbortFlag();
}
