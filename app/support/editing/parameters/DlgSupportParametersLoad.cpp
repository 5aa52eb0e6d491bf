#include "support/editing/parameters/DlgSupportParametersLoad.h"

#include "support/editing/parameters/DlgSupportParametersName.h"
#include "support/editing/parameters/SupportParameterSetStore.h"

namespace {

constexpr UINT kLoadNoNameMessage = 41415;
constexpr UINT kLoadOtherKeyFirst = 41412, kLoadOtherKeySecond = 41413, kLoadOtherKeyThird = 41414;
constexpr UINT kRenameCaption = 41416, kRenamePrompt = 41417, kDeleteQuestion = 41418;

std::wstring LoadSetText(UINT id)
{
    CString text;
    text.LoadString(id);
    return static_cast<const wchar_t*>(text);
}

} // namespace

CDlgSupportParametersLoad::CDlgSupportParametersLoad(SupportParameterSetStore& store, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_store(store)
{
}

INT_PTR CDlgSupportParametersLoad::Run(const std::wstring& key, std::wstring& name)
{
    m_key = key;
    m_chosen.clear();
    const INT_PTR result = DoModal();
    if (result == IDOK)
        name = m_chosen;
    return result;
}

BOOL CDlgSupportParametersLoad::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    FillTree(false);
    return TRUE;
}

void CDlgSupportParametersLoad::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Control(dx, kTree, m_tree);
}

BOOL CDlgSupportParametersLoad::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kShowAll:
            FillTree(IsDlgButtonChecked(kShowAll) == BST_CHECKED);
            return TRUE;
        case kLoad:
            LoadSelected();
            return TRUE;
        case kRename:
            RenameSelected();
            return TRUE;
        case kDelete:
            DeleteSelected();
            return TRUE;
        default:
            break;
        }
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

BOOL CDlgSupportParametersLoad::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == UINT_PTR(kTree) && header->code == UINT(NM_DBLCLK)) {
        LoadSelected();
        return TRUE;
    }
    return CDialogCorvan::OnNotify(wParam, lParam, result);
}

void CDlgSupportParametersLoad::FillTree(bool showAll)
{
    m_tree.DeleteAllItems();
    SupportParameterSetLibrary& library = m_store.Library();
    // Copied: listing the names refills the library's other list only, but the keys' list
    // must stay the same while the loop runs.
    const std::vector<std::wstring> keys = library.ListTypeKeys();
    for (const std::wstring& key : keys) {
        if (!showAll && key != m_key)
            continue;
        HTREEITEM root = m_tree.InsertItem(key.c_str());
        for (const std::wstring& name : library.ListNames(key))
            m_tree.InsertItem(name.c_str(), root);
        m_tree.Expand(root, TVE_EXPAND);
    }
}

HTREEITEM CDlgSupportParametersLoad::SelectedName()
{
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item || !m_tree.GetParentItem(item)) {
        AfxMessageBox(kLoadNoNameMessage, MB_OK);
        return nullptr;
    }
    return item;
}

void CDlgSupportParametersLoad::LoadSelected()
{
    if (!UpdateData(TRUE))
        return;
    HTREEITEM item = SelectedName();
    if (!item)
        return;
    const std::wstring key = static_cast<const wchar_t*>(m_tree.GetItemText(m_tree.GetParentItem(item)));
    if (key == m_key) {
        m_chosen = static_cast<const wchar_t*>(m_tree.GetItemText(item));
        EndDialog(IDOK);
        return;
    }
    const std::wstring message = LoadSetText(kLoadOtherKeyFirst) + m_key + L".\n" + LoadSetText(kLoadOtherKeySecond) +
                                 m_key + LoadSetText(kLoadOtherKeyThird);
    AfxMessageBox(message.c_str(), MB_OK);
}

void CDlgSupportParametersLoad::RenameSelected()
{
    HTREEITEM item = SelectedName();
    if (!item)
        return;
    const std::wstring key = static_cast<const wchar_t*>(m_tree.GetItemText(m_tree.GetParentItem(item)));
    const std::wstring oldName = static_cast<const wchar_t*>(m_tree.GetItemText(item));
    SupportParameterSetLibrary& library = m_store.Library();
    const std::vector<std::wstring> taken = library.ListNames(key);
    CDlgSupportParametersName dialog(taken, LoadSetText(kRenameCaption), LoadSetText(kRenamePrompt), oldName, this);
    std::wstring newName;
    if (dialog.Run(newName) != IDOK)
        return;
    library.Modify(oldName, newName, key, SupportParameterSetLibrary::ModifyRename);
    m_tree.SetItemText(item, newName.c_str());
}

void CDlgSupportParametersLoad::DeleteSelected()
{
    HTREEITEM item = SelectedName();
    if (!item || AfxMessageBox(kDeleteQuestion, MB_OKCANCEL) != IDOK)
        return;
    const std::wstring key = static_cast<const wchar_t*>(m_tree.GetItemText(m_tree.GetParentItem(item)));
    const std::wstring name = static_cast<const wchar_t*>(m_tree.GetItemText(item));
    m_store.Library().Modify(name, L"", key, SupportParameterSetLibrary::ModifyDelete);
    m_tree.DeleteItem(item);
}
