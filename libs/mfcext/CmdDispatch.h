#pragma once
// Commands, control notifications, WM_NOTIFY notifications and command-UI requests as the
// framework routes them through OnCmdMsg, dispatched to handlers bound by identifier and
// code.
#include "mfcext/MessageHandler.h"
#include "platform/mfc/CCmdTarget.h"

namespace MFCA {

class HVN_MFCA_API CmdMessage {
public:
    enum Kind { Other = -1, Command = 0, Notification = 1, UIStatus = 2 };

    CmdMessage(CCmdTarget& target, unsigned int id, int code, void* specific, AFX_CMDHANDLERINFO* info);
    CmdMessage(const CmdMessage&) = delete;
    CmdMessage& operator=(const CmdMessage&) = delete;

    Kind GetKind() const { return kind_; }
    CCmdTarget& GetCmdTarget() const { return *target_; }
    unsigned int GetIdentifier() const { return id_; }
    int GetNotifyCode() const { return code_; }
    void* GetSpecificParams() const { return specific_; }
    AFX_CMDHANDLERINFO* GetCmdHandlerInfo() const { return info_; }

private:
    Kind kind_;
    CCmdTarget* target_;
    unsigned int id_;
    int code_;
    void* specific_;
    AFX_CMDHANDLERINFO* info_;
};

using CmdMessageFunctor = Private::MessageHandlerFunctor<CmdMessage>;
using CmdMessageCall = Private::MessageHandlerCall<CmdMessage>;

struct HVN_MFCA_API CmdMessageCommonTraits {
    static CCmdTarget& TargetOf(CmdMessage& m) { return m.GetCmdTarget(); }
    static bool ProcessResult(CmdMessage&, bool r) { return r; }
    static bool DefaultResult(CmdMessage&) { return true; }
    static CCmdTarget& ParamFromMessage(CmdMessage& m, Param::Target*) { return m.GetCmdTarget(); }
    static CmdMessage& ParamFromMessage(CmdMessage& m, Param::Message*) { return m; }
    static CmdMessage::Kind ParamFromMessage(CmdMessage& m, Param::Kind*) { return m.GetKind(); }
    static unsigned int ParamFromMessage(CmdMessage& m, Param::Identifier*) { return m.GetIdentifier(); }
    static int ParamFromMessage(CmdMessage& m, Param::NotificationCode*) { return m.GetNotifyCode(); }
    static void* ParamFromMessage(CmdMessage& m, Param::SpecificParams*) { return m.GetSpecificParams(); }
};

struct HVN_MFCA_API CmdMessageCommandTraits : CmdMessageCommonTraits {};

struct HVN_MFCA_API CmdMessageUIStatusTraits : CmdMessageCommonTraits {
    using CmdMessageCommonTraits::ParamFromMessage;
    static CCmdUI& ParamFromMessage(CmdMessage& m, Param::CmdUI*) { return *static_cast<CCmdUI*>(m.GetSpecificParams()); }
    // A handler that asked for the routing to continue does not settle the update.
    static bool DefaultResult(CmdMessage& m);
};

struct HVN_MFCA_API CmdMessageNotificationTraits : CmdMessageCommonTraits {
    using CmdMessageCommonTraits::ParamFromMessage;
    static NMHDR* ParamFromMessage(CmdMessage& m, Param::NotificationInfo*)
    {
        return static_cast<AFX_NOTIFY*>(m.GetSpecificParams())->pNMHDR;
    }
    static LRESULT* ParamFromMessage(CmdMessage& m, Param::NotificationResult*)
    {
        return static_cast<AFX_NOTIFY*>(m.GetSpecificParams())->pResult;
    }
};

class HVN_MFCA_API CmdMessageDispatcher {
public:
    CmdMessageDispatcher();
    ~CmdMessageDispatcher();
    CmdMessageDispatcher(const CmdMessageDispatcher&) = delete;
    CmdMessageDispatcher& operator=(const CmdMessageDispatcher&) = delete;

    void SetCommandHandlerFunctor(unsigned int id, int code, const CmdMessageFunctor& functor);
    void RemoveCommandHandler(unsigned int id, int code);
    void SetUIStatusHandlerFunctor(unsigned int id, const CmdMessageFunctor& functor);
    void RemoveUIStatusHandler(unsigned int id);
    void SetNotificationHandlerFunctor(unsigned int id, int code, const CmdMessageFunctor& functor);
    void RemoveNotificationHandler(unsigned int id, int code);

    bool DispatchMessage(const CmdMessageCall& call);

private:
    struct Impl;
    Impl* impl_;
};

class HVN_MFCA_API CmdMessageHandlerChain : public Private::HandlerChain<CmdMessage> {
public:
    void AppendMessageDispatcher(CmdMessageDispatcher* dispatcher);
    void RemoveMessageDispatcher(CmdMessageDispatcher* dispatcher);
};

class HVN_MFCA_API CmdMessageProcessor {
public:
    // Reaches the adapted base class's own OnCmdMsg.
    struct CmdCallBridges {
        BOOL (*OnCmdMsg)(CCmdTarget& target, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
    };
    using Frame = Private::ProcessorFrame<CmdCallBridges>;

    static int ProcessMessage(Frame*& active, const CmdCallBridges& bridges, const CmdMessageFunctor& chain,
                              CCmdTarget& target, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
};

// Front ends that bind ordinary handlers; Tags name the arguments the handler takes.
template <class... Tags, class F, class... Object>
void SetCommandHandler(CmdMessageDispatcher& d, unsigned int id, int code, F handler, Object*... object)
{
    d.SetCommandHandlerFunctor(
        id, code, Private::MakeTranslatingFunctor<CmdMessageCommandTraits, CmdMessage, Tags...>(handler, object...));
}
template <class... Tags, class F, class... Object>
void SetUIStatusHandler(CmdMessageDispatcher& d, unsigned int id, F handler, Object*... object)
{
    d.SetUIStatusHandlerFunctor(
        id, Private::MakeTranslatingFunctor<CmdMessageUIStatusTraits, CmdMessage, Tags...>(handler, object...));
}
template <class... Tags, class F, class... Object>
void SetNotificationHandler(CmdMessageDispatcher& d, unsigned int id, int code, F handler, Object*... object)
{
    d.SetNotificationHandlerFunctor(
        id, code, Private::MakeTranslatingFunctor<CmdMessageNotificationTraits, CmdMessage, Tags...>(handler, object...));
}

} // namespace MFCA
