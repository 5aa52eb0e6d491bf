/*
 * Takes a preview request from the shell to a server object registered for the host's process.
 * Initialize stores the path and SetWindow the parent and rectangle; DoPreview then looks up the
 * server, gives it to the window object and creates the child window. That window's WM_CREATE
 * hands the server the path and handle, and WM_SIZE the new size, so path and server must be set
 * before creation. A non-null window handle means a preview is up, and SetWindow, SetRect,
 * DoPreview and SetFocus branch on it. Unload destroys the window but keeps path, parent and
 * rectangle, so DoPreview can run again.
 */
#include "previewhandler/CorvanPreview.h"

#include <cstdio>
#include <cwctype>
#include <new>

#include "platform/com/Automation.h"
#include "platform/com/ComServer.h"
#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace hvn::previewhandler {

hvn::com::ServerModule& Module()
{
    // Built on the first call, so the handlers and the library's entry points share one count
    // whatever the order of static initialisation.
    static hvn::com::ServerModule module;
    return module;
}

} // namespace hvn::previewhandler

namespace {

HRESULT PreviewResultOfLastError()
{
    const DWORD error = GetLastError();
    // Error 5 becomes 0x80070005. Zero would give 0x80070000, a failure without a reason, hence
    // E_FAIL.
    return error == 0 ? E_FAIL : static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu));
}

// Registered on first use under a name of its own procedure's address, so that two loads
// of the library never share one; gone again when the library unloads.
class PreviewWindowClass {
public:
    explicit PreviewWindowClass(WNDPROC procedure)
    {
        wchar_t name[48];
        std::swprintf(name, 48, L"ATL:%p", reinterpret_cast<void*>(procedure));
        m_name = name;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = procedure;
        // The module that holds the procedure, which for a library is not the host's executable.
        wc.hInstance = hvn::win::ModuleOfAddress(reinterpret_cast<const void*>(procedure));
        wc.lpszClassName = m_name.c_str();
        m_registered = RegisterClassExW(&wc) != 0;
    }
    ~PreviewWindowClass()
    {
        if (m_registered)
            UnregisterClassW(m_name.c_str(), nullptr);
    }
    // A copy would unregister the same class a second time.
    PreviewWindowClass(const PreviewWindowClass&) = delete;
    PreviewWindowClass& operator=(const PreviewWindowClass&) = delete;
    // Null tells Create that registration failed.
    const wchar_t* Name() const { return m_registered ? m_name.c_str() : nullptr; }

private:
    std::wstring m_name;
    bool m_registered = false;
};

} // namespace

// ---- the preview window ------------------------------------------------------------------

CCorvanPreviewWindow::~CCorvanPreviewWindow()
{
    // The window goes first, because its messages still reach m_server through this object.
    Destroy();
    SetServer(nullptr);
}

HWND CCorvanPreviewWindow::Create(HWND parent, const RECT& rect)
{
    // One class serves all preview windows. A failed registration is kept too: later calls also
    // return null.
    static PreviewWindowClass windowClass(&CCorvanPreviewWindow::WindowProc);
    if (!windowClass.Name())
        return nullptr;
    // The result is not needed: WM_NCCREATE stores the handle in m_hwnd, and WM_NCDESTROY clears
    // it again if creation fails after that. The last argument, this, is how the window procedure
    // finds its object.
    CreateWindowExW(0, windowClass.Name(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                    rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                    hvn::win::ModuleOfAddress(reinterpret_cast<const void*>(&CCorvanPreviewWindow::WindowProc)),
                    this);
    return m_hwnd;
}

void CCorvanPreviewWindow::Destroy()
{
    if (m_hwnd && IsWindow(m_hwnd))
        DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
}

void CCorvanPreviewWindow::SetServer(ICorvanPreviewIPC* server)
{
    if (server == m_server)
        return;
    // The new reference is taken before the old one is dropped, so an object kept alive only
    // through the old server survives the switch.
    if (server)
        server->AddRef();
    if (m_server)
        m_server->Release();
    m_server = server;
}

LRESULT CCorvanPreviewWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that arrive before WM_NCCREATE or after WM_NCDESTROY; those get the
    // default handling.
    auto* self = reinterpret_cast<CCorvanPreviewWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE: {
        self = static_cast<CCorvanPreviewWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Set this early so that Handle() is already valid while WM_CREATE calls the server.
        self->m_hwnd = hwnd;
        break;
    }
    case WM_CREATE:
        if (self)
            self->OnCreate(hwnd);
        return 0;
    case WM_SIZE:
        if (self)
            self->OnSize(hwnd);
        return 0;
    case WM_NCDESTROY:
        // The host may destroy its pane, and this window with it, before Unload.
        if (self && self->m_hwnd == hwnd)
            self->m_hwnd = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CCorvanPreviewWindow::OnCreate(HWND hwnd)
{
    if (m_path.empty() || !m_server)
        return;
    BSTR path = nullptr;
    try {
        // An exception must not leave through the window system's call into the window procedure,
        // so lack of memory ends as an empty window.
        path = hvn::com::AllocBstr(m_path);
    } catch (const std::bad_alloc&) {
        path = nullptr;
    }
    if (!path)
        return;
    // A server that cannot draw leaves the window empty; there is no one to tell.
    m_server->CreatePreview(hwnd, path);
    SysFreeString(path);
}

void CCorvanPreviewWindow::OnSize(HWND hwnd)
{
    if (!m_server)
        return;
    RECT client{0, 0, 0, 0};
    GetClientRect(hwnd, &client);
    m_server->SetPreviewRect(client.left, client.top, client.right - client.left, client.bottom - client.top);
}

// ---- the handler -------------------------------------------------------------------------

CCorvanPreview* CCorvanPreview::Create()
{
    return new (std::nothrow) CCorvanPreview;
}

CCorvanPreview::CCorvanPreview()
{
    hvn::previewhandler::Module().Lock();
}

CCorvanPreview::~CCorvanPreview()
{
    // A host that releases the handler without Unload must not leave a window behind that
    // calls into a freed object.
    m_window.Destroy();
    if (m_site)
        m_site->Release();
    hvn::previewhandler::Module().Unlock();
}

HRESULT CCorvanPreview::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Each base has its own vtable pointer, hence a cast per interface. IUnknown always yields the
    // IPreviewHandler pointer, as COM compares objects by that address.
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IPreviewHandler))
        *object = static_cast<IPreviewHandler*>(this);
    else if (IsEqualGUID(iid, IID_IObjectWithSite))
        *object = static_cast<IObjectWithSite*>(this);
    else if (IsEqualGUID(iid, IID_IInitializeWithFile))
        *object = static_cast<IInitializeWithFile*>(this);
    else if (IsEqualGUID(iid, IID_IOleWindow))
        *object = static_cast<IOleWindow*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CCorvanPreview::AddRef()
{
    return ++m_references;
}

ULONG CCorvanPreview::Release()
{
    // The count is copied because the member is gone once the object is deleted.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CCorvanPreview::SetSite(IUnknown* site)
{
    if (site == m_site)
        return S_OK;
    if (site)
        site->AddRef();
    if (m_site)
        m_site->Release();
    m_site = site;
    return S_OK;
}

HRESULT CCorvanPreview::GetSite(REFIID iid, void** site)
{
    if (!site)
        return E_POINTER;
    *site = nullptr;
    return m_site ? m_site->QueryInterface(iid, site) : E_FAIL;
}

HRESULT CCorvanPreview::Initialize(LPCWSTR path, DWORD /*mode*/)
{
    if (!path)
        return E_INVALIDARG;
    try {
        // Only WM_CREATE reads the path, so a new one set while a window is up shows after Unload
        // and another DoPreview.
        m_window.SetPath(path);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CCorvanPreview::SetWindow(HWND parent, const RECT* rect)
{
    if (!parent || !rect)
        return S_FALSE;
    m_parent = parent;
    m_rect = *rect;
    if (m_window.Handle()) {
        ::SetParent(m_window.Handle(), m_parent);
        ResizePreviewWindow();
    }
    return S_OK;
}

HRESULT CCorvanPreview::SetRect(const RECT* rect)
{
    if (!rect)
        return E_INVALIDARG;
    // Kept even without a window, since DoPreview creates the window with it.
    m_rect = *rect;
    if (!m_window.Handle())
        return S_FALSE;
    ResizePreviewWindow();
    return S_OK;
}

HRESULT CCorvanPreview::DoPreview()
{
    if (m_window.Handle())
        return S_FALSE;
    // Stays S_OK when no server is found, so a null window then means S_FALSE; only lack of memory
    // turns it into a failure.
    HRESULT hr = S_OK;
    HWND window = CreatePreviewWindow(hr);
    if (FAILED(hr))
        return hr;
    if (!window)
        return S_FALSE;
    BringWindowToTop(window);
    return S_OK;
}

HRESULT CCorvanPreview::Unload()
{
    m_window.Destroy();
    return S_OK;
}

HRESULT CCorvanPreview::SetFocus()
{
    if (!m_window.Handle())
        return S_FALSE;
    ::SetFocus(m_window.Handle());
    return S_OK;
}

HRESULT CCorvanPreview::QueryFocus(HWND* window)
{
    if (!window)
        return E_INVALIDARG;
    // GetFocus can return null without setting an error; clearing first keeps an older code from
    // being reported, and the result is then E_FAIL.
    SetLastError(0);
    *window = ::GetFocus();
    return *window ? S_OK : PreviewResultOfLastError();
}

HRESULT CCorvanPreview::TranslateAccelerator(MSG* /*message*/)
{
    return E_NOTIMPL;
}

HRESULT CCorvanPreview::GetWindow(HWND* window)
{
    // Answers with the host's pane from SetWindow, not the handler's own child; it is null before
    // SetWindow.
    if (!window)
        return E_INVALIDARG;
    *window = m_parent;
    return S_OK;
}

HRESULT CCorvanPreview::ContextSensitiveHelp(BOOL /*enterMode*/)
{
    return E_NOTIMPL;
}

void CCorvanPreview::ResizePreviewWindow()
{
    // SWP_NOMOVE makes the two zeros unused: a rectangle 10,20,210,120 sets only the size, 200 x
    // 100. The change reaches the server through WM_SIZE.
    SetWindowPos(m_window.Handle(), nullptr, 0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

HWND CCorvanPreview::CreatePreviewWindow(HRESULT& hr)
{
    if (!m_parent)
        return nullptr;
    HWND host = GetParent(m_parent);
    if (!host)
        return nullptr;
    ICorvanPreviewIPC* server = FindCorvanPreviewServer(host, hr);
    if (!server)
        return nullptr;
    m_window.SetServer(server);
    // The window object took its own reference, so the one from the lookup is given back.
    server->Release();
    return m_window.Create(m_parent, m_rect);
}

ICorvanPreviewIPC* CCorvanPreview::FindCorvanPreviewServer(HWND host, HRESULT& hr) const
{
    DWORD processId = 0;
    GetWindowThreadProcessId(host, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return nullptr;
    // Image names have no fixed limit here; a name past this is no program of ours.
    std::wstring image(4096, L'\0');
    // Goes in as the buffer's capacity and comes back as the length without the terminator.
    DWORD size = DWORD(image.size());
    const BOOL named = QueryFullProcessImageNameW(process, 0, image.data(), &size);
    CloseHandle(process);
    if (!named)
        return nullptr;
    image.resize(size);
    // "/opt/Corvan.bin" becomes "Corvan", then "corvan". Without a separator npos + 1 is 0, and
    // without a dot the count is npos, so the whole name stays.
    std::wstring base = image.substr(image.find_last_of(L"/\\") + 1);
    base = base.substr(0, base.rfind(L'.'));
    for (wchar_t& c : base)
        c = wchar_t(std::towlower(wint_t(c)));
    // Any name containing the word passes; the table lookup below decides whether there is a
    // server.
    if (base.find(L"corvan") == std::wstring::npos)
        return nullptr;

    std::u16string item;
    try {
        // The name is built from the process id, so with several copies running the host's own
        // server is found.
        item = hvn::win::WideToUtf16(PreviewMonikerItemName(processId));
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
        return nullptr;
    }
    IMoniker* name = nullptr;
    if (FAILED(CreateItemMoniker(u"!", item.c_str(), &name)) || !name)
        return nullptr;
    IRunningObjectTable* table = nullptr;
    IUnknown* object = nullptr;
    if (SUCCEEDED(GetRunningObjectTable(0, &table)) && table) {
        if (FAILED(table->GetObject(name, &object)))
            object = nullptr;
        table->Release();
    }
    name->Release();
    if (!object)
        return nullptr;
    ICorvanPreviewIPC* server = nullptr;
    if (FAILED(object->QueryInterface(IID_ICorvanPreviewIPC, reinterpret_cast<void**>(&server))))
        server = nullptr;
    object->Release();
    // The reference from QueryInterface passes to the caller.
    return server;
}
