#include "platform/mfc/CToolBar.h"

#include <algorithm>
#include <vector>

#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/modules/TemplateReader.h"

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace hvn::win {

bool ReadToolBarResource(HMODULE module, LPCWSTR name, SIZE& cell, std::vector<UINT>& ids)
{
    HRSRC found = FindResourceW(module, name, RT_TOOLBAR);
    if (!found)
        return false;
    TemplateReader r(LockResource(LoadResource(module, found)), SizeofResource(module, found));
    WORD version = 0, width = 0, height = 0, count = 0;
    if (!r.Word(version) || version != 1 || !r.Word(width) || !r.Word(height) || !r.Word(count) ||
        r.Left() < size_t(count) * 2)
        return false;
    cell = SIZE{width, height};
    ids.assign(count, 0);
    for (UINT& id : ids) {
        WORD value = 0;
        r.Word(value);
        id = value;
    }
    return true;
}

} // namespace hvn::win

CToolBar::~CToolBar()
{
    DestroyWindow();
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD controlStyle, DWORD style, UINT id)
{
    if (style & CBRS_TOOLTIPS)
        controlStyle |= TBSTYLE_TOOLTIPS;
    if (!CreateBar(TOOLBARCLASSNAMEW, style, CRect(0, 0, 0, 0), parent, id, controlStyle))
        return FALSE;
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return TRUE;
}

CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    const int count = m_hWnd ? GetCount() : 0;
    if (count <= 0)
        return CControlBar::CalcFixedLayout(stretch, horizontal);
    // The buttons lie side by side; a vertical bar stacks them in one column, each item
    // ending its row, and gives the rows back when it lies flat again.
    if (!horizontal || m_column)
        WrapItems(!horizontal);
    int along = 0, across = 0;
    for (int i = 0; i < count; ++i) {
        RECT r{};
        if (!SendMessage(TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)))
            continue;
        along += horizontal ? r.right - r.left : r.bottom - r.top;
        across = std::max<int>(across, horizontal ? r.bottom - r.top : r.right - r.left);
    }
    const int borderAlong = horizontal ? m_cxLeftBorder + m_cxRightBorder : m_cyTopBorder + m_cyBottomBorder;
    const int borderAcross = horizontal ? m_cyTopBorder + m_cyBottomBorder : m_cxLeftBorder + m_cxRightBorder;
    // Stretched, the bar asks for the whole length of its side; the dock row cuts it to what
    // it has.
    along = stretch ? std::max(along + borderAlong, kStretchedLength) : along + borderAlong;
    return horizontal ? CSize(along, across + borderAcross) : CSize(across + borderAcross, along);
}

void CToolBar::WrapItems(bool column)
{
    m_column = column;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        TBBUTTON b{};
        if (!GetButton(i, &b) || ((b.fsState & TBSTATE_WRAP) != 0) == column)
            continue;
        TBBUTTONINFOW info{};
        info.cbSize = sizeof(info);
        info.dwMask = TBIF_BYINDEX | TBIF_STATE;
        info.fsState = BYTE(column ? (b.fsState | TBSTATE_WRAP) : (b.fsState & ~TBSTATE_WRAP));
        SendMessage(TB_SETBUTTONINFOW, WPARAM(i), reinterpret_cast<LPARAM>(&info));
    }
}

BOOL CToolBar::LoadToolBar(LPCWSTR name)
{
    const HINSTANCE module = AfxFindResourceHandle(name, RT_TOOLBAR);
    SIZE cell{};
    std::vector<UINT> ids;
    if (!module || !hvn::win::ReadToolBarResource(module, name, cell, ids))
        return FALSE;
    const WORD width = WORD(cell.cx), height = WORD(cell.cy);
    if (!m_hWnd)
        return FALSE;
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(width, height));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(width + 7, height + 7));
    // The images: the bitmap of the same name cut into cells of the bar's size.
    m_images.DeleteImageList();
    if (HBITMAP bitmap = LoadBitmapW(module, name)) {
        if (m_images.Create(width, height, ILC_COLOR24 | ILC_MASK, 0, 4))
            ImageList_AddMasked(m_images, bitmap, RGB(192, 192, 192));
        DeleteObject(bitmap);
        SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images.GetSafeHandle()));
    }
    return SetButtons(ids.data(), int(ids.size()));
}

BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    if (!m_hWnd || count < 0 || (count > 0 && !ids))
        return FALSE;
    while (SendMessage(TB_BUTTONCOUNT) > 0)
        SendMessage(TB_DELETEBUTTON, 0);
    std::vector<TBBUTTON> buttons(static_cast<size_t>(count));
    int image = 0;
    for (int i = 0; i < count; ++i) {
        TBBUTTON& b = buttons[size_t(i)];
        b.idCommand = int(ids[i]);
        b.fsState = TBSTATE_ENABLED;
        if (ids[i] == 0) {
            b.fsStyle = TBSTYLE_SEP;
            b.iBitmap = 6; // the separator's width
        } else {
            b.fsStyle = TBSTYLE_BUTTON;
            b.iBitmap = image++;
        }
    }
    return count == 0 || SendMessage(TB_ADDBUTTONSW, WPARAM(count), reinterpret_cast<LPARAM>(buttons.data())) != 0;
}

int CToolBar::GetCount() const
{
    return int(SendMessage(TB_BUTTONCOUNT));
}

BOOL CToolBar::GetButton(int index, TBBUTTON* button) const
{
    return BOOL(SendMessage(TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(button)));
}

UINT CToolBar::GetItemID(int index) const
{
    TBBUTTON b{};
    return GetButton(index, &b) && !(b.fsStyle & TBSTYLE_SEP) ? UINT(b.idCommand) : 0;
}

UINT CToolBar::GetButtonStyle(int index) const
{
    TBBUTTON b{};
    return GetButton(index, &b) ? UINT(b.fsStyle) : 0;
}

int CToolBar::CommandToIndex(UINT id) const
{
    return int(SendMessage(TB_COMMANDTOINDEX, id));
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
    // The frame's status bar tells the button under the pointer (a greyed one why), the
    // idle text when the pointer leaves the buttons.
    if ((message == WM_MOUSEMOVE || message == WM_MOUSELEAVE) && m_hWnd) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int index = message == WM_MOUSELEAVE ? -1 : int(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at)));
        const UINT id = index >= 0 ? GetItemID(index) : 0;
        const int button = id ? index : -1;
        if (button != m_statusButton) {
            m_statusButton = button;
            if (CFrameWnd* frame = GetParentFrame())
                frame->SetMessageText(id ? id : UINT(AFX_IDS_IDLEMESSAGE));
        }
        return result;
    }
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (message != WM_NOTIFY || !header || header->code != UINT(TTN_NEEDTEXTW) || !m_hWnd ||
        header->hwndFrom != reinterpret_cast<HWND>(SendMessage(TB_GETTOOLTIPS)))
        return result;
    auto& info = *reinterpret_cast<NMTTDISPINFOW*>(lParam);
    if ((info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW) || info.szText[0] || (info.uFlags & TTF_IDISHWND))
        return result;
    CString full;
    const UINT id = UINT(header->idFrom);
    const int feed = id && full.LoadString(id) ? full.Find(L'\n') : -1;
    m_tipText = feed >= 0 ? full.Mid(feed + 1) : CString();
    // Only the tip part: a second line feed ends it.
    if (const int end = m_tipText.Find(L'\n'); end >= 0)
        m_tipText = m_tipText.Left(end);
    info.lpszText = const_cast<LPWSTR>(m_tipText.GetString());
    return result;
}
