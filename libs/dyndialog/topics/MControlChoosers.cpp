#include "dyndialog/topics/MControlChoosers.h"

#include <algorithm>
#include <filesystem>

#include "dyndialog/topics/MTopicPageBase.h"
#include "guicontrols/CFileDialogEx.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/files/Paths.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/shell/ShellNamespace.h"

namespace MControls {

namespace {

// The value cell less the page's leading space.
RECT TextRect(const MControl& control)
{
    CRect cell;
    control.GetParent()->GetRectControl(&control, cell);
    return RECT{cell.left + control.GetParent()->GetLeadingSpace(), cell.top, cell.right, cell.bottom};
}

bool FolderExists(const CString& folder)
{
    std::error_code ec;
    return !folder.IsEmpty() && std::filesystem::exists(hvn::win::ToFsPath(std::wstring_view(LPCWSTR(folder))), ec);
}

// The folder the browser opens at; the page rows live on one thread.
CString g_preselect;

// The browser's data is the preselection of the kind of row that opened it.
int BrowseCallback(HWND browser, UINT message, LPARAM detail, LPARAM data)
{
    if (message == BFFM_INITIALIZED) {
        const auto* preselect = reinterpret_cast<const CString*>(data);
        if (!preselect->IsEmpty())
            ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(LPCWSTR(*preselect)));
    } else if (message == BFFM_SELCHANGED) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(detail), path))
            ::SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

} // namespace

CString MControlFileSelection::mg_last_used_path;

MControlFileSelection::MControlFileSelection(MTopicPageBase* page, bool open, bool multiple) : MControl(page)
{
    m_dialog.open = open;
    m_dialog.multiple = multiple;
}

void MControlFileSelection::SetFileName(const CString& name, int index)
{
    if (index < 0 || size_t(index) >= m_names.size())
        return;
    m_names[size_t(index)] = name;
    Invalidate();
}

CString MControlFileSelection::GetFileName(int index) const
{
    return index >= 0 && size_t(index) < m_names.size() ? m_names[size_t(index)] : CString();
}

int MControlFileSelection::GetNumberOfFileNames() const
{
    return m_names.size() == 1 && m_names[0].IsEmpty() ? 0 : int(m_names.size());
}

void MControlFileSelection::SetFileNames(const std::vector<CString>& names)
{
    m_names = names.empty() ? std::vector<CString>{CString()} : names;
    Invalidate();
}

void MControlFileSelection::Draw(CDC& dc, const MDrawInfo&) const
{
    CString text;
    for (const CString& name : m_names)
        text += name + L" ";
    RECT r = TextRect(*this);
    ::DrawTextW(dc.m_hDC, text, -1, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS);
}

void MControlFileSelection::OnLButtonUp(UINT, CPoint)
{
    OnSpaceKey();
}

bool MControlFileSelection::OnSpaceKey()
{
    return _OnDoDialog();
}

bool MControlFileSelection::_OnDoDialog()
{
    if (!RunFileDialog(*this, m_dialog, m_names, mg_last_used_path))
        return true;
    GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
    Invalidate();
    return true;
}

bool RunFileDialog(const MControl& row, const FileDialogSettings& settings, std::vector<CString>& chosen,
                   CString& lastUsedPath)
{
    if (FolderExists(settings.initialDirectory))
        lastUsedPath = settings.initialDirectory;
    // These live through the dialog: its record points at them.
    const CString title = row.GetLabel();
    const CString folder = lastUsedPath;
    const CString firstName = chosen.empty() ? CString() : chosen[0];
    CWnd* parent = row.GetParent();
    std::vector<CString> names;
    DWORD multiple = settings.multiple ? OFN_ALLOWMULTISELECT : 0;
    if (settings.open) {
        CFileDialogEx dialog(TRUE, nullptr, firstName, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | multiple,
                             settings.filter, parent);
        dialog.GetOFN_EX().ofn->lpstrTitle = title;
        dialog.GetOFN_EX().ofn->lpstrInitialDir = folder;
        if (dialog.DoModal() != IDOK)
            return false;
        for (unsigned i = 0; i < dialog.GetNumFiles(); ++i)
            names.emplace_back(dialog.GetPathName(i).c_str());
    } else {
        const CString& extension = settings.defaultExtension;
        CFileDialog dialog(FALSE, extension.IsEmpty() ? nullptr : LPCWSTR(extension), firstName,
                           OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | multiple, settings.filter,
                           parent);
        dialog.m_ofn.lpstrTitle = title;
        dialog.m_ofn.lpstrInitialDir = folder;
        if (dialog.DoModal() != IDOK)
            return false;
        for (POSITION pos = dialog.GetStartPosition(); pos;)
            names.push_back(dialog.GetNextPathName(pos));
    }
    chosen = names.empty() ? std::vector<CString>{CString()} : names;
    // Stored names may carry either separator; a name without one leaves the folder.
    const CString& first = chosen[0];
    const int cut = std::max(first.ReverseFind(L'\\'), first.ReverseFind(L'/'));
    if (cut >= 0)
        lastUsedPath = first.Left(cut);
    return true;
}

bool BrowseForFolder(HWND owner, const CString& title, const CString& start, CString& chosenPath)
{
    // The callback reads the start while the browser runs.
    const CString preselect = start;
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = title.IsEmpty() ? nullptr : LPCWSTR(title);
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    info.lpfn = &BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(&preselect);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen)
        return false;
    wchar_t path[MAX_PATH] = {};
    const bool hasPath = SHGetPathFromIDListW(chosen, path) != FALSE;
    CoTaskMemFree(chosen);
    // An item without a file-system path chooses nothing.
    if (!hasPath || !path[0])
        return false;
    chosenPath = path;
    return true;
}

bool BrowseForFolder(MTopicPageBase* page, const CString& title, const CString& start, CString& preselect,
                     CString& chosenPath)
{
    CWinThread* thread = AfxGetThread();
    CWnd* mainWindow = thread ? thread->GetMainWnd() : nullptr;
    CWnd* owner = page->m_hWnd ? page->GetParentOwner() : nullptr;
    if (owner)
        owner->EnableWindow(FALSE);
    preselect = start;
    const bool chosen = BrowseForFolder(mainWindow ? mainWindow->m_hWnd : nullptr, title, preselect, chosenPath);
    if (owner)
        owner->EnableWindow(TRUE);
    return chosen;
}

void MControlPathSelection::SetPathName(const CString& path)
{
    m_path = path;
    Invalidate();
}

void MControlPathSelection::Draw(CDC& dc, const MDrawInfo&) const
{
    RECT r = TextRect(*this);
    ::DrawTextW(dc.m_hDC, m_path, -1, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS);
}

void MControlPathSelection::OnLButtonUp(UINT, CPoint)
{
    OnSpaceKey();
}

bool MControlPathSelection::OnSpaceKey()
{
    if (!BrowseForFolder(GetParent(), GetLabel(), m_path, g_preselect, m_path))
        return false;
    GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
    Invalidate();
    return true;
}

void MControlFont::Draw(CDC& dc, const MDrawInfo&) const
{
    LOGFONTW shown = m_font;
    shown.lfCharSet = DEFAULT_CHARSET;
    HFONT font = ::CreateFontIndirectW(&shown);
    HGDIOBJ oldFont = font ? ::SelectObject(dc.m_hDC, font) : nullptr;
    const COLORREF oldColour = ::SetTextColor(dc.m_hDC, m_colour);
    RECT r = TextRect(*this);
    ::DrawTextW(dc.m_hDC, m_font.lfFaceName, -1, &r, DT_SINGLELINE | DT_VCENTER);
    ::SetTextColor(dc.m_hDC, oldColour);
    if (font) {
        ::SelectObject(dc.m_hDC, oldFont);
        ::DeleteObject(font);
    }
}

int MControlFont::GetMinHeight() const
{
    MTopicPageBase* page = GetParent();
    if (!page->m_hWnd)
        return MControl::GetMinHeight();
    CClientDC dc(page);
    HFONT font = ::CreateFontIndirectW(&m_font);
    HGDIOBJ oldFont = font ? ::SelectObject(dc.m_hDC, font) : nullptr;
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc.m_hDC, m_font.lfFaceName, -1, &r, DT_CALCRECT | DT_SINGLELINE);
    if (font) {
        ::SelectObject(dc.m_hDC, oldFont);
        ::DeleteObject(font);
    }
    return int(r.bottom - r.top);
}

void MControlFont::OnLButtonUp(UINT, CPoint)
{
    OnSpaceKey();
}

bool MControlFont::OnSpaceKey()
{
    CFontDialog dialog(&m_font, CF_SCREENFONTS | CF_TTONLY | (m_effects ? CF_EFFECTS : 0), GetParent());
    dialog.m_cf.rgbColors = m_colour;
    if (dialog.DoModal() != IDOK)
        return true;
    dialog.GetCurrentFont(&m_font);
    if (m_effects)
        m_colour = dialog.GetColor();
    m_font.lfCharSet = DEFAULT_CHARSET;
    MTopicPageBase* page = GetParent();
    page->InvalidateLayout();
    if (page->m_hWnd)
        page->Invalidate();
    page->OnControlValueChanged(IControlNotify::ControlHandle(this));
    Invalidate();
    return true;
}

} // namespace MControls
