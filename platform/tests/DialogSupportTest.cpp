// What run-time dialogs need of the platform: window scroll bars, failing global blocks,
// the message font, standard icons, the application's registry tree and help requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/tests/ResourceModule.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/Errors.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/files/Registry.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/ScrollBar.h"
#include "platform/win/window/Window.h"

namespace {

// Creates a hidden, unowned 100 by 100 window with neither scroll bar style, so the scroll bar
// test can watch those styles appear. The caller destroys it.
HWND Popup()
{
    return CreateWindowExW(0, L"Message", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

// The steps build on one another: the range set first still applies when only the page changes,
// and the position read back is the result of both calls.
TEST(ScrollBars, PositionAndPageStayInTheRangeAndShowingSetsTheStyle)
{
    HWND w = Popup();
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 200, 50, 500, 0};
    // The call returns the position actually stored, so the requested 500 comes back as the last
    // position at which a full page still fits.
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &info, TRUE), 151); // 200 - (50 - 1)
    // With only the page in the mask, the range 0 to 200 stays. A page of 1000 is cut to the 201
    // units of the range, which leaves 200 - (201 - 1) = 0 as the last position, so the stored 151
    // must drop to 0 although no position is passed.
    info.fMask = SIF_PAGE;
    info.nPage = 1000;
    SetScrollInfo(w, SB_VERT, &info, TRUE);
    SCROLLINFO read{sizeof read, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &read));
    EXPECT_EQ(read.nPage, 201u);
    EXPECT_EQ(read.nPos, 0);
    // SetScrollPos returns the previous position, so the clamping of -5 to 0 is proved only by the
    // read that follows.
    EXPECT_EQ(SetScrollPos(w, SB_HORZ, -5, TRUE), 0);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 0);

    EXPECT_TRUE(ShowScrollBar(w, SB_VERT, TRUE));
    EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(GetWindowLongPtrW(w, GWL_STYLE) & WS_HSCROLL);
    EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, FALSE));
    EXPECT_FALSE(GetWindowLongPtrW(w, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
    // Enabling is tracked for each bar separately: disabling the vertical one must leave the
    // horizontal one enabled.
    EXPECT_TRUE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH));
    EXPECT_FALSE(hvn::win::IsScrollBarEnabled(w, SB_VERT));
    EXPECT_TRUE(hvn::win::IsScrollBarEnabled(w, SB_HORZ));

    // SB_CTL addresses a scroll bar control by its own handle, and this window is not one.
    EXPECT_FALSE(GetScrollInfo(w, SB_CTL, &read));
    DestroyWindow(w);
    EXPECT_FALSE(GetScrollInfo(w, SB_VERT, &read));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(GlobalMemory, ATestCanMakeTheNextAllocationsAndLocksFail)
{
    // Each failing call uses up one of the two, so the third allocation succeeds without any
    // reset.
    hvn::win::FailNextGlobalAllocs(2);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 16), nullptr);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(block, nullptr);
    // Without an argument one lock fails. The failed lock takes no hold on the block, so the
    // single unlock below balances the second, successful lock.
    hvn::win::FailNextGlobalLocks();
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_NE(GlobalLock(block), nullptr);
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST(NonClientMetrics, TheMessageFontHasADefaultAndTestsSetTheirOwn)
{
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
    EXPECT_EQ(std::wstring(m.lfMessageFont.lfFaceName), L"Segoe UI");
    // A negative height gives the character height, a positive one the cell height.
    EXPECT_LT(m.lfMessageFont.lfHeight, 0);
    EXPECT_EQ(m.lfCaptionFont.lfWeight, 700);

    NONCLIENTMETRICSW set = m;
    set.lfMessageFont.lfHeight = -20;
    // The metrics outlive this test's variables, so the values saved in m are written back further
    // down.
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, 0, &set, 0));
    NONCLIENTMETRICSW older{};
    // The padded border width is the last member, so the shorter size still covers every font. The
    // call must accept that size and leave cbSize as the caller set it.
    older.cbSize = sizeof older - sizeof(int); // without the padded border
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &older, 0));
    EXPECT_EQ(older.lfMessageFont.lfHeight, -20);
    EXPECT_EQ(older.cbSize, sizeof older - sizeof(int));
    SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, 0, &m, 0); // back to the defaults' values

    // Three separate refusals: a structure size that matches neither layout, a size argument that
    // disagrees with a valid structure, and no structure.
    NONCLIENTMETRICSW wrong{};
    wrong.cbSize = 12;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &wrong, 0));
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 3, &m, 0));
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, nullptr, 0));
}

TEST(StandardIcons, AreSharedSizedByTheMetricsAndGiveTheirBitmaps)
{
    HICON question = LoadIconW(nullptr, IDI_QUESTION);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, IDI_QUESTION), question);
    EXPECT_NE(LoadIconW(nullptr, IDI_ERROR), question);
    // Destroying a shared icon reports success but must not free it, because other callers hold
    // the same handle.
    EXPECT_TRUE(DestroyIcon(question));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(question, &info)); // still there
    EXPECT_TRUE(info.fIcon);
    BITMAP bitmap{};
    ASSERT_NE(GetObjectW(info.hbmColor, sizeof bitmap, &bitmap), 0);
    EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(bitmap.bmHeight, GetSystemMetrics(SM_CYICON));
    // GetIconInfo hands out new bitmaps on each call, so the caller deletes them even though the
    // icon itself is shared.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(100)), nullptr);
    EXPECT_EQ(LoadIconW(reinterpret_cast<HINSTANCE>(0x1234), IDI_QUESTION), nullptr);
    EXPECT_FALSE(GetIconInfo(reinterpret_cast<HICON>(0x5), &info));
    EXPECT_FALSE(GetIconInfo(question, nullptr));
}

namespace {

// Appends the lowest byte first, as resource data is laid out: 0x0102 in two bytes becomes 02 01.
// At most 4 bytes may be asked for, since a 32-bit value cannot be shifted by 32.
void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out.push_back(uint8_t(value >> (8 * k)));
}

// A square 32-bit icon image in one colour, with its alpha or (alpha 0) its mask opaque.
std::vector<uint8_t> IconImage(int n, uint32_t argb)
{
    std::vector<uint8_t> dib;
    // Header size, width and height. The height is doubled because an icon's header counts the
    // colour rows and the mask rows together.
    for (uint32_t v : {40u, uint32_t(n), uint32_t(2 * n)})
        PutLittle(dib, v, 4);
    PutLittle(dib, 1, 2);
    PutLittle(dib, 32, 2);
    // Six zero fields complete the header: 12 + 2 + 2 + 24 = 40 bytes.
    for (int k = 0; k < 6; ++k)
        PutLittle(dib, 0, 4);
    for (int k = 0; k < n * n; ++k)
        PutLittle(dib, argb, 4);
    // The mask has one bit per pixel and rows padded to 4 bytes: for n = 16 that is 4 * 16 = 64
    // bytes. Zero bits mean opaque.
    dib.resize(dib.size() + size_t((n + 31) / 32) * 4 * size_t(n), 0);
    return dib;
}

// A group of images (width, resource id).
std::vector<uint8_t> IconGroup(std::vector<std::pair<int, WORD>> images)
{
    std::vector<uint8_t> group;
    PutLittle(group, 0, 2);
    PutLittle(group, 1, 2);
    PutLittle(group, uint32_t(images.size()), 2);
    for (auto [width, id] : images) {
        // One byte holds each dimension, so widths up to 255 are stored as they are.
        group.push_back(uint8_t(width));
        group.push_back(uint8_t(width));
        group.push_back(0);
        group.push_back(0);
        PutLittle(group, 1, 2);
        PutLittle(group, 32, 2);
        PutLittle(group, 0, 4);
        PutLittle(group, id, 2);
    }
    return group;
}

} // namespace

TEST(ModuleIcons, TakeTheImageOfTheSystemSizeAndAreShared)
{
    testsupport::ResourceModule module;
    const HMODULE m = module.Handle();
    const int size = GetSystemMetrics(SM_CXICON);
    // The cut image keeps its 40-byte header but only 20 bytes of pixels, five of them, so its
    // header promises more than the data holds.
    const std::vector<uint8_t> small = IconImage(16, 0xFF102030), large = IconImage(size, 0x00405060),
                               group = IconGroup({{16, 10}, {size, 11}}), lone = IconGroup({{16, 10}}),
                               broken = IconGroup({{16, 12}}), cut(large.begin(), large.begin() + 60);
    hvn::win::RegisterResource(m, RT_ICON, MAKEINTRESOURCEW(10), small.data(), small.size());
    hvn::win::RegisterResource(m, RT_ICON, MAKEINTRESOURCEW(11), large.data(), large.size());
    hvn::win::RegisterResource(m, RT_ICON, MAKEINTRESOURCEW(12), cut.data(), cut.size());
    // Icons and groups are numbered separately by type: group 1 offers images 10 and 11, group 2
    // only image 10, and group 3 only the cut image 12.
    hvn::win::RegisterResource(m, RT_GROUP_ICON, MAKEINTRESOURCEW(1), group.data(), group.size());
    hvn::win::RegisterResource(m, RT_GROUP_ICON, MAKEINTRESOURCEW(2), lone.data(), lone.size());
    hvn::win::RegisterResource(m, RT_GROUP_ICON, MAKEINTRESOURCEW(3), broken.data(), broken.size());

    struct Case {
        WORD id;
        int width;
        COLORREF colour; // of the top-left pixel
    };
    // The large image has no alpha: its mask (all opaque) gives the shape.
    for (const Case& c : {Case{1, size, RGB(0x40, 0x50, 0x60)}, Case{2, 16, RGB(0x10, 0x20, 0x30)}}) {
        // Group 1 must yield the image of the system size although the 16-pixel one is listed
        // first. Group 2 has nothing else to offer, and its image keeps its width of 16.
        HICON icon = LoadIconW(m, MAKEINTRESOURCEW(c.id));
        ASSERT_NE(icon, nullptr) << c.id;
        EXPECT_EQ(LoadIconW(m, MAKEINTRESOURCEW(c.id)), icon) << "shared";
        EXPECT_TRUE(DestroyIcon(icon));
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info)) << "kept: it is shared";
        BITMAP bitmap{};
        ASSERT_NE(GetObjectW(info.hbmColor, sizeof bitmap, &bitmap), 0);
        EXPECT_EQ(bitmap.bmWidth, c.width) << c.id;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, info.hbmColor);
        EXPECT_EQ(GetPixel(dc, 0, 0), c.colour) << c.id;
        // A bitmap cannot be deleted while selected into a device context, so the previous one
        // goes back first.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    for (const WORD missing : {3, 4})
        EXPECT_EQ(LoadIconW(m, MAKEINTRESOURCEW(missing)), nullptr) << "a cut image or no group";

    // A window keeps its small and big icon; the small one falls back to the big one.
    HWND window = Popup();
    HICON big = LoadIconW(m, MAKEINTRESOURCEW(1)), little = LoadIconW(m, MAKEINTRESOURCEW(2));
    // WM_SETICON returns the icon it replaces, here none. Its wParam 1 means the big icon and 0
    // the small one.
    EXPECT_EQ(SendMessageW(window, WM_SETICON, 1, LPARAM(big)), 0);
    // The value 2 asks for the small icon or a substitute, and only the big one is set so far.
    EXPECT_EQ(HICON(SendMessageW(window, WM_GETICON, 2, 0)), big);
    SendMessageW(window, WM_SETICON, 0, LPARAM(little));
    EXPECT_EQ(HICON(SendMessageW(window, WM_GETICON, 0, 0)), little);
    EXPECT_EQ(HICON(SendMessageW(window, WM_GETICON, 1, 0)), big);
    DestroyWindow(window);
}

TEST(AppRegistry, TheTreeBelowTheApplicationKeyIsDeletedAndHelpIsRecorded)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::filesystem::create_directories(folder.File("registry"));
    hvn::win::SetRegistryFolder(folder.File("registry"));
    {
        // The inner scope destroys the application before the last check on the current thread.
        CWinApp app(L"TreeTest");
        EXPECT_EQ(app.GetAppRegistryKey(), nullptr); // no registry key yet
        app.SetRegistryKey(L"Maker");
        EXPECT_EQ(AfxGetThread(), &app);
        // Writing a value creates the section, which gives the deletion below a subkey to remove.
        app.WriteProfileInt(L"Questions", L"7", 1);
        HKEY key = app.GetAppRegistryKey();
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(app.DelRegTree(key, L"Questions"), ERROR_SUCCESS);
        // The default of -1 comes back because the stored 1 went with its section.
        EXPECT_EQ(app.GetProfileInt(L"Questions", L"7", -1), -1);
        EXPECT_NE(app.DelRegTree(key, L"Questions"), ERROR_SUCCESS);
        EXPECT_EQ(app.DelRegTree(nullptr, L"Questions"), ERROR_INVALID_HANDLE);
        // The key was opened for the caller, who closes it.
        RegCloseKey(key);

        // The viewer is one shared instance, so it is emptied first to make the count of 1 cover
        // this request alone.
        hvn::win::HelpViewer::Instance().Reset();
        app.m_pszHelpFilePath = L"corvan.chm";
        app.WinHelp(0x20000 + 5, HH_HELP_CONTEXT);
        const auto requests = hvn::win::HelpViewer::Instance().Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].file, L"corvan.chm");
        EXPECT_EQ(requests[0].command, HH_HELP_CONTEXT);
        EXPECT_EQ(requests[0].data, 0x20005u);
        hvn::win::HelpViewer::Instance().Reset();
    }
    EXPECT_EQ(AfxGetThread(), nullptr);
    hvn::win::SetRegistryFolder("");
}
