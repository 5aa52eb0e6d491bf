// The small controls: a PNG static over a gradient page, the browser's emulation value and
// its stub window, and the progress bar with text, all read back from what they paint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/tests/TempFolder.h"
#include "KitTestSupport.h"
#include "platform/win/files/Registry.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/WebBrowser.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/controlkit/controls/SmallControls.h"

using namespace kittest;

namespace {

// The top-level's picture as the screen shows it, read at a point of its client area.
struct Picture {
    explicit Picture(HWND topLevel) : bitmap(hvn::win::CaptureWindowPicture(topLevel))
    {
        dc = ::CreateCompatibleDC(nullptr);
        previous = ::SelectObject(dc, bitmap);
    }
    ~Picture()
    {
        ::SelectObject(dc, previous);
        ::DeleteDC(dc);
        ::DeleteObject(bitmap);
    }
    COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ previous;
};

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

class Page : public CGradientTabDialog {
public:
    Page() : CGradientTabDialog(0, nullptr) {}
};

// A square picture with a transparent border of `border` pixels around opaque red.
void BorderedPicture(CImage& image, int side, int border)
{
    ASSERT_TRUE(image.Create(side, -side, 32, CImage::createAlphaChannel));
    auto* bits = static_cast<uint8_t*>(image.GetBits());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = bits + y * image.GetPitch() + x * 4;
            const bool inner = x >= border && y >= border && x < side - border && y < side - border;
            p[0] = 0, p[1] = 0, p[2] = inner ? 255 : 0, p[3] = inner ? 255 : 0;
        }
}

} // namespace

TEST(SmallControls, PngStaticShowsThePageGradientThroughItsTransparentBorder)
{
    Page page;
    ASSERT_TRUE(page.CreateIndirect(Bytes(PlainTemplate(WS_POPUP | WS_VISIBLE))));
    page.MoveWindow(0, 0, 300, 300);
    CTransparentImagePng picture;
    ASSERT_TRUE(picture.Create(L"", WS_CHILD | WS_VISIBLE, CRect(40, 100, 50, 110), &page, 700));
    CImage png;
    BorderedPicture(png, 40, 8);
    ASSERT_TRUE(picture.SetImage(&png, true));
    EXPECT_EQ(WindowRect(picture).Size(), CSize(40, 40)) << "resized to the picture";
    page.UpdateWindow();
    picture.UpdateWindow();

    const Picture shown(page.m_hWnd);
    CPoint border(42, 102), beside(30, 102);
    EXPECT_TRUE(Near(shown.At(border.x, border.y), page.GetColorOfPoint(beside), 2))
        << std::hex << shown.At(border.x, border.y) << " vs " << page.GetColorOfPoint(beside);
    EXPECT_EQ(shown.At(60, 120), RGB(255, 0, 0)) << "the opaque inside";

    EXPECT_FALSE(picture.SetImage(nullptr, false));
    CImage empty;
    EXPECT_FALSE(picture.SetImage(&empty, false));
    page.DestroyWindow();
}

TEST(SmallControls, ProgressTextIsCentredAndAnEmptyTextPaintsAPlainBar)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 100), nullptr, 0));
    CProgressCtrl plain;
    ProgressCtrlWithText texted;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &host, 1));
    ASSERT_TRUE(texted.Create(WS_CHILD | WS_VISIBLE, CRect(0, 50, 200, 80), &host, 2));
    for (CProgressCtrl* bar : {&plain, static_cast<CProgressCtrl*>(&texted)}) {
        bar->SetRange(0, 100);
        bar->SetPos(40);
    }
    auto differing = [&](bool centreOnly) {
        host.UpdateWindow();
        plain.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        texted.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const Picture shown(host.m_hWnd);
        int count = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = centreOnly ? 60 : 0; x < (centreOnly ? 140 : 200); ++x)
                count += shown.At(x, y) != shown.At(x, y + 50);
        return count;
    };
    EXPECT_EQ(differing(false), 0) << "no text: the plain bar";
    texted.SetWindowText(L"40 %");
    const int centre = differing(true), all = differing(false);
    EXPECT_GT(centre, 0) << "the text shows";
    EXPECT_EQ(centre, all) << "only in the middle";
    host.DestroyWindow();
}

TEST(SmallControls, BrowserWritesItsEmulationValueOnceAndRecordsItsAddress)
{
    const testsupport::TempFolder temp("kitreg");
    const std::string folder = temp.Path();
    hvn::win::SetRegistryFolder(folder);
    // The registry goes back to its own folder also when the test fails.
    struct RegistryBack {
        ~RegistryBack() { hvn::win::SetRegistryFolder(""); }
    } back;
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring name(module);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    name = name.substr(0, name.rfind(L'.')) + L".exe";
    const wchar_t* key = L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
    auto stored = [&]() -> DWORD {
        HKEY k = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
            return 0;
        DWORD type = 0, data = 0, size = sizeof data;
        ::RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
        ::RegCloseKey(k);
        return type == REG_DWORD ? data : 0;
    };
    {
        HKEY k = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        const DWORD old = 7000;
        ::RegSetValueExW(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old), sizeof old);
        ::RegCloseKey(k);
    }
    ASSERT_EQ(stored(), 7000u);
    CObject* made = CRuntimeClass::CreateObject(L"CWebBrowserCtrl");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(stored(), 9000u) << "an older mode is replaced";
    delete made;

    hvn::win::SetRegistryWriteDenied(HKEY_CURRENT_USER, true);
    CWebBrowserCtrl browser; // the value is already right: nothing to write, nothing fails
    hvn::win::SetRegistryWriteDenied(HKEY_CURRENT_USER, false);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(browser.Create(L"about:blank", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, 5));
    EXPECT_EQ(hvn::win::WebBrowserUrl(browser.m_hWnd), L"about:blank");
    EXPECT_TRUE(hvn::win::WebBrowserNavigate(browser.m_hWnd, L"file:///help/start.html"));
    EXPECT_EQ(hvn::win::WebBrowserUrl(browser.m_hWnd), L"file:///help/start.html");
    EXPECT_FALSE(hvn::win::WebBrowserNavigate(host.m_hWnd, L"x")) << "not a browser";

    // Navigate through the automation object: id 104, the address and four empty arguments.
    EXPECT_TRUE(browser.NavigateByDispatch(L"http://info.example/start-a-b"));
    EXPECT_EQ(browser.GetLocation(), L"http://info.example/start-a-b");
    IDispatch* dispatch = browser.GetControlDispatch();
    ASSERT_NE(dispatch, nullptr);
    DISPPARAMS none{};
    EXPECT_EQ(dispatch->Invoke(CWebBrowserCtrl::kNavigateId, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                               nullptr),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(dispatch->Invoke(105, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    host.DestroyWindow();
    VARIANT arguments[5];
    for (VARIANT& v : arguments)
        VariantInit(&v);
    arguments[4].vt = VT_BSTR;
    arguments[4].bstrVal = hvn::com::AllocBstr(L"x");
    DISPPARAMS five{arguments, nullptr, 5, 0};
    EXPECT_EQ(dispatch->Invoke(CWebBrowserCtrl::kNavigateId, IID_NULL, 0, DISPATCH_METHOD, &five, nullptr, nullptr,
                               nullptr),
              DISP_E_EXCEPTION)
        << "the window went: a failure, no crash";
    VariantClear(&arguments[4]);
    dispatch->Release();
    EXPECT_FALSE(browser.NavigateByDispatch(L"x")) << "no window";
}
