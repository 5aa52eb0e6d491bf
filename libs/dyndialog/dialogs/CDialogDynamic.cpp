#include "dyndialog/dialogs/CDialogDynamic.h"

#include <cstring>

#include "common/strings/ResStringHooks.h"
#include "dyndialog/layout/CWndGrid.h"
#include "dyndialog/layout/GridLayout.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/system/GlobalMemory.h"

namespace {

constexpr unsigned kFallbackCaption = 784;
constexpr size_t kFaceBytes = 52;
constexpr size_t kFaceChars = 25; // and the terminating NUL within the 52 bytes

void PutWord(unsigned char* at, WORD value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void PutDword(unsigned char* at, DWORD value)
{
    PutWord(at, static_cast<WORD>(value));
    PutWord(at + 2, static_cast<WORD>(value >> 16));
}

} // namespace

const wchar_t CDialogDynamic::mg_font_name[] = L"MS Shell Dlg";
const WORD CDialogDynamic::mg_font_size = 8;

BEGIN_MESSAGE_MAP(CDialogDynamic, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDialogDynamic::CDialogDynamic(const wchar_t* title, CWnd* parent) : m_parent(parent)
{
    if (title) {
        m_title = title;
        return;
    }
    CWinApp* app = AfxGetApp();
    if (app && app->m_pszAppName && *app->m_pszAppName)
        m_title = app->m_pszAppName;
    else
        HvnResLoadStringEx(m_title, kFallbackCaption);
}

CDialogDynamic::~CDialogDynamic()
{
    _FreeTemplate();
}

void CDialogDynamic::_FreeTemplate()
{
    if (m_template) {
        GlobalFree(m_template);
        m_template = nullptr;
    }
}

bool CDialogDynamic::_CreateDialogTemplate()
{
    _FreeTemplate(); // a window of an earlier creation that was never destroyed
    m_template = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTemplateBytes);
    if (!m_template)
        return false;
    auto* bytes = static_cast<unsigned char*>(GlobalLock(m_template));
    if (!bytes) {
        _FreeTemplate();
        return false;
    }
    std::memset(bytes, 0, kTemplateBytes);
    PutDword(bytes + 0, m_style);
    PutWord(bytes + 14, 280);
    PutWord(bytes + 16, 160);
    PutWord(bytes + 24, mg_font_size);
    const size_t length = std::min(std::wcslen(mg_font_name), kFaceChars);
    for (size_t i = 0; i < length && 26 + 2 * i + 1 < 26 + kFaceBytes; ++i)
        PutWord(bytes + 26 + 2 * i, static_cast<WORD>(mg_font_name[i]));
    GlobalUnlock(m_template);
    return true;
}

BOOL CDialogDynamic::Create()
{
    if (!_CreateDialogTemplate())
        return FALSE;
    if (!CreateIndirect(m_template, m_parent)) {
        _FreeTemplate();
        return FALSE;
    }
    return TRUE;
}

BOOL CDialogDynamic::Create(CWnd* parent)
{
    m_parent = parent;
    return Create();
}

INT_PTR CDialogDynamic::DoModal()
{
    if (!_CreateDialogTemplate())
        return IDCANCEL;
    InitModalIndirect(m_template, nullptr);
    const INT_PTR result = CDialog::DoModal();
    _FreeTemplate();
    return result;
}

BOOL CDialogDynamic::_InitDialogAndCaption()
{
    const BOOL result = CDialog::OnInitDialog();
    SetWindowText(m_title);
    m_title.Empty();
    return result;
}

BOOL CDialogDynamic::OnInitDialog()
{
    _InitDialogAndCaption();
    return _InitControls();
}

BOOL CDialogDynamic::_InitControls()
{
    return TRUE;
}

void CDialogDynamic::_SetApplicationIcon()
{
    const LPCWSTR icon = MAKEINTRESOURCEW(32512);
    if (HINSTANCE module = AfxFindResourceHandle(icon, RT_GROUP_ICON))
        if (HICON loaded = LoadIconW(module, icon))
            SetIcon(loaded, TRUE);
}

void CDialogDynamic::OnDestroy()
{
    CDialog::OnDestroy();
    _FreeTemplate();
}

// ---- CDialogDynamicLayout -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialogDynamicLayout, CDialogDynamic)
ON_WM_SIZE()
END_MESSAGE_MAP()

CDialogDynamicLayout::CDialogDynamicLayout(const wchar_t* title, CWnd* parent, CWndGrid* grid)
    : CDialogDynamic(title, parent), m_grid(grid)
{
    SetDialogStyle(kLayoutStyle);
}

BOOL CDialogDynamicLayout::OnInitDialog()
{
    _InitDialogAndCaption();
    _InitControls();
    _SetApplicationIcon();
    if (m_grid) {
        CRect client;
        GetClientRect(&client);
        client.DeflateRect(mg_border, mg_border);
        m_grid->Create(this, client);
    }
    CenterWindow();
    return TRUE;
}

void CDialogDynamicLayout::OnSize(UINT type, int cx, int cy)
{
    CDialogDynamic::OnSize(type, cx, cy);
    if (m_grid && m_grid->GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        client.DeflateRect(mg_border, mg_border);
        m_grid->MoveWindow(&client, TRUE);
    }
}

void CDialogDynamic::_FitLayout(CGridLayout& layout, int border)
{
    CRect area;
    GetClientRect(&area);
    area.DeflateRect(border, border);
    layout.GetRoot()->m_rect = area;
    layout.Resize();
}
