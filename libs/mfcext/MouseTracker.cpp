/*
 * Tracks a mouse press by hooking a temporary, self-owning dispatcher into the window's message
 * chain. Starting validates the request, takes the capture, binds the messages and then informs
 * the delegate. Moves are reported as they arrive, and button release, lost capture, lost focus
 * and disabling all lead to one end step, which unhooks the dispatcher and deletes the tracker.
 */
#include "mfcext/MouseTracker.h"

#include <memory>
#include <stdexcept>

#include "platform/win/window/Input.h"

namespace MFCA {

// Empty defaults let a delegate override just the events it needs.
void BasicMouseTracker::IDelegate::OnStartTracking(CWnd&, CPoint) {}
void BasicMouseTracker::IDelegate::OnMouseMove(CWnd&, CPoint, CPoint, CPoint) {}
void BasicMouseTracker::IDelegate::OnEndTracking(CWnd&, CPoint, CPoint) {}

namespace {
// Mouse messages carry the point as signed 16-bit words.
struct MouseTraits : WndMessageTraitsBase {
    using WndMessageTraitsBase::ParamFromMessage;
    // Signed words matter under capture, when the mouse can be left of or above the client area: a
    // low word of 0xFFF6 is x = -10.
    static CPoint ParamFromMessage(WndMessage& m, Param::Location*)
    {
        return CPoint(LowSigned(m.GetLParam()), HighSigned(m.GetLParam()));
    }
    static bool ParamFromMessage(WndMessage& m, Param::State*) { return m.GetWParam() != 0; }
};

// The functor keeps the bare tracker pointer; the dispatcher holding it is a member of that same
// tracker.
template <class... Tags, class F>
void Bind(WndMessageDispatcher& d, UINT message, F member, BasicMouseTracker* tracker)
{
    d.SetMessageHandlerFunctor(message, Private::MakeTranslatingFunctor<MouseTraits, WndMessage, Tags...>(member, tracker));
}
} // namespace

BasicMouseTracker::BasicMouseTracker(WndExtras& window, IDelegate* delegate, const CPoint& point)
    : extras_(window), delegate_(delegate), start_(point), last_(point)
{
}

void BasicMouseTracker::StartTracking(WndExtras& window, IDelegate* delegate, unsigned int message, const CPoint& point)
{
    // The arguments are checked before the capture is taken, so a refused start leaves the
    // capture as it was.
    if (!delegate)
        throw std::logic_error("pointer to delegate is null");
    // The button that started the press decides which release ends it; the down and up messages of
    // the other two go to the empty handler.
    UINT release, swallowed[4];
    switch (message) {
    case WM_LBUTTONDOWN:
        release = WM_LBUTTONUP;
        swallowed[0] = WM_MBUTTONDOWN, swallowed[1] = WM_MBUTTONUP, swallowed[2] = WM_RBUTTONDOWN, swallowed[3] = WM_RBUTTONUP;
        break;
    case WM_MBUTTONDOWN:
        release = WM_MBUTTONUP;
        swallowed[0] = WM_LBUTTONDOWN, swallowed[1] = WM_LBUTTONUP, swallowed[2] = WM_RBUTTONDOWN, swallowed[3] = WM_RBUTTONUP;
        break;
    case WM_RBUTTONDOWN:
        release = WM_RBUTTONUP;
        swallowed[0] = WM_LBUTTONDOWN, swallowed[1] = WM_LBUTTONUP, swallowed[2] = WM_MBUTTONDOWN, swallowed[3] = WM_MBUTTONUP;
        break;
    default:
        throw std::logic_error("illegal initial message id");
    }
    CWnd& wnd = window.CWndCast();
    ::SetCapture(wnd.m_hWnd);
    // SetCapture returns the previous owner, not success, so the result is queried. Without the
    // capture no tracker is made and the delegate hears nothing.
    if (::GetCapture() != wnd.m_hWnd)
        return;

    // Owned here until the dispatcher is hooked in, so an exception while binding frees it.
    std::unique_ptr<BasicMouseTracker> tracker(new BasicMouseTracker(window, delegate, point));
    WndMessageDispatcher& d = tracker->dispatcher_;
    BasicMouseTracker* t = tracker.get();
    Bind<Param::Target, Param::Location>(d, WM_MOUSEMOVE, &BasicMouseTracker::Move, t);
    Bind<Param::Target>(d, WM_CAPTURECHANGED, &BasicMouseTracker::End, t);
    Bind<Param::Target, Param::State>(d, WM_ENABLE, &BasicMouseTracker::Enable, t);
    // A window without the focus at the start has none to lose, so focus changes are then ignored
    // for the whole press.
    if (::GetFocus() == wnd.m_hWnd)
        Bind<Param::Target>(d, WM_KILLFOCUS, &BasicMouseTracker::End, t);
    Bind<Param::Target, Param::Location>(d, release, &BasicMouseTracker::Release, t);
    for (UINT s : swallowed)
        Bind<>(d, s, &BasicMouseTracker::Swallow, t);
    window.GetWndMessageHandlerChain().AppendMessageDispatcher(&d);
    tracker.release(); // deletes itself in its end step
    delegate->OnStartTracking(wnd, point);
}

void BasicMouseTracker::Move(CWnd& window, CPoint point)
{
    // Compares with the last reported point, initially the start, so repeated messages for one
    // position are not reported.
    if (point.x == last_.x && point.y == last_.y)
        return;
    delegate_->OnMouseMove(window, start_, last_, point);
    last_ = point;
}

void BasicMouseTracker::Release(CWnd& window, CPoint point)
{
    // Reports the release position first, which makes it the `last` point that the end step passes
    // on.
    Move(window, point);
    End(window);
}

bool BasicMouseTracker::Enable(CWnd& window, bool enabled)
{
    if (!enabled)
        End(window);
    return false;
}

void BasicMouseTracker::End(CWnd& window)
{
    std::unique_ptr<BasicMouseTracker> self(this);
    // Must come before ReleaseCapture, which sends WM_CAPTURECHANGED to this window and would
    // otherwise enter this method again.
    extras_.GetWndMessageHandlerChain().RemoveMessageDispatcher(&dispatcher_);
    HWND hwnd = window.m_hWnd;
    if (::GetCapture() == hwnd)
        ::ReleaseCapture();
    if (::IsWindow(hwnd))
        delegate_->OnEndTracking(window, start_, last_);
}

} // namespace MFCA
