#include "document/dialogs/ConversionParametersPage.h"

#include <algorithm>
#include <cstring>

#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/window/Window.h"

namespace {

// The style words of a template: the extended form starts with version 1 and 0xFFFF and
// keeps its help id, extended style and style after them; the plain form starts with the
// style and the extended style.
bool TemplateStyles(BYTE* bytes, size_t size, DWORD*& style, DWORD*& exStyle)
{
    if (size >= 16) {
        WORD head[2];
        std::memcpy(head, bytes, sizeof head);
        if (head[0] == 1 && head[1] == 0xFFFF) {
            exStyle = reinterpret_cast<DWORD*>(bytes + 8);
            style = reinterpret_cast<DWORD*>(bytes + 12);
            return true;
        }
    }
    if (size < sizeof(DLGTEMPLATE))
        return false;
    style = reinterpret_cast<DWORD*>(bytes);
    exStyle = reinterpret_cast<DWORD*>(bytes + 4);
    return true;
}

} // namespace

bool CreateChildPage(CDialog& dialog, CWnd* parent)
{
    LPCWSTR name = dialog.m_lpszTemplateName;
    if (!name)
        return false;
    if (IS_INTRESOURCE(name) && dialog.m_nIDHelp == 0)
        dialog.m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    const HMODULE module = AfxGetResourceHandle();
    const HRSRC found = ::FindResourceW(module, name, RT_DIALOG);
    const DWORD size = found ? ::SizeofResource(module, found) : 0;
    const void* source = size ? ::LockResource(::LoadResource(module, found)) : nullptr;
    if (!source || size == 0)
        return false;
    HGLOBAL block = ::GlobalAlloc(GMEM_ZEROINIT, size);
    if (!block)
        return false;
    auto* bytes = static_cast<BYTE*>(::GlobalLock(block));
    std::memcpy(bytes, source, size);
    DWORD* style = nullptr;
    DWORD* exStyle = nullptr;
    if (!TemplateStyles(bytes, size, style, exStyle)) {
        ::GlobalUnlock(block);
        ::GlobalFree(block);
        return false;
    }
    // Unaligned words in the packed template: read and write them bytewise.
    DWORD s = 0, x = 0;
    std::memcpy(&s, style, sizeof s);
    std::memcpy(&x, exStyle, sizeof x);
    x |= WS_EX_CONTROLPARENT;
    s = (s & ~(WS_POPUP | WS_CAPTION | DWORD(DS_MODALFRAME))) | WS_CHILD;
    std::memcpy(style, &s, sizeof s);
    std::memcpy(exStyle, &x, sizeof x);
    ::GlobalUnlock(block);
    const BOOL created = dialog.CreateIndirect(block, parent);
    ::GlobalFree(block);
    if (!created || !dialog.m_hWnd)
        return false;
    dialog.ShowWindow(SW_SHOWNORMAL);
    return true;
}

namespace ImportExport {

HvnConvertParametersUI::HvnConvertParametersUI(CPreferencesRP& preferences, IConversionParameterSets* component,
                                               CWnd* parent)
    : CDlgResize(IDD, parent), m_preferences(preferences), m_component(component)
{
}

BOOL HvnConvertParametersUI::OnInitDialog()
{
    CDlgResize::OnInitDialog();
    m_sets.SubclassDlgItem(IDC_SETS, this);
    if (m_standalone) {
        CString title;
        title.LoadString(41448);
        SetWindowText(title.GetString());
        UpdateData(FALSE);
    } else {
        for (const int id : {IDOK, IDCANCEL})
            if (const HWND button = ::GetDlgItem(m_hWnd, id))
                ::ShowWindow(button, SW_HIDE);
    }
    RefillList();
    return TRUE;
}

void HvnConvertParametersUI::RefillList()
{
    m_sets.ResetContent();
    const ConversionChoices choices = FillConversionChoices(m_component, GetStoredConversionVersion(m_preferences));
    for (const std::wstring& item : choices.items)
        m_sets.AddString(item.c_str());
    if (!choices.items.empty())
        m_sets.SetCurSel(choices.selected);
    m_sets.EnableWindow(choices.enabled ? TRUE : FALSE);
    // Room for every item in the drop-down (at most 50 rows).
    const int rows = std::min(int(choices.items.size()), 50);
    RECT r{};
    m_sets.GetWindowRect(&r);
    ScreenToClient(&r);
    const int field = int(m_sets.SendMessage(CB_GETITEMHEIGHT, WPARAM(-1)));
    const int item = int(m_sets.SendMessage(CB_GETITEMHEIGHT, 0));
    // From the field's own height, so that refilling never makes it grow.
    r.bottom = r.top + field + item * (rows + 1);
    m_sets.MoveWindow(&r);
    // Without parameter sets the label keeps what it showed.
    if (choices.enabled)
        ::SetDlgItemTextW(m_hWnd, IDC_LABEL, choices.label.c_str());
}

void HvnConvertParametersUI::StoreChoice()
{
    ConversionChoices choices;
    const int selected = m_sets.GetCurSel();
    if (selected >= 0) {
        CString text;
        m_sets.GetLBText(selected, text);
        choices.items.push_back(text.GetString());
        choices.selected = 0;
    }
    StoreConversionChoice(choices, m_preferences, m_component);
}

void HvnConvertParametersUI::OnOK()
{
    UpdateData(TRUE);
    StoreChoice();
    if (m_standalone)
        EndDialog(IDOK);
}

void HvnConvertParametersUI::OnCancel()
{
    // Embedded pages ignore Cancel; the standalone dialog remembers where it was.
    if (!m_standalone)
        return;
    KeepWindowPlacement(true, kPlacementSection);
    CDlgResize::OnCancel();
}

bool HvnConvertParametersUI::LoadPage()
{
    UpdateData(FALSE);
    RefillList();
    return true;
}

bool HvnConvertParametersUI::SavePage()
{
    UpdateData(TRUE);
    StoreChoice();
    return true;
}

void HvnConvertParametersUI::DestroyPage()
{
    if (m_hWnd)
        DestroyWindow();
}

} // namespace ImportExport
