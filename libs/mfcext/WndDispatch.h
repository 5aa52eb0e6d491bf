/*
 * Turns raw messages into typed handler calls. SetMessageHandler binds a function to a dispatcher
 * together with a traits class, whose ParamFromMessage overloads unpack the arguments and whose
 * ProcessResult overloads turn the handler's return value into an LRESULT and a handled flag. The
 * dispatcher joins a WndMessageHandlerChain, and WndMessageProcessor runs such a chain for a
 * message before the framework gets it. A handler that reports false lets the message go on, even
 * if a result was stored.
 */
#pragma once
// Window messages as the framework's window procedure gives them to OnWndMsg, dispatched to
// handlers bound by message number; per-message traits convert arguments and results.
// WPARAM, LPARAM and LRESULT keep their pointer size: several messages carry pointers.
#include "mfcext/MessageHandler.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"

namespace Gdiplus {
class Graphics;
}

namespace MFCA {

// The library's own messages.
constexpr UINT WM_GDIPLUS_PAINT = 0x8000;
// Carries a Graphics pointer in wParam like WM_GDIPLUS_PAINT, but for a context that covers the
// whole window including its frame.
constexpr UINT WM_GDIPLUS_FRAME_PAINT = 0x8001;
constexpr UINT WM_PARENT_RESIZED = 0x8002;

// One message on its way through the handlers. It points to the window and to the caller's result,
// so it must not outlive the call it was made for; Swap is the way to change its contents.
class HVN_MFCA_API WndMessage {
public:
    WndMessage(CWnd& window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
        : window_(&window), message_(message), wParam_(wParam), lParam_(lParam), result_(result)
    {
    }
    WndMessage(const WndMessage&) = delete;
    WndMessage& operator=(const WndMessage&) = delete;

    CWnd& GetWindow() const { return *window_; }
    UINT GetMessageID() const { return message_; }
    WPARAM GetWParam() const { return wParam_; }
    LPARAM GetLParam() const { return lParam_; }
    LRESULT* GetPResult() const { return result_; }
    void Swap(WndMessage& other);

private:
    CWnd* window_;
    UINT message_;
    WPARAM wParam_;
    LPARAM lParam_;
    // May be null when the caller wants no result, so check it before writing.
    LRESULT* result_;
};

using WndMessageFunctor = Private::MessageHandlerFunctor<WndMessage>;
using WndMessageCall = Private::MessageHandlerCall<WndMessage>;

// The conversions shared by all messages. The unnamed pointer parameters are mere tags: their type
// picks the overload and their value is never read. A specialization adds tags for what its
// message packs into wParam and lParam.
struct HVN_MFCA_API WndMessageTraitsBase {
    static CWnd& TargetOf(WndMessage& m) { return m.GetWindow(); }
    static void Store(WndMessage& m, LRESULT r)
    {
        if (m.GetPResult())
            *m.GetPResult() = r;
    }
    static bool DefaultResult(WndMessage&) { return true; }
    // A bool handler: true stores 0, false -1.
    static bool ProcessResult(WndMessage& m, bool r)
    {
        Store(m, r ? 0 : -1);
        return r;
    }
    // An LRESULT handler: handled exactly when it returned 0.
    static bool ProcessResult(WndMessage& m, LRESULT r)
    {
        Store(m, r);
        return r == 0;
    }
    static CWnd& ParamFromMessage(WndMessage& m, Param::Target*) { return m.GetWindow(); }
    static WndMessage& ParamFromMessage(WndMessage& m, Param::Message*) { return m; }
    static UINT ParamFromMessage(WndMessage& m, Param::MessageID*) { return m.GetMessageID(); }
    static WPARAM ParamFromMessage(WndMessage& m, Param::WParam*) { return m.GetWParam(); }
    static LPARAM ParamFromMessage(WndMessage& m, Param::LParam*) { return m.GetLParam(); }
    // The detour through 16 bits restores the sign: 0xFFF6 gives -10, not 65526. Coordinates are
    // negative on a monitor left of or above the primary one.
    static int LowSigned(LPARAM v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }
    static int HighSigned(LPARAM v) { return static_cast<int16_t>(static_cast<uint16_t>((v >> 16) & 0xFFFF)); }
};

// Messages without a specialization below get just the base conversions.
template <UINT N>
struct WndMessageTraits : WndMessageTraitsBase {};

// Messages whose handlers answer true with 1 and whose nonzero results count as handled.
struct HVN_MFCA_API WndMessageOneZeroTraits : WndMessageTraitsBase {
    static bool ProcessResult(WndMessage& m, bool r)
    {
        Store(m, r ? 1 : 0);
        return r;
    }
    // The reverse of the base rule, where 0 is the handled answer.
    static bool ProcessResult(WndMessage& m, LRESULT r)
    {
        Store(m, r);
        return r != 0;
    }
};

template <>
struct WndMessageTraits<WM_MOVE> : WndMessageTraitsBase {
    using WndMessageTraitsBase::ParamFromMessage;
    // An lParam of 0x0014FFF6 gives (-10, 20). Declaring an overload here hides those of the base,
    // hence the using line above, which keeps the common tags available.
    static CPoint ParamFromMessage(WndMessage& m, Param::TopLeft*)
    {
        return CPoint(LowSigned(m.GetLParam()), HighSigned(m.GetLParam()));
    }
};

template <>
struct WndMessageTraits<WM_SIZE> : WndMessageTraitsBase {
    using WndMessageTraitsBase::ParamFromMessage;
    static UINT ParamFromMessage(WndMessage& m, Param::Type*) { return static_cast<UINT>(m.GetWParam()); }
    static CSize ParamFromMessage(WndMessage& m, Param::Size*)
    {
        return CSize(LowSigned(m.GetLParam()), HighSigned(m.GetLParam()));
    }
};

template <>
struct WndMessageTraits<WM_ENABLE> : WndMessageTraitsBase {
    using WndMessageTraitsBase::ParamFromMessage;
    static bool ParamFromMessage(WndMessage& m, Param::State*) { return m.GetWParam() != 0; }
};

template <>
struct WndMessageTraits<WM_ERASEBKGND> : WndMessageTraitsBase {
    using WndMessageTraitsBase::ParamFromMessage;
    // FromHandle may return a temporary MFC object, so handlers must not keep the reference after
    // the message.
    static CDC& ParamFromMessage(WndMessage& m, Param::DC*) { return *CDC::FromHandle(reinterpret_cast<HDC>(m.GetWParam())); }
};

// The result 1 tells Windows that the cursor is set and stops further processing, so true has to
// become 1 here.
template <>
struct WndMessageTraits<WM_SETCURSOR> : WndMessageOneZeroTraits {
    using WndMessageTraitsBase::ParamFromMessage;
    static UINT ParamFromMessage(WndMessage& m, Param::HotSpot*) { return static_cast<UINT>(m.GetLParam() & 0xFFFF); }
    static CWnd* ParamFromMessage(WndMessage& m, Param::MouseWindow*)
    {
        return m.GetWParam() ? CWnd::FromHandle(reinterpret_cast<HWND>(m.GetWParam())) : nullptr;
    }
    static UINT ParamFromMessage(WndMessage& m, Param::MouseMessageID*) { return static_cast<UINT>((m.GetLParam() >> 16) & 0xFFFF); }
};

template <>
struct WndMessageTraits<WM_WINDOWPOSCHANGING> : WndMessageTraitsBase {
    using WndMessageTraitsBase::ParamFromMessage;
    // Refers to the sender's own structure: what a handler changes in it alters the coming move or
    // resize.
    static WINDOWPOS& ParamFromMessage(WndMessage& m, Param::WindowPos*) { return *reinterpret_cast<WINDOWPOS*>(m.GetLParam()); }
};

template <>
struct WndMessageTraits<WM_NCCALCSIZE> : WndMessageTraitsBase {
    using WndMessageTraitsBase::ParamFromMessage;
    static bool ParamFromMessage(WndMessage& m, Param::CalcValidRects*) { return m.GetWParam() != 0; }
    // With a zero wParam the message carries only a RECT, which lies where rgrc[0] would be. Read
    // the other fields only when CalcValidRects is true.
    static NCCALCSIZE_PARAMS& ParamFromMessage(WndMessage& m, Param::NCCalcSizeParams*)
    {
        return *reinterpret_cast<NCCALCSIZE_PARAMS*>(m.GetLParam());
    }
    static bool ProcessResult(WndMessage& m, bool r)
    {
        // False stores nothing, so the result keeps what it held before.
        if (r)
            Store(m, m.GetWParam() ? 0x0300 : 0);
        return r;
    }
    static bool ProcessResult(WndMessage& m, LRESULT r)
    {
        Store(m, r);
        // With a nonzero wParam, nonzero results are valid answers too, so they count as handled;
        // with a zero wParam only 0 does.
        return r == 0 || m.GetWParam() != 0;
    }
};

template <>
struct WndMessageTraits<WM_NCHITTEST> : WndMessageTraitsBase {
    using WndMessageTraitsBase::ParamFromMessage;
    // Screen coordinates, not client ones.
    static CPoint ParamFromMessage(WndMessage& m, Param::Location*)
    {
        return CPoint(LowSigned(m.GetLParam()), HighSigned(m.GetLParam()));
    }
    static bool ProcessResult(WndMessage& m, bool r)
    {
        Store(m, r ? HTCLIENT : HTNOWHERE);
        return r;
    }
    static bool ProcessResult(WndMessage& m, LRESULT r)
    {
        Store(m, r);
        // HTNOWHERE, which is 0, and HTERROR mean that the handler found nothing, so the message
        // goes on although the value is stored.
        return r != 0 && r != HTERROR;
    }
};

template <>
struct WndMessageTraits<WM_NCPAINT> : WndMessageTraitsBase {
    using WndMessageTraitsBase::ParamFromMessage;
    // Can be the value 1, by which Windows means the whole window; that is no region handle.
    static HRGN ParamFromMessage(WndMessage& m, Param::UpdateRegion*) { return reinterpret_cast<HRGN>(m.GetWParam()); }
};

template <>
struct WndMessageTraits<WM_TIMER> : WndMessageTraitsBase {
    using WndMessageTraitsBase::ParamFromMessage;
    static UINT_PTR ParamFromMessage(WndMessage& m, Param::TimerID*) { return m.GetWParam(); }
    // Null for timers set without a callback.
    static TIMERPROC ParamFromMessage(WndMessage& m, Param::TimerProc*) { return reinterpret_cast<TIMERPROC>(m.GetLParam()); }
};

template <>
struct WndMessageTraits<WM_MOUSEWHEEL> : WndMessageTraitsBase {
    using WndMessageTraitsBase::ProcessResult;
    // Zero leaves the stored result alone and lets the message go on. The using line keeps the
    // base's bool overload; without it a bool would convert to LRESULT, and true would store 1
    // instead of 0.
    static bool ProcessResult(WndMessage& m, LRESULT r)
    {
        if (r != 0)
            Store(m, r);
        return r != 0;
    }
};

template <>
struct WndMessageTraits<WM_GDIPLUS_PAINT> : WndMessageOneZeroTraits {
    using WndMessageTraitsBase::ParamFromMessage;
    // The Graphics lives only as long as the message is being sent.
    static Gdiplus::Graphics& ParamFromMessage(WndMessage& m, Param::Graphics*)
    {
        return *reinterpret_cast<Gdiplus::Graphics*>(m.GetWParam());
    }
    static bool ParamFromMessage(WndMessage& m, Param::IsBackBuffer*) { return m.GetLParam() != 0; }
};

// A table of handlers by message number with one optional fallback. It can serve a chain or be
// called directly.
class HVN_MFCA_API WndMessageDispatcher {
public:
    WndMessageDispatcher();
    ~WndMessageDispatcher();
    WndMessageDispatcher(const WndMessageDispatcher&) = delete;
    WndMessageDispatcher& operator=(const WndMessageDispatcher&) = delete;

    void SetMessageHandlerFunctor(UINT message, const WndMessageFunctor& functor);
    void RemoveMessageHandler(UINT message);
    void SetDefaultHandlerFunctor(const WndMessageFunctor& functor);
    void RemoveDefaultHandler();
    void RemoveAllHandlers();

    // False when no handler fits or the one found declined.
    bool DispatchMessage(const WndMessageCall& call);

private:
    struct Impl;
    Impl* impl_;
};

class HVN_MFCA_API WndMessageHandlerChain : public Private::HandlerChain<WndMessage> {
public:
    // Stores the pointer without taking ownership; remove the dispatcher before destroying it.
    void AppendMessageDispatcher(WndMessageDispatcher* dispatcher);
    void RemoveMessageDispatcher(WndMessageDispatcher* dispatcher);
};

class HVN_MFCA_API WndMessageProcessor {
public:
    // Ways back into the framework's own handling; a nonzero answer means handled. ProcessMessage
    // calls them without a null check, so all three must be set.
    struct WndCallBridges {
        BOOL (*OnWndMsg)(CWnd& window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
        BOOL (*OnCommand)(CWnd& window, WPARAM wParam, LPARAM lParam);
        BOOL (*OnNotify)(CWnd& window, WPARAM wParam, LPARAM lParam, LRESULT* result);
    };
    using Frame = Private::ProcessorFrame<WndCallBridges>;

    // Returns 1 when something handled the message and 0 otherwise; `result` may be null.
    static int ProcessMessage(Frame*& active, const WndCallBridges& bridges, const WndMessageFunctor& chain,
                              CWnd& window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
};

// N selects the traits at compile time: with WM_SIZE the tags Param::Type and Param::Size become
// available and yield a UINT and a CSize.
template <UINT N, class... Tags, class F, class... Object>
void SetMessageHandler(WndMessageDispatcher& d, F handler, Object*... object)
{
    d.SetMessageHandlerFunctor(N, Private::MakeTranslatingFunctor<WndMessageTraits<N>, WndMessage, Tags...>(handler, object...));
}
// A handler for a message number known only at run time takes the base conversions.
template <class... Tags, class F, class... Object>
void SetMessageHandler(WndMessageDispatcher& d, UINT message, F handler, Object*... object)
{
    d.SetMessageHandlerFunctor(message, Private::MakeTranslatingFunctor<WndMessageTraitsBase, WndMessage, Tags...>(handler, object...));
}
// The fallback can meet any message number, so it too is limited to the base conversions.
template <class... Tags, class F, class... Object>
void SetDefaultHandler(WndMessageDispatcher& d, F handler, Object*... object)
{
    d.SetDefaultHandlerFunctor(Private::MakeTranslatingFunctor<WndMessageTraitsBase, WndMessage, Tags...>(handler, object...));
}

} // namespace MFCA
