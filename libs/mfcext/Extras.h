#pragma once
// Grafts run-time dispatch onto framework classes: a class derived from
// CmdTargetAdapter<Base> or WndAdapter<Base> offers its commands and window messages to its
// own handler chain first; the framework's own handling runs afterwards, once, only when
// no bound handler took the message.
#include "mfcext/CmdDispatch.h"
#include "mfcext/ExtensibleObject.h"
#include "mfcext/WndDispatch.h"

namespace MFCA {

class HVN_MFCA_API CmdTargetExtras : public virtual ExtensibleObject {
public:
    virtual CCmdTarget& CCmdTargetCast() = 0;
    const CCmdTarget& CCmdTargetCast() const { return const_cast<CmdTargetExtras*>(this)->CCmdTargetCast(); }
    CmdMessageHandlerChain& GetCmdMessageHandlerChain();
    CmdMessageDispatcher& _GetDefaultCmdMessageDispatcher();

protected:
    explicit CmdTargetExtras(const CmdMessageProcessor::CmdCallBridges& bridges);
    ~CmdTargetExtras() override;
    int _ProcessCmdMessage(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);

private:
    struct Impl;
    Impl* impl_;
};

class HVN_MFCA_API WndExtras : public virtual ExtensibleObject {
public:
    virtual CWnd& CWndCast() = 0;
    const CWnd& CWndCast() const { return const_cast<WndExtras*>(this)->CWndCast(); }
    WndMessageHandlerChain& GetWndMessageHandlerChain();
    WndMessageDispatcher& _GetDefaultWndMessageDispatcher();

protected:
    explicit WndExtras(const WndMessageProcessor::WndCallBridges& bridges);
    ~WndExtras() override;
    int _ProcessWndMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

private:
    struct Impl;
    Impl* impl_;
};

template <class Base>
class WndAdapter : public Base, public WndExtras {
public:
    WndAdapter() : Base(), WndExtras(_GetWndCallBridges()) {}
    ~WndAdapter() override = default;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        return _ProcessWndMessage(message, wParam, lParam, result);
    }
    CWnd& CWndCast() override { return *this; }
    using WndExtras::CWndCast;

private:
    BOOL _OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
    {
        return Base::OnWndMsg(message, wParam, lParam, result);
    }
    static const WndMessageProcessor::WndCallBridges& _GetWndCallBridges()
    {
        static const WndMessageProcessor::WndCallBridges bridges{
            [](CWnd& w, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) -> BOOL {
                return static_cast<WndAdapter&>(w)._OnWndMsg(m, wp, lp, r);
            },
            [](CWnd& w, WPARAM wp, LPARAM lp) -> BOOL { return w.OnCommand(wp, lp); },
            [](CWnd& w, WPARAM wp, LPARAM lp, LRESULT* r) -> BOOL { return w.OnNotify(wp, lp, r); },
        };
        return bridges;
    }
};

template <class Base>
class CmdTargetAdapter : public Base, public CmdTargetExtras {
public:
    CmdTargetAdapter() : Base(), CmdTargetExtras(_GetCmdCallBridges()) {}
    ~CmdTargetAdapter() override = default;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        return _ProcessCmdMessage(id, code, extra, info);
    }
    CCmdTarget& CCmdTargetCast() override { return *this; }
    using CmdTargetExtras::CCmdTargetCast;

private:
    BOOL _OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
    {
        return Base::OnCmdMsg(id, code, extra, info);
    }
    static const CmdMessageProcessor::CmdCallBridges& _GetCmdCallBridges()
    {
        static const CmdMessageProcessor::CmdCallBridges bridges{
            [](CCmdTarget& t, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) -> BOOL {
                return static_cast<CmdTargetAdapter&>(t)._OnCmdMsg(id, code, extra, info);
            },
        };
        return bridges;
    }
};

} // namespace MFCA
