/*
 * Collects the settings of a machine file update from the dialog's controls and hands them to
 * RunMachineFileUpdate. Read builds a fresh MachineFileUpdate from the controls on each Apply or
 * OK, so the dialog keeps no copy of the settings. The two browse buttons share Browse, which
 * writes the picked folder into the edit field that Read later takes it from.
 */
#include "ui/machines/MachineFileUpdateDialog.h"

#include "document/dialogs/SmallDialogs.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace machines_ui {

namespace {

// The window text length leaves out the terminating null, so the buffer gets one more character
// and is cut back afterwards: "ab" needs 3, then shrinks to 2.
std::wstring ItemText(HWND dialog, int id)
{
    const HWND item = ::GetDlgItem(dialog, id);
    const int length = ::GetWindowTextLengthW(item);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(item, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// The order matters: an index in this table becomes machineClass, which UpdateFolder uses as the
// index of its class names.
constexpr int kRadios[] = {CDlgUpdateMMCF::IDC_CLASS_GENERAL, CDlgUpdateMMCF::IDC_CLASS_CONCEPT,
                           CDlgUpdateMMCF::IDC_CLASS_KYVERN};

} // namespace

BEGIN_MESSAGE_MAP(CDlgUpdateMMCF, CDialogXPStyle)
ON_BN_CLICKED(CDlgUpdateMMCF::IDC_APPLY, OnApply)
ON_BN_CLICKED(CDlgUpdateMMCF::IDC_KEEP_CLASS, OnKeepClass)
ON_BN_CLICKED(CDlgUpdateMMCF::IDC_BROWSE_SOURCE, OnBrowseSource)
ON_BN_CLICKED(CDlgUpdateMMCF::IDC_BROWSE_DESTINATION, OnBrowseDestination)
END_MESSAGE_MAP()

CDlgUpdateMMCF::CDlgUpdateMMCF(CWnd* parent) : CDialogXPStyle(IDD, parent) {}

BOOL CDlgUpdateMMCF::OnInitDialog()
{
    CDialogXPStyle::OnInitDialog();
    const HWND window = GetSafeHwnd();
    ::CheckDlgButton(window, IDC_KEEP_CLASS, BST_CHECKED);
    ::CheckDlgButton(window, IDC_CLASS_GENERAL, BST_CHECKED);
    // Setting a check mark from code sends no click notification, so the handler is called
    // directly to grey the class buttons at the start.
    OnKeepClass();
    return TRUE;
}

void CDlgUpdateMMCF::OnKeepClass()
{
    const bool keep = ::IsDlgButtonChecked(GetSafeHwnd(), IDC_KEEP_CLASS) == BST_CHECKED;
    for (const int id : kRadios)
        ::EnableWindow(::GetDlgItem(GetSafeHwnd(), id), keep ? FALSE : TRUE);
}

MachineFileUpdate CDlgUpdateMMCF::Read() const
{
    const HWND window = GetSafeHwnd();
    MachineFileUpdate update;
    update.source = ItemText(window, IDC_SOURCE);
    update.destination = ItemText(window, IDC_DESTINATION);
    update.keepClass = ::IsDlgButtonChecked(window, IDC_KEEP_CLASS) == BST_CHECKED;
    // With no class button checked, machineClass keeps its default 0, "General".
    for (int i = 0; i < 3; ++i) {
        if (::IsDlgButtonChecked(window, kRadios[i]) == BST_CHECKED)
            update.machineClass = i;
    }
    return update;
}

// The answer is ignored because Apply leaves the dialog open either way, ready for another pair of
// folders.
void CDlgUpdateMMCF::OnApply() { RunMachineFileUpdate(Read()); }

void CDlgUpdateMMCF::OnOK()
{
    if (RunMachineFileUpdate(Read()))
        EndDialog(IDOK);
}

void CDlgUpdateMMCF::Browse(int editId)
{
    // The picker gets the field's present text; cancelling leaves that text as it was.
    CDlgDirectory picker(CString(ItemText(GetSafeHwnd(), editId).c_str()), true, CString(), nullptr, this);
    if (picker.DoModal() == IDOK)
        ::SetDlgItemTextW(GetSafeHwnd(), editId, picker.m_selected.GetString());
}

void CDlgUpdateMMCF::OnBrowseSource() { Browse(IDC_SOURCE); }
void CDlgUpdateMMCF::OnBrowseDestination() { Browse(IDC_DESTINATION); }

} // namespace machines_ui
