/*
 * A test double with no logic of its own beyond bookkeeping. Construction puts its address in
 * `mp_instance`, so calls made through that pointer arrive here, and destruction takes it out
 * again. `StatusBegin`, `StatusInc` and `StatusEnd` share `open`, a stack of indexes into
 * `ranges`, which attributes each increment to a range. Tests read the public fields directly and
 * set `abortAt` before the work starts. The containers and the question counter have no lock, so
 * notifications must come one at a time.
 */
#pragma once
// Publishes itself as the process status callback for its lifetime and records the
// warnings it is sent and the progress ranges begun (their bounds, texts and the increments
// made in them); it answers "cancel" from its `abortAt`-th question on. Every other
// notification is ignored.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "common/progress/IStatusCallback.h"
#include "platform/win/Format.h"

class StatusRecorder : public IStatusCallback {
public:
    StatusRecorder() { StartListen(); }
    ~StatusRecorder() override { StopListen(); }

    // Overwrites the pointer without keeping the old value, so an earlier listener is not put back
    // when this one stops.
    void StartListen() override { mp_instance = this; }
    void StopListen() override
    {
        // Clears the pointer just when it still names this object: a recorder published later
        // stays in place. The exchange needs a local variable because on failure it writes the
        // value it found into it.
        IStatusCallback* self = this;
        mp_instance.compare_exchange_strong(self, nullptr);
    }
    void StatusWarning(const wchar_t* format, va_list args) override
    {
        // Formatted at once, because `args` is valid only during the call.
        warnings.push_back(hvn::win::VFormatW(format, args));
    }
    // The arguments are dropped: id 12 is recorded as "#12".
    void StatusWarning(unsigned id, va_list) override { warnings.push_back(L"#" + std::to_wstring(id)); }

    void Status(unsigned, va_list) override {}
    void Status(const wchar_t*, va_list) override {}
    void StatusTemp(unsigned, va_list) override {}
    bool StatusCount(double) override { return true; }
    bool StatusInc(double step) override
    {
        // An increment made while no range is open is dropped.
        if (!open.empty())
            ranges[open.back()].steps.push_back(step);
        return true;
    }
    void StatusInit(unsigned, va_list) override {}
    void StatusInit(const wchar_t*, va_list) override {}
    void StatusInitText(const wchar_t*) override {}
    void StatusInitHvnResString(unsigned, va_list) override {}
    void StatusInitHvnResString(const wchar_t*, va_list) override {}
    void StatusMode(uint32_t, unsigned short, bool) override {}
    HWND StatusParent(HWND parent) override { return parent; }
    void StatusStop() override {}
    // Counts before comparing: with `abortAt` 3 the first two questions get false, the third and
    // later ones true. Both 0 and 1 cancel at the first question.
    bool StatusGetAbort() override { return ++questions >= abortAt; }
    void StatusBegin(double, double, unsigned, va_list) override {}
    void StatusBegin(double from, double to, const wchar_t* format, va_list args) override
    {
        // The size before the push is the new range's index. An index stays valid when `ranges`
        // grows and moves its elements, where a pointer would not.
        open.push_back(ranges.size());
        ranges.push_back({from, to, format ? hvn::win::VFormatW(format, args) : std::wstring(), {}, false});
    }
    void StatusEnd() override
    {
        // An end without an open range is ignored. Otherwise the innermost range is marked and
        // stays in `ranges`.
        if (open.empty())
            return;
        ranges[open.back()].ended = true;
        open.pop_back();
    }
    bool StatusText(short, const wchar_t*, va_list) override { return true; }
    void StatusBeginHvnResString(double, double, unsigned, va_list) override {}
    bool StatusTextInfo(const wchar_t*, va_list) override { return true; }
    bool StatusTextWarning(const wchar_t*, va_list) override { return true; }
    bool StatusTextError(const wchar_t*, va_list) override { return true; }
    void StatusTextMode(unsigned short, unsigned short) override {}
    void TooltipText(const wchar_t*) override {}
    void TooltipShow(bool) override {}
    void StatusError(unsigned, va_list) override {}
    void StatusError(const wchar_t*, va_list) override {}
    void StatusMessage(unsigned, va_list) override {}
    void StatusMessage(const wchar_t*, va_list) override {}

    // Filled by position in `StatusBegin`, so the order of the fields matters. `ended` still false
    // after the work means the range was never closed.
    struct Range {
        double from, to;
        std::wstring text;
        std::vector<double> steps;
        bool ended;
    };

    std::vector<std::wstring> warnings;
    // In the order begun; increments go to the innermost range still open.
    std::vector<Range> ranges;
    // Indexes into `ranges` of those not yet ended, innermost last.
    std::vector<size_t> open;
    uint64_t questions = 0;
    uint64_t abortAt = UINT64_MAX;
};
