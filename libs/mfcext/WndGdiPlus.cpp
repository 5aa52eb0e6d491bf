/*
 * Replaces a window's normal painting with GDI+ messages. An Impl attached to the window
 * intercepts WM_PAINT and WM_NCPAINT, obtains a device context, wraps it in a Graphics and sends
 * the window WM_GDIPLUS_PAINT or WM_GDIPLUS_FRAME_PAINT. That message comes back through the same
 * handler, which lets the next handlers draw and then reports success. The paint state shows a
 * nested WM_NCPAINT that a client paint is already running.
 */
#include "mfcext/WndGdiPlus.h"

#include <memory>

#include "mfcext/BehaviourInstall.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"

namespace MFCA::WndGdiPlus {

class Impl {
public:
    enum State { Idle = 0, Client = 1, Frame = 2 };
    int state = Idle;

    // Sets the paint state for one step and puts the old one back, also on exceptions.
    class Guard {
    public:
        Guard(Impl& impl, int state) : impl_(impl), saved_(impl.state) { impl.state = state; }
        ~Guard() { impl_.state = saved_; }

    private:
        Impl& impl_;
        int saved_;
    };

    WndMessageFunctor Handler() { return Private::MakeChainFunctor<WndMessage>(this, &Handle); }

private:
    static bool Handle(const WndMessageFunctor& self, const WndMessageCall& call)
    {
        auto& impl = *static_cast<Impl*>(self.object);
        WndMessage& m = call.GetMessage();
        switch (m.GetMessageID()) {
        case WM_PAINT:
            impl.PaintClient(m.GetWindow().m_hWnd);
            return true;
        case WM_ERASEBKGND:
            // Claims that the background is erased, so Windows does not fill it first; the GDI+
            // drawing has to cover it.
            if (m.GetPResult())
                *m.GetPResult() = 1;
            return true;
        case WM_NCPAINT:
            impl.PaintFrame(m.GetWindow().m_hWnd, reinterpret_cast<void*>(m.GetWParam()));
            return true;
        case WM_GDIPLUS_PAINT:
        case WM_GDIPLUS_FRAME_PAINT: {
            // Fetched before CallNext, so the 1 lands in this message's result even if a later
            // handler swaps the message.
            LRESULT* result = m.GetPResult();
            call.CallNext();
            if (result)
                *result = 1;
            return true;
        }
        default:
            return false;
        }
    }

    static void Send(HWND window, UINT message, HDC dc)
    {
        // A stack object is enough because SendMessage returns only after the drawing; it is gone
        // before the callers free the context.
        Gdiplus::Graphics graphics(dc);
        ::SendMessageW(window, message, reinterpret_cast<WPARAM>(&graphics), 0);
    }

    void PaintClient(HWND window)
    {
        // Set before BeginPaint, which can itself send WM_NCPAINT and so re-enter PaintFrame.
        Guard guard(*this, Client);
        RECT update{};
        if (!::GetUpdateRect(window, &update, FALSE))
            return;
        PAINTSTRUCT paint{};
        HDC dc = ::BeginPaint(window, &paint);
        if (!dc)
            return;
        // Pairs EndPaint with the successful BeginPaint on each way out, and runs before the guard
        // restores the state.
        struct End {
            HWND w;
            PAINTSTRUCT* p;
            ~End() { ::EndPaint(w, p); }
        } end{window, &paint};
        Send(window, WM_GDIPLUS_PAINT, dc);
    }

    // Sends `message` on `dc` unless its clip is empty; the context is released in any case.
    static void SendOnContext(HWND window, HDC dc, UINT message)
    {
        struct Release {
            HWND w;
            HDC dc;
            ~Release() { ::ReleaseDC(w, dc); }
        } release{window, dc};
        RECT box{};
        const int kind = ::GetClipBox(dc, &box);
        if (kind == RGN_ERROR || kind == NULLREGION)
            return;
        Send(window, message, dc);
    }

    void PaintFrame(HWND window, void* region)
    {
        RECT outer{}, client{};
        ::GetWindowRect(window, &outer);
        ::GetClientRect(window, &client);
        // A 200 by 100 window with a 196 by 96 client area has a frame; equal sizes mean that the
        // client area fills the window, and the update is painted as client content.
        const bool framed = outer.right - outer.left != client.right - client.left ||
                            outer.bottom - outer.top != client.bottom - client.top;
        if (framed) {
            HDC dc = ::GetDCEx(window, region, DCX_WINDOW | DCX_INTERSECTRGN);
            if (!dc)
                return;
            Guard guard(*this, Frame);
            SendOnContext(window, dc, WM_GDIPLUS_FRAME_PAINT);
            return;
        }
        if (state == Client)
            return; // sent by BeginPaint of the client paint that is running
        const LONG style = ::GetWindowLongW(window, GWL_STYLE);
        // GetDCEx gets the clipping styles as explicit flags, so drawing stays off child and
        // sibling windows where the window asks for that.
        DWORD flags = DCX_INTERSECTRGN;
        if (style & WS_CLIPCHILDREN)
            flags |= DCX_CLIPCHILDREN;
        if (style & WS_CLIPSIBLINGS)
            flags |= DCX_CLIPSIBLINGS;
        HDC dc = ::GetDCEx(window, region, flags);
        if (!dc)
            return;
        Guard guard(*this, Client);
        SendOnContext(window, dc, WM_GDIPLUS_PAINT);
    }
};

void BeCompatible(WndExtras& window, bool on)
{
    // Makes repeated calls harmless: a second switch-on would otherwise install a second handler,
    // and switching off with none present does nothing.
    Impl* present = window.FindExtension<Impl>();
    if (on) {
        if (present)
            return;
        Private::InstallBehaviour(window, std::make_unique<Impl>());
    } else if (present) {
        Private::RemoveBehaviour(window, present);
    }
}

bool IsCompatible(const WndExtras& window) { return window.FindExtension<Impl>() != nullptr; }

} // namespace MFCA::WndGdiPlus
