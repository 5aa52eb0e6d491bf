/*
 * Carries the main window's placement from one run to the next. Read and ScaledTo turn the stored
 * values into a placement for the current screen, while ForNextStart and Store prepare and save
 * one. Store writes the preferences element by element and then the packed profile record from the
 * same placement.
 */
#include "ui/mainframe/windows/MainWindowPlacement.h"

#include <string>

#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"

namespace MainWindowPlacement {
namespace {

constexpr const wchar_t* kChapter = L"View/WindowPosition";

int32_t Get(const wchar_t* tag, int32_t fallback)
{
    return CorvanCore::GetPreference<int32_t>(kChapter, tag, fallback);
}

void Set(const wchar_t* tag, int32_t value)
{
    if (CorvanCore::IPreferences* p = CorvanCore::IPreferences::GetInstance())
        p->SetValue(kChapter, tag, CorvanCore::PreferenceValue(value));
}

LONG Scale(LONG value, LONG to, LONG from)
{
    // The product is formed in 64 bits so that large coordinates cannot overflow before the
    // division. 600 on an 800 wide screen becomes 600 * 1600 / 800 = 1200 on a 1600 wide one;
    // fractions are cut towards zero.
    return from > 0 ? LONG(int64_t(value) * to / from) : value;
}

} // namespace

SIZE ScreenSize()
{
    // Stays 0 by 0 when no device context can be made.
    SIZE size{0, 0};
    if (HDC dc = CreateCompatibleDC(nullptr)) {
        size.cx = GetDeviceCaps(dc, HORZRES);
        size.cy = GetDeviceCaps(dc, VERTRES);
        DeleteDC(dc);
    }
    return size;
}

Stored Read()
{
    Stored s;
    WINDOWPLACEMENT& p = s.placement;
    // Windows expects the structure's own size here when a placement is applied.
    p.length = sizeof p;
    // The tags here and in Store must match exactly; a tag changed on one side alone would quietly
    // read back its default.
    p.flags = UINT(Get(L"Flag", 2));
    p.showCmd = UINT(Get(L"ShowCmd", 3));
    p.ptMinPosition = {Get(L"MinPosition_x", -32000), Get(L"MinPosition_y", -32000)};
    p.ptMaxPosition = {Get(L"MaxPosition_x", -1), Get(L"MaxPosition_y", -1)};
    p.rcNormalPosition = {Get(L"NormalStateRect_left", 0), Get(L"NormalStateRect_top", 0),
                          Get(L"NormalStateRect_right", 600), Get(L"NormalStateRect_bottom", 400)};
    s.screen = {Get(L"ScreenSize_x", 800), Get(L"ScreenSize_y", 600)};
    return s;
}

WINDOWPLACEMENT ScaledTo(const Stored& stored, SIZE screen)
{
    WINDOWPLACEMENT p = stored.placement;
    const SIZE from = stored.screen;
    RECT& r = p.rcNormalPosition;
    // Edges scale separately, so both position and size follow the screen: 0, 0, 600, 400 taken at
    // 800 by 600 becomes 0, 0, 1200, 800 at 1600 by 1200. The minimised position is not scaled.
    r = {Scale(r.left, screen.cx, from.cx), Scale(r.top, screen.cy, from.cy), Scale(r.right, screen.cx, from.cx),
         Scale(r.bottom, screen.cy, from.cy)};
    // The "no position" markers (-32000, -1) stay what they are.
    if (p.ptMaxPosition.x >= 0 && p.ptMaxPosition.y >= 0)
        p.ptMaxPosition = {Scale(p.ptMaxPosition.x, screen.cx, from.cx), Scale(p.ptMaxPosition.y, screen.cy, from.cy)};
    return p;
}

WINDOWPLACEMENT ForNextStart(WINDOWPLACEMENT placement)
{
    // The three minimised commands are replaced because the next start would otherwise open the
    // window as an icon. Other commands pass through unchanged.
    if (placement.showCmd == SW_SHOWMINIMIZED || placement.showCmd == SW_MINIMIZE ||
        placement.showCmd == SW_SHOWMINNOACTIVE)
        placement.showCmd = (placement.flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOW;
    return placement;
}

void Store(const WINDOWPLACEMENT& p, SIZE screen)
{
    Set(L"Flag", int32_t(p.flags));
    Set(L"ShowCmd", int32_t(p.showCmd));
    Set(L"MinPosition_x", p.ptMinPosition.x);
    Set(L"MinPosition_y", p.ptMinPosition.y);
    Set(L"MaxPosition_x", p.ptMaxPosition.x);
    Set(L"MaxPosition_y", p.ptMaxPosition.y);
    // The screen size must be saved with the rectangle, as ScaledTo uses it as the divisor.
    Set(L"ScreenSize_x", screen.cx);
    Set(L"ScreenSize_y", screen.cy);
    Set(L"NormalStateRect_left", p.rcNormalPosition.left);
    Set(L"NormalStateRect_top", p.rcNormalPosition.top);
    Set(L"NormalStateRect_right", p.rcNormalPosition.right);
    Set(L"NormalStateRect_bottom", p.rcNormalPosition.bottom);
    if (CWinApp* app = AfxGetApp()) {
        std::vector<uint8_t> bytes = Pack(p);
        app->WriteProfileBinary(L"Settings", L"WindowPlacement", bytes.data(), UINT(bytes.size()));
    }
}

std::vector<uint8_t> Pack(const WINDOWPLACEMENT& p)
{
    // The order of these fields is the record's layout. The first is the structure's size, taken
    // from the type and not from p.length, so a caller may leave that unset.
    const int32_t fields[11] = {int32_t(sizeof(WINDOWPLACEMENT)),
                                int32_t(p.flags),
                                int32_t(p.showCmd),
                                p.ptMinPosition.x,
                                p.ptMinPosition.y,
                                p.ptMaxPosition.x,
                                p.ptMaxPosition.y,
                                p.rcNormalPosition.left,
                                p.rcNormalPosition.top,
                                p.rcNormalPosition.right,
                                p.rcNormalPosition.bottom};
    std::vector<uint8_t> bytes(44);
    // Shifting an unsigned value puts the lowest byte first whatever the sign: 600 (0x258) is
    // stored as 58 02 00 00. Field i starts at byte 4 * i, so the last one ends at byte 43.
    for (int i = 0; i < 11; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[size_t(4 * i + b)] = uint8_t(uint32_t(fields[i]) >> (8 * b));
    return bytes;
}

} // namespace MainWindowPlacement
