/*
 * Separates reporting from display: callers use static functions that need no object, and an
 * implementation derives from the class and overrides the pure virtuals. Apart from StartListen
 * and StopListen, each virtual has a static counterpart with the same name in capitals. Where
 * there is text to format, the static comes in two forms, one with an ellipsis and one, with V at
 * the end of its name, for a va_list that a wrapper already holds. Session ties the begin and end
 * of a phase to a C++ scope.
 */
#pragma once
// The one status callback of the process: code in every library reports status texts,
// errors and simple progress through the static forwarders, which reach the published
// implementation (the application's status bar, or a bridge to the progress bars) and do
// nothing, with a neutral answer, while none is published.
#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "common/CommonExport.h"
#include "platform/win/Types.h"

// The class is exported and called through its virtual table, so adding, removing or reordering
// virtuals changes the binary interface, and the libraries that use it must be rebuilt together.
class HVN_COMMON_API IStatusCallback {
public:
    virtual ~IStatusCallback();

    // An implementation publishes itself (sets mp_instance) and withdraws (clears it).
    virtual void StartListen() = 0;
    // The published pointer is raw and owns nothing, so an implementation has to be withdrawn
    // before it is destroyed.
    virtual void StopListen() = 0;
    // The va_list refers to the arguments of a caller that is still running, so the text must be
    // formatted before this returns; to show it later or on another thread, keep the finished
    // string. Reading the arguments twice takes a va_copy.
    virtual void Status(unsigned id, va_list args) = 0;
    virtual void Status(const wchar_t* format, va_list args) = 0;
    virtual void StatusTemp(unsigned id, va_list args) = 0;
    virtual bool StatusCount(double count) = 0;
    virtual bool StatusInc(double increment) = 0;
    virtual void StatusInit(unsigned id, va_list args) = 0;
    virtual void StatusInit(const wchar_t* format, va_list args) = 0;
    virtual void StatusInitText(const wchar_t* text) = 0;
    virtual void StatusInitHvnResString(unsigned id, va_list args) = 0;
    virtual void StatusInitHvnResString(const wchar_t* format, va_list args) = 0;
    virtual void StatusMode(uint32_t mode, unsigned short flags, bool on) = 0;
    virtual HWND StatusParent(HWND parent) = 0;
    virtual void StatusStop() = 0;
    virtual bool StatusGetAbort() = 0;
    virtual void StatusBegin(double start, double end, unsigned id, va_list args) = 0;
    virtual void StatusBegin(double start, double end, const wchar_t* format, va_list args) = 0;
    virtual void StatusEnd() = 0;
    virtual bool StatusText(short kind, const wchar_t* format, va_list args) = 0;
    virtual void StatusBeginHvnResString(double start, double end, unsigned id, va_list args) = 0;
    virtual bool StatusTextInfo(const wchar_t* format, va_list args) = 0;
    virtual bool StatusTextWarning(const wchar_t* format, va_list args) = 0;
    virtual bool StatusTextError(const wchar_t* format, va_list args) = 0;
    virtual void StatusTextMode(unsigned short mode, unsigned short flags) = 0;
    virtual void TooltipText(const wchar_t* text) = 0;
    virtual void TooltipShow(bool show) = 0;
    virtual void StatusError(unsigned id, va_list args) = 0;
    virtual void StatusError(const wchar_t* format, va_list args) = 0;
    virtual void StatusMessage(unsigned id, va_list args) = 0;
    virtual void StatusMessage(const wchar_t* format, va_list args) = 0;
    virtual void StatusWarning(unsigned id, va_list args) = 0;
    virtual void StatusWarning(const wchar_t* format, va_list args) = 0;

    // The answer holds only for the moment of the call, as another thread may publish or withdraw
    // right after. The forwarders cope with no instance, so this serves to skip costly
    // preparation, not to guard a call.
    static bool HasInstance();

    // The first argument alone selects the id or the format overload: a literal 0 fits both and
    // does not compile, while 0u selects the id.
    static void STATUS(unsigned id, ...);
    static void STATUSV(unsigned id, va_list args);
    static void STATUS(const wchar_t* format, ...);
    // An ellipsis cannot be passed on to another function, so wrappers hand their va_list to this
    // form. STATUS would accept a va_list too, but as one more value to format.
    static void STATUSV(const wchar_t* format, va_list args);
    static void STATUS_TEMP(unsigned id, ...);
    static void STATUS_TEMPV(unsigned id, va_list args);
    static bool STATUS_COUNT(double count);
    static bool STATUS_INC(double increment);
    static void STATUS_INIT(unsigned id, ...);
    static void STATUS_INITV(unsigned id, va_list args);
    static void STATUS_INIT(const wchar_t* format, ...);
    static void STATUS_INITV(const wchar_t* format, va_list args);
    static void STATUS_INIT_TEXT(const wchar_t* text);
    static void STATUS_INIT_HVN_RES_STRING(unsigned id, ...);
    static void STATUS_INIT_HVN_RES_STRINGV(unsigned id, va_list args);
    static void STATUS_INIT_HVN_RES_STRING(const wchar_t* format, ...);
    static void STATUS_INIT_HVN_RES_STRINGV(const wchar_t* format, va_list args);
    static void STATUS_MODE(uint32_t mode, unsigned short flags, bool on);
    static HWND STATUS_PARENT(HWND parent);
    static void STATUS_STOP();
    static bool STATUS_GET_ABORT();
    static void STATUS_BEGIN(double start, double end, unsigned id, ...);
    static void STATUS_BEGINV(double start, double end, unsigned id, va_list args);
    static void STATUS_BEGIN(double start, double end, const wchar_t* format, ...);
    static void STATUS_BEGINV(double start, double end, const wchar_t* format, va_list args);
    // Does not say which phase it ends, so callers must keep begins and ends paired; Session does
    // this for a scope, even one left by an exception.
    static void STATUS_END();
    static bool STATUS_TEXT(short kind, const wchar_t* format, ...);
    static bool STATUS_TEXTV(short kind, const wchar_t* format, va_list args);
    static void STATUS_BEGIN_HVN_RES_STRING(double start, double end, unsigned id, ...);
    static void STATUS_BEGIN_HVN_RES_STRINGV(double start, double end, unsigned id, va_list args);
    static bool STATUS_TEXT_INFO(const wchar_t* format, ...);
    static bool STATUS_TEXT_INFOV(const wchar_t* format, va_list args);
    static bool STATUS_TEXT_WARNING(const wchar_t* format, ...);
    static bool STATUS_TEXT_WARNINGV(const wchar_t* format, va_list args);
    static bool STATUS_TEXT_ERROR(const wchar_t* format, ...);
    static bool STATUS_TEXT_ERRORV(const wchar_t* format, va_list args);
    static void STATUS_TEXT_MODE(unsigned short mode, unsigned short flags);
    static void TOOLTIP_TEXT(const wchar_t* text);
    static void TOOLTIP_SHOW(bool show);
    static void STATUS_ERROR(unsigned id, ...);
    static void STATUS_ERRORV(unsigned id, va_list args);
    static void STATUS_ERROR(const wchar_t* format, ...);
    static void STATUS_ERRORV(const wchar_t* format, va_list args);
    static void STATUS_MESSAGE(unsigned id, ...);
    static void STATUS_MESSAGEV(unsigned id, va_list args);
    static void STATUS_MESSAGE(const wchar_t* format, ...);
    static void STATUS_MESSAGEV(const wchar_t* format, va_list args);
    static void STATUS_WARNING(unsigned id, ...);
    static void STATUS_WARNINGV(unsigned id, va_list args);
    static void STATUS_WARNING(const wchar_t* format, ...);
    static void STATUS_WARNINGV(const wchar_t* format, va_list args);

    // Brackets one progress phase: begins with the text (shown as it is, not as a format)
    // and ends with StatusEnd of whatever instance is published when it is destroyed.
    class HVN_COMMON_API Session {
    public:
        // Needs a named variable: an unnamed temporary is destroyed at the end of its statement
        // and would end the phase at once.
        Session(double start, double end, const wchar_t* text);
        ~Session();
        // A copy would run the destructor too and end the same phase twice.
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
    };

protected:
    // Read by every forwarder on any thread.
    static std::atomic<IStatusCallback*> mp_instance;
};
