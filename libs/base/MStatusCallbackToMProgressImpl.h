#pragma once
// A status callback that turns the begin, increment, count and end calls of the old status
// interface into progress objects: one nested stack per thread, so every worker reports
// into its own nesting. The other calls of the interface are ignored.
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "base/BaseExport.h"
#include "common/progress/IStatusCallback.h"

class MProgress;

class HVN_BASE_API MStatusCallbackToMProgressImpl : public IStatusCallback {
public:
    explicit MStatusCallbackToMProgressImpl(bool startListening = true);
    // Withdraws the listener when it is this object. Progress objects still open are not
    // deleted: they belong to the threads that began them.
    ~MStatusCallbackToMProgressImpl() override;
    MStatusCallbackToMProgressImpl(const MStatusCallbackToMProgressImpl&) = delete;
    MStatusCallbackToMProgressImpl& operator=(const MStatusCallbackToMProgressImpl&) = delete;

    void StartListen() override;
    void StopListen() override;
    void Status(unsigned, va_list) override {}
    void Status(const wchar_t*, va_list) override {}
    void StatusTemp(unsigned, va_list) override {}
    bool StatusCount(double position) override;
    bool StatusInc(double step) override;
    void StatusInit(unsigned, va_list) override {}
    void StatusInit(const wchar_t*, va_list) override {}
    void StatusInitText(const wchar_t*) override {}
    void StatusInitHvnResString(unsigned, va_list) override {}
    void StatusInitHvnResString(const wchar_t*, va_list) override {}
    void StatusMode(uint32_t, unsigned short, bool) override {}
    HWND StatusParent(HWND) override { return nullptr; }
    void StatusStop() override {}
    bool StatusGetAbort() override;
    // The resource string id (empty for 0) goes to the published listener as the format.
    void StatusBegin(double first, double second, unsigned id, va_list args) override;
    // A progress over [first, second] on the calling thread's stack, with the formatted text.
    void StatusBegin(double first, double second, const wchar_t* format, va_list args) override;
    // Deletes the calling thread's innermost progress; nothing when it has none.
    void StatusEnd() override;
    bool StatusText(short, const wchar_t*, va_list) override { return false; }
    void StatusBeginHvnResString(double, double, unsigned, va_list) override {}
    bool StatusTextInfo(const wchar_t*, va_list) override { return false; }
    bool StatusTextWarning(const wchar_t*, va_list) override { return false; }
    bool StatusTextError(const wchar_t*, va_list) override { return false; }
    void StatusTextMode(unsigned short, unsigned short) override {}
    void TooltipText(const wchar_t*) override {}
    void TooltipShow(bool) override {}
    void StatusError(unsigned, va_list) override {}
    void StatusError(const wchar_t*, va_list) override {}
    void StatusMessage(unsigned, va_list) override {}
    void StatusMessage(const wchar_t*, va_list) override {}
    void StatusWarning(unsigned, va_list) override {}
    void StatusWarning(const wchar_t*, va_list) override {}

    static uint32_t GetThreadId();
    // The innermost progress of the calling thread, null when it has none.
    MProgress* CurrentProgress();

private:
    std::recursive_mutex m_mutex;
    std::map<uint32_t, std::vector<MProgress*>> m_stacks;
};
