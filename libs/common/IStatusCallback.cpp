/*
 * Forwards static status, progress and tooltip calls to the one installed callback object, or does
 * nothing when none is installed. Each forwarder loads the shared pointer once and calls the
 * matching slot on it. Variadic forms pack their arguments into a va_list and go through the V
 * form, which makes the load. Without an instance, the calls that report success answer true, the
 * abort query false and the parent query null, so work carries on unattended. Session pairs a
 * begin with an end over a scope.
 */
#include "common/progress/IStatusCallback.h"

// An acquire load that sees a pointer stored with release also sees what the storing thread wrote
// before it, such as the object's contents; a relaxed load would not promise that.
std::atomic<IStatusCallback*> IStatusCallback::mp_instance{nullptr};

IStatusCallback::~IStatusCallback() = default;

// The answer can be outdated as soon as it is returned. The forwarders make their own null test,
// so a caller need not ask here first.
bool IStatusCallback::HasInstance()
{
    return mp_instance.load(std::memory_order_acquire) != nullptr;
}

// One forwarder per slot: the variadic form hands its own list to the V form.
#define HVN_FORWARD_VOID_V(Name, Slot, FirstType)                                      \
    void IStatusCallback::Name##V(FirstType first, va_list args)                       \
    {                                                                                  \
        if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))         \
            p->Slot(first, args);                                                      \
    }                                                                                  \
    void IStatusCallback::Name(FirstType first, ...)                                   \
    {                                                                                  \
        va_list args;                                                                  \
        va_start(args, first);                                                         \
        Name##V(first, args);                                                          \
        va_end(args);                                                                  \
    }

// The V form reports true when no instance is installed. The variadic form keeps the result in a
// local, because va_end has to run before the return.
#define HVN_FORWARD_BOOL_V(Name, Slot)                                                 \
    bool IStatusCallback::Name##V(const wchar_t* format, va_list args)                 \
    {                                                                                  \
        if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))         \
            return p->Slot(format, args);                                              \
        return true;                                                                   \
    }                                                                                  \
    bool IStatusCallback::Name(const wchar_t* format, ...)                             \
    {                                                                                  \
        va_list args;                                                                  \
        va_start(args, format);                                                        \
        bool result = Name##V(format, args);                                           \
        va_end(args);                                                                  \
        return result;                                                                 \
    }

// The third argument picks the overload, a number or a wide text, and the slot is called with that
// type. A literal 0 converts equally well to both, so where both exist it must be written 0u.
// STATUS_TEMP has the number form only.
HVN_FORWARD_VOID_V(STATUS, Status, unsigned)
HVN_FORWARD_VOID_V(STATUS, Status, const wchar_t*)
HVN_FORWARD_VOID_V(STATUS_TEMP, StatusTemp, unsigned)
HVN_FORWARD_VOID_V(STATUS_INIT, StatusInit, unsigned)
HVN_FORWARD_VOID_V(STATUS_INIT, StatusInit, const wchar_t*)
HVN_FORWARD_VOID_V(STATUS_INIT_HVN_RES_STRING, StatusInitHvnResString, unsigned)
HVN_FORWARD_VOID_V(STATUS_INIT_HVN_RES_STRING, StatusInitHvnResString, const wchar_t*)
HVN_FORWARD_VOID_V(STATUS_ERROR, StatusError, unsigned)
HVN_FORWARD_VOID_V(STATUS_ERROR, StatusError, const wchar_t*)
HVN_FORWARD_VOID_V(STATUS_MESSAGE, StatusMessage, unsigned)
HVN_FORWARD_VOID_V(STATUS_MESSAGE, StatusMessage, const wchar_t*)
HVN_FORWARD_VOID_V(STATUS_WARNING, StatusWarning, unsigned)
HVN_FORWARD_VOID_V(STATUS_WARNING, StatusWarning, const wchar_t*)
HVN_FORWARD_BOOL_V(STATUS_TEXT_INFO, StatusTextInfo)
HVN_FORWARD_BOOL_V(STATUS_TEXT_WARNING, StatusTextWarning)
HVN_FORWARD_BOOL_V(STATUS_TEXT_ERROR, StatusTextError)

#undef HVN_FORWARD_VOID_V
#undef HVN_FORWARD_BOOL_V

bool IStatusCallback::STATUS_COUNT(double count)
{
    // The pointer is loaded into p once, so the null test and the call see the same value; testing
    // mp_instance and then loading it again could find null the second time.
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        return p->StatusCount(count);
    return true;
}

bool IStatusCallback::STATUS_INC(double increment)
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        return p->StatusInc(increment);
    return true;
}

void IStatusCallback::STATUS_INIT_TEXT(const wchar_t* text)
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        p->StatusInitText(text);
}

void IStatusCallback::STATUS_MODE(uint32_t mode, unsigned short flags, bool on)
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        p->StatusMode(mode, flags, on);
}

HWND IStatusCallback::STATUS_PARENT(HWND parent)
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        return p->StatusParent(parent);
    // Null comes back here, not the parent passed in, so a caller cannot count on getting its own
    // window back.
    return nullptr;
}

void IStatusCallback::STATUS_STOP()
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        p->StatusStop();
}

bool IStatusCallback::STATUS_GET_ABORT()
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        return p->StatusGetAbort();
    // False means no abort was requested, so a loop that polls this runs to its end when nothing
    // is installed.
    return false;
}

void IStatusCallback::STATUS_BEGINV(double start, double end, unsigned id, va_list args)
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        p->StatusBegin(start, end, id, args);
}

void IStatusCallback::STATUS_BEGIN(double start, double end, unsigned id, ...)
{
    va_list args;
    va_start(args, id);
    // STATUS_BEGINV is overloaded, and the type of id selects the number form. The call may have
    // consumed args, so nothing but va_end may follow.
    STATUS_BEGINV(start, end, id, args);
    va_end(args);
}

void IStatusCallback::STATUS_BEGINV(double start, double end, const wchar_t* format, va_list args)
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        p->StatusBegin(start, end, format, args);
}

void IStatusCallback::STATUS_BEGIN(double start, double end, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    STATUS_BEGINV(start, end, format, args);
    va_end(args);
}

void IStatusCallback::STATUS_END()
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        p->StatusEnd();
}

bool IStatusCallback::STATUS_TEXTV(short kind, const wchar_t* format, va_list args)
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        return p->StatusText(kind, format, args);
    return true;
}

bool IStatusCallback::STATUS_TEXT(short kind, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    bool result = STATUS_TEXTV(kind, format, args);
    va_end(args);
    return result;
}

void IStatusCallback::STATUS_BEGIN_HVN_RES_STRINGV(double start, double end, unsigned id, va_list args)
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        p->StatusBeginHvnResString(start, end, id, args);
}

void IStatusCallback::STATUS_BEGIN_HVN_RES_STRING(double start, double end, unsigned id, ...)
{
    va_list args;
    va_start(args, id);
    // The separate V name keeps this slot apart from StatusBegin, which takes the same argument
    // types.
    STATUS_BEGIN_HVN_RES_STRINGV(start, end, id, args);
    va_end(args);
}

void IStatusCallback::STATUS_TEXT_MODE(unsigned short mode, unsigned short flags)
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        p->StatusTextMode(mode, flags);
}

void IStatusCallback::TOOLTIP_TEXT(const wchar_t* text)
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        p->TooltipText(text);
}

void IStatusCallback::TOOLTIP_SHOW(bool show)
{
    if (IStatusCallback* p = mp_instance.load(std::memory_order_acquire))
        p->TooltipShow(show);
}

// Goes through the variadic begin, so the instance receives the format %s with the text as its
// argument; null is replaced by an empty text because %s needs a valid string.
IStatusCallback::Session::Session(double start, double end, const wchar_t* text)
{
    // The text is shown as it is: a percent sign in it is not a conversion.
    STATUS_BEGIN(start, end, L"%s", text ? text : L"");
}

IStatusCallback::Session::~Session()
{
    // Runs however the scope is left, also by an exception. It ends on the instance installed at
    // that moment, which need not be the one that received the begin.
    STATUS_END();
}
