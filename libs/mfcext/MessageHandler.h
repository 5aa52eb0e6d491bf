#pragma once
// The machinery under command and window-message dispatch: handler functors (a comparable
// value of object and callable), one call of a handler with its continuation, ordered chains
// walked safely while entries come and go, and the per-target processor frames that let the
// framework's own handling run at most once and never after the target died.
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "mfcext/MfcExtExport.h"
#include "platform/win/Types.h"

namespace MFCA {

// Tags naming the arguments a bound handler takes; the message family's traits turn each
// into a value.
namespace Param {
struct Target;
struct Message;
struct Kind;
struct Identifier;
struct NotificationCode;
struct SpecificParams;
struct CmdUI;
struct NotificationInfo;
struct NotificationResult;
struct WParam;
struct LParam;
struct MessageID;
struct TopLeft;
struct Type;
struct Size;
struct State;
struct DC;
struct HotSpot;
struct MouseWindow;
struct MouseMessageID;
struct WindowPos;
struct CalcValidRects;
struct NCCalcSizeParams;
struct Location;
struct UpdateRegion;
struct TimerID;
struct TimerProc;
struct Graphics;
struct IsBackBuffer;
} // namespace Param

// Thrown when a handler of a class is bound and the message's target is of another class.
class HVN_MFCA_API BadHandlerCast : public std::bad_cast {
public:
    const char* what() const noexcept override;
};

namespace Private {

template <class Msg>
class MessageHandlerCall;

template <class Msg>
struct MessageHandlerFunctor {
    using Invoker = bool (*)(const MessageHandlerFunctor&, const MessageHandlerCall<Msg>&);

    Invoker invoker = nullptr;
    void* object = nullptr;
    // The bound callable's bytes: a member-function pointer or a plain function pointer.
    alignas(void*) unsigned char callable[2 * sizeof(void*)] = {};
    bool hasCode = false;

    bool IsEmpty() const { return invoker == nullptr; }
    bool operator==(const MessageHandlerFunctor& o) const
    {
        if (object != o.object)
            return false;
        if (!hasCode && !o.hasCode)
            return true;
        return hasCode == o.hasCode && std::memcmp(callable, o.callable, sizeof callable) == 0;
    }
    bool operator()(const MessageHandlerCall<Msg>& call) const { return invoker(*this, call); }

    template <class F>
    void Store(F f)
    {
        static_assert(sizeof(F) <= sizeof(callable) && std::is_trivially_copyable_v<F>);
        std::memset(callable, 0, sizeof callable);
        std::memcpy(callable, &f, sizeof f);
        hasCode = f != nullptr;
    }
    template <class F>
    F Load() const
    {
        F f;
        std::memcpy(&f, callable, sizeof f);
        return f;
    }
};

// A chain-level handler: `invoker` called with a functor whose object is `object`.
template <class Msg>
MessageHandlerFunctor<Msg> MakeChainFunctor(void* object, typename MessageHandlerFunctor<Msg>::Invoker invoker)
{
    MessageHandlerFunctor<Msg> f;
    f.object = object;
    f.invoker = invoker;
    f.Store(invoker);
    return f;
}

// One call of one handler: the message and what passing the call on does.
template <class Msg>
class MessageHandlerCall {
public:
    using Continuation = bool (*)(void* context, Msg& message);
    MessageHandlerCall(Msg& message, Continuation next, void* context)
        : message_(&message), next_(next), context_(context)
    {
    }
    Msg& GetMessage() const { return *message_; }
    bool CallNext() const { return next_ ? next_(context_, *message_) : false; }

private:
    Msg* message_;
    Continuation next_;
    void* context_;
};

// An ordered list of handlers: the entry appended last is tried first.
template <class Msg>
class HVN_MFCA_API HandlerChain {
public:
    using Functor = MessageHandlerFunctor<Msg>;
    using Call = MessageHandlerCall<Msg>;

    HandlerChain();
    ~HandlerChain();
    HandlerChain(const HandlerChain&) = delete;
    HandlerChain& operator=(const HandlerChain&) = delete;

    void AppendHandlerFunctor(const Functor& functor);
    void RemoveHandlerFunctor(const Functor& functor);
    bool ProcessMessage(const Call& call);
    // A chain-level handler that walks this chain (nested chains, processors).
    Functor AsFunctor();

    struct Impl;

private:
    Impl* impl_;
};

// One message being processed for one target; frames of a target form a stack.
template <class Bridges>
struct ProcessorFrame {
    ProcessorFrame** active = nullptr;
    ProcessorFrame* below = nullptr;
    const Bridges* bridges = nullptr;
    bool pending = true;
    bool handled = false;

    void OnDeleteTarget()
    {
        for (ProcessorFrame* f = this; f; f = f->below)
            f->bridges = nullptr;
    }
};

// Pushes a frame on its target's stack for one message and pops it again, also on
// exceptions, unless the target died meanwhile.
template <class Bridges>
class FrameLink {
public:
    using Frame = ProcessorFrame<Bridges>;
    // The frame outlives its link (both live in the dispatching call) and the destructor pops
    // it again; GCC cannot see that through the inlined dispatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    FrameLink(Frame& frame, Frame*& active) : frame_(frame), active_(active)
    {
        frame.active = &active;
        frame.below = active;
        active = &frame;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    ~FrameLink()
    {
        if (frame_.bridges)
            active_ = frame_.below;
    }
    FrameLink(const FrameLink&) = delete;
    FrameLink& operator=(const FrameLink&) = delete;

private:
    Frame& frame_;
    Frame*& active_;
};

// Turns a handler with tagged arguments into a chain-level answer, through the traits.
template <class Traits, class... Tags, class Msg, class Fn>
bool InvokeTranslated(Msg& m, Fn&& fn)
{
    using R = decltype(fn(Traits::ParamFromMessage(m, static_cast<Tags*>(nullptr))...));
    if constexpr (std::is_void_v<R>) {
        fn(Traits::ParamFromMessage(m, static_cast<Tags*>(nullptr))...);
        return Traits::DefaultResult(m);
    } else if constexpr (std::is_same_v<R, bool>) {
        return Traits::ProcessResult(m, static_cast<bool>(fn(Traits::ParamFromMessage(m, static_cast<Tags*>(nullptr))...)));
    } else {
        static_assert(std::is_same_v<R, LRESULT>, "a handler returns nothing, bool or LRESULT");
        return Traits::ProcessResult(m, static_cast<LRESULT>(fn(Traits::ParamFromMessage(m, static_cast<Tags*>(nullptr))...)));
    }
}

// Builds the stored functor of a free function.
template <class Traits, class Msg, class... Tags, class R, class... A>
MessageHandlerFunctor<Msg> MakeTranslatingFunctor(R (*fn)(A...))
{
    MessageHandlerFunctor<Msg> f;
    if (!fn)
        return f;
    f.Store(fn);
    f.invoker = [](const MessageHandlerFunctor<Msg>& self, const MessageHandlerCall<Msg>& call) {
        auto target = self.template Load<R (*)(A...)>();
        return InvokeTranslated<Traits, Tags...>(call.GetMessage(), [&](auto&&... args) -> R {
            return target(std::forward<decltype(args)>(args)...);
        });
    };
    return f;
}

// Builds the stored functor of a member function: on `object`, or, without one, on the
// message's own target converted to C (a checked conversion).
template <class Traits, class Msg, class... Tags, class C, class R, class... A>
MessageHandlerFunctor<Msg> MakeTranslatingFunctor(R (C::*fn)(A...), C* object = nullptr)
{
    MessageHandlerFunctor<Msg> f;
    if (!fn)
        return f;
    f.Store(fn);
    f.object = object;
    f.invoker = [](const MessageHandlerFunctor<Msg>& self, const MessageHandlerCall<Msg>& call) {
        auto member = self.template Load<R (C::*)(A...)>();
        Msg& m = call.GetMessage();
        C* on = static_cast<C*>(self.object);
        if (!on) {
            on = dynamic_cast<C*>(&Traits::TargetOf(m));
            if (!on)
                throw BadHandlerCast();
        }
        return InvokeTranslated<Traits, Tags...>(m, [&](auto&&... args) -> R {
            return (on->*member)(std::forward<decltype(args)>(args)...);
        });
    };
    return f;
}

} // namespace Private
} // namespace MFCA
