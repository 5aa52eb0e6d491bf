// The shell's preview handler in the program's own process, on the tests' X server: its
// window in a shown pane, the program's preview server drawing a project's picture into it.
#include <dlfcn.h>
#include <string>

#include <gtest/gtest.h>

#include "model/exchange/MSAXPreview.h"
#include "platform/com/ComServer.h"
#include "platform/com/PreviewHandler.h"
#include "platform/tests/TempFolder.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/CodePage.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Window.h"
#include "shell/external/PreviewRendererServer.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);

// The library is asked for its class object by this id, so the two must agree or the test stops at
// DllGetClassObject.
constexpr CLSID kPreviewHandlerClass = {0xE8ECB196, 0x89E7, 0x4FC8, {0xA5, 0x16, 0x03, 0x2A, 0x63, 0xFB, 0x81, 0x08}};
// Far from both the pane's grey brush and the renderer's white, so a match at the centre can only
// come from the picture.
constexpr COLORREF kPictureColour = RGB(200, 30, 40);

// A project whose stored preview is one colour, with an empty information part.
bool WriteSolidPreviewProject(const std::string& folder, const std::wstring& path)
{
    MSAXPreview preview;
    HDC screen = GetDC(nullptr);
    // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and one compatible
    // with that would lose the colour.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(kPictureColour);
    const RECT all{0, 0, 64, 64};
    FillRect(dc, &all, brush);
    preview.SetName(L"screen_preview");
    preview.SetWidth(64);
    preview.SetHeight(64);
    // Reads the pixels through the DC, so the bitmap must still be selected. The result is kept
    // until the GDI objects are released, then checked.
    const bool saved = preview.SaveImage(hvn::win::Utf8ToWide(folder), dc);
    // A bitmap still selected into a DC can't be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteObject(brush);
    DeleteDC(dc);
    if (!saved)
        return false;
    MSAXWriter w;
    if (!w.Open(path.c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false))
        return false;
    w.WriteStartTag(L"ProjectInfo");
    w.WriteStartTag(L"Previews");
    // A failed write does not return here: the tags are still closed and the outcome is reported
    // at the end.
    const bool written = preview.Write(w);
    w.WriteEndTag(L"Previews");
    // The program writes the information part after the picture; the reader stops there.
    w.WriteStartTag(L"PreviewInfo");
    w.WriteEndTag(L"PreviewInfo");
    w.WriteEndTag(L"ProjectInfo");
    // Close stands first so that it runs even when the picture was not written.
    return w.Close() && written;
}

LRESULT ScreenPaneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The screen's pixel has red in its high byte, a COLORREF in its low one, so each channel is taken
// out separately. With 12 levels of slack, RGB(200, 30, 40) accepts red 188 to 212, green 18 to 42
// and blue 28 to 52.
bool NearPixel(unsigned long pixel, COLORREF colour)
{
    const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    return std::abs(r - int(GetRValue(colour))) <= 12 && std::abs(g - int(GetGValue(colour))) <= 12 &&
           std::abs(b - int(GetBValue(colour))) <= 12;
}

TEST(PreviewHandlerScreen, TheProgramsServerDrawsTheProjectIntoTheHandlersWindow)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    testsupport::TempFolder folder{"corvan-previewscreen-"};
    const std::wstring project = hvn::win::Utf8ToWide(folder.Path() + "/part.corvan");
    ASSERT_TRUE(WriteSolidPreviewProject(folder.Path(), project));

    // Stays in scope for the whole test, so the registration outlasts the handler that needs the
    // server.
    PreviewServerRegistration registration;
    ASSERT_NE(registration.GetCookie(), 0u);
    // This test program stands in for the program: its process is named as the program is.
    hvn::win::SetProcessImageNameForTesting([](DWORD, std::wstring& image) {
        // The same name is given for every process id asked about.
        image = L"/usr/lib/corvan/Corvan";
        return true;
    });

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &ScreenPaneProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"PreviewScreenPane";
    RegisterClassExW(&wc);
    HWND dialog = CreateWindowExW(0, L"PreviewScreenPane", L"Open", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 500,
                                  400, nullptr, nullptr, nullptr, nullptr);
    HWND pane = CreateWindowExW(0, L"PreviewScreenPane", L"", WS_CHILD | WS_VISIBLE, 20, 20, 320, 260, dialog, nullptr,
                                nullptr, nullptr);
    ASSERT_TRUE(dialog && pane);
    // Pixels are read from the screen later, so the window must really be on it first.
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(dialog); }));

    void* library = ::dlopen(CORVAN_PREVIEW_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(::dlsym(library, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(kPreviewHandlerClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IPreviewHandler* handler = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPreviewHandler, reinterpret_cast<void**>(&handler)), S_OK);
    factory->Release();
    IInitializeWithFile* init = nullptr;
    ASSERT_EQ(handler->QueryInterface(IID_IInitializeWithFile, reinterpret_cast<void**>(&init)), S_OK);
    EXPECT_EQ(init->Initialize(project.c_str(), 0), S_OK);
    init->Release();

    // In the pane's coordinates: 300 by 240, a margin of 10 inside the 320 by 260 pane.
    const RECT area{10, 10, 310, 250};
    ASSERT_EQ(handler->SetWindow(pane, &area), S_OK);
    ASSERT_EQ(handler->DoPreview(), S_OK);
    // The pane has no other child, so its first one is the handler's window.
    HWND window = GetWindow(pane, GW_CHILD);
    ASSERT_NE(window, nullptr);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The middle of the 300 by 240 area.
    const int cx = origin.x + 150, cy = origin.y + 120;
    // The picture may arrive after DoPreview has returned, so messages are pumped until the colour
    // shows.
    EXPECT_TRUE(x11_test::PumpUntil([&] { return NearPixel(x11_test::ScreenPixel(cx, cy), kPictureColour); }))
        << std::hex << x11_test::ScreenPixel(cx, cy);
    // Read once the picture is there. A square picture kept in shape fills at most 240 of the 300
    // width; centred, it leaves 30 on each side, so this corner stays background.
    EXPECT_EQ(x11_test::ScreenPixel(origin.x + 2, origin.y + 2), 0xFFFFFFu) << "the renderer's white background";

    // The handler lets go before its parent window is destroyed, and the library holding its code
    // is closed last.
    EXPECT_EQ(handler->Unload(), S_OK);
    handler->Release();
    // The name hook is process-wide and would otherwise stay in force for later tests.
    hvn::win::SetProcessImageNameForTesting(nullptr);
    DestroyWindow(dialog);
    ::dlclose(library);
}

} // namespace
