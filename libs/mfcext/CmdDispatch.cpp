#include "mfcext/CmdDispatch.h"
#include "platform/mfc/CommandFailure.h"

#include <map>
#include <utility>

#include "mfcext/HandlerChainImpl.h"

namespace MFCA {

template class Private::HandlerChain<CmdMessage>;

const char* BadHandlerCast::what() const noexcept { return "bad cast"; }

CmdMessage::CmdMessage(CCmdTarget& target, unsigned int id, int code, void* specific, AFX_CMDHANDLERINFO* info)
    : kind_(Other), target_(&target), id_(id), code_(code), specific_(specific), info_(info)
{
    if (code == -1) {
        kind_ = UIStatus;
    } else if (code < 0) {
        kind_ = Other;
    } else if (code == 0) {
        kind_ = Command;
    } else {
        const unsigned carrier = (static_cast<unsigned>(code) >> 16) & 0xFFFF;
        if (carrier == WM_NOTIFY) {
            auto* notify = static_cast<AFX_NOTIFY*>(specific);
            if (notify && notify->pNMHDR) {
                kind_ = Notification;
                code_ = static_cast<int>(notify->pNMHDR->code);
            }
        } else if (carrier == WM_COMMAND || carrier == 0) {
            kind_ = Command;
            code_ = static_cast<int16_t>(static_cast<uint16_t>(code & 0xFFFF));
        }
    }
}

bool CmdMessageUIStatusTraits::DefaultResult(CmdMessage& m)
{
    auto* ui = static_cast<CCmdUI*>(m.GetSpecificParams());
    if (ui && ui->m_bContinueRouting) {
        ui->m_bContinueRouting = FALSE;
        return false;
    }
    return true;
}

struct CmdMessageDispatcher::Impl {
    std::map<std::pair<unsigned int, int>, CmdMessageFunctor> maps[3];
};

CmdMessageDispatcher::CmdMessageDispatcher() : impl_(new Impl) {}
CmdMessageDispatcher::~CmdMessageDispatcher() { delete impl_; }

namespace {
void Bind(std::map<std::pair<unsigned int, int>, CmdMessageFunctor>& map, unsigned int id, int code,
          const CmdMessageFunctor& f)
{
    if (!f.IsEmpty())
        map[{id, code}] = f;
}
} // namespace

void CmdMessageDispatcher::SetCommandHandlerFunctor(unsigned int id, int code, const CmdMessageFunctor& f)
{
    Bind(impl_->maps[CmdMessage::Command], id, code, f);
}
void CmdMessageDispatcher::RemoveCommandHandler(unsigned int id, int code) { impl_->maps[CmdMessage::Command].erase({id, code}); }
void CmdMessageDispatcher::SetUIStatusHandlerFunctor(unsigned int id, const CmdMessageFunctor& f)
{
    Bind(impl_->maps[CmdMessage::UIStatus], id, -1, f);
}
void CmdMessageDispatcher::RemoveUIStatusHandler(unsigned int id) { impl_->maps[CmdMessage::UIStatus].erase({id, -1}); }
void CmdMessageDispatcher::SetNotificationHandlerFunctor(unsigned int id, int code, const CmdMessageFunctor& f)
{
    Bind(impl_->maps[CmdMessage::Notification], id, code, f);
}
void CmdMessageDispatcher::RemoveNotificationHandler(unsigned int id, int code)
{
    impl_->maps[CmdMessage::Notification].erase({id, code});
}

bool CmdMessageDispatcher::DispatchMessage(const CmdMessageCall& call)
{
    CmdMessage& m = call.GetMessage();
    const int kind = m.GetKind();
    if (kind < 0 || kind > 2)
        return false;
    auto& map = impl_->maps[kind];
    auto it = map.find({m.GetIdentifier(), m.GetNotifyCode()});
    if (it == map.end())
        return false;
    if (AFX_CMDHANDLERINFO* info = m.GetCmdHandlerInfo()) {
        info->pTarget = &m.GetCmdTarget();
        info->pmf = nullptr;
        return true;
    }
    CmdMessageFunctor handler = it->second; // the handler may unbind itself
    return AfxRunCommandHandler(m.GetIdentifier(), kind == CmdMessage::UIStatus ? int(CN_UPDATE_COMMAND_UI) : m.GetNotifyCode(),
                                m.GetSpecificParams(), [&] { return BOOL(handler(call)); }) != FALSE;
}

namespace {
template <class Dispatcher, class Msg>
Private::MessageHandlerFunctor<Msg> DispatcherFunctor(Dispatcher* d)
{
    return Private::MakeChainFunctor<Msg>(
        d, [](const Private::MessageHandlerFunctor<Msg>& self, const Private::MessageHandlerCall<Msg>& call) {
            return static_cast<Dispatcher*>(self.object)->DispatchMessage(call);
        });
}
} // namespace

void CmdMessageHandlerChain::AppendMessageDispatcher(CmdMessageDispatcher* d)
{
    AppendHandlerFunctor(DispatcherFunctor<CmdMessageDispatcher, CmdMessage>(d));
}
void CmdMessageHandlerChain::RemoveMessageDispatcher(CmdMessageDispatcher* d)
{
    RemoveHandlerFunctor(DispatcherFunctor<CmdMessageDispatcher, CmdMessage>(d));
}

namespace {
struct CmdFrame : CmdMessageProcessor::Frame {
    UINT id;
    int code;
};

bool CmdDefaultStep(void* context, CmdMessage& m)
{
    auto& frame = *static_cast<CmdFrame*>(context);
    if (frame.pending && frame.bridges) {
        frame.handled = frame.bridges->OnCmdMsg(m.GetCmdTarget(), frame.id, frame.code, m.GetSpecificParams(),
                                                m.GetCmdHandlerInfo()) != 0;
        frame.pending = false;
    }
    return frame.handled;
}
} // namespace

int CmdMessageProcessor::ProcessMessage(Frame*& active, const CmdCallBridges& bridges, const CmdMessageFunctor& chain,
                                        CCmdTarget& target, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    CmdFrame frame;
    frame.bridges = &bridges;
    frame.id = id;
    frame.code = code;
    Private::FrameLink<CmdCallBridges> link(frame, active);
    CmdMessage message(target, id, code, extra, info);
    if (message.GetKind() == CmdMessage::Other) {
        CmdDefaultStep(&frame, message);
    } else if (frame.pending && frame.bridges) {
        CmdMessageCall call(message, &CmdDefaultStep, &frame);
        frame.handled = chain(call);
        if (!frame.handled)
            CmdDefaultStep(&frame, message);
    }
    return frame.handled ? 1 : 0;
}

} // namespace MFCA
