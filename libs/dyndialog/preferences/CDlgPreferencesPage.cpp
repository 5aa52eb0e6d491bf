#include "dyndialog/preferences/IPreferencesPage.h"

#include <cstdint>
#include <cstring>

#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/system/GlobalMemory.h"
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


bool CDlgPreferencesPage::Activate()
{
    _UpdateControls();
    UpdateData(FALSE);
    // Help asked for in the dialog around the page is about the active page.
    if (auto* around = dynamic_cast<CDialog*>(CWnd::FromHandle(::GetParent(m_hWnd))))
        around->m_nIDHelp = m_nIDHelp;
    return true;
}

bool CDlgPreferencesPage::_TakeValues()
{
    if (!UpdateData(TRUE))
        return false;
    _UpdateValues();
    return true;
}

bool CDlgPreferencesPage::Deactivate()
{
    return _TakeValues();
}

bool CDlgPreferencesPage::Apply()
{
    return _TakeValues();
}
