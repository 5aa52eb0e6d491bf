/*
 * Wraps window, device-context and GDI handles in C++ objects and turns window messages into calls
 * of their handlers. Process-wide maps tie a handle to the object that owns it, while per-thread
 * maps hold temporary wrappers until DeleteTempMap drops them. CreateEx and SubclassWindow install
 * AfxWndProc, which finds the permanent object and calls WindowProc. OnWndMsg then searches the
 * message maps, offers some unhandled messages to the child control concerned, and leaves the rest
 * to DefWindowProc. A handler reaches the default action through Default, which replays m_current.
 * At WM_NCDESTROY the object lets go of its handle, and PostNcDestroy comes last.
 */
#include "platform/mfc/CWnd.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/mfc/AfxException.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/gdi/GdiState.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CommandFailure.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Placement.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/system/SystemFacts.h"

namespace {

constexpr wchar_t kClassName[] = L"HvnFrameworkWnd";

// Guards Permanent(). The mutex is not recursive, so it is held just for one lookup or update and
// released before any window code runs; calling FromHandlePermanent while holding it would
// deadlock.
std::mutex& MapLock()
{
    static std::mutex lock;
    return lock;
}

// Permanent objects by handle, process-wide.
std::unordered_map<HWND, CWnd*>& Permanent()
{
    // Allocated once and not freed, so the map still exists when window objects of static lifetime
    // look themselves up in their destructors at exit.
    static auto* map = new std::unordered_map<HWND, CWnd*>;
    return *map;
}

// Temporary wrappers, per thread, until idle.
// Keyed by the wrapper's class too: one window can be wrapped as a plain CWnd and as a control.
std::map<std::pair<HWND, std::type_index>, std::unique_ptr<CWnd>>& TemporaryWindows()
{
    thread_local std::map<std::pair<HWND, std::type_index>, std::unique_ptr<CWnd>> map;
    return map;
}

// Per thread, so no lock is needed. An entry goes when ReleaseDC gives the context back or when
// DeleteTempMap clears the map; a CDC pointer taken from here is dead after either.
std::map<HDC, std::unique_ptr<CDC>>& TemporaryDCs()
{
    thread_local std::map<HDC, std::unique_ptr<CDC>> map;
    return map;
}

// GDI objects by handle: the wrapper that owns each, process-wide.
std::mutex& GdiMapLock()
{
    static std::mutex lock;
    return lock;
}

// Holds just the objects that attached a handle as owners. Temporary wrappers stay out, so a
// lookup here leads to the object whose destructor will delete the handle.
std::unordered_map<HGDIOBJ, CGdiObject*>& GdiOwners()
{
    static auto* map = new std::unordered_map<HGDIOBJ, CGdiObject*>;
    return *map;
}

// Temporary wrappers of GDI handles, per thread and wrapper class, until idle.
std::map<std::pair<HGDIOBJ, std::type_index>, std::unique_ptr<CGdiObject>>& TemporaryGdiObjects()
{
    thread_local std::map<std::pair<HGDIOBJ, std::type_index>, std::unique_ptr<CGdiObject>> map;
    return map;
}

// A second object attached to the same handle replaces the first in the map. Code that destroys or
// detaches on behalf of an object therefore compares the mapped pointer with its own first.
void AddPermanent(HWND hwnd, CWnd* wnd)
{
    std::lock_guard<std::mutex> guard(MapLock());
    Permanent()[hwnd] = wnd;
}

void RemovePermanent(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(MapLock());
    Permanent().erase(hwnd);
}

} // namespace

// ---------------------------------------------------------------- CDC

CDC* CDC::FromHandle(HDC dc)
{
    if (!dc)
        return nullptr;
    auto& temp = TemporaryDCs();
    auto it = temp.find(dc);
    if (it != temp.end())
        return it->second.get();
    // The wrapper does not own the context: m_made is set by CreateCompatibleDC, so dropping this
    // wrapper leaves the handle open. Repeated calls for one handle on one thread return the same
    // object until it is dropped.
    auto wrapper = std::make_unique<CDC>(dc);
    CDC* p = wrapper.get();
    temp.emplace(dc, std::move(wrapper));
    return p;
}

// Refuses a null handle and refuses to replace one already held, since the old handle would then
// be lost without being released. Output and attribute contexts start out as the same handle.
BOOL CDC::Attach(HDC dc)
{
    if (m_hDC || !dc)
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    return TRUE;
}

// Deletes just a context this object created. CPaintDC and CClientDC give theirs back in their own
// destructors and clear m_hDC, so nothing is left when this base destructor runs.
CDC::~CDC()
{
    if (m_made && m_hDC)
        ::DeleteDC(Detach());
}

// Clearing m_made passes ownership to the caller: after this the destructor will not delete the
// context, even one that CreateCompatibleDC made.
HDC CDC::Detach()
{
    m_made = false;
    HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return dc;
}

// A null argument asks for a memory context compatible with the screen. If this object already
// holds a context, Attach refuses the new one, which is deleted here because nobody else knows its
// handle.
BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    const HDC made = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    if (!Attach(made)) {
        if (made)
            ::DeleteDC(made);
        return FALSE;
    }
    m_made = true;
    return TRUE;
}

// Detach runs before the system call, so the object is already empty when the handle dies and the
// destructor cannot delete it a second time.
BOOL CDC::DeleteDC()
{
    return m_hDC ? ::DeleteDC(Detach()) : FALSE;
}

int CDC::IntersectClipRect(LPCRECT rect)
{
    return rect ? ::IntersectClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::GetClipBox(LPRECT rect) const
{
    return ::GetClipBox(m_hDC, rect);
}

void CDC::FillRect(LPCRECT rect, HBRUSH brush)
{
    ::FillRect(m_hDC, rect, brush);
}

// Creates and deletes a brush on each call, so the brush selected into the context is left as it
// was.
void CDC::FillSolidRect(LPCRECT rect, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(m_hDC, rect, brush);
    ::DeleteObject(brush);
}

BOOL CDC::Rectangle(LPCRECT rect)
{
    return rect ? ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour)
{
    return ::SetPixel(m_hDC, x, y, colour);
}

COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}

int CDC::SelectClipRgn(void* region)
{
    return ::SelectClipRgn(m_hDC, region);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour)
{
    const RECT r{x, y, x + width, y + height};
    FillSolidRect(&r, colour);
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    return ::Rectangle(m_hDC, left, top, right, bottom);
}

BOOL CDC::RoundRect(LPCRECT rect, POINT corner)
{
    return rect ? ::RoundRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom, corner.x, corner.y) : FALSE;
}

BOOL CDC::MoveTo(int x, int y)
{
    return ::MoveToEx(m_hDC, x, y, nullptr);
}

BOOL CDC::LineTo(int x, int y)
{
    return ::LineTo(m_hDC, x, y);
}

BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags)
{
    return ::DrawEdge(m_hDC, rect, edge, flags);
}

// Draws a one-pixel frame in two colours. For a rectangle (0,0)-(10,6), the top strip covers x 0
// to 9 and the left strip y 0 to 5. The right strip then runs from x 10 back to 9 and the bottom
// one from y 6 back to 5, over the full height and width. The top-right and bottom-left corners
// therefore take the bottomRight colour.
void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (!rect)
        return;
    {
        // One record for the frame ahead of its four fills.
        std::lock_guard<std::recursive_mutex> guard(hvn::win::gdi::G().lock);
        // The block ends before the fills, so the lock is not held across them. A handle with no
        // context behind it is simply not recorded.
        if (hvn::win::gdi::Context* c = hvn::win::gdi::ToContext(m_hDC))
            hvn::win::gdi::Record(*c, "Draw3dRect",
                                  {hvn::win::gdi::ToDevice(*c, POINT{rect->left, rect->top}),
                                   hvn::win::gdi::ToDevice(*c, POINT{rect->right, rect->bottom})});
    }
    const int x = rect->left, y = rect->top, cx = rect->right - rect->left, cy = rect->bottom - rect->top;
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

BOOL CDC::SetPixelV(int x, int y, COLORREF colour)
{
    return ::SetPixel(m_hDC, x, y, colour) != CLR_INVALID;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc, srcWidth, srcHeight,
                        rop);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    return ::PatBlt(m_hDC, x, y, width, height, rop);
}

COLORREF CDC::SetTextColor(COLORREF colour)
{
    return ::SetTextColor(m_hDC, colour);
}

COLORREF CDC::SetBkColor(COLORREF colour)
{
    return ::SetBkColor(m_hDC, colour);
}

// Colours and capabilities are read from the attribute context when there is one, and from the
// output context otherwise. The setters write to m_hDC.
COLORREF CDC::GetTextColor() const
{
    return ::GetTextColor(m_hAttribDC ? m_hAttribDC : m_hDC);
}

COLORREF CDC::GetBkColor() const
{
    return ::GetBkColor(m_hAttribDC ? m_hAttribDC : m_hDC);
}

int CDC::SetBkMode(int mode)
{
    return ::SetBkMode(m_hDC, mode);
}

int CDC::SetStretchBltMode(int mode)
{
    return ::SetStretchBltMode(m_hDC, mode);
}

int CDC::GetDeviceCaps(int index) const
{
    return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, index);
}

// Returns the former origin so that the caller can put it back; it stays (0,0) if the call fails.
POINT CDC::SetWindowOrg(int x, int y)
{
    POINT previous{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &previous);
    return previous;
}

// Selects the object and wraps the one it displaced, which the caller should select again before
// deleting its own. A null context or object changes nothing and gives null, so selecting an empty
// CPen or CFont is a no-op.
CGdiObject* CDC::SelectGdiObject(HDC dc, HGDIOBJ object)
{
    return dc && object ? CGdiObject::FromHandle(::SelectObject(dc, object)) : nullptr;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return SelectGdiObject(m_hDC, GetStockObject(index));
}

// The cast rests on two facts: selecting a pen returns the previous pen, and
// CGdiObject::FromHandle picks the wrapper class by the handle's real type. The brush, font and
// bitmap overloads rely on the same pairing.
CPen* CDC::SelectObject(CPen* pen)
{
    return static_cast<CPen*>(SelectGdiObject(m_hDC, pen ? pen->m_hObject : nullptr));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return static_cast<CBrush*>(SelectGdiObject(m_hDC, brush ? brush->m_hObject : nullptr));
}

CFont* CDC::SelectObject(CFont* font)
{
    return static_cast<CFont*>(SelectGdiObject(m_hDC, font ? font->m_hObject : nullptr));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return static_cast<CBitmap*>(SelectGdiObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr));
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    return ::SelectObject(m_hDC, object);
}

// BeginPaint here and EndPaint in the destructor bracket the painting, so the object should live
// just as long as the WM_PAINT handler draws. BeginPaint also validates the update region; without
// it the window would go on receiving WM_PAINT.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    m_hDC = m_hAttribDC = BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC)
        EndPaint(m_hWnd, &m_ps);
    m_hDC = m_hAttribDC = nullptr;
}

// With a null window the handle is null and GetDC returns the context of the whole screen. The
// destructor releases it against the same window handle, which is why m_hWnd is kept.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    m_hDC = m_hAttribDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = m_hAttribDC = nullptr;
}

// ---------------------------------------------------------------- GDI objects

template <class T>
T* AfxTemporaryGdiObject(HGDIOBJ object)
{
    if (!object)
        return nullptr;
    {
        // An owner comes first, so callers get the real object rather than a second wrapper. The
        // dynamic_cast rejects an owner of another class, and the search then falls through to a
        // temporary wrapper of class T. The lock covers just this shared map; the temporary map
        // belongs to the thread.
        std::lock_guard<std::mutex> guard(GdiMapLock());
        auto owner = GdiOwners().find(object);
        if (owner != GdiOwners().end())
            if (T* own = dynamic_cast<T*>(owner->second))
                return own;
    }
    auto& temp = TemporaryGdiObjects();
    // The class is part of the key, which is what makes the static_cast below valid: an entry
    // found under T was created as a T.
    const auto key = std::make_pair(object, std::type_index(typeid(T)));
    auto it = temp.find(key);
    if (it != temp.end())
        return static_cast<T*>(it->second.get());
    auto wrapper = std::make_unique<T>();
    wrapper->m_hObject = object;
    // Marks the wrapper as a non-owner. Without this, clearing the temporary map would delete GDI
    // handles that belong to someone else.
    wrapper->m_temporary = true;
    T* p = wrapper.get();
    temp.emplace(key, std::move(wrapper));
    return p;
}

CGdiObject::~CGdiObject()
{
    if (m_temporary)
        m_hObject = nullptr;
    else
        DeleteObject();
}

// Asks the system for the handle's type so that the wrapper has the matching class. A null or
// unknown handle reaches the default case, where null gives a null pointer and another kind of
// object gets a plain CGdiObject.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ object)
{
    switch (::GetObjectType(object)) {
    case OBJ_PEN: return AfxTemporaryGdiObject<CPen>(object);
    case OBJ_BRUSH: return AfxTemporaryGdiObject<CBrush>(object);
    case OBJ_FONT: return AfxTemporaryGdiObject<CFont>(object);
    case OBJ_BITMAP: return AfxTemporaryGdiObject<CBitmap>(object);
    default: return AfxTemporaryGdiObject<CGdiObject>(object);
    }
}

void CGdiObject::DeleteTempMap()
{
    TemporaryGdiObjects().clear();
}

// Takes ownership: from here the destructor deletes the handle unless Detach is called first.
// Fails if the object already holds a handle, as that one would leak.
BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (m_hObject || !object)
        return FALSE;
    m_hObject = object;
    if (!m_temporary) {
        std::lock_guard<std::mutex> guard(GdiMapLock());
        GdiOwners()[object] = this;
    }
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    if (h && !m_temporary) {
        std::lock_guard<std::mutex> guard(GdiMapLock());
        auto it = GdiOwners().find(h);
        // The entry is removed just when it still names this object, because another object may
        // have attached the same handle since and must stay registered.
        if (it != GdiOwners().end() && it->second == this)
            GdiOwners().erase(it);
    }
    return h;
}

// Detach takes the handle out of the owner map before the system frees it. GDI can reuse handle
// values, so an entry left behind could tie a new object to this old wrapper.
BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    return ::DeleteObject(Detach());
}

CFont* CFont::FromHandle(HFONT font)
{
    return AfxTemporaryGdiObject<CFont>(font);
}

CBrush* CBrush::FromHandle(HBRUSH brush)
{
    return AfxTemporaryGdiObject<CBrush>(brush);
}

CBrush* CDC::GetHalftoneBrush()
{
    // Kept for the life of the process, as every tracker of every window shares it.
    static CBrush* brush = [] {
        const WORD rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
        HBITMAP bits = ::CreateBitmap(8, 8, 1, 1, rows);
        auto* b = new CBrush;
        if (bits) {
            // The pattern brush keeps its own copy of the bits, so the bitmap can be deleted at
            // once. The CBrush owns the brush handle; callers share it and must not delete it.
            b->Attach(::CreatePatternBrush(bits));
            ::DeleteObject(bits);
        }
        return b;
    }();
    return brush;
}

// XORs the brush pattern into the rectangle, so a second call with the same rectangle and brush
// restores the pixels. Empty and reversed rectangles are ignored. The previous brush is selected
// again at the end, since the halftone brush is shared and should not stay in the context.
void CDC::InvertRect(LPCRECT rect, CBrush* brush)
{
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    CBrush* old = SelectObject(brush ? brush : GetHalftoneBrush());
    PatBlt(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, PATINVERT);
    SelectObject(old);
}

namespace {

// The frame's four strips, none inverted twice (an inversion drawn twice undoes itself).
void InvertFrame(CDC& dc, const RECT& r, SIZE size, CBrush* brush)
{
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0 || size.cx <= 0 || size.cy <= 0)
        return;
    // When the two opposite strips would meet or overlap, the whole rectangle is inverted in one
    // go. With a width of 10 and size.cx of 5, 2 * 5 >= 10 holds, and no hollow middle is left.
    if (2 * size.cx >= width || 2 * size.cy >= height) {
        dc.InvertRect(&r, brush);
        return;
    }
    // The side strips start below the top strip and end above the bottom one, so the corners
    // belong to one strip each. For (0,0)-(100,50) and size (4,3), the top covers y 0-3, the
    // bottom y 47-50, and the sides y 3-47 at x 0-4 and x 96-100.
    const RECT strips[4] = {
        {r.left, r.top, r.right, r.top + size.cy},
        {r.left, r.bottom - size.cy, r.right, r.bottom},
        {r.left, r.top + size.cy, r.left + size.cx, r.bottom - size.cy},
        {r.right - size.cx, r.top + size.cy, r.right, r.bottom - size.cy},
    };
    for (const RECT& strip : strips)
        dc.InvertRect(&strip, brush);
}

} // namespace

// Moves a drag frame by inverting the old one away and then inverting the new one in. The caller
// passes null for last on the first draw and null for rect to erase at the end. The last
// rectangle, its size and the brush must match those of the earlier call, or traces remain on the
// screen.
void CDC::DrawDragRect(LPCRECT rect, SIZE size, LPCRECT last, SIZE lastSize, CBrush* brush)
{
    if (last)
        InvertFrame(*this, *last, lastSize, brush);
    if (rect)
        InvertFrame(*this, *rect, size, brush);
}

CPen* CPen::FromHandle(HPEN pen)
{
    return AfxTemporaryGdiObject<CPen>(pen);
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap)
{
    return AfxTemporaryGdiObject<CBitmap>(bitmap);
}

// ---------------------------------------------------------------- CWnd

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd::CWnd() = default;

// Destroys the window if this object is still its registered owner, so code that wants the window
// to outlive the object must call Detach or UnsubclassWindow first. Temporary wrappers skip this
// and just forget the handle.
CWnd::~CWnd()
{
    if (m_hWnd && !m_temporary) {
        HWND hwnd = m_hWnd;
        if (FromHandlePermanent(hwnd) == this) {
            // The window dies with its object; its last messages no longer reach the object.
            UnsubclassWindow();
            ::DestroyWindow(hwnd);
        }
    }
    m_hWnd = nullptr;
}

// The table holds just its end marker and chains to CCmdTarget. CWnd's own handlers such as
// OnPaint are therefore not reached through this map; they run when a derived class lists the
// message in its map or calls the base version.
const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}

LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    // One class serves every framework window; the styles of the first registration win.
    static std::once_flag once;
    std::call_once(once, [&] {
        WNDCLASSW wc{};
        // CS_DBLCLKS is added because windows without it do not receive double-click messages.
        wc.style = classStyle | CS_DBLCLKS;
        // Windows of this class start with the system procedure. SubclassWindow swaps in
        // AfxWndProc and stores this one in m_pfnSuper, so default handling ends up here.
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = kClassName;
        RegisterClassW(&wc);
    });
    return kClassName;
}

// Last chance to change the creation values, which CreateEx reads back from cs afterwards. A null
// class name gets the framework's class; returning FALSE cancels the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(0);
    return TRUE;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    // The system refuses a child window without a parent. For example, WS_CHILD | WS_VISIBLE
    // becomes WS_POPUP | WS_VISIBLE, with the other bits unchanged.
    if (!parent && (style & WS_CHILD)) // without a parent: a pop-up of the same rectangle
        style = (style & ~static_cast<DWORD>(WS_CHILD)) | WS_POPUP;
    if (!CreateEx(0, className, windowName, style, rect, parent, id, nullptr))
        return FALSE;
    // A new window's whole client waits for its first paint, shown or not.
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param)
{
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    // One object holds one window at a time; a second creation is refused before anything has
    // changed.
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs{param,  nullptr, idOrMenu,   parent,     height, width, y, x, static_cast<LONG>(style),
                    windowName, className, exStyle};
    if (!PreCreateWindow(cs)) {
        // Called on a cancelled creation too, so a class that deletes itself in PostNcDestroy does
        // so here as well. No member is touched after the call for that reason.
        PostNcDestroy();
        return FALSE;
    }
    // The object is attached through the hook, from inside CreateWindowExW, instead of after it
    // returns, so it can already receive messages sent during creation. The hook is cleared right
    // after, so that later windows are not tied to this object.
    hvn::win::SetCreationHook([this](HWND hwnd) { SubclassWindow(hwnd); });
    HWND hwnd = CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    hvn::win::SetCreationHook(nullptr);
    return hwnd != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// Runs as the last step of a window's life, with m_hWnd already null. A derived class may delete
// the object in it, since AfxWndProc and CreateEx do not use the object afterwards.
void CWnd::PostNcDestroy()
{
}

// Registers the object as the window's permanent owner without touching the window procedure, so
// messages do not reach it yet; SubclassWindow adds that step. Fails on a null or dead handle, or
// when a window is already attached.
BOOL CWnd::Attach(HWND hwnd)
{
    if (m_hWnd || !hwnd || !IsWindow(hwnd))
        return FALSE;
    m_hWnd = hwnd;
    AddPermanent(hwnd, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (hwnd)
        RemovePermanent(hwnd);
    m_hWnd = nullptr;
    return hwnd;
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    // Registration comes before the procedure is swapped, because AfxWndProc finds the object
    // through the permanent map. In the other order, messages arriving in between would go to
    // DefWindowProcW.
    if (!Attach(hwnd))
        return FALSE;
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    // A window that already runs AfxWndProc keeps it and m_pfnSuper stays as it was. Storing
    // AfxWndProc as its own predecessor would make DefWindowProc call back into it without end.
    if (old != &AfxWndProc) {
        m_pfnSuper = old;
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND control = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return control ? SubclassWindow(control) : FALSE;
}

// Puts the former procedure back while m_hWnd is still known, then detaches. The window lives on
// and the returned handle is the caller's.
HWND CWnd::UnsubclassWindow()
{
    if (m_pfnSuper && m_hWnd)
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// Finds just objects that attached the handle, on any thread's behalf, and creates nothing.
// Message dispatch and reflection use this lookup, as a temporary wrapper has no handlers of its
// own.
CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::mutex> guard(MapLock());
    auto it = Permanent().find(hwnd);
    return it == Permanent().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd))
        return wnd;
    // The result is for short use: it is not null for a non-null handle, but a temporary wrapper
    // dies at this thread's next DeleteTempMap. Store the HWND rather than the pointer.
    return TemporaryWrapper(hwnd, typeid(CWnd), [] { return std::make_unique<CWnd>(); });
}

// The type must name the class that make creates, because callers downcast the result on the
// strength of that key. The wrapper is marked temporary so that its destructor leaves the window
// alone.
CWnd* CWnd::TemporaryWrapper(HWND hwnd, const std::type_info& type, std::unique_ptr<CWnd> (*make)())
{
    if (!hwnd)
        return nullptr;
    auto& temp = TemporaryWindows();
    const auto key = std::make_pair(hwnd, std::type_index(type));
    auto it = temp.find(key);
    if (it != temp.end())
        return it->second.get();
    std::unique_ptr<CWnd> wrapper = make();
    wrapper->m_hWnd = hwnd;
    wrapper->m_temporary = true;
    CWnd* p = wrapper.get();
    temp.emplace(key, std::move(wrapper));
    return p;
}

// Invalidates the temporary pointers this thread got from the FromHandle family, including
// contexts from GetDC. It must not run while code further up the stack still uses one.
void CWnd::DeleteTempMap()
{
    TemporaryWindows().clear();
    TemporaryDCs().clear();
    CGdiObject::DeleteTempMap();
    CMenu::DeleteTempMap();
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetOwner() const
{
    return m_pOwner ? m_pOwner : GetParent();
}

// For a pop-up the system's GetParent returns the owner, so this walk goes on from a dialog to the
// window that owns it. GetParentOwner below stops earlier, at the first window without WS_CHILD.
CWnd* CWnd::GetTopLevelParent() const
{
    HWND top = m_hWnd;
    while (HWND parent = ::GetParent(top))
        top = parent;
    return FromHandle(top);
}

CWnd* CWnd::GetParentOwner() const
{
    HWND h = m_hWnd;
    while (h && (::GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) {
        HWND up = ::GetParent(h);
        if (!up)
            break;
        h = up;
    }
    return h ? FromHandle(h) : nullptr;
}

CFrameWnd* CWnd::GetParentFrame() const
{
    // Only permanent objects are asked: a temporary wrapper is a plain CWnd and would not be
    // recognised as a frame. Windows without an object are stepped over and the climb goes on.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (CWnd* w = FromHandlePermanent(h))
            if (w->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
                return static_cast<CFrameWnd*>(w);
    return nullptr;
}

// Starts from this window if it is a frame itself, then climbs until no further frame is found.
// The result is null when neither the window nor its ancestors are frames.
CFrameWnd* CWnd::GetTopLevelFrame() const
{
    CFrameWnd* frame = nullptr;
    if (IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        frame = const_cast<CFrameWnd*>(static_cast<const CFrameWnd*>(this));
    for (CFrameWnd* up = frame ? frame->GetParentFrame() : GetParentFrame(); up; up = up->GetParentFrame())
        frame = up;
    return frame;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

void CWnd::GetDlgItem(int id, HWND* hwnd) const
{
    if (hwnd)
        *hwnd = ::GetDlgItem(m_hWnd, id);
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

int CWnd::SetDlgCtrlID(int id)
{
    return static_cast<int>(SetWindowLongPtrW(m_hWnd, GWLP_ID, id));
}

CWnd* CWnd::GetWindow(UINT relation) const
{
    return FromHandle(::GetWindow(m_hWnd, relation));
}

CWnd* CWnd::GetNextWindow(UINT relation) const
{
    return FromHandle(::GetWindow(m_hWnd, relation));
}

BOOL CWnd::IsChild(const CWnd* wnd) const
{
    return wnd ? ::IsChild(m_hWnd, wnd->m_hWnd) : FALSE;
}

// Searches depth first: each child is compared before its own children, and a whole branch before
// the next sibling. With onlyPermanent, a window that has the id but no permanent object does not
// end the search.
CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const
{
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(c) == id) {
            CWnd* w = onlyPermanent ? FromHandlePermanent(c) : FromHandle(c);
            if (w)
                return w;
        }
        CWnd* child = FromHandle(c);
        if (CWnd* found = child->GetDescendantWindow(id, onlyPermanent))
            return found;
    }
    return nullptr;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent)
{
    // The children are collected first because a handler may destroy or reorder windows, which
    // would break a walk along the sibling chain. For the same reason each handle is checked again
    // before the message and before the descent.
    std::vector<HWND> children;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    for (HWND c : children) {
        if (!IsWindow(c))
            continue;
        if (onlyPermanent) {
            if (CWnd* w = FromHandlePermanent(c))
                w->SendMessage(message, wParam, lParam);
        } else {
            SendMessageW(c, message, wParam, lParam);
        }
        // The descent also passes through windows without a permanent object, so with
        // onlyPermanent set their permanent descendants are still reached.
        if (deep && IsWindow(c))
            FromHandle(c)->SendMessageToDescendants(message, wParam, lParam, deep, onlyPermanent);
    }
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE));
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    // Removal comes first, so a bit named in both masks ends up set: style 0x5 with remove 0x3 and
    // add 0x2 gives 0x4 | 0x2 = 0x6. FALSE means that nothing changed, not that the call failed.
    const DWORD style = GetStyle(), now = (style & ~remove) | add;
    if (style == now)
        return FALSE;
    SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(now));
    // Position, size and order are masked out, so the call just applies the given flags. Pass
    // SWP_FRAMECHANGED when the changed bits affect the border or caption, as the system caches
    // the frame.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    const DWORD style = GetExStyle(), now = (style & ~remove) | add;
    if (style == now)
        return FALSE;
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(now));
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

void CWnd::SetWindowText(LPCWSTR text)
{
    ::SetWindowTextW(m_hWnd, text);
}

int CWnd::GetWindowText(LPWSTR buffer, int max) const
{
    return ::GetWindowTextW(m_hWnd, buffer, max);
}

void CWnd::GetWindowText(CString& text) const
{
    const int n = ::GetWindowTextLengthW(m_hWnd);
    // The extra character is for the terminating null: a text of 5 needs a buffer of 6. The length
    // is then set from the count really copied, since the length query may report more than the
    // text has.
    const int got = ::GetWindowTextW(m_hWnd, text.GetBuffer(n + 1), n + 1);
    text.ReleaseBuffer(got);
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthW(m_hWnd);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? static_cast<HFONT>(*font) : nullptr), redraw);
}

// Gives null when the control uses the system font, as WM_GETFONT then answers 0.
CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}

// Returns the window that had the focus before, or null if there was none. SetCapture and
// SetActiveWindow report the previous window in the same way, and the pointer may be a temporary
// wrapper.
CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}

BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

BOOL CWnd::SetMenu(CMenu* menu)
{
    return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr);
}

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? 1 : 0, reinterpret_cast<LPARAM>(icon)));
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    ModifyStyleEx(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0);
}

// On failure the rectangle is zeroed, so callers that do not check get an empty area instead of
// uninitialised numbers.
void CWnd::GetClientRect(LPRECT rect) const
{
    if (rect && !::GetClientRect(m_hWnd, rect))
        *rect = RECT{0, 0, 0, 0};
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    if (rect && !::GetWindowRect(m_hWnd, rect))
        *rect = RECT{0, 0, 0, 0};
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    ::ClientToScreen(m_hWnd, point);
}

// A RECT has the layout of two POINTs, so its corners are converted as an array of two.
void CWnd::ClientToScreen(LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    ::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}

BOOL CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

BOOL CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    return rect ? MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint) : FALSE;
}

// A null insertAfter equals HWND_TOP, which raises the window unless flags contain SWP_NOZORDER.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    RECT own, area;
    GetWindowRect(&own);
    HWND over = alternateOwner ? alternateOwner->m_hWnd : ::GetParent(m_hWnd);
    const bool child = (GetStyle() & WS_CHILD) != 0;
    const RECT screen{0, 0, GetSystemMetrics(0), GetSystemMetrics(1)};
    // A hidden or minimised owner gives no place: the screen does.
    if (!child && over && (!::IsWindowVisible(over) || ::IsIconic(over)))
        over = nullptr;
    // A child is placed in client coordinates, so the area is the client rectangle; a top-level
    // window is placed on the screen and uses the owner's window rectangle. From own just the size
    // is taken, which is the same in both systems.
    if (child && over) {
        ::GetClientRect(over, &area);
    } else if (over) {
        ::GetWindowRect(over, &area);
    } else {
        area = screen;
    }
    const SIZE size{own.right - own.left, own.bottom - own.top};
    // A top-level window stays on the screen, its top-left corner first; a child may stand out.
    const POINT at = hvn::win::CentredInside(area, size, child ? RECT{-32768, -32768, 32767, 32767} : screen);
    ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    return ::GetWindowPlacement(m_hWnd, placement);
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    return ::SetWindowPlacement(m_hWnd, placement);
}

void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    ::InvalidateRect(m_hWnd, rect, erase);
}

void CWnd::ValidateRect(LPCRECT rect)
{
    ::ValidateRect(m_hWnd, rect);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, void* region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, rect, region, flags);
}

CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (!dc)
        return 0;
    // The handle is copied first because erasing the map entry destroys the wrapper dc points to.
    // The entry has to go as well: a later context may get the same handle value.
    const HDC h = dc->m_hDC;
    TemporaryDCs().erase(h);
    return ::ReleaseDC(m_hWnd, h);
}

void CWnd::SetRedraw(BOOL redraw)
{
    SendMessage(WM_SETREDRAW, redraw);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    return ::SetTimer(m_hWnd, id, elapse, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    ::CheckDlgButton(m_hWnd, id, check);
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    return ::IsDlgButtonChecked(m_hWnd, id);
}

void CWnd::CheckRadioButton(int first, int last, int check)
{
    ::CheckRadioButton(m_hWnd, first, last, check);
}

// Returns the first checked id in the inclusive range, or 0 if none is checked, so 0 should not be
// used as a button id here.
int CWnd::GetCheckedRadioButton(int first, int last) const
{
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    return 0;
}

int CWnd::GetDlgItemText(int id, LPWSTR buffer, int max) const
{
    return static_cast<int>(::GetDlgItemTextW(m_hWnd, id, buffer, max));
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND item = ::GetDlgItem(m_hWnd, id);
    // Emptied before the lookup, so a missing control leaves an empty text and a result of 0
    // rather than the caller's old content.
    text.Empty();
    if (!item)
        return 0;
    FromHandle(item)->GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemText(int id, LPCWSTR text)
{
    ::SetDlgItemTextW(m_hWnd, id, text);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    ::SetDlgItemInt(m_hWnd, id, value, isSigned);
}

// Runs DoDataExchange in one direction: TRUE copies from the controls to the members, FALSE the
// other way. A CUserException means that the exchange was abandoned and becomes FALSE; other
// exceptions pass through. Members copied before the failure keep their new values.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*)
{
}

// Brings the child controls up to date with the commands they stand for. Each control is asked
// first if it has a permanent object; otherwise target decides through DoUpdate. One CCmdUI serves
// the whole loop, so its id and window are set anew for each control.
void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler)
{
    CCmdUI state;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(c);
        // Only command sources: ids below 1 and static controls are not commands.
        if (id <= 0 || id > 0xFFFF || (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_STATIC))
            continue;
        state.m_nID = static_cast<UINT>(id);
        state.m_pOther = FromHandle(c);
        CWnd* child = FromHandlePermanent(c);
        // A control that handles its own status first (the control bars' buttons do).
        if (child && child->OnCmdMsg(state.m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr))
            continue;
        const DWORD type = static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE)) & BS_TYPEMASK;
        const bool pushButton = (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) &&
                                (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW);
        // Automatic disabling is limited to push buttons and owner-drawn ones. A check box or an
        // edit field with no command handler keeps its state, as it is not there to trigger a
        // command.
        state.DoUpdate(target, disableIfNoHandler && pushButton);
    }
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::DrawItem(LPDRAWITEMSTRUCT)
{
}

void CWnd::MeasureItem(LPMEASUREITEMSTRUCT)
{
}

HBRUSH CWnd::CtlColor(CDC*, UINT)
{
    return nullptr;
}

// Passes on the message as recorded in m_current, so a handler that changed its own copies of the
// arguments does not affect the default action. It makes sense just while a message is being
// handled.
LRESULT CWnd::Default()
{
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

// A subclassed window goes back to the procedure it had before, so a system control keeps its
// built-in behaviour. Calling DefWindowProcW directly would bypass that.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Takes the id from the low word of wParam and the notification code from the high word. A
// control's message is first offered to the control's own object; if that does not take it, it is
// routed by id and code.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    int code = static_cast<int>(HIWORD(wParam));
    if (!control) {
        // Menus (0) and accelerators (1) are commands.
        code = CN_COMMAND;
    } else {
        if (ReflectLastMsg(control, WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
        if (::GetDlgItem(m_hWnd, static_cast<int>(id)) != control && !IsChild(FromHandle(control)) &&
            ::GetParent(control) != m_hWnd) {
            // Not one of ours: ignore.
        }
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    if (header->hwndFrom && ReflectLastMsg(header->hwndFrom, WM_NOTIFY, header->idFrom, lParam, result))
        return TRUE;
    AFX_NOTIFY notify{result, header};
    // The code is cut to 16 bits and tagged with the message in the high word, so that it cannot
    // be confused with a WM_COMMAND code. NM_CLICK is 0xFFFFFFFE and WM_NOTIFY 0x004E, which gives
    // 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(header->idFrom), MAKELONG(header->code, WM_NOTIFY), &notify, nullptr);
}

// Hands a message meant for the parent to the control it concerns. A control without a permanent
// object, or a null handle, yields FALSE and the parent goes on with its own handling.
BOOL CWnd::ReflectLastMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    CWnd* wnd = FromHandlePermanent(child);
    return wnd ? wnd->OnChildNotify(message, wParam, lParam, result) : FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Turns the parent's message into its WM_REFLECT_BASE form and looks it up in the control's own
// map. The id is 0 because the control is speaking about itself. Messages not listed, such as the
// scrolls, are reported as not handled by this base version.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_COMMAND:
        return OnCmdMsg(0, MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr);
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        AFX_NOTIFY notify{result, header};
        return OnCmdMsg(0, MAKELONG(header->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // Some callers pass no result, for example OnDrawItem; the handler still needs a place to
        // write.
        LRESULT local = 0;
        return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result ? result : &local);
    }
    default:
        return FALSE;
    }
}

// Finds the handler for a message and calls it with its arguments unpacked. FALSE means not
// handled, and WindowProc then runs the default procedure. Commands and notifications take their
// own route through OnCommand and OnNotify and do not reach the table lookup.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT local = 0;
    LRESULT& result = pResult ? *pResult : local;
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        LRESULT notifyResult = 0;
        if (OnNotify(wParam, lParam, &notifyResult)) {
            result = notifyResult;
            return TRUE;
        }
        return FALSE;
    }
    // Every WM_CTLCOLOR message goes to the one colour handler.
    UINT key = message;
    UINT ctlColor = 0;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        key = WM_CTLCOLORSTATIC;
        // The colour messages are consecutive, so the distance from the first gives the control
        // type: WM_CTLCOLORBTN 0x0135 less WM_CTLCOLORMSGBOX 0x0132 is 3, which is CTLCOLOR_BTN.
        ctlColor = message - WM_CTLCOLORMSGBOX;
    } else if (message >= WM_REFLECT_BASE + WM_CTLCOLORMSGBOX && message <= WM_REFLECT_BASE + WM_CTLCOLORSTATIC) {
        key = WM_REFLECT_BASE + WM_CTLCOLORSTATIC;
        ctlColor = message - WM_REFLECT_BASE - WM_CTLCOLORMSGBOX;
    }
    const AFX_MSGMAP_ENTRY* e = FindEntry(key, 0, 0);
    // Messages from RegisterWindowMessage get their number at run time, from 0xC000 up, so the
    // table cannot hold it as a constant. Such an entry stores the address of the variable with
    // the number in nSig. The walk goes from the most derived map to the base, so the derived
    // handler wins.
    if (!e && message >= 0xC000) {
        for (const AFX_MSGMAP* map = GetMessageMap(); map && !e; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
            for (const AFX_MSGMAP_ENTRY* x = map->lpEntries; x->nSig != AfxSig_end; ++x)
                if (x->nMessage == AFX_REGISTERED_MESSAGE && *reinterpret_cast<const UINT*>(x->nSig) == message) {
                    e = x;
                    break;
                }
    }
    if (!e) {
        // Owner-drawn controls and colours: the control itself draws (reflection).
        if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
            HWND child = nullptr;
            if (message == WM_DRAWITEM) {
                auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
                // For a menu item hwndItem is a menu handle, not a window, so menus are left out
                // of the reflection.
                child = dis && dis->CtlType != ODT_MENU ? dis->hwndItem : nullptr;
            } else {
                auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
                // MEASUREITEMSTRUCT carries no window handle; the control has to be found by its
                // id.
                child = mis && mis->CtlType != ODT_MENU ? ::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID)) : nullptr;
            }
            if (child && ReflectLastMsg(child, message, wParam, lParam, &result)) {
                result = TRUE;
                return TRUE;
            }
        } else if (message == WM_HSCROLL || message == WM_VSCROLL || message == WM_COMPAREITEM ||
                   message == WM_DELETEITEM) {
            // A control's scrolls and its item questions reach the control itself when the
            // parent does not take them.
            HWND child = message == WM_COMPAREITEM ? (lParam ? reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem : nullptr)
                         : message == WM_DELETEITEM ? (lParam ? reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem : nullptr)
                                                    : reinterpret_cast<HWND>(lParam);
            // For the window's own scroll bars lParam is 0, so child is null and the message goes
            // on to the default procedure.
            if (child && ReflectLastMsg(child, message, wParam, lParam, &result))
                return TRUE;
        } else if (key == WM_CTLCOLORSTATIC && message != WM_CTLCOLORDLG) {
            LRESULT brush = 0;
            // A null brush counts as no answer, so the default procedure still chooses the
            // colours. WM_CTLCOLORDLG is left out because its lParam is the dialog itself and not
            // a child.
            if (ReflectLastMsg(reinterpret_cast<HWND>(lParam), message, wParam, lParam, &brush) && brush) {
                result = brush;
                return TRUE;
            }
        }
        return FALSE;
    }
    m_current = MSG{m_hWnd, message, wParam, lParam, 0, POINT{0, 0}};
    const AFX_PMSG pfn = e->pfn;
    // A value of 0x10000 or more is the address stored for a registered message, not a signature
    // code. Such handlers take both raw parameters and return an LRESULT.
    const UINT_PTR sig = e->nSig >= 0x10000 ? static_cast<UINT_PTR>(AfxSig_lwl) : e->nSig;
    // The halves are read as signed, since coordinates left of or above the origin are negative:
    // lParam 0x0010FFFB gives x = -5 and y = 16.
    const CPoint point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The code selects the member type to which the stored pointer is cast back. It must match the
    // handler's real declaration, as a mismatch would call it with the wrong arguments. Handlers
    // without a return value mostly leave result alone, and WindowProc has set it to 0.
    switch (sig) {
    case AfxSig_vv:
        (this->*AfxMemberCast<void (CWnd::*)()>(pfn))();
        break;
    case AfxSig_bv:
        result = (this->*AfxMemberCast<BOOL (CWnd::*)()>(pfn))();
        break;
    case AfxSig_lwl:
        result = (this->*AfxMemberCast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
        break;
    case AfxSig_is:
        result = (this->*AfxMemberCast<int (CWnd::*)(LPCREATESTRUCT)>(pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_bCREATE:
        result = (this->*AfxMemberCast<BOOL (CWnd::*)(LPCREATESTRUCT)>(pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_vwii:
        (this->*AfxMemberCast<void (CWnd::*)(UINT, int, int)>(pfn))(static_cast<UINT>(wParam),
                                                                       static_cast<short>(LOWORD(lParam)),
                                                                       static_cast<short>(HIWORD(lParam)));
        break;
    case AfxSig_vii:
        (this->*AfxMemberCast<void (CWnd::*)(int, int)>(pfn))(point.x, point.y);
        break;
    case AfxSig_vwp: {
        CPoint at = point;
        (this->*AfxMemberCast<void (CWnd::*)(UINT, CPoint)>(pfn))(static_cast<UINT>(wParam), at);
        break;
    }
    case AfxSig_bwsp:
        // The wheel distance is signed, hence the cast: one notch towards the user arrives as
        // 0xFF88 and becomes -120. Unlike other mouse messages, this one gives the point in screen
        // coordinates.
        result = (this->*AfxMemberCast<BOOL (CWnd::*)(UINT, short, CPoint)>(pfn))(
            LOWORD(wParam), static_cast<short>(HIWORD(wParam)), point);
        break;
    case AfxSig_vwww:
        (this->*AfxMemberCast<void (CWnd::*)(UINT, UINT, UINT)>(pfn))(
            static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vW:
        // The focus messages name the other window in wParam; a capture change names the
        // window that takes the capture in lParam.
        (this->*AfxMemberCast<void (CWnd::*)(CWnd*)>(pfn))(
            FromHandle(reinterpret_cast<HWND>(message == WM_CAPTURECHANGED ? WPARAM(lParam) : wParam)));
        break;
    case AfxSig_vWp:
        (this->*AfxMemberCast<void (CWnd::*)(CWnd*, CPoint)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)), point);
        break;
    case AfxSig_bWww:
        result = (this->*AfxMemberCast<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(
            FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_iwWw:
        result = (this->*AfxMemberCast<int (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(
            FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_bD:
        result = (this->*AfxMemberCast<BOOL (CWnd::*)(CDC*)>(pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case AfxSig_hDWw:
        result = reinterpret_cast<LRESULT>((this->*AfxMemberCast<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(pfn))(
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)), ctlColor));
        break;
    case AfxSig_hDw:
        result = reinterpret_cast<LRESULT>((this->*AfxMemberCast<HBRUSH (CWnd::*)(CDC*, UINT)>(pfn))(
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)), ctlColor));
        // A reflected colour handler that returns no brush declines the message, so the parent's
        // processing continues as if the control had no handler.
        if (!result)
            return FALSE;
        break;
    case AfxSig_vbw:
        (this->*AfxMemberCast<void (CWnd::*)(BOOL, UINT)>(pfn))(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case AfxSig_vb:
        (this->*AfxMemberCast<void (CWnd::*)(BOOL)>(pfn))(static_cast<BOOL>(wParam));
        break;
    case AfxSig_bb:
        result = (this->*AfxMemberCast<BOOL (CWnd::*)(BOOL)>(pfn))(static_cast<BOOL>(wParam));
        break;
    case AfxSig_vt:
        (this->*AfxMemberCast<void (CWnd::*)(UINT_PTR)>(pfn))(static_cast<UINT_PTR>(wParam));
        break;
    case AfxSig_vMINMAX:
        (this->*AfxMemberCast<void (CWnd::*)(MINMAXINFO*)>(pfn))(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case AfxSig_vPOS:
        (this->*AfxMemberCast<void (CWnd::*)(WINDOWPOS*)>(pfn))(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case AfxSig_vwwSB:
        (this->*AfxMemberCast<void (CWnd::*)(UINT, UINT, CScrollBar*)>(pfn))(
            LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case AfxSig_vDRAW:
        (this->*AfxMemberCast<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(pfn))(static_cast<int>(wParam),
                                                                              reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // TRUE tells the sender that the item was processed; the handler itself returns nothing.
        result = TRUE;
        break;
    case AfxSig_vMEASURE:
        (this->*AfxMemberCast<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(pfn))(
            static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        result = TRUE;
        break;
    case AfxSig_vDRAWr:
        (this->*AfxMemberCast<void (CWnd::*)(LPDRAWITEMSTRUCT)>(pfn))(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        result = TRUE;
        break;
    case AfxSig_vMEASUREr:
        (this->*AfxMemberCast<void (CWnd::*)(LPMEASUREITEMSTRUCT)>(pfn))(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        result = TRUE;
        break;
    case AfxSig_lp:
        result = (this->*AfxMemberCast<LRESULT (CWnd::*)(CPoint)>(pfn))(point);
        break;
    case AfxSig_wv:
        result = (this->*AfxMemberCast<UINT (CWnd::*)()>(pfn))();
        break;
    case AfxSig_vMwb:
        (this->*AfxMemberCast<void (CWnd::*)(CMenu*, UINT, BOOL)>(pfn))(
            CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vwl:
        (this->*AfxMemberCast<void (CWnd::*)(UINT, LPARAM)>(pfn))(static_cast<UINT>(wParam), lParam);
        break;
    case AfxSig_vwWb:
        (this->*AfxMemberCast<void (CWnd::*)(UINT, CWnd*, BOOL)>(pfn))(
            LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
        break;
    case AfxSig_vh:
        (this->*AfxMemberCast<void (CWnd::*)(HANDLE)>(pfn))(reinterpret_cast<HANDLE>(wParam));
        break;
    case AfxSig_vbNC:
        (this->*AfxMemberCast<void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*)>(pfn))(
            static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
        break;
    case AfxSig_vSTYLE:
        (this->*AfxMemberCast<void (CWnd::*)(int, LPSTYLESTRUCT)>(pfn))(static_cast<int>(wParam),
                                                                           reinterpret_cast<LPSTYLESTRUCT>(lParam));
        break;
    // A signature not listed here is reported as not handled, so the message still gets its
    // default processing.
    default:
        return FALSE;
    }
    return TRUE;
}

// The default handlers pass the message on as it came.
void CWnd::OnPaint()
{
    Default();
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnNcDestroy()
{
    Default();
}

void CWnd::OnClose()
{
    Default();
}

// The result decides whether the window comes into being: -1 makes CreateWindowExW destroy it and
// return null. An override should call this first and pass on a -1.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return static_cast<int>(Default());
}

void CWnd::OnSize(UINT, int, int)
{
    Default();
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}

// A nonzero result says that the background is done; zero leaves the erase pending, which
// BeginPaint then reports in fErase.
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnSetFocus(CWnd*)
{
    Default();
}

void CWnd::OnKillFocus(CWnd*)
{
    Default();
}

void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}

void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}

void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}

void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}

// Once a class lists WM_DRAWITEM in its map, the reflection inside OnWndMsg is skipped. This base
// version does it instead, so an override that calls it for items it does not draw still lets the
// control draw itself. OnMeasureItem does the same for sizes.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis)
{
    if (dis && dis->CtlType != ODT_MENU)
        ReflectLastMsg(dis->hwndItem, WM_DRAWITEM, m_current.wParam, m_current.lParam, nullptr);
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT mis)
{
    if (mis && mis->CtlType != ODT_MENU)
        ReflectLastMsg(::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID)), WM_MEASUREITEM, m_current.wParam,
                       m_current.lParam, nullptr);
}

LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}

UINT CWnd::OnGetDlgCode()
{
    return static_cast<UINT>(Default());
}

void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}

void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}

void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}

void CWnd::OnMouseLeave()
{
    Default();
}

void CWnd::OnEnable(BOOL)
{
    Default();
}

void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}

LRESULT CWnd::CALLBACK_Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return AfxWndProc(hwnd, message, wParam, lParam);
}

// Entry point for every message of a subclassed window. A window whose object has been detached is
// served by DefWindowProcW.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Messages nest: a handler that sends or triggers another message to the same window re-enters
    // here. Saving and restoring m_current lets the outer handler's later call to Default replay
    // its own message and not the inner one.
    const MSG saved = wnd->m_current;
    wnd->m_current = MSG{hwnd, message, wParam, lParam, 0, POINT{0, 0}};
    LRESULT result = 0;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        // A throwing handler abandons its message, not the program and the user's work.
        result = AfxReportWindowMessageFailure(hwnd, message);
    }
    if (message == WM_NCDESTROY) {
        // The window's last message: the object lets go of it and may delete itself.
        if (CWnd::FromHandlePermanent(hwnd) == wnd) {
            if (wnd->m_pfnSuper)
                SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wnd->m_pfnSuper));
            wnd->m_pfnSuper = nullptr;
            wnd->Detach();
            wnd->PostNcDestroy();
        }
        // Returns without restoring m_current, because the object may be gone after PostNcDestroy.
        return result;
    }
    // A handler may have destroyed and deleted the window object.
    if (CWnd::FromHandlePermanent(hwnd) == wnd)
        wnd->m_current = saved;
    return result;
}
