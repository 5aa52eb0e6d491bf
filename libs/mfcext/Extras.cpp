#include "mfcext/Extras.h"

#include <climits>

namespace MFCA {

struct CmdTargetExtras::Impl {
    const CmdMessageProcessor::CmdCallBridges& bridges;
    CmdMessageHandlerChain chain;
    CmdMessageDispatcher dispatcher;
    CmdMessageProcessor::Frame* active = nullptr;

    explicit Impl(const CmdMessageProcessor::CmdCallBridges& b) : bridges(b) {}
};

CmdTargetExtras::CmdTargetExtras(const CmdMessageProcessor::CmdCallBridges& bridges) : impl_(new Impl(bridges))
{
    impl_->chain.AppendMessageDispatcher(&impl_->dispatcher);
}

CmdTargetExtras::~CmdTargetExtras()
{
    if (impl_->active)
        impl_->active->OnDeleteTarget();
    delete impl_;
}

CmdMessageHandlerChain& CmdTargetExtras::GetCmdMessageHandlerChain() { return impl_->chain; }
CmdMessageDispatcher& CmdTargetExtras::_GetDefaultCmdMessageDispatcher() { return impl_->dispatcher; }

int CmdTargetExtras::_ProcessCmdMessage(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    return CmdMessageProcessor::ProcessMessage(impl_->active, impl_->bridges, impl_->chain.AsFunctor(), CCmdTargetCast(),
                                               id, code, extra, info);
}

struct WndExtras::Impl {
    const WndMessageProcessor::WndCallBridges& bridges;
    SIZE lastSize{INT_MIN, INT_MIN};
    WndMessageHandlerChain chain;
    WndMessageDispatcher dispatcher;
    WndMessageProcessor::Frame* active = nullptr;

    explicit Impl(const WndMessageProcessor::WndCallBridges& b) : bridges(b) {}

    // Tells the direct children of a new client size, after the window's own handling.
    static bool WatchSize(const WndMessageFunctor& self, const WndMessageCall& call)
    {
        WndMessage& m = call.GetMessage();
        if (m.GetMessageID() != WM_SIZE)
            return false;
        auto* impl = static_cast<Impl*>(self.object);
        const SIZE now{static_cast<LONG>(m.GetLParam() & 0xFFFF), static_cast<LONG>((m.GetLParam() >> 16) & 0xFFFF)};
        const SIZE before = impl->lastSize;
        impl->lastSize = now;
        if (before.cx == INT_MIN || (before.cx == now.cx && before.cy == now.cy))
            return false;
        HWND window = m.GetWindow().m_hWnd;
        const bool handled = call.CallNext();
        SIZE sent = now;
        SIZE previous = before;
        if (::IsWindow(window)) {
            for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                ::SendMessageW(child, WM_PARENT_RESIZED, reinterpret_cast<WPARAM>(&sent), reinterpret_cast<LPARAM>(&previous));
        }
        return handled;
    }

    WndMessageFunctor Watcher() { return Private::MakeChainFunctor<WndMessage>(this, &WatchSize); }
};

WndExtras::WndExtras(const WndMessageProcessor::WndCallBridges& bridges) : impl_(new Impl(bridges))
{
    impl_->chain.AppendHandlerFunctor(impl_->Watcher());
    impl_->chain.AppendMessageDispatcher(&impl_->dispatcher);
}

WndExtras::~WndExtras()
{
    if (impl_->active)
        impl_->active->OnDeleteTarget();
    delete impl_;
}

WndMessageHandlerChain& WndExtras::GetWndMessageHandlerChain() { return impl_->chain; }
WndMessageDispatcher& WndExtras::_GetDefaultWndMessageDispatcher() { return impl_->dispatcher; }

int WndExtras::_ProcessWndMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return WndMessageProcessor::ProcessMessage(impl_->active, impl_->bridges, impl_->chain.AsFunctor(), CWndCast(), message,
                                               wParam, lParam, result);
}

} // namespace MFCA
