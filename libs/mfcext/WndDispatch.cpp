/*
 * Routes one window message through a chain of handlers and, if they leave it, to the framework's
 * own OnWndMsg. ProcessMessage keeps a Frame on the stack that records whether the framework step
 * is still pending and whether the message was handled. Handlers can reach that step early through
 * the call object; the pending flag keeps it from running again afterwards. Dispatchers plug into
 * the chain as functors and look up the handler by message number.
 */
#include "mfcext/WndDispatch.h"

#include <map>
#include <utility>

#include "mfcext/HandlerChainImpl.h"
#include "platform/win/window/Input.h"

namespace MFCA {

// Emits the chain's member code for WndMessage here, from the definitions in HandlerChainImpl.h.
template class Private::HandlerChain<WndMessage>;

namespace {
constexpr UINT kActivateTopLevel = 0x036E;
}

void WndMessage::Swap(WndMessage& other)
{
    if (this == &other)
        return;
    std::swap(window_, other.window_);
    std::swap(message_, other.message_);
    std::swap(wParam_, other.wParam_);
    std::swap(lParam_, other.lParam_);
    std::swap(result_, other.result_);
}

struct WndMessageDispatcher::Impl {
    // One handler per message number; setting another replaces it.
    std::map<UINT, WndMessageFunctor> handlers;
    WndMessageFunctor fallback;
};

WndMessageDispatcher::WndMessageDispatcher() : impl_(new Impl) {}
WndMessageDispatcher::~WndMessageDispatcher() { delete impl_; }

void WndMessageDispatcher::SetMessageHandlerFunctor(UINT message, const WndMessageFunctor& f)
{
    // An empty functor is ignored and the present handler stays; removal has its own method.
    if (!f.IsEmpty())
        impl_->handlers[message] = f;
}
void WndMessageDispatcher::RemoveMessageHandler(UINT message) { impl_->handlers.erase(message); }
void WndMessageDispatcher::SetDefaultHandlerFunctor(const WndMessageFunctor& f)
{
    if (!f.IsEmpty())
        impl_->fallback = f;
}
void WndMessageDispatcher::RemoveDefaultHandler() { impl_->fallback = WndMessageFunctor(); }
void WndMessageDispatcher::RemoveAllHandlers()
{
    impl_->fallback = WndMessageFunctor();
    impl_->handlers.clear();
}

bool WndMessageDispatcher::DispatchMessage(const WndMessageCall& call)
{
    auto it = impl_->handlers.find(call.GetMessage().GetMessageID());
    // Copied out of the map, so the handler may remove or replace its own entry while it runs. The
    // fallback serves only numbers without an entry; it is not tried when a bound handler returns
    // false.
    WndMessageFunctor handler = it != impl_->handlers.end() ? it->second : impl_->fallback;
    if (handler.IsEmpty())
        return false;
    return handler(call);
}

namespace {
// Appending and removing each build a new functor from the pointer, so removal has to match by
// content. The dispatcher must outlive its place in the chain.
WndMessageFunctor DispatcherFunctor(WndMessageDispatcher* d)
{
    return Private::MakeChainFunctor<WndMessage>(d, [](const WndMessageFunctor& self, const WndMessageCall& call) {
        return static_cast<WndMessageDispatcher*>(self.object)->DispatchMessage(call);
    });
}
} // namespace

void WndMessageHandlerChain::AppendMessageDispatcher(WndMessageDispatcher* d) { AppendHandlerFunctor(DispatcherFunctor(d)); }
void WndMessageHandlerChain::RemoveMessageDispatcher(WndMessageDispatcher* d) { RemoveHandlerFunctor(DispatcherFunctor(d)); }

namespace {
bool WndDefaultStep(void* context, WndMessage& m)
{
    auto& frame = *static_cast<WndMessageProcessor::Frame*>(context);
    if (frame.pending && frame.bridges) {
        // Takes the values from m, so what a handler swapped into the message is what the
        // framework sees.
        frame.handled = frame.bridges->OnWndMsg(m.GetWindow(), m.GetMessageID(), m.GetWParam(), m.GetLParam(),
                                                m.GetPResult()) != 0;
        frame.pending = false;
    }
    return frame.handled;
}

bool IsButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN;
}
} // namespace

int WndMessageProcessor::ProcessMessage(Frame*& active, const WndCallBridges& bridges, const WndMessageFunctor& chain,
                                        CWnd& window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    Frame frame;
    frame.bridges = &bridges;
    Private::FrameLink<WndCallBridges> link(frame, active);
    LRESULT local = 0;
    {
        switch (message) {
        case WM_COMMAND:
            if (bridges.OnCommand(window, wParam, lParam)) {
                frame.handled = true;
                local = 1;
            }
            // Commands and notifications go to their own bridge and end here, handled or not; the
            // chain below is skipped.
            frame.pending = false;
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header && header->hwndFrom && bridges.OnNotify(window, wParam, lParam, &local))
                frame.handled = true;
            frame.pending = false;
            break;
        }
        case WM_ACTIVATE:
            if (!(window.GetStyle() & WS_CHILD)) {
                CWnd* top = window.GetTopLevelParent();
                HWND other = reinterpret_cast<HWND>(lParam);
                // Told only when activation crosses between top-level windows: a switch between
                // two windows under the same top-level parent sends nothing. The message itself
                // still goes on to the chain.
                if (top && (!other || !::IsWindow(other) || CWnd::FromHandle(other)->GetTopLevelParent() != top)) {
                    HWND pair[2] = {window.m_hWnd, other};
                    top->SendMessage(kActivateTopLevel, wParam, reinterpret_cast<LPARAM>(&pair[0]));
                }
            }
            break;
        case WM_SETCURSOR: {
            // The hit code is signed: an lParam of 0x0201FFFE gives -2, which is HTERROR, and the
            // mouse message 0x0201, WM_LBUTTONDOWN.
            const int hit = static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFF));
            const UINT mouse = static_cast<UINT>((lParam >> 16) & 0xFFFF);
            if (hit == HTERROR && IsButtonDown(mouse)) {
                CWnd* top = window.GetTopLevelParent();
                HWND popup = top ? ::GetLastActivePopup(top->m_hWnd) : nullptr;
                // A click on a disabled window, as behind a modal dialog, brings the enabled popup
                // forward. If it is in front already, the message takes the normal way.
                if (popup && ::IsWindowEnabled(popup) && ::GetForegroundWindow() != popup) {
                    ::SetForegroundWindow(popup);
                    local = 1;
                    frame.handled = true;
                    frame.pending = false;
                }
            }
            break;
        }
        default:
            break;
        }
        if (frame.pending && frame.bridges) {
            WndMessage m(window, message, wParam, lParam, result);
            WndMessageCall call(m, &WndDefaultStep, &frame);
            frame.handled = chain(call);
            // Does nothing but return the earlier answer when a handler has already run the
            // framework step.
            if (!frame.handled)
                WndDefaultStep(&frame, m);
        } else if (frame.handled && result) {
            *result = local;
        }
    }
    return frame.handled ? 1 : 0;
}

} // namespace MFCA
