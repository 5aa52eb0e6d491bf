// The preview handler loaded by name as a host loads it, over windows, a running object
// table, a process name and a registry of the test's own.
#include <dlfcn.h>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/Automation.h"
#include "platform/com/ComCounted.h"
#include "platform/com/ComServer.h"
#include "platform/com/PreviewHandler.h"
#include "platform/com/ShellExtensions.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/Process.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "previewhandler/CorvanPreview.h"
#include "previewipc/CorvanPreviewIPC.h"

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using ServerFn = HRESULT (*)();
using InstallFn = HRESULT (*)(BOOL, const wchar_t*);

// The program's side as the handler sees it: records every call.
class RecordingPreviewServer final : public hvn::com::Counted<ICorvanPreviewIPC, IID_ICorvanPreviewIPC> {
public:
    // The BSTR belongs to the caller, so its text is stored as a std::wstring that a test can
    // still compare after the call. The call draws nothing and always succeeds.
    HRESULT CreatePreview(HWND parent, BSTR path) override
    {
        created.push_back({parent, hvn::com::BstrToWide(path)});
        return S_OK;
    }
    HRESULT SetPreviewRect(int x, int y, int width, int height) override
    {
        // The four numbers go into the RECT in call order, so right and bottom hold the width and
        // height. A 200 by 150 area at the origin is recorded as {0, 0, 200, 150}, which is also
        // its plain rectangle.
        moved.push_back(RECT{x, y, width, height});
        return S_OK;
    }
    struct Creation {
        HWND parent;
        std::wstring path;
    };
    // One entry per CreatePreview call, in order. The tests use the size to tell a repeated
    // preview from a refused one.
    std::vector<Creation> created;
    std::vector<RECT> moved; // x, y, width, height
};

// Something in the table that is no preview server.
class OtherObject final : public hvn::com::Counted<IStream, IID_IStream> {
public:
    // No test needs a working stream. The class is there to be an object whose QueryInterface does
    // not know ICorvanPreviewIPC, so its methods all refuse.
    HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

// A window class must name a procedure. This one adds nothing to the default, so what the tests
// observe comes from the handler and the window system.
LRESULT PaneTestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Compares four plain numbers, so it serves window rectangles as well as the x, y, width, height
// records of the server.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// GW_CHILD gives the topmost child, or null if there is none. It does not check that the child is
// alone; a test that cares also looks for a next sibling.
HWND OnlyChild(HWND parent)
{
    return GetWindow(parent, GW_CHILD);
}

// Fixture for the handler itself: COM, the loaded library, a host window with a pane in it, and a
// process name that passes for the program. The running object table stays without a server until
// a test calls RegisterServer.
class PreviewHandlerTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp early and skips the test body, but TearDown still runs. That is
    // why the fields start out null and TearDown tests them before use.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, 0)));
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test.
        // RTLD_LOCAL keeps the library's symbols to itself, so the entry points are reached by
        // name through dlsym.
        m_library = ::dlopen(CORVAN_PREVIEW_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        m_getClassObject = reinterpret_cast<GetClassObjectFn>(::dlsym(m_library, "DllGetClassObject"));
        m_canUnload = reinterpret_cast<ServerFn>(::dlsym(m_library, "DllCanUnloadNow"));
        ASSERT_TRUE(m_getClassObject && m_canUnload);

        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &PaneTestProc;
        wc.lpszClassName = L"PreviewHandlerTestPane";
        // The result is not looked at, because the class stays registered in the process and a
        // later test's SetUp registers the same name again. The check on both windows below is the
        // one that decides.
        RegisterClassExW(&wc);
        m_host = CreateWindowExW(0, L"PreviewHandlerTestPane", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                                 nullptr, nullptr, nullptr);
        // The pane sits at 10,10 in the host, so pane coordinates and host coordinates differ and
        // mixing them up would show in the rectangle checks.
        m_pane = CreateWindowExW(0, L"PreviewHandlerTestPane", L"", WS_CHILD | WS_VISIBLE, 10, 10, 400, 300, m_host,
                                 nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_host && m_pane);
        // The default is a name the handler accepts as the program. Tests about other hosts put
        // their own name over it.
        SetImageName(L"/opt/harrowgrove/Corvan.exe");
    }
    // Undoes SetUp from the outside in. The table entry goes before the server it points to, and
    // the windows go before the library, since a handler's window may still need code that lives
    // in it.
    void TearDown() override
    {
        // Zero means nothing is registered. A test that revokes its entry itself must set the
        // cookie back to 0, or the same entry would be revoked twice.
        if (m_cookie) {
            IRunningObjectTable* table = nullptr;
            GetRunningObjectTable(0, &table);
            table->Revoke(m_cookie);
            table->Release();
        }
        // Drops the reference that came with new in RegisterServer.
        if (m_server)
            m_server->Release();
        hvn::win::SetProcessImageNameForTesting(nullptr);
        // Destroying the host destroys its child windows too, so the pane needs no call of its
        // own.
        if (m_host)
            DestroyWindow(m_host);
        if (m_library)
            ::dlclose(m_library);
        CoUninitialize();
    }

    void SetImageName(const std::wstring& name)
    {
        // The lambda holds its own copy of the name, since it is called long after this function
        // has returned. It answers for this process only, which owns both test windows; an empty
        // name makes it report failure, as for a process whose name cannot be read.
        hvn::win::SetProcessImageNameForTesting([name](DWORD pid, std::wstring& image) {
            if (pid != GetCurrentProcessId() || name.empty())
                return false;
            image = name;
            return true;
        });
    }
    // Registers object (or a new recording server) as this process's preview server.
    void RegisterServer(IUnknown* object = nullptr)
    {
        // With no argument the fixture creates the server and owns it through m_server. An object
        // passed in stays the caller's to release, and m_server is left as it was.
        if (!object) {
            m_server = new RecordingPreviewServer;
            object = m_server;
        }
        IRunningObjectTable* table = nullptr;
        ASSERT_EQ(GetRunningObjectTable(0, &table), S_OK);
        IMoniker* name = nullptr;
        // The name is derived from the process id, so the entry is found only by a handler that
        // asks for the process owning the host window.
        const std::u16string item = hvn::win::WideToUtf16(PreviewMonikerItemName(GetCurrentProcessId()));
        ASSERT_EQ(CreateItemMoniker(u"!", item.c_str(), &name), S_OK);
        // Flags of 0 do not ask the table to keep the object alive, so whoever owns the object
        // holds a reference until the entry is revoked. EXPECT instead of ASSERT lets the two
        // releases below run even if this fails.
        EXPECT_EQ(table->Register(0, object, name, &m_cookie), S_OK);
        name->Release();
        table->Release();
    }
    // A new handler through the library's class object, as IPreviewHandler.
    IPreviewHandler* NewHandler()
    {
        IClassFactory* factory = nullptr;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a pointer. Callers therefore check the result for null themselves.
        EXPECT_EQ(m_getClassObject(CLSID_CorvanPreview, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        if (!factory)
            return nullptr;
        IPreviewHandler* handler = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPreviewHandler, reinterpret_cast<void**>(&handler)), S_OK);
        // The new handler does not depend on its factory. The caller gets one reference and must
        // release it before TearDown closes the library.
        factory->Release();
        return handler;
    }
    static RECT WindowRectIn(HWND window, HWND parent)
    {
        RECT r{};
        GetWindowRect(window, &r);
        // A null source window means screen coordinates. The RECT is passed as two points, its top
        // left and bottom right corners, and both are moved into the parent's client area.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    void* m_library = nullptr;
    GetClassObjectFn m_getClassObject = nullptr;
    ServerFn m_canUnload = nullptr;
    HWND m_host = nullptr;
    HWND m_pane = nullptr;
    // Owned by the fixture when RegisterServer created it. It stays null when a test registers an
    // object of its own.
    RecordingPreviewServer* m_server = nullptr;
    DWORD m_cookie = 0;
};

TEST_F(PreviewHandlerTest, AnswersItsFourInterfacesAndHoldsTheLibraryWhileItLives)
{
    EXPECT_EQ(m_canUnload(), S_OK);
    IPreviewHandler* handler = NewHandler();
    ASSERT_NE(handler, nullptr);
    // The factory has already been released in NewHandler, so it is the living handler that keeps
    // the library from being unloaded.
    EXPECT_EQ(m_canUnload(), S_FALSE);
    struct Case {
        const IID* iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {&IID_IUnknown, S_OK},           {&IID_IObjectWithSite, S_OK}, {&IID_IInitializeWithFile, S_OK},
        {&IID_IPreviewHandler, S_OK},    {&IID_IOleWindow, S_OK},      {&IID_IExtractImage, E_NOINTERFACE},
        {&IID_IClassFactory, E_NOINTERFACE}, {&IID_ICorvanPreviewIPC, E_NOINTERFACE},
    };
    IUnknown* identity = nullptr;
    ASSERT_EQ(handler->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    for (const Case& c : cases) {
        // A non-null start value proves that a refused QueryInterface writes null itself and does
        // not merely leave the variable alone.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(handler->QueryInterface(*c.iid, &object), c.expected) << c.iid->Data1;
        if (c.expected != S_OK) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        // COM identity rule: asking any interface of an object for IUnknown must give the same
        // pointer each time. Comparing the other interface pointers directly would prove nothing,
        // as they may differ.
        IUnknown* same = nullptr;
        static_cast<IUnknown*>(object)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&same));
        EXPECT_EQ(same, identity) << "one object behind every interface";
        same->Release();
        static_cast<IUnknown*>(object)->Release();
    }
    EXPECT_EQ(handler->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // With identity and handler released no reference is left, since the loop gave back each one
    // it took. Only then can the library report that it may be unloaded.
    identity->Release();
    handler->Release();
    EXPECT_EQ(m_canUnload(), S_OK);
}

TEST_F(PreviewHandlerTest, ClassObjectRefusesOtherClassesAndAggregationAndLocksTheLibrary)
{
    void* object = nullptr;
    // An interface id stands in for a class id here: a valid GUID that the library has no class
    // for.
    EXPECT_EQ(m_getClassObject(IID_IUnknown, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(m_getClassObject(CLSID_CorvanPreview, IID_IClassFactory, nullptr), E_POINTER);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(m_getClassObject(CLSID_CorvanPreview, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // Any non-null outer object asks for aggregation, and the factory is simply one at hand.
    IUnknown* outer = factory;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IExtractImage, &object), E_NOINTERFACE);
    // The factory is still held at this point, so the check also shows that a class object alone
    // does not keep the library loaded. LockServer does, until it is called with FALSE.
    EXPECT_EQ(m_canUnload(), S_OK) << "a refused instance is gone again";
    factory->LockServer(TRUE);
    EXPECT_EQ(m_canUnload(), S_FALSE);
    factory->LockServer(FALSE);
    EXPECT_EQ(m_canUnload(), S_OK);
    factory->Release();
}

TEST_F(PreviewHandlerTest, SiteIsHeldOnceAndAnsweredThroughItsOwnQueryInterface)
{
    IPreviewHandler* handler = NewHandler();
    ASSERT_NE(handler, nullptr);
    IObjectWithSite* withSite = nullptr;
    ASSERT_EQ(handler->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite)), S_OK);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(withSite->GetSite(IID_IUnknown, nullptr), E_POINTER);
    // Without a site the answer is E_FAIL, and the out pointer is cleared from its non-null start
    // value.
    EXPECT_EQ(withSite->GetSite(IID_IUnknown, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);

    auto* first = new RecordingPreviewServer;
    auto* second = new RecordingPreviewServer;
    EXPECT_EQ(withSite->SetSite(first), S_OK);
    EXPECT_EQ(withSite->SetSite(first), S_OK) << "the same site again takes no second reference";
    // AddRef returns the new count: one from new, one held by the handler and one from this call
    // make 3. A second reference from the repeated SetSite would make it 4.
    EXPECT_EQ(first->AddRef(), 3u);
    first->Release();
    // The handler passes the request on to the site's QueryInterface, so the caller receives a
    // reference of its own and has to release it. An interface the site lacks comes back as
    // E_NOINTERFACE.
    EXPECT_EQ(withSite->GetSite(IID_ICorvanPreviewIPC, &out), S_OK);
    EXPECT_EQ(out, static_cast<ICorvanPreviewIPC*>(first));
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(withSite->GetSite(IID_IStream, &out), E_NOINTERFACE);

    EXPECT_EQ(withSite->SetSite(second), S_OK);
    // Now 2 is one from new and one from this call, with nothing left from the handler.
    EXPECT_EQ(first->AddRef(), 2u) << "the old site is released";
    first->Release();
    EXPECT_EQ(withSite->SetSite(nullptr), S_OK);
    EXPECT_EQ(second->AddRef(), 2u);
    second->Release();
    // The site is set once more so that the handler dies while holding it, which tests the release
    // at its end.
    EXPECT_EQ(withSite->SetSite(second), S_OK);
    withSite->Release();
    handler->Release();
    EXPECT_EQ(second->AddRef(), 2u) << "the handler's end releases its site";
    // The first release takes back the counting AddRef above; the last two drop the references
    // from new and end both objects.
    second->Release();
    first->Release();
    second->Release();
}

TEST_F(PreviewHandlerTest, ArgumentsAndCallsBeforeAPreview)
{
    IPreviewHandler* handler = NewHandler();
    ASSERT_NE(handler, nullptr);
    IInitializeWithFile* init = nullptr;
    IOleWindow* oleWindow = nullptr;
    ASSERT_EQ(handler->QueryInterface(IID_IInitializeWithFile, reinterpret_cast<void**>(&init)), S_OK);
    ASSERT_EQ(handler->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&oleWindow)), S_OK);
    const RECT r{0, 0, 100, 80};
    // Starts non-null, so the null read below must have been written by GetWindow.
    HWND window = reinterpret_cast<HWND>(1);

    EXPECT_EQ(init->Initialize(nullptr, 0), E_INVALIDARG);
    // SetWindow needs both a window and a rectangle. Either one alone is turned down with S_FALSE,
    // which still counts as success in a SUCCEEDED test, so the exact value is compared.
    EXPECT_EQ(handler->SetWindow(nullptr, &r), S_FALSE);
    EXPECT_EQ(handler->SetWindow(m_pane, nullptr), S_FALSE);
    EXPECT_EQ(oleWindow->GetWindow(&window), S_OK);
    EXPECT_EQ(window, nullptr) << "a refused SetWindow changes nothing";
    EXPECT_EQ(oleWindow->GetWindow(nullptr), E_INVALIDARG);
    EXPECT_EQ(handler->SetRect(nullptr), E_INVALIDARG);
    // S_FALSE says that no window was resized. The rectangle is still remembered, as the test with
    // a server shows.
    EXPECT_EQ(handler->SetRect(&r), S_FALSE) << "no window yet";
    EXPECT_EQ(handler->SetFocus(), S_FALSE);
    EXPECT_EQ(handler->QueryFocus(nullptr), E_INVALIDARG);
    EXPECT_EQ(handler->TranslateAccelerator(nullptr), E_NOTIMPL);
    EXPECT_EQ(oleWindow->ContextSensitiveHelp(TRUE), E_NOTIMPL);
    EXPECT_EQ(handler->DoPreview(), S_FALSE) << "no parent";
    EXPECT_EQ(handler->Unload(), S_OK);

    EXPECT_EQ(handler->SetWindow(m_pane, &r), S_OK);
    EXPECT_EQ(oleWindow->GetWindow(&window), S_OK);
    // IOleWindow reports the pane that the host handed over, not the handler's own window, which
    // does not exist before DoPreview.
    EXPECT_EQ(window, m_pane);
    init->Release();
    oleWindow->Release();
    handler->Release();
}

TEST_F(PreviewHandlerTest, InTheProgramItHasTheServerDrawIntoItsWindowAndFollowItsSize)
{
    RegisterServer();
    IPreviewHandler* handler = NewHandler();
    ASSERT_NE(handler, nullptr);
    IInitializeWithFile* init = nullptr;
    ASSERT_EQ(handler->QueryInterface(IID_IInitializeWithFile, reinterpret_cast<void**>(&init)), S_OK);
    EXPECT_EQ(init->Initialize(L"/data/parts/bracket.corvan", 0), S_OK);
    // init and handler are interfaces of one object, so the path stays with the handler after this
    // release.
    init->Release();
    const RECT first{0, 0, 50, 40};
    // 220 - 20 gives a width of 200 and 180 - 30 a height of 150, the size the server is told
    // further down.
    const RECT later{20, 30, 220, 180};
    ASSERT_EQ(handler->SetWindow(m_pane, &first), S_OK);
    EXPECT_EQ(handler->SetRect(&later), S_FALSE) << "kept for the window to come";

    ASSERT_EQ(handler->DoPreview(), S_OK);
    HWND window = OnlyChild(m_pane);
    ASSERT_NE(window, nullptr);
    // The window is made with the rectangle from SetRect, which replaced the one given to
    // SetWindow.
    EXPECT_TRUE(SameRect(WindowRectIn(window, m_pane), later));
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              LONG(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    // ATL gives a window class without a name of its own a generated one starting with this
    // prefix. The rest can vary, so only the start is compared: rfind from position 0 can match
    // nowhere else.
    EXPECT_EQ(std::wstring(className).rfind(L"ATL:", 0), 0u) << hvn::win::WideToUtf8(className);
    ASSERT_EQ(m_server->created.size(), 1u);
    EXPECT_EQ(m_server->created[0].parent, window) << "the renderer goes inside the handler's window";
    EXPECT_EQ(m_server->created[0].path, L"/data/parts/bracket.corvan");
    // Guards the back() below, which must not be called on an empty vector.
    ASSERT_FALSE(m_server->moved.empty());
    // The renderer is a child of the handler's window, so its rectangle starts at 0,0 and not at
    // the window's place in the pane.
    EXPECT_TRUE(SameRect(m_server->moved.back(), RECT{0, 0, 200, 150}));

    EXPECT_EQ(handler->DoPreview(), S_FALSE) << "one window at a time";
    EXPECT_EQ(OnlyChild(m_pane), window);
    // A second window would be a sibling of the first, so having no next sibling shows that only
    // one exists.
    EXPECT_EQ(GetWindow(window, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(m_server->created.size(), 1u);

    // A new origin resizes the window; it does not move it.
    const RECT moved{100, 100, 400, 260};
    // The new size is 400 - 100 = 300 by 260 - 100 = 160. The window keeps its corner at 20,30 and
    // so ends at 320,190, and the server is sent the size alone.
    EXPECT_EQ(handler->SetRect(&moved), S_OK);
    EXPECT_TRUE(SameRect(WindowRectIn(window, m_pane), RECT{20, 30, 320, 190}));
    EXPECT_TRUE(SameRect(m_server->moved.back(), RECT{0, 0, 300, 160}));
    EXPECT_EQ(handler->SetFocus(), S_OK);
    HWND focus = nullptr;
    EXPECT_EQ(handler->QueryFocus(&focus), S_OK);
    EXPECT_EQ(focus, window);

    EXPECT_EQ(handler->Unload(), S_OK);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(handler->SetRect(&moved), S_FALSE);
    // No new Initialize is needed. The second CreatePreview shows that the path outlives Unload,
    // because without a file the server is not called for a preview.
    ASSERT_EQ(handler->DoPreview(), S_OK) << "after Unload a preview starts anew";
    EXPECT_EQ(m_server->created.size(), 2u);
    // Unload is left out on purpose here, so the window has to go with the last reference.
    handler->Release();
    EXPECT_EQ(OnlyChild(m_pane), nullptr) << "a handler released without Unload leaves no window";
}

TEST_F(PreviewHandlerTest, ANewPaneTakesTheWindowAtItsOwnSize)
{
    RegisterServer();
    IPreviewHandler* handler = NewHandler();
    ASSERT_NE(handler, nullptr);
    const RECT first{5, 5, 105, 85};
    ASSERT_EQ(handler->SetWindow(m_pane, &first), S_OK);
    ASSERT_EQ(handler->DoPreview(), S_OK);
    HWND window = OnlyChild(m_pane);
    ASSERT_NE(window, nullptr);
    HWND other = CreateWindowExW(0, L"PreviewHandlerTestPane", L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, m_host,
                                 nullptr, nullptr, nullptr);
    const RECT second{40, 40, 240, 140};
    // A live window moves to the new parent instead of being made again. The size of 200 by 100
    // comes from the new rectangle but the old corner 5,5 stays, which gives {5, 5, 205, 105}.
    EXPECT_EQ(handler->SetWindow(other, &second), S_OK);
    EXPECT_EQ(GetParent(window), other);
    EXPECT_EQ(OnlyChild(m_pane), nullptr);
    EXPECT_TRUE(SameRect(WindowRectIn(window, other), RECT{5, 5, 205, 105})) << "resized, not moved";
    EXPECT_TRUE(SameRect(m_server->moved.back(), RECT{0, 0, 200, 100}));
    HWND parent = nullptr;
    IOleWindow* oleWindow = nullptr;
    ASSERT_EQ(handler->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&oleWindow)), S_OK);
    EXPECT_EQ(oleWindow->GetWindow(&parent), S_OK);
    EXPECT_EQ(parent, other);
    oleWindow->Release();
    EXPECT_EQ(handler->Unload(), S_OK);
    handler->Release();
}

TEST_F(PreviewHandlerTest, WithoutAFileTheWindowStaysBlank)
{
    RegisterServer();
    IPreviewHandler* handler = NewHandler();
    ASSERT_NE(handler, nullptr);
    const RECT r{0, 0, 120, 90};
    ASSERT_EQ(handler->SetWindow(m_pane, &r), S_OK);
    ASSERT_EQ(handler->DoPreview(), S_OK);
    EXPECT_NE(OnlyChild(m_pane), nullptr);
    // The window is still made without a path, but the server is never asked to draw into it.
    EXPECT_TRUE(m_server->created.empty());
    // The host may take its pane down first.
    DestroyWindow(m_pane);
    m_pane = nullptr;
    // The handler's window was a child of the pane and was destroyed with it. The handler has to
    // notice this, and Unload must still succeed with no window left to destroy.
    EXPECT_EQ(handler->SetFocus(), S_FALSE);
    EXPECT_EQ(handler->Unload(), S_OK);
    handler->Release();
}

TEST_F(PreviewHandlerTest, OtherHostsGetNoWindow)
{
    struct Case {
        const char* what;
        std::wstring image; // empty: the name cannot be read
        bool server;        // a preview server is registered
        bool program;       // the host is the program: a window is made
    };
    // The word is looked for in the file name without folder and extension, in any letter case,
    // anywhere in the name and with either kind of slash. Keep the case without a server last:
    // m_server stays set after the entry is revoked, so a later case would not register one again.
    const Case cases[] = {
        {"file manager", L"/usr/bin/nautilus", true, false},
        {"program, upper case", L"C:\\Program Files\\Harrowgrove\\CORVAN.EXE", true, true},
        {"program, no extension", L"/opt/corvan/bin/corvan", true, true},
        {"the word inside a longer name", L"/usr/lib/xcorvanview.bin", true, true},
        {"the word only in a folder", L"/home/corvan/bin/dolphin", true, false},
        {"the word only in the extension", L"/usr/bin/viewer.corvan", true, false},
        {"name unreadable", L"", true, false},
        {"program without a server", L"/opt/corvan/Corvan", false, false},
    };
    for (const Case& c : cases) {
        SetImageName(c.image);
        // The server is registered once and shared by the cases that follow.
        if (c.server && !m_server)
            RegisterServer();
        if (!c.server && m_cookie) {
            IRunningObjectTable* table = nullptr;
            GetRunningObjectTable(0, &table);
            table->Revoke(m_cookie);
            table->Release();
            // Tells TearDown that nothing is left to revoke. The server object itself is still
            // released there.
            m_cookie = 0;
        }
        // Each case gets a fresh handler, so no answer about an earlier host can carry over.
        IPreviewHandler* handler = NewHandler();
        ASSERT_NE(handler, nullptr);
        const RECT r{0, 0, 80, 60};
        ASSERT_EQ(handler->SetWindow(m_pane, &r), S_OK);
        EXPECT_EQ(handler->DoPreview(), c.program ? S_OK : S_FALSE) << c.what;
        EXPECT_EQ(OnlyChild(m_pane) != nullptr, c.program) << c.what;
        handler->Unload();
        handler->Release();
    }
}

TEST_F(PreviewHandlerTest, AnObjectThatIsNoPreviewServerOrAPaneWithoutHostShowsNothing)
{
    // RegisterServer does not take this object over, so the test keeps the reference and has to
    // clean up at the end.
    auto* other = new OtherObject;
    RegisterServer(other);
    IPreviewHandler* handler = NewHandler();
    ASSERT_NE(handler, nullptr);
    const RECT r{0, 0, 80, 60};
    ASSERT_EQ(handler->SetWindow(m_pane, &r), S_OK);
    EXPECT_EQ(handler->DoPreview(), S_FALSE);
    EXPECT_EQ(OnlyChild(m_pane), nullptr);
    // A top-level pane has no host window to ask about.
    ASSERT_EQ(handler->SetWindow(m_host, &r), S_OK);
    // m_host has no parent, so the refusal no longer depends on what the table holds.
    EXPECT_EQ(handler->DoPreview(), S_FALSE);
    handler->Release();
    IRunningObjectTable* table = nullptr;
    GetRunningObjectTable(0, &table);
    table->Revoke(m_cookie);
    table->Release();
    // The entry is revoked before the object is released, and the cookie is cleared because
    // TearDown would otherwise revoke it again.
    m_cookie = 0;
    other->Release();
}

// ---- registration --------------------------------------------------------------------------

const wchar_t* const kHandlerClass = L"CLSID\\{E8ECB196-89E7-4FC8-A516-032A63FB8108}";
// A key shared by all preview handlers, where each one is a value named by its class id.
// Unregistering may take away the value but not the key.
const wchar_t* const kHandlerList = L"Software\\Microsoft\\Windows\\CurrentVersion\\PreviewHandlers";
// The same id as at the end of kHandlerClass; the two must change together. It serves as a value
// name in the handler list and as the default value under the file types.
const wchar_t* const kClassText = L"{E8ECB196-89E7-4FC8-A516-032A63FB8108}";
// The subkey of ShellEx is the interface id of IPreviewHandler, under which the shell looks for
// the handler of an extension.
const wchar_t* const kProjectSlot = L".corvan\\ShellEx\\{8895b1c6-b41f-4c1c-a562-0d564250836f}";
const wchar_t* const kStlSlot = L".stl\\ShellEx\\{8895b1c6-b41f-4c1c-a562-0d564250836f}";

// Fixture for the registration entry points. It needs neither COM nor windows, only the library
// and a registry kept in a temporary folder.
class PreviewRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        // The old folder is read before it is replaced, so that TearDown can put it back. The
        // switch comes before the library is loaded, so no write can reach another registry.
        m_previousRegistry = hvn::win::RegistryFolder();
        hvn::win::SetRegistryFolder(m_temp.Path());
        m_library = ::dlopen(CORVAN_PREVIEW_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        m_register = reinterpret_cast<ServerFn>(::dlsym(m_library, "DllRegisterServer"));
        m_unregister = reinterpret_cast<ServerFn>(::dlsym(m_library, "DllUnregisterServer"));
        m_install = reinterpret_cast<InstallFn>(::dlsym(m_library, "DllInstall"));
        ASSERT_TRUE(m_register && m_unregister && m_install);
    }
    void TearDown() override
    {
        // Lifted in every case, since the denial is set for the whole process and would otherwise
        // reach the next test.
        hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, false);
        if (m_library)
            ::dlclose(m_library);
        hvn::win::SetRegistryFolder(m_previousRegistry);
    }
    static bool Has(HKEY root, const std::wstring& key)
    {
        HKEY k = nullptr;
        // Only the key has to exist. One without any values counts as present, which is what the
        // marker key and the shared parent keys need.
        if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
            return false;
        RegCloseKey(k);
        return true;
    }
    static std::wstring Text(HKEY root, const std::wstring& key, const wchar_t* name = nullptr)
    {
        // The marker remains when the value cannot be read, so an absent value differs from an
        // empty one. DllSurrogate, for example, must exist and be empty. A null name reads the
        // key's default value.
        std::wstring text = L"<none>";
        hvn::win::ReadRegistryString(root, key.c_str(), name, text);
        return text;
    }
    static std::string RealPath(const std::wstring& path)
    {
        // Given a null buffer, realpath allocates the result, which is freed below. A path that
        // cannot be resolved becomes an empty string.
        char* real = ::realpath(hvn::win::WideToUtf8(path).c_str(), nullptr);
        const std::string result = real ? real : "";
        ::free(real);
        return result;
    }

    testsupport::TempFolder m_temp{"corvan-previewreg-"};
    std::string m_previousRegistry;
    void* m_library = nullptr;
    ServerFn m_register = nullptr;
    ServerFn m_unregister = nullptr;
    InstallFn m_install = nullptr;
};

TEST_F(PreviewRegistrationTest, RegistersClassProgIdsFileTypesAndTheListEntryAndRemovesThemAgain)
{
    ASSERT_EQ(m_register(), S_OK);
    const std::wstring clsid = kHandlerClass;
    const std::wstring module = Text(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32");
    // The library may register itself under another spelling of its path than the one it was
    // loaded by, so both are resolved before they are compared.
    EXPECT_EQ(RealPath(module), RealPath(hvn::win::Utf8ToWide(CORVAN_PREVIEW_LIBRARY)));
    struct Expect {
        HKEY root;
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
    };
    // The class's AppID value is the id of the Windows preview host process, not the library's own
    // AppID listed above it. DisplayName repeats the module path exactly as registered, so it is
    // built from the value read back.
    const Expect expected[] = {
        {HKEY_LOCAL_MACHINE, kHandlerList, kClassText, L"Harrowgrove Corvan Preview"},
        {HKEY_CLASSES_ROOT, L"AppID\\{D46A0BF1-BC13-4AFA-B7DD-1ECB52E152B7}", nullptr, L"CorvanPreviewHandler"},
        {HKEY_CLASSES_ROOT, L"AppID\\CorvanPreviewHandler.dll", L"AppID", L"{D46A0BF1-BC13-4AFA-B7DD-1ECB52E152B7}"},
        {HKEY_CLASSES_ROOT, L"AppID\\CorvanPreviewHandler.dll", L"DllSurrogate", L""},
        {HKEY_CLASSES_ROOT, L"CorvanPreviewHandler.CorvanPreview.1", nullptr, L"CorvanPreview Class"},
        {HKEY_CLASSES_ROOT, L"CorvanPreviewHandler.CorvanPreview.1\\CLSID", nullptr, kClassText},
        {HKEY_CLASSES_ROOT, L"CorvanPreviewHandler.CorvanPreview\\CurVer", nullptr,
         L"CorvanPreviewHandler.CorvanPreview.1"},
        {HKEY_CLASSES_ROOT, clsid, nullptr, L"CorvanPreview Class"},
        {HKEY_CLASSES_ROOT, clsid, L"AppID", L"{6d2b5079-2f0b-48dd-ab7f-97cec514d30b}"},
        {HKEY_CLASSES_ROOT, clsid, L"DisplayName", L"@" + module + L",-101"},
        {HKEY_CLASSES_ROOT, clsid + L"\\ProgID", nullptr, L"CorvanPreviewHandler.CorvanPreview.1"},
        {HKEY_CLASSES_ROOT, clsid + L"\\VersionIndependentProgID", nullptr, L"CorvanPreviewHandler.CorvanPreview"},
        {HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {HKEY_CLASSES_ROOT, clsid + L"\\TypeLib", nullptr, L"{7D4764AF-6AB7-4145-8128-BAD4D0E2D513}"},
        {HKEY_CLASSES_ROOT, kProjectSlot, nullptr, kClassText},
        {HKEY_CLASSES_ROOT, kStlSlot, nullptr, kClassText},
        {HKEY_CLASSES_ROOT, L"TypeLib\\{7D4764AF-6AB7-4145-8128-BAD4D0E2D513}\\1.0", nullptr,
         L"CorvanPreviewHandlerLib"},
        {HKEY_CLASSES_ROOT, L"Interface\\{90B7739D-8BF1-4D49-8DDD-169FC5E01638}\\ProxyStubClsid32", nullptr,
         L"{00020424-0000-0000-C000-000000000046}"},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(Text(e.root, e.key, e.name), e.value) << hvn::win::WideToUtf8(e.key);
    // A marker key without a value, so only its existence can be checked.
    EXPECT_TRUE(Has(HKEY_CLASSES_ROOT, clsid + L"\\Programmable"));

    ASSERT_EQ(m_unregister(), S_OK);
    for (const wchar_t* gone : {kHandlerClass, kProjectSlot, kStlSlot, L"CorvanPreviewHandler.CorvanPreview.1",
                                L"CorvanPreviewHandler.CorvanPreview", L"AppID\\CorvanPreviewHandler.dll",
                                L"TypeLib\\{7D4764AF-6AB7-4145-8128-BAD4D0E2D513}"})
        EXPECT_FALSE(Has(HKEY_CLASSES_ROOT, gone)) << hvn::win::WideToUtf8(gone);
    // Other programs keep entries below these keys, so unregistering has to stop at the handler's
    // own subkeys.
    for (const wchar_t* parent : {L".corvan\\ShellEx", L".stl\\ShellEx", L"AppID", L"CLSID"})
        EXPECT_TRUE(Has(HKEY_CLASSES_ROOT, parent)) << hvn::win::WideToUtf8(parent);
    EXPECT_TRUE(Has(HKEY_LOCAL_MACHINE, kHandlerList));
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kHandlerList, kClassText), L"<none>");
    EXPECT_EQ(m_unregister(), S_OK) << "nothing left to remove is no failure";
}

TEST_F(PreviewRegistrationTest, WithoutRightsOnTheMachineNothingIsWritten)
{
    // The handler list lies under the machine root, so a registration for all users cannot be
    // completed without this right.
    hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, true);
    EXPECT_EQ(m_register(), E_ACCESSDENIED);
    EXPECT_EQ(m_install(TRUE, nullptr), E_ACCESSDENIED);
    // A refusal must not leave half a registration behind: neither the class nor the file type may
    // be there when the list entry could not be written.
    EXPECT_FALSE(Has(HKEY_CLASSES_ROOT, kHandlerClass));
    EXPECT_FALSE(Has(HKEY_CLASSES_ROOT, kProjectSlot));
    EXPECT_FALSE(Has(HKEY_LOCAL_MACHINE, kHandlerList));
}

TEST_F(PreviewRegistrationTest, PerUserInstallWritesTheUsersClassesAndList)
{
    // The machine root stays closed for the whole test, so success shows that the per-user path
    // writes nothing there that it depends on.
    hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, true);
    ASSERT_EQ(m_install(TRUE, L"User"), S_OK);
    // The user's own part of the class registry lies under Software\Classes, so the keys that
    // otherwise go to the classes root get this prefix.
    const std::wstring mine = std::wstring(L"Software\\Classes\\") + kHandlerClass;
    EXPECT_EQ(Text(HKEY_CURRENT_USER, mine + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, std::wstring(L"Software\\Classes\\") + kStlSlot), kClassText);
    EXPECT_EQ(Text(HKEY_CURRENT_USER, kHandlerList, kClassText), L"Harrowgrove Corvan Preview");
    // The plain call goes back to the machine-wide registration and is refused again, so the user
    // mode must be reset when DllInstall returns.
    EXPECT_EQ(m_register(), E_ACCESSDENIED) << "the mode held for that call only";
    // Spelled in capitals this time: the mode word is matched without regard to case.
    ASSERT_EQ(m_install(FALSE, L"USER"), S_OK);
    EXPECT_FALSE(Has(HKEY_CURRENT_USER, mine));
    // As in the machine-wide case, the shared parent key survives and only the handler's own
    // entries go.
    EXPECT_TRUE(Has(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID"));
    EXPECT_EQ(Text(HKEY_CURRENT_USER, kHandlerList, kClassText), L"<none>");
}

} // namespace
