/*
 * Drives the preview server through COM as its client would and looks at the windows that result.
 * A registration object puts the server into the running object table under a name made from the
 * process id; PreviewPaneClient looks that name up and asks for previews, which appear as a
 * renderer window inside the fixture's pane. An STL part is drawn as a bitmap by that window
 * itself, while a project goes to a child window in a centred square. The registration must exist
 * before a client connects, and a window must be painted before its pixels are read.
 */
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "model/exchange/CWndSAXPreview.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Window.h"
#include "shell/external/PreviewRendererServer.h"

namespace {

// Stands in for the shell's preview handler: finds the server of a process in the running
// object table by name and drives it as the handler does.
class PreviewPaneClient {
public:
    // The pointer is null when Connect was not called or failed. Clients are declared after the
    // registration in the tests, so they give back their reference before it goes.
    ~PreviewPaneClient()
    {
        if (m_server)
            m_server->Release();
    }
    // On success the client owns one reference to the server. When no object has the name, the
    // table's own error is returned and the pointer stays null.
    HRESULT Connect(DWORD processId)
    {
        IRunningObjectTable* table = nullptr;
        HRESULT hr = GetRunningObjectTable(0, &table);
        if (FAILED(hr))
            return hr;
        // The name is spelled out here and not taken from PreviewMonikerItemName, so a change on
        // the server's side alone makes the connection fail.
        const std::u16string item = hvn::win::WideToUtf16(std::to_wstring(processId) + L"CorvanPreviewHandlerMoniker");
        IMoniker* name = nullptr;
        CreateItemMoniker(u"!", item.c_str(), &name);
        IUnknown* object = nullptr;
        hr = table->GetObject(name, &object);
        // Both are released before the result is looked at, so the early return has nothing left
        // to free.
        name->Release();
        table->Release();
        if (FAILED(hr))
            return hr;
        // QueryInterface adds a reference of its own, which is why the general pointer can be
        // released straight after it, whatever the result.
        hr = object->QueryInterface(IID_ICorvanPreviewIPC, reinterpret_cast<void**>(&m_server));
        object->Release();
        return hr;
    }
    // Needs a successful Connect first. The string belongs to the caller and is freed here once
    // the call is back.
    HRESULT Show(HWND pane, const std::wstring& path)
    {
        BSTR text = hvn::com::AllocBstr(path);
        const HRESULT hr = m_server->CreatePreview(pane, text);
        SysFreeString(text);
        return hr;
    }
    HRESULT Resize(const RECT& r) { return m_server->SetPreviewRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
    // Lent without an added reference: it is valid only as long as this client lives.
    ICorvanPreviewIPC* Server() const { return m_server; }

private:
    ICorvanPreviewIPC* m_server = nullptr;
};

// Reads what the last paint left in the window's surface, so callers run UpdateWindow first. The
// old object is selected back before the device context is deleted, so that the surface is not
// still held by it.
COLORREF SurfacePixel(HWND hwnd, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, hvn::win::GetClientSurface(hwnd));
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

// A binary STL tetrahedron of about 40 mm.
void WriteTetrahedron(const std::string& path)
{
    const float p[4][3] = {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}, {0, 0, 40}};
    // Corners run anticlockwise seen from outside. For {0, 2, 1} the edges (0, 40, 0) and (40, 0,
    // 0) have a cross product along -z, which points out of the bottom.
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    out.write(header, 80);
    const uint32_t count = 4;
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& f : faces) {
        // The normals are left zero, so the outward direction is carried by the corner order
        // alone.
        const float normal[3] = {0, 0, 0};
        out.write(reinterpret_cast<const char*>(normal), 12);
        for (int corner : f)
            out.write(reinterpret_cast<const char*>(p[corner]), 12);
        // Closes the 50-byte record: 12 for the normal, 36 for three corners and 2 here. Four of
        // them after the 84-byte start make a file of 284 bytes.
        const uint16_t attribute = 0;
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
}

class PreviewServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected positions and pixels in the tests below are worked out from this 300 by 200
        // pane.
        ASSERT_TRUE(m_pane.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 1));
    }
    void TearDown() override { m_pane.DestroyWindow(); }

    std::wstring WPath(const std::string& name) const { return hvn::win::Utf8ToWide(m_dir.File(name)); }

    testsupport::TempFolder m_dir;
    CWnd m_pane;
};

TEST_F(PreviewServer, RegistersUnderProcessIdAndLeavesTheTableAtExit)
{
    EXPECT_EQ(PreviewMonikerItemName(4242), L"4242CorvanPreviewHandlerMoniker");
    EXPECT_NE(PreviewMonikerItemName(4242), PreviewMonikerItemName(4243)) << "two programs, two names";

    // The tests compare with the count found at the start, so entries others may have in the table
    // do not matter.
    const size_t before = hvn::com::RunningObjectCount();
    {
        PreviewServerRegistration registration;
        EXPECT_TRUE(SUCCEEDED(registration.GetInitResult()));
        ASSERT_NE(registration.GetObject(), nullptr);
        EXPECT_NE(registration.GetCookie(), 0u);
        // The constructor has already registered the object. The second attempt must be refused
        // without adding an entry, which the count on the next line confirms.
        EXPECT_EQ(registration.Register(), E_UNEXPECTED) << "registered once";
        EXPECT_EQ(hvn::com::RunningObjectCount(), before + 1);

        PreviewPaneClient client;
        ASSERT_EQ(client.Connect(GetCurrentProcessId()), S_OK);
        // Within one process the table hands out the object itself, so the pointers can be
        // compared directly.
        EXPECT_EQ(client.Server(), static_cast<ICorvanPreviewIPC*>(registration.GetObject()));
        PreviewPaneClient stranger;
        EXPECT_EQ(stranger.Connect(GetCurrentProcessId() + 1), MK_E_UNAVAILABLE);
    }
    EXPECT_EQ(hvn::com::RunningObjectCount(), before);
    EXPECT_FALSE(hvn::com::IsComInitialized()) << "the registration's initialisation is undone";
    // COM is no longer initialised in this thread once the registration is gone, and the late
    // client needs it to reach the table at all.
    CoInitialize(nullptr);
    PreviewPaneClient late;
    EXPECT_EQ(late.Connect(GetCurrentProcessId()), MK_E_UNAVAILABLE);
    CoUninitialize();
}

TEST_F(PreviewServer, ChecksWhatTheClientSendsAndKeepsOneRendererWindow)
{
    PreviewServerRegistration registration;
    PreviewPaneClient client;
    ASSERT_EQ(client.Connect(GetCurrentProcessId()), S_OK);
    ICorvanPreviewIPC* server = client.Server();
    EXPECT_EQ(server->SetPreviewRect(0, 0, 10, 10), E_UNEXPECTED) << "no window yet";

    BSTR path = hvn::com::AllocBstr(WPath("a.corvan"));
    // Six characters with a zero in the middle. A BSTR carries its length, so the server can see
    // all six, while code that stops at the zero would read only "a.".
    const char16_t nulInside[] = {u'a', u'.', 0, u's', u't', u'l'};
    BSTR withNul = SysAllocStringLen(nulInside, 6);
    // With a null source the characters are left unset, hence the loop that fills them.
    BSTR tooLong = SysAllocStringLen(nullptr, 40000);
    for (UINT i = 0; i < 40000; ++i)
        tooLong[i] = u'x';
    struct Case {
        const char* name;
        HWND parent;
        BSTR path;
        HRESULT hr;
    };
    // Each case has exactly one bad argument, so the result can only come from that one. A missing
    // path has an error code of its own.
    const Case cases[] = {
        {"null parent", nullptr, path, E_INVALIDARG},
        {"not a window", reinterpret_cast<HWND>(0x1234), path, E_INVALIDARG},
        {"null path", m_pane.m_hWnd, nullptr, E_UNEXPECTED},
        {"nul inside the path", m_pane.m_hWnd, withNul, E_INVALIDARG},
        {"path past any file name", m_pane.m_hWnd, tooLong, E_INVALIDARG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server->CreatePreview(c.parent, c.path), c.hr) << c.name;
    EXPECT_EQ(server->SetPreviewRect(0, 0, 10, 10), E_UNEXPECTED) << "refused calls make no window";

    ASSERT_EQ(server->CreatePreview(m_pane.m_hWnd, path), S_OK);
    CPreviewRendererWnd* first = registration.GetObject()->GetRendererWindow();
    ASSERT_NE(first, nullptr);
    // The handle is kept because the next preview destroys the window behind the pointer; IsWindow
    // can still be asked about a handle that has gone.
    const HWND firstWindow = first->m_hWnd;
    RECT r{};
    ::GetWindowRect(firstWindow, &r);
    EXPECT_EQ(r.right - r.left, 300) << "covers the pane";
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_TRUE(::IsWindowVisible(firstWindow));

    ASSERT_EQ(server->CreatePreview(m_pane.m_hWnd, path), S_OK);
    EXPECT_FALSE(::IsWindow(firstWindow)) << "the second preview replaces the first window";
    int children = 0;
    for (HWND c = ::GetWindow(m_pane.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        ++children;
    EXPECT_EQ(children, 1);

    struct Move {
        RECT r;
        HRESULT hr;
    };
    // The accepted move comes first, so any refused one that took effect would show in the final
    // size. The others have a width of -5, a height near the 32-bit limit and a left edge far off
    // the screen.
    const Move moves[] = {
        {{10, 20, 110, 70}, S_OK},
        {{0, 0, -5, 10}, E_INVALIDARG},
        {{0, 0, 10, 0x7FFFFFF0}, E_INVALIDARG},
        {{-40000, 0, 10, 10}, E_INVALIDARG},
    };
    for (const Move& m : moves) {
        const RECT& q = m.r;
        // The call takes a width and a height, not the far corner: {10, 20, 110, 70} is sent as
        // 100 by 50, the size read back below.
        EXPECT_EQ(server->SetPreviewRect(q.left, q.top, q.right - q.left, q.bottom - q.top), m.hr) << q.left;
    }
    RECT area{};
    ::GetClientRect(registration.GetObject()->GetRendererWindow()->m_hWnd, &area);
    EXPECT_EQ(area.right, 100) << "the valid move took effect, the refused ones did not";
    EXPECT_EQ(area.bottom, 50);
    SysFreeString(path);
    SysFreeString(withNul);
    SysFreeString(tooLong);
}

TEST_F(PreviewServer, RendersStlInAnyLetterCaseAndShowsProjectsThroughTheProjectWindow)
{
    WriteTetrahedron(m_dir.File("part.STL"));
    PreviewServerRegistration registration;
    PreviewPaneClient client;
    ASSERT_EQ(client.Connect(GetCurrentProcessId()), S_OK);
    ASSERT_EQ(client.Show(m_pane.m_hWnd, WPath("part.STL")), S_OK);
    CPreviewRendererWnd* wnd = registration.GetObject()->GetRendererWindow();
    // Forces the paint now instead of waiting for the message loop, which the test does not run.
    wnd->UpdateWindow();
    ASSERT_TRUE(wnd->HasBitmap());
    EXPECT_FALSE(wnd->GetProjectPreview()->IsWindowVisible());
    // The picture fills the centred 100-pixel square: (100, 50)-(200, 150).
    EXPECT_EQ(SurfacePixel(wnd->m_hWnd, 5, 5), RGB(255, 255, 255)) << "white background";
    EXPECT_EQ(SurfacePixel(wnd->m_hWnd, 250, 100), RGB(255, 255, 255));
    bool shaded = false;
    // Every second pixel is enough for a part of this size, and the search ends at the first one
    // that is not white.
    for (int y = 50; y < 150 && !shaded; y += 2)
        for (int x = 100; x < 200 && !shaded; x += 2)
            shaded = SurfacePixel(wnd->m_hWnd, x, y) != RGB(255, 255, 255);
    EXPECT_TRUE(shaded) << "the part is drawn inside the square";

    // Files that cannot be drawn leave the window white with the empty project window shown;
    // a pipe named like a part is never opened (it would block).
    ASSERT_EQ(::mkfifo(m_dir.File("pipe.stl").c_str(), 0600), 0);
    std::ofstream(m_dir.File("text.stl")) << "not a mesh at all";
    for (const char* name : {"missing.stl", "pipe.stl", "text.stl"}) {
        ASSERT_EQ(client.Show(m_pane.m_hWnd, WPath(name)), S_OK) << name;
        // Fetched anew in each round, because every preview replaces the renderer window and
        // earlier pointers no longer hold.
        CPreviewRendererWnd* empty = registration.GetObject()->GetRendererWindow();
        empty->UpdateWindow();
        EXPECT_FALSE(empty->HasBitmap()) << name;
        EXPECT_TRUE(empty->GetProjectPreview()->IsWindowVisible()) << name;
        EXPECT_EQ(SurfacePixel(empty->m_hWnd, 5, 5), RGB(255, 255, 255)) << name;
    }

    // Nor is a pipe named like a project: the project window is not given it to read.
    ASSERT_EQ(::mkfifo(m_dir.File("pipe.corvan").c_str(), 0600), 0);
    ASSERT_EQ(client.Show(m_pane.m_hWnd, WPath("pipe.corvan")), S_OK);
    CPreviewRendererWnd* piped = registration.GetObject()->GetRendererWindow();
    piped->UpdateWindow();
    // Has to stop the test here if it fails: painting a project window that was given the pipe
    // could wait forever for a writer.
    ASSERT_EQ(piped->GetProjectPreview()->GetFile(), L"");
    piped->GetProjectPreview()->UpdateWindow();
    EXPECT_TRUE(piped->GetProjectPreview()->IsWindowVisible());

    // No such file is written, so this checks only that the path is handed on, with the extension
    // recognised in capitals.
    ASSERT_EQ(client.Show(m_pane.m_hWnd, WPath("plan.CORVAN")), S_OK);
    CPreviewRendererWnd* project = registration.GetObject()->GetRendererWindow();
    project->UpdateWindow();
    CWndSAXPreview* child = project->GetProjectPreview();
    EXPECT_EQ(child->GetFile(), WPath("plan.CORVAN"));
    EXPECT_TRUE(child->IsWindowVisible());
    EXPECT_EQ(child->GetDlgCtrlID(), 65535);
    // The child's rectangle comes in screen coordinates, so its two corners are converted one at a
    // time into those of the renderer window.
    RECT square{};
    ::GetWindowRect(child->m_hWnd, &square);
    ::ScreenToClient(project->m_hWnd, reinterpret_cast<POINT*>(&square.left));
    ::ScreenToClient(project->m_hWnd, reinterpret_cast<POINT*>(&square.right));
    // The square has a side of 128 here: (300 - 128) / 2 = 86 and (200 - 128) / 2 = 36, and the
    // far edges lie 128 further on.
    EXPECT_EQ(square.left, 86);
    EXPECT_EQ(square.top, 36);
    EXPECT_EQ(square.right, 214);
    EXPECT_EQ(square.bottom, 164);
}

TEST(PreviewSquare, CentresTheSquareOrFallsBackToTheClientWidth)
{
    struct Case {
        int side;
        RECT client;
        RECT expected;
    };
    // The inset is half the excess, rounded down, and is taken off both sides. For 129 by 131 it
    // is 0 and 1, which leaves a side of 129. If the client is smaller than the side in either
    // direction, its width becomes the side: 150 by 60 gives a top of (60 - 150) / 2 = -45.
    const Case cases[] = {
        {100, {0, 0, 90, 200}, {0, 55, 90, 145}},
        {128, {0, 0, 300, 200}, {86, 36, 214, 164}},
        {128, {0, 0, 129, 131}, {0, 1, 129, 130}}, // odd excess: one pixel more
        {100, {10, 20, 110, 120}, {10, 20, 110, 120}},
        {100, {0, 0, 150, 60}, {0, -45, 150, 105}}, // wider than high and too low: past the area
    };
    for (const Case& c : cases) {
        const RECT r = PreviewSquareRect(c.side, c.client);
        EXPECT_EQ(r.left, c.expected.left) << c.side << " " << c.client.right;
        EXPECT_EQ(r.top, c.expected.top) << c.side << " " << c.client.right;
        EXPECT_EQ(r.right, c.expected.right) << c.side << " " << c.client.right;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.side << " " << c.client.right;
    }
}

} // namespace
