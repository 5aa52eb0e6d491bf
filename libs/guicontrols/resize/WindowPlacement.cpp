#include "guicontrols/resize/WindowPlacement.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <climits>
#include <cstdint>
#include <cwchar>

#include "base/settings/COXRegistry.h"
#include "guicontrols/resize/CDlgResize.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/CString.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/system/SystemFacts.h"

namespace {

constexpr DWORD kRecordSize = 17;

void PutInt(BYTE* at, LONG value)
{
    const auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(u >> (8 * i));
}

LONG GetInt(const BYTE* at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<LONG>(u);
}

LONG Clamp32(int64_t v)
{
    return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The leading `count` blank-separated decimal numbers of a text, each within 32 bits;
// whatever follows them is not looked at, as a scan of the format would not.
bool ReadNumbers(const CString& text, LONG* out, int count)
{
    const wchar_t* p = static_cast<LPCWSTR>(text);
    for (int i = 0; i < count; ++i) {
        wchar_t* end = nullptr;
        errno = 0;
        const long long value = std::wcstoll(p, &end, 10);
        if (end == p || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
            return false;
        out[i] = static_cast<LONG>(value);
        p = end;
    }
    return true;
}

CString KeyOf(const wchar_t* keyPath, const wchar_t* name)
{
    CString key;
    key.Format(L"%s\\%s", keyPath ? keyPath : L"", name ? name : L"");
    return key;
}

} // namespace

void SaveWndPos(HWND window, MRegKey key, const wchar_t* valueName)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!::GetWindowPlacement(window, &wp))
        return;
    BYTE record[kRecordSize];
    record[0] = ::IsZoomed(window) ? 3 : ::IsIconic(window) ? 2 : 1;
    PutInt(record + 1, wp.rcNormalPosition.left);
    PutInt(record + 5, wp.rcNormalPosition.top);
    PutInt(record + 9, wp.rcNormalPosition.right);
    PutInt(record + 13, wp.rcNormalPosition.bottom);
    key.SetRegStruct(valueName, record, kRecordSize, 0);
}

int RecallWndPos(HWND window, MRegKey key, const wchar_t* valueName, int allowMinimised, int show)
{
    int state = 1;
    BYTE record[kRecordSize];
    // A state other than the three a save writes means a damaged record: treated as none.
    if (!key.GetRegStruct(valueName, record, kRecordSize) || record[0] < 1 || record[0] > 3) {
        if (show)
            ::ShowWindow(window, SW_SHOWNORMAL);
        return state;
    }
    state = record[0];
    int64_t left = GetInt(record + 1), top = GetInt(record + 5);
    int64_t width = int64_t(GetInt(record + 9)) - left, height = int64_t(GetInt(record + 13)) - top;
    if (!(::GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME)) {
        RECT now{};
        ::GetWindowRect(window, &now);
        width = int64_t(now.right) - now.left;
        height = int64_t(now.bottom) - now.top;
    }
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    NONCLIENTMETRICSW metrics{};
    // The older form without the padded border width (500 bytes with Windows' fonts).
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    const int64_t border = metrics.iBorderWidth, caption = metrics.iCaptionHeight;
    left = std::min<int64_t>(left, int64_t(work.right) - work.left - 2 * caption - border);
    top = std::min<int64_t>(top, int64_t(work.bottom) - work.top - caption - border);
    left = std::max<int64_t>(left, work.left);
    top = std::max<int64_t>(top, work.top);
    // A damaged record may hold any corners: the far edges stay within 32 bits.
    const CRect rect(Clamp32(left), Clamp32(top), Clamp32(left + width), Clamp32(top + height));
    if (!allowMinimised && state == 2)
        state = 1;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.flags = 0;
    wp.showCmd = show ? static_cast<UINT>(state) : SW_HIDE;
    wp.ptMinPosition = POINT{0, 0};
    wp.ptMaxPosition = POINT{-1, -1};
    wp.rcNormalPosition = rect;
    ::SetWindowPlacement(window, &wp);
    return state;
}

MSWindowPlacement::MSWindowPlacement()
{
    m_wp.length = sizeof m_wp;
    SetMetrics();
}

void MSWindowPlacement::SetMetrics()
{
    m_screen = CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    m_limits = CRect(0, 0, m_screen.cx - ::GetSystemMetrics(SM_CXICON),
                     m_screen.cy - ::GetSystemMetrics(SM_CYICON) - ::GetSystemMetrics(SM_CYSMCAPTION));
}

CPoint MSWindowPlacement::ScalePoint(CPoint point, CSize recorded) const
{
    if (recorded.cx != m_screen.cx || recorded.cy != m_screen.cy) {
        point.x = ::MulDiv(point.x, m_screen.cx, recorded.cx);
        point.y = ::MulDiv(point.y, m_screen.cy, recorded.cy);
    }
    point.x = std::min(point.x, m_limits.right);
    point.y = std::min(point.y, m_limits.bottom);
    return point;
}

CRect MSWindowPlacement::ScaleRect(CRect rect, CSize recorded) const
{
    int64_t left = rect.left, top = rect.top;
    const int64_t width = int64_t(rect.right) - rect.left, height = int64_t(rect.bottom) - rect.top;
    if (recorded.cx != m_screen.cx || recorded.cy != m_screen.cy) {
        left = ::MulDiv(rect.left, m_screen.cx, recorded.cx);
        top = ::MulDiv(rect.top, m_screen.cy, recorded.cy);
    }
    if (left > m_limits.right)
        left = m_limits.right;
    else if (left < m_limits.left)
        left = m_limits.left;
    if (top > m_limits.bottom)
        top = m_limits.bottom;
    else if (top < m_limits.top)
        top = m_limits.top;
    // Stored texts may hold any corners: the far edges stay within 32 bits.
    return CRect(Clamp32(left), Clamp32(top), Clamp32(left + width), Clamp32(top + height));
}

void MSWindowPlacement::Set(const WINDOWPLACEMENT& placement, CSize recorded)
{
    SetMetrics();
    m_wp.length = sizeof m_wp;
    m_wp.flags = placement.flags;
    m_wp.showCmd = placement.showCmd;
    m_wp.ptMinPosition = ScalePoint(placement.ptMinPosition, recorded);
    m_wp.ptMaxPosition = ScalePoint(placement.ptMaxPosition, recorded);
    m_wp.rcNormalPosition = ScaleRect(placement.rcNormalPosition, recorded);
}

void MSWindowPlacement::SaveRegistry(const wchar_t* keyPath, const wchar_t* name) const
{
    COXRegistry reg;
    if (!reg.Connect(HKEY_CURRENT_USER))
        return;
    const CString key = KeyOf(keyPath, name);
    if (!reg.OpenKey(key, KEY_WRITE) && !reg.CreateKey(key, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS))
        return;
    CString text;
    text.Format(L"%ld", static_cast<LONG>(m_wp.flags));
    reg.SetStringValue(L"Flags", text);
    text.Format(L"%ld", static_cast<LONG>(m_wp.showCmd));
    reg.SetStringValue(L"ShowCmd", text);
    text.Format(L"%ld %ld", m_wp.ptMinPosition.x, m_wp.ptMinPosition.y);
    reg.SetStringValue(L"MinPosition", text);
    text.Format(L"%ld %ld", m_wp.ptMaxPosition.x, m_wp.ptMaxPosition.y);
    reg.SetStringValue(L"MaxPositoin", text); // the stored name, misspelt as peers read it
    const RECT& r = m_wp.rcNormalPosition;
    text.Format(L"%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
    reg.SetStringValue(L"NormalStateRect", text);
    text.Format(L"%ld %ld", m_screen.cx, m_screen.cy);
    reg.SetStringValue(L"ScreenSize", text);
}

bool MSWindowPlacement::LoadRegistry(const wchar_t* keyPath, const wchar_t* name)
{
    COXRegistry reg;
    if (!reg.Connect(HKEY_CURRENT_USER) || !reg.OpenKey(KeyOf(keyPath, name), KEY_READ))
        return false;
    LONG flags = 0, show = 0, minPos[2], maxPos[2], normal[4], screen[2];
    const struct {
        const wchar_t* name;
        LONG* out;
        int count;
    } values[] = {{L"Flags", &flags, 1},         {L"ShowCmd", &show, 1},         {L"MinPosition", minPos, 2},
                  {L"MaxPositoin", maxPos, 2}, {L"NormalStateRect", normal, 4}, {L"ScreenSize", screen, 2}};
    for (const auto& value : values) {
        CString text;
        if (!reg.GetStringValue(value.name, text) || !ReadNumbers(text, value.out, value.count))
            return false;
    }
    // The stored screen size divides every coordinate: a zero one cannot be scaled from.
    if (screen[0] == 0 || screen[1] == 0)
        return false;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.flags = static_cast<UINT>(flags);
    wp.showCmd = static_cast<UINT>(show);
    wp.ptMinPosition = POINT{minPos[0], minPos[1]};
    wp.ptMaxPosition = POINT{maxPos[0], maxPos[1]};
    wp.rcNormalPosition = RECT{normal[0], normal[1], normal[2], normal[3]};
    Set(wp, CSize(screen[0], screen[1]));
    return true;
}

MWP::MWP()
{
    m_wp.length = sizeof m_wp;
}

MWP::MWP(HWND window) : MWP()
{
    Get(window);
}

void MWP::Get(HWND window)
{
    m_wp.length = sizeof m_wp;
    ::GetWindowPlacement(window, &m_wp);
}

void MWP::Set(HWND window) const
{
    WINDOWPLACEMENT copy = m_wp;
    copy.length = sizeof copy;
    copy.flags &= ~static_cast<UINT>(WPF_RESTORETOMAXIMIZED);
    copy.showCmd = SW_SHOWNORMAL;
    if (!::SetWindowPlacement(window, &copy))
        return;
    if (m_wp.showCmd == SW_SHOWMINIMIZED || m_wp.showCmd == SW_SHOWMINNOACTIVE)
        ::PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (m_wp.showCmd == SW_SHOWMAXIMIZED)
        ::PostMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

namespace {

// No show command is this far down: a missing "State" reads as it.
constexpr int kPlacementMissingState = -2147483647;

// Moves one axis of [low, high) so that its centre lies within [first, last].
void PlacementKeepCentreOn(LONG& low, LONG& high, LONG first, LONG last)
{
    const int64_t half = (int64_t(high) - low) / 2;
    int64_t start = low;
    if (start + half > last)
        start = int64_t(last) - half;
    else if (start + half < first)
        start = int64_t(first) - half;
    const int64_t size = int64_t(high) - low;
    low = Clamp32(start);
    high = Clamp32(start + size);
}

// A visible window is never activated by its restore; a hidden one stays hidden unless
// asked to show the stored state.
UINT PlacementShowCommand(int stored, bool visible, bool showWhenHidden)
{
    if (!visible)
        return showWhenHidden ? UINT(stored) : UINT(SW_HIDE);
    if (stored == SW_HIDE || stored == SW_SHOW)
        return SW_SHOWNA;
    if (stored == SW_SHOWMINIMIZED)
        return SW_SHOWMINNOACTIVE;
    return UINT(stored);
}

} // namespace

bool IsRectAllZero(const CRect& rect)
{
    return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
}

void KeepRectOnMonitor(CRect& rect)
{
    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const RECT asked = rect;
    if (HMONITOR monitor = ::MonitorFromRect(&asked, MONITOR_DEFAULTTONEAREST); monitor && ::GetMonitorInfoW(monitor, &info))
        area = info.rcMonitor;
    PlacementKeepCentreOn(rect.top, rect.bottom, area.top, area.bottom);
    PlacementKeepCentreOn(rect.left, rect.right, area.left, area.right);
}

bool SaveWindowPlacementRect(CRect& rect, LPCWSTR section, bool write)
{
    return CDlgResize::SaveLoadRectInRegistry(rect, section, write);
}

bool SaveWindowPlacement(CWnd* window, LPCWSTR section)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!window || !window->m_hWnd || !window->GetWindowPlacement(&placement))
        return false;
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(section, L"State", int(placement.showCmd));
    CRect normal = placement.rcNormalPosition;
    return SaveWindowPlacementRect(normal, section, true);
}

bool RestoreWindowPlacement(CWnd* window, LPCWSTR section, bool showWhenHidden)
{
    CWinApp* app = AfxGetApp();
    if (!window || !window->m_hWnd || !app || !section || !*section)
        return false;
    CRect r;
    if (!SaveWindowPlacementRect(r, section, false))
        return false;
    const int state = int(app->GetProfileInt(section, L"State", kPlacementMissingState));
    if (state == kPlacementMissingState)
        return false;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!window->GetWindowPlacement(&placement))
        return false;
    CRect now;
    window->GetWindowRect(&now);
    // Stored edges may be anything: sizes are taken in 64 bits and the edges clamped.
    const int64_t nowWidth = int64_t(now.right) - now.left, nowHeight = int64_t(now.bottom) - now.top;
    int64_t width = int64_t(r.right) - r.left, height = int64_t(r.bottom) - r.top;
    if (!(window->GetStyle() & WS_THICKFRAME)) {
        width = nowWidth;
        height = nowHeight;
    } else if (!IsRectAllZero(now)) {
        width = std::max(width, nowWidth);
        height = std::max(height, nowHeight);
    }
    r.right = Clamp32(int64_t(r.left) + width);
    r.bottom = Clamp32(int64_t(r.top) + height);
    KeepRectOnMonitor(r);
    placement.rcNormalPosition = r;
    placement.showCmd = PlacementShowCommand(state, window->IsWindowVisible() != FALSE, showWhenHidden);
    return window->SetWindowPlacement(&placement) != FALSE;
}
