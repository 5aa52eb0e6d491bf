/*
 * Serves file previews to another process through a COM object in the running object table.
 * PreviewServerRegistration creates and registers that object; a client then calls CreatePreview
 * to put a renderer window inside its own window and SetPreviewRect to move it, which fails until
 * a window exists. The renderer does its loading while painting: an STL file is rendered once into
 * a bitmap it draws itself, and a project file is passed to a child window. An empty bitmap is the
 * shared sign that the child should be visible instead.
 */
#include "shell/external/PreviewRendererServer.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "document/project/ProjectInformation.h"
#include "model/exchange/CWndSAXPreview.h"
#include "platform/win/CodePage.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Window.h"

namespace {

constexpr UINT kProjectPreviewId = 65535;
constexpr int kProjectPreviewSide = 128;
constexpr int kStlPictureSide = 100;
// Paths the client sends are file-system paths; nothing longer is a file name.
constexpr UINT kMaxPathUnits = 32767;
// Window coordinates and sizes stay within what the window system keeps.
constexpr int kMaxCoordinate = 32767;

// An empty tail matches nothing, so a missing extension cannot claim every file. The length test
// also keeps the backward comparison inside text: "PART.STL" matches ".stl", but "stl" is too
// short.
bool EndsWithNoCase(const std::wstring& text, const std::wstring& tail)
{
    if (tail.empty() || tail.size() > text.size())
        return false;
    return std::equal(tail.rbegin(), tail.rend(), text.rbegin(),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

// The error_code overload reports a missing or unreadable path through the returned status instead
// of throwing, which matters because this runs during painting. Backslashes become slashes so that
// Windows-style paths resolve.
std::filesystem::file_status StatusOf(const std::wstring& path)
{
    std::error_code ec;
    std::wstring local = path;
    std::replace(local.begin(), local.end(), L'\\', L'/');
    return std::filesystem::status(std::filesystem::path(local), ec);
}

// Only an ordinary file is read: a pipe or device named by the client would block or never end.
bool IsOrdinaryFile(const std::wstring& path)
{
    return std::filesystem::is_regular_file(StatusOf(path));
}

// A pipe, device or folder stands under the name; a missing file is none of these.
bool IsPipeDeviceOrFolder(const std::wstring& path)
{
    const std::filesystem::file_status status = StatusOf(path);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

} // namespace

// A 300 x 200 client with side 128 loses 86 on the left and right and 36 at the top and bottom,
// leaving 128 x 128. The halves are whole numbers, so an odd remainder adds a pixel: width 301
// still loses 86 twice and leaves 129. A 100 x 300 client is too narrow, so it takes the other
// branch and gets the 100 x 100 square from y 100 to 200.
RECT PreviewSquareRect(int side, const RECT& client)
{
    const LONG w = client.right - client.left, h = client.bottom - client.top;
    RECT r = client;
    if (w >= side && h >= side) {
        const LONG dx = (w - side) / 2, dy = (h - side) / 2;
        r.left += dx;
        r.right -= dx;
        r.top += dy;
        r.bottom -= dy;
    } else {
        const LONG dy = (h - w) / 2;
        r.top += dy;
        r.bottom -= dy;
    }
    return r;
}

// ---- the renderer window -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPreviewRendererWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CPreviewRendererWnd::CPreviewRendererWnd(const wchar_t* path)
{
    // Checked before the assignment because building a std::wstring from a null pointer is
    // undefined. CreatePreview passes a null BSTR on as null and turns this exception into
    // E_UNEXPECTED.
    if (!path)
        throw std::invalid_argument("invalid input pointer");
    m_path = path;
}

CPreviewRendererWnd::~CPreviewRendererWnd()
{
    // The window goes while the members still exist, since destroying it also destroys the child
    // window that m_projectPreview wraps.
    DestroyWindow();
}

int CPreviewRendererWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The child starts with an empty rectangle and gets its place in OnSize. Failing to create it
    // does not fail this window: STL drawing works without it, and the other methods test its
    // m_hWnd before use.
    m_projectPreview = std::make_unique<CWndSAXPreview>();
    if (m_projectPreview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                 RECT{0, 0, 0, 0}, this, kProjectPreviewId)) {
        m_projectPreview->m_enabled = true;
        m_projectPreview->SetLoaded(false);
        m_projectPreview->Invalidate(TRUE);
    }
    return 0;
}

void CPreviewRendererWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (!m_projectPreview || !m_projectPreview->m_hWnd)
        return;
    RECT client;
    GetClientRect(&client);
    const RECT square = PreviewSquareRect(kProjectPreviewSide, client);
    m_projectPreview->MoveWindow(&square, FALSE);
    m_projectPreview->Invalidate(TRUE);
}

BOOL CPreviewRendererWnd::OnEraseBkgnd(CDC* dc)
{
    RECT client;
    GetClientRect(&client);
    // The whole client is filled, and returning TRUE tells the window system that no further
    // erasing is needed.
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    return TRUE;
}

// Runs at every paint, so both branches must avoid repeating work: the STL branch through
// m_stlTried, the project branch by comparing the child's current file with m_path.
void CPreviewRendererWnd::LoadPreviewImage()
{
    if (EndsWithNoCase(m_path, L".stl")) {
        // The picture is made once, at the first paint with a usable size.
        if (m_stlTried)
            return;
        RECT client;
        GetClientRect(&client);
        const LONG side = std::min(client.right, client.bottom);
        if (side <= 0)
            return;
        // Set before rendering, so a file that cannot be rendered is not tried again at each
        // paint. An empty client returns earlier and leaves the flag clear for a later paint.
        m_stlTried = true;
        // The shorter client side decides the size, up to the limit: 300 x 200 renders at 200, and
        // 2000 x 1500 at 1024.
        const int32_t renderSide = int32_t(std::min<LONG>(side, kMaxRenderSide));
        if (!IsOrdinaryFile(m_path) ||
            !RenderStlPreview(renderSide, renderSide, m_bitmap, m_path, PreviewBackground{}) || m_bitmap.IsEmpty()) {
            m_bitmap.Clear();
            return;
        }
        const int32_t w = m_bitmap.GetWidth(), h = m_bitmap.GetHeight();
        m_pixels.resize(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t c = m_bitmap.GetPixel(x, y); // 0x00BBGGRR
                // Swaps the red and blue bytes: 0x00112233 becomes 0x00332211.
                m_pixels[size_t(y) * size_t(w) + size_t(x)] =
                    (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); // 32-bit DIB: 0x00RRGGBB
            }
        return;
    }
    m_bitmap.Clear();
    m_pixels.clear();
    // A missing file is still passed on to the child; only an existing object that is not an
    // ordinary file is held back. Without the GetFile comparison each paint would reload the file
    // and invalidate the child again.
    if (m_projectPreview && m_projectPreview->m_hWnd && EndsWithNoCase(m_path, GetProjectExtension()) &&
        m_projectPreview->GetFile() != m_path && !IsPipeDeviceOrFolder(m_path)) {
        m_projectPreview->SetFile(m_path);
        m_projectPreview->SetLoaded(false);
        m_projectPreview->Invalidate(TRUE);
    }
}

void CPreviewRendererWnd::OnPaint()
{
    // Constructed before any return, because its BeginPaint validates the update region; otherwise
    // WM_PAINT would keep arriving.
    CPaintDC dc(this);
    LoadPreviewImage();
    if (m_projectPreview && m_projectPreview->m_hWnd)
        m_projectPreview->ShowWindow(m_bitmap.IsEmpty() ? SW_SHOW : SW_HIDE);
    if (m_bitmap.IsEmpty())
        return;
    RECT client;
    GetClientRect(&client);
    const RECT square = PreviewSquareRect(kStlPictureSide, client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_bitmap.GetWidth();
    info.bmiHeader.biHeight = -m_bitmap.GetHeight(); // rows top down
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row always ends on the four-byte boundary a DIB requires, so m_pixels needs no
    // padding between rows.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc.GetSafeHdc(), square.left, square.top, square.right - square.left, square.bottom - square.top, 0,
                  0, m_bitmap.GetWidth(), m_bitmap.GetHeight(), m_pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// ---- the server object -------------------------------------------------------------------

CorvanPreviewIPC* CorvanPreviewIPC::Create()
{
    return new (std::nothrow) CorvanPreviewIPC;
}

CorvanPreviewIPC::~CorvanPreviewIPC() = default;

HRESULT CorvanPreviewIPC::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // Each pointer handed out carries its own reference, which the client gives back through
    // Release.
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ICorvanPreviewIPC)) {
        AddRef();
        *object = static_cast<ICorvanPreviewIPC*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CorvanPreviewIPC::AddRef()
{
    return ++m_references;
}

ULONG CorvanPreviewIPC::Release()
{
    // The count is kept in a local because m_references must not be read after delete this.
    const ULONG left = --m_references;
    if (!left)
        delete this;
    return left;
}

// Exceptions are turned into result codes here, as none may cross a COM call. S_FALSE means the
// renderer object exists but its window could not be created; SetPreviewRect then answers
// E_UNEXPECTED.
HRESULT CorvanPreviewIPC::CreatePreview(HWND parent, BSTR path)
{
    if (!parent || !::IsWindow(parent))
        return E_INVALIDARG;
    try {
        std::wstring text;
        if (path) {
            // The BSTR's stored length is compared with its content because an embedded null would
            // silently cut the path short at c_str() below.
            const UINT units = SysStringLen(path);
            if (units > kMaxPathUnits || std::find(path, path + units, u'\0') != path + units)
                return E_INVALIDARG;
            text = hvn::com::BstrToWide(path);
        }
        // Built before the old renderer is replaced, so if the constructor throws, the previous
        // preview stays. The move assignment then destroys the old window.
        auto window = std::make_unique<CPreviewRendererWnd>(path ? text.c_str() : nullptr);
        // Only one renderer window lives at a time.
        m_window = std::move(window);
        RECT client{};
        ::GetClientRect(parent, &client);
        const BOOL created = m_window->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                              client, CWnd::FromHandle(parent), 0);
        return created ? S_OK : S_FALSE;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT CorvanPreviewIPC::SetPreviewRect(int x, int y, int width, int height)
{
    if (!m_window || !m_window->m_hWnd)
        return E_UNEXPECTED;
    // The limits are inclusive: -32767 passes as a position and -32768 does not.
    auto inRange = [](int v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; };
    if (width < 0 || height < 0 || !inRange(x) || !inRange(y) || !inRange(width) || !inRange(height))
        return E_INVALIDARG;
    if (!m_window->MoveWindow(x, y, width, height, TRUE))
        return E_FAIL;
    m_window->Invalidate(TRUE);
    return S_OK;
}

// ---- registration ------------------------------------------------------------------------

PreviewServerRegistration::PreviewServerRegistration()
{
    // S_FALSE, meaning COM was already initialised on this thread, also counts as success and
    // needs its own CoUninitialize, which the destructor makes.
    m_initResult = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(m_initResult))
        return;
    m_object = CorvanPreviewIPC::Create();
    if (!m_object)
        return;
    Register();
}

HRESULT PreviewServerRegistration::Register()
{
    // A non-zero cookie means registered. Registering twice would overwrite it and leave the first
    // entry with nothing to revoke it by.
    if (!m_object || m_cookie)
        return E_UNEXPECTED;
    std::u16string item;
    try {
        item = hvn::win::WideToUtf16(PreviewMonikerItemName(GetCurrentProcessId()));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    IMoniker* moniker = nullptr;
    if (FAILED(CreateItemMoniker(u"!", item.c_str(), &moniker)) || !moniker)
        return E_FAIL;
    IRunningObjectTable* table = nullptr;
    HRESULT hr = GetRunningObjectTable(0, &table);
    if (SUCCEEDED(hr) && table) {
        DWORD cookie = 0;
        // With this registration the table holds a strong reference, so the object stays alive
        // until Revoke, whatever m_object does.
        hr = table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE | ROTFLAGS_ALLOWANYCLIENT, m_object, moniker, &cookie);
        if (SUCCEEDED(hr))
            m_cookie = cookie;
        table->Release();
    }
    moniker->Release();
    return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

PreviewServerRegistration::~PreviewServerRegistration()
{
    // The cookie is cleared only when Revoke succeeds, which is how the code below knows whether a
    // second attempt is needed.
    auto revoke = [this] {
        IRunningObjectTable* table = nullptr;
        if (m_cookie && SUCCEEDED(GetRunningObjectTable(0, &table)) && table) {
            if (SUCCEEDED(table->Revoke(m_cookie)))
                m_cookie = 0;
            table->Release();
        }
    };
    if (SUCCEEDED(m_initResult)) {
        revoke();
        CoUninitialize();
    }
    // The table needs COM on this thread; a second attempt runs inside its own initialisation.
    if (m_cookie && SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        revoke();
        CoUninitialize();
    }
    // Drops the reference Create returned; the table's own reference is given up by Revoke.
    if (m_object)
        m_object->Release();
}
