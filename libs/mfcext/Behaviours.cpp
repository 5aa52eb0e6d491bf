/*
 * Loads cursors and attaches cursor, background and size-limit handling to windows. The three
 * behaviours share one pattern: the setter looks for its Impl among the window's extensions,
 * removes it for an empty argument, updates it when present, and otherwise fills a new one before
 * InstallBehaviour hooks it into the message chain. From then on the static Handle answers the
 * matching messages from the data in that Impl. The getters hand out pointers that the Impl still
 * owns, so they must not be used after the behaviour is removed.
 */
#include "mfcext/Behaviours.h"

#include <memory>

#include "mfcext/BehaviourInstall.h"
#include "mfcext/Geometry.h"
#include "mfcext/WndGdiPlus.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/mfc/CWinApp.h"

namespace MFCA {

namespace {

void Invalidate(WndExtras& window, bool erase)
{
    CWnd& w = window.CWndCast();
    // InvalidateRect with a null handle would repaint every window on the desktop, so a window
    // without a handle is skipped.
    if (w.m_hWnd)
        ::InvalidateRect(w.m_hWnd, nullptr, erase ? TRUE : FALSE);
}

} // namespace

// All bits set: an address at which no module is loaded, so it cannot be mistaken for a real one.
const HINSTANCE Cursor::FROM_FILE = reinterpret_cast<HINSTANCE>(~uintptr_t(0));

namespace {
HCURSOR LoadFrom(LPCWSTR name, HINSTANCE module)
{
    if (module == Cursor::FROM_FILE)
        return ::LoadCursorFromFileW(name);
    if (module)
        return ::LoadCursorW(module, name);
    HCURSOR found = nullptr;
    // AfxFindResourceHandle can return a module that lacks the cursor, so the result of the load,
    // not the module, decides whether the system cursors are tried.
    if (HINSTANCE app = AfxFindResourceHandle(name, RT_GROUP_CURSOR))
        found = ::LoadCursorW(app, name);
    return found ? found : ::LoadCursorW(nullptr, name);
}
} // namespace

Cursor::Cursor(LPCWSTR name, HINSTANCE module) : handle_(LoadFrom(name, module)) {}

Cursor::~Cursor()
{
    if (handle_)
        ::DestroyCursor(handle_);
}

struct AutoCursor::Impl {
    Impl(LPCWSTR name, HINSTANCE module) : cursor(name, module) {}
    Cursor cursor;
    HCURSOR previous = nullptr;
};

// When memory runs out the nothrow new leaves impl_ null, and the scope then runs without a cursor
// of its own; the same holds for a cursor that did not load.
AutoCursor::AutoCursor(LPCWSTR name, HINSTANCE module) : impl_(new (std::nothrow) Impl(name, module))
{
    if (impl_ && impl_->cursor)
        impl_->previous = ::SetCursor(impl_->cursor);
}

AutoCursor::~AutoCursor()
{
    if (!impl_)
        return;
    // The previous cursor goes back before the delete below, which destroys the handle that may
    // still be on screen. A null previous is restored as well and shows no cursor.
    if (impl_->cursor && ::GetCursor() == static_cast<HCURSOR>(impl_->cursor))
        ::SetCursor(impl_->previous);
    delete impl_;
}

namespace {
struct CursorImpl {
    WndMessageFunctor Handler() { return Private::MakeChainFunctor<WndMessage>(this, &Handle); }
    std::unique_ptr<Cursor> cursor;
    // Answers WM_SETCURSOR with TRUE, which keeps default processing from putting the class cursor
    // back. The cursor is dereferenced unchecked; that holds because WndCursor::SetCursor stores
    // only cursors that loaded.
    static bool Handle(const WndMessageFunctor& self, const WndMessageCall& call)
    {
        if (call.GetMessage().GetMessageID() != WM_SETCURSOR)
            return false;
        ::SetCursor(*static_cast<CursorImpl*>(self.object)->cursor);
        if (LRESULT* r = call.GetMessage().GetPResult())
            *r = TRUE;
        return true;
    }
};
} // namespace

void WndCursor::SetCursor(WndExtras& window, Cursor* cursor)
{
    CursorImpl* present = window.FindExtension<CursorImpl>();
    if (!cursor || !*cursor) {
        if (present)
            Private::RemoveBehaviour(window, present);
        return;
    }
    if (present) {
        // Resetting a unique_ptr to the pointer it already holds would delete the cursor and leave
        // it dangling, so setting the same one again does nothing.
        if (present->cursor.get() != cursor)
            present->cursor.reset(cursor);
        return;
    }
    auto impl = std::make_unique<CursorImpl>();
    impl->cursor.reset(cursor);
    Private::InstallBehaviour(window, std::move(impl));
}

const Cursor* WndCursor::GetCursor(const WndExtras& window)
{
    const CursorImpl* present = window.FindExtension<CursorImpl>();
    return present ? present->cursor.get() : nullptr;
}

namespace {
struct BackgroundImpl {
    WndMessageFunctor Handler() { return Private::MakeChainFunctor<WndMessage>(this, &Handle); }
    std::unique_ptr<Gdiplus::Brush> brush;

    void Fill(CWnd& window, Gdiplus::Graphics& g) const
    {
        Gdiplus::RectF rect;
        GetClientRect(window, rect);
        g.FillRectangle(brush.get(), rect);
    }
    static bool Handle(const WndMessageFunctor& self, const WndMessageCall& call)
    {
        const auto& impl = *static_cast<const BackgroundImpl*>(self.object);
        WndMessage& m = call.GetMessage();
        switch (m.GetMessageID()) {
        case WM_ERASEBKGND: {
            // A window that is GDI+ compatible gets its background in the WM_GDIPLUS_PAINT case
            // below, so the erase is left unclaimed here. A window without extras fails the cast
            // and is filled through the device context.
            auto* extras = dynamic_cast<WndExtras*>(&m.GetWindow());
            if (extras && WndGdiPlus::IsCompatible(*extras))
                return false;
            {
                // The inner block ends the Graphics, and with it its use of the device context,
                // before the message is answered.
                Gdiplus::Graphics g(reinterpret_cast<HDC>(m.GetWParam()));
                if (g.GetLastStatus() == Gdiplus::Ok)
                    impl.Fill(m.GetWindow(), g);
            }
            if (m.GetPResult())
                *m.GetPResult() = 1;
            return true;
        }
        case WM_GDIPLUS_PAINT:
            impl.Fill(m.GetWindow(), *reinterpret_cast<Gdiplus::Graphics*>(m.GetWParam()));
            // Not claimed, so that other handlers can draw on the same Graphics over the
            // background.
            return false;
        default:
            return false;
        }
    }
};
} // namespace

void WndBackground::SetBrush(WndExtras& window, GdiPlusParamBrush brush)
{
    BackgroundImpl* present = window.FindExtension<BackgroundImpl>();
    if (!brush) {
        if (present) {
            Private::RemoveBehaviour(window, present);
            Invalidate(window, false);
        }
        return;
    }
    // From here owned holds the brush, so it is freed if the allocation of a new Impl throws.
    std::unique_ptr<Gdiplus::Brush> owned(brush.Detach());
    if (present) {
        if (present->brush != owned) {
            present->brush = std::move(owned);
            Invalidate(window, true);
        }
        return;
    }
    auto impl = std::make_unique<BackgroundImpl>();
    impl->brush = std::move(owned);
    Private::InstallBehaviour(window, std::move(impl));
    Invalidate(window, true);
}

const Gdiplus::Brush* WndBackground::GetBrush(const WndExtras& window)
{
    const BackgroundImpl* present = window.FindExtension<BackgroundImpl>();
    return present ? present->brush.get() : nullptr;
}

namespace {
struct MinMaxImpl {
    WndMessageFunctor Handler() { return Private::MakeChainFunctor<WndMessage>(this, &Handle); }
    MINMAXINFO info{};
    static bool Handle(const WndMessageFunctor& self, const WndMessageCall& call)
    {
        WndMessage& m = call.GetMessage();
        if (m.GetMessageID() != WM_GETMINMAXINFO || !m.GetLParam())
            return false;
        auto* target = reinterpret_cast<MINMAXINFO*>(m.GetLParam());
        const MINMAXINFO& mine = static_cast<const MinMaxImpl*>(self.object)->info;
        // Only the two tracking sizes are replaced; the maximized size and position stay as the
        // system filled them in. Both are copied unchecked, so a caller who wants just one limit
        // must still give a usable value for the other.
        target->ptMinTrackSize = mine.ptMinTrackSize;
        target->ptMaxTrackSize = mine.ptMaxTrackSize;
        if (m.GetPResult())
            *m.GetPResult() = 0;
        return true;
    }
};
} // namespace

void WndMinMaxInfo::SetInfo(WndExtras& window, const MINMAXINFO* info)
{
    MinMaxImpl* present = window.FindExtension<MinMaxImpl>();
    if (!info) {
        if (present)
            Private::RemoveBehaviour(window, present);
        return;
    }
    if (present) {
        // Overwritten in place, so a pointer obtained from GetInfo stays valid and shows the new
        // values.
        present->info = *info;
        return;
    }
    auto impl = std::make_unique<MinMaxImpl>();
    impl->info = *info;
    Private::InstallBehaviour(window, std::move(impl));
}

const MINMAXINFO* WndMinMaxInfo::GetInfo(const WndExtras& window)
{
    const MinMaxImpl* present = window.FindExtension<MinMaxImpl>();
    return present ? &present->info : nullptr;
}

} // namespace MFCA
