/*
 * Tests the status callback's static forwarders, its Session scope and the bridge that carries
 * progress objects to it. A recording callback publishes itself in the shared mp_instance and
 * turns the calls it receives into text, so a test can compare their order and arguments. Because
 * that pointer is shared by the whole process, tests that expect no instance check this first, and
 * the recorder withdraws itself when destroyed.
 */
#include "common/progress/IStatusCallback.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/progress/ProgressReporter.h"
#include "common/progress/ProgressToStatusCallback.h"
#include "platform/win/system/Clock.h"
#include "platform/win/Format.h"

namespace {

// Records each call as text; formats with the project's formatter.
class RecordingStatus : public IStatusCallback {
public:
    // Withdraws even when an ASSERT leaves the test early; otherwise mp_instance would point to a
    // dead object in the following tests.
    ~RecordingStatus() override { StopListen(); }

    void StartListen() override { mp_instance = this; }
    void StopListen() override
    {
        // Clears the pointer only if it still refers to this object, so a callback published later
        // stays in place. The exchange overwrites its first argument on failure, hence the local
        // copy.
        IStatusCallback* self = this;
        mp_instance.compare_exchange_strong(self, nullptr);
    }
    // The id overloads record the number and ignore the arguments, so no resource text is needed.
    void Status(unsigned id, va_list) override { Add(L"Status#" + std::to_wstring(id)); }
    void Status(const wchar_t* f, va_list a) override { Add(L"Status " + Fmt(f, a)); }
    void StatusTemp(unsigned id, va_list) override { Add(L"StatusTemp#" + std::to_wstring(id)); }
    bool StatusCount(double c) override
    {
        // Kept apart from the call text so that tests can compare the values as numbers.
        counts.push_back(c);
        Add(L"StatusCount");
        return answer;
    }
    bool StatusInc(double) override { Add(L"StatusInc"); return answer; }
    void StatusInit(unsigned id, va_list) override { Add(L"StatusInit#" + std::to_wstring(id)); }
    void StatusInit(const wchar_t* f, va_list a) override { Add(L"StatusInit " + Fmt(f, a)); }
    void StatusInitText(const wchar_t* t) override { Add(std::wstring(L"StatusInitText ") + t); }
    void StatusInitHvnResString(unsigned id, va_list) override { Add(L"StatusInitHvnResString#" + std::to_wstring(id)); }
    void StatusInitHvnResString(const wchar_t* f, va_list a) override { Add(L"StatusInitHvnResString " + Fmt(f, a)); }
    void StatusMode(uint32_t, unsigned short, bool) override { Add(L"StatusMode"); }
    HWND StatusParent(HWND h) override
    {
        Add(L"StatusParent");
        return h;
    }
    void StatusStop() override { Add(L"StatusStop"); }
    bool StatusGetAbort() override
    {
        Add(L"StatusGetAbort");
        return abort;
    }
    void StatusBegin(double s, double e, unsigned id, va_list) override
    {
        Add(L"StatusBegin#" + std::to_wstring(id) + Range(s, e));
    }
    void StatusBegin(double s, double e, const wchar_t* f, va_list a) override
    {
        Add(L"StatusBegin " + Fmt(f, a) + Range(s, e));
    }
    void StatusEnd() override { Add(L"StatusEnd"); }
    bool StatusText(short, const wchar_t* f, va_list a) override { Add(L"StatusText " + Fmt(f, a)); return answer; }
    void StatusBeginHvnResString(double, double, unsigned id, va_list) override
    {
        Add(L"StatusBeginHvnResString#" + std::to_wstring(id));
    }
    bool StatusTextInfo(const wchar_t* f, va_list a) override { Add(L"StatusTextInfo " + Fmt(f, a)); return answer; }
    bool StatusTextWarning(const wchar_t* f, va_list a) override { Add(L"StatusTextWarning " + Fmt(f, a)); return answer; }
    bool StatusTextError(const wchar_t* f, va_list a) override { Add(L"StatusTextError " + Fmt(f, a)); return answer; }
    void StatusTextMode(unsigned short, unsigned short) override { Add(L"StatusTextMode"); }
    void TooltipText(const wchar_t* t) override { Add(std::wstring(L"TooltipText ") + t); }
    void TooltipShow(bool) override { Add(L"TooltipShow"); }
    void StatusError(unsigned id, va_list) override { Add(L"StatusError#" + std::to_wstring(id)); }
    void StatusError(const wchar_t* f, va_list a) override { Add(L"StatusError " + Fmt(f, a)); }
    void StatusMessage(unsigned id, va_list) override { Add(L"StatusMessage#" + std::to_wstring(id)); }
    void StatusMessage(const wchar_t* f, va_list a) override { Add(L"StatusMessage " + Fmt(f, a)); }
    void StatusWarning(unsigned id, va_list) override { Add(L"StatusWarning#" + std::to_wstring(id)); }
    void StatusWarning(const wchar_t* f, va_list a) override { Add(L"StatusWarning " + Fmt(f, a)); }

    std::vector<std::wstring> calls;
    std::vector<double> counts;
    // False by default, the opposite of what the forwarders answer without an instance, so a false
    // result shows that the call arrived here.
    bool answer = false;
    bool abort = false;

private:
    static std::wstring Fmt(const wchar_t* f, va_list a) { return hvn::win::VFormatW(f, a); }
    // %g drops trailing zeros: 1.0 and 2.0 are recorded as [1..2].
    static std::wstring Range(double s, double e) { return hvn::win::FormatW(L" [%g..%g]", s, e); }
    void Add(std::wstring s) { calls.push_back(std::move(s)); }
};

TEST(StatusCallback, NeutralAnswersWithoutInstance)
{
    // A callback left over from another test would answer in place of the neutral defaults.
    ASSERT_FALSE(IStatusCallback::HasInstance());
    // Without an instance the answers let the work go on: true from the reporting calls, false
    // from the abort query.
    EXPECT_TRUE(IStatusCallback::STATUS_COUNT(5.0));
    EXPECT_TRUE(IStatusCallback::STATUS_INC(1.0));
    EXPECT_TRUE(IStatusCallback::STATUS_TEXT(1, L"x"));
    EXPECT_TRUE(IStatusCallback::STATUS_TEXT_INFO(L"x"));
    EXPECT_TRUE(IStatusCallback::STATUS_TEXT_WARNING(L"x"));
    EXPECT_TRUE(IStatusCallback::STATUS_TEXT_ERROR(L"%d", 3));
    EXPECT_FALSE(IStatusCallback::STATUS_GET_ABORT());
    // The handle passed in is not handed back; without an instance the result is null.
    EXPECT_EQ(IStatusCallback::STATUS_PARENT(reinterpret_cast<HWND>(0x40)), nullptr);
    // The void forwarders do nothing.
    IStatusCallback::STATUS(L"%s", L"x");
    IStatusCallback::STATUS(7u);
    IStatusCallback::STATUS_BEGIN(0, 1, L"x");
    IStatusCallback::STATUS_END();
    IStatusCallback::TOOLTIP_SHOW(true);
}

TEST(StatusCallback, ForwardersReachTheirSlots)
{
    RecordingStatus s;
    s.StartListen();
    s.answer = false;
    s.abort = true;
    EXPECT_TRUE(IStatusCallback::HasInstance());
    IStatusCallback::STATUS(L"a %d", 1);
    IStatusCallback::STATUS(12u, 1);
    IStatusCallback::STATUS_TEMP(13u);
    EXPECT_FALSE(IStatusCallback::STATUS_COUNT(2.0));
    IStatusCallback::STATUS_INIT(L"i %s", L"x");
    // This text goes through without formatting, so the lone percent sign arrives unchanged.
    IStatusCallback::STATUS_INIT_TEXT(L"50%");
    IStatusCallback::STATUS_BEGIN(1.0, 2.0, L"b %d", 4);
    IStatusCallback::STATUS_BEGIN(0.0, 3.0, 21u);
    EXPECT_FALSE(IStatusCallback::STATUS_TEXT_ERROR(L"e %d", 5));
    EXPECT_TRUE(IStatusCallback::STATUS_GET_ABORT());
    // The recorder echoes the handle, which shows that both the argument and the result pass
    // through.
    EXPECT_EQ(IStatusCallback::STATUS_PARENT(reinterpret_cast<HWND>(0x40)), reinterpret_cast<HWND>(0x40));
    IStatusCallback::STATUS_WARNING(L"w");
    IStatusCallback::STATUS_END();
    // The order is part of the check: the list must match the calls above one for one, with the
    // formatted forms already expanded.
    const std::vector<std::wstring> expected = {
        L"Status a 1", L"Status#12", L"StatusTemp#13", L"StatusCount", L"StatusInit i x", L"StatusInitText 50%",
        L"StatusBegin b 4 [1..2]", L"StatusBegin#21 [0..3]", L"StatusTextError e 5", L"StatusGetAbort",
        L"StatusParent", L"StatusWarning w", L"StatusEnd",
    };
    EXPECT_EQ(s.calls, expected);
    s.StopListen();
    EXPECT_FALSE(IStatusCallback::HasInstance());
}

TEST(StatusCallback, SessionEndsWithWhateverInstanceIsThere)
{
    RecordingStatus s;
    {
        // No instance exists yet, so the beginning is lost. The end looks for the instance again
        // when the scope closes and finds the one published meanwhile, which leaves a lone
        // StatusEnd.
        IStatusCallback::Session session(0.0, 10.0, L"100% done");
        s.StartListen(); // published after the session began
    }
    EXPECT_EQ(s.calls, (std::vector<std::wstring>{L"StatusEnd"}));
    s.calls.clear();
    {
        // The recorder is still published, so both ends arrive this time. The %s has no argument
        // to go with it and must come through as plain text.
        IStatusCallback::Session session(0.0, 10.0, L"100% %s done");
    }
    // The text is shown as it is.
    EXPECT_EQ(s.calls, (std::vector<std::wstring>{L"StatusBegin 100% %s done [0..10]", L"StatusEnd"}));
}

// While the library is loaded, a progress without listener reaches the status callback.
TEST(StatusCallbackBridge, ProgressWithoutListenerReachesTheStatusCallback)
{
    // Put in place before the progress objects, so that the test moves time itself instead of
    // depending on how fast it runs.
    hvn::win::VirtualClockScope clock;
    RecordingStatus s;
    s.StartListen();
    {
        // The null delegate means no listener, which is the case the bridge takes over. The id
        // doubles as the status text, and its percent signs must not be read as a format.
        IncrementalProgress p(boost::shared_ptr<IProgressDelegate>(), "50% of %s", 200, true);
        p.SetValue(50);
        EXPECT_FALSE(p.IsAborted());
        // The abort answer is fetched anew: the same progress object turns from not aborted to
        // aborted as soon as the callback's flag changes.
        s.abort = true;
        EXPECT_TRUE(p.IsAborted());
    }
    // Stops here if too little was recorded, since front() and back() on an empty vector are
    // undefined.
    ASSERT_GE(s.calls.size(), 2u);
    EXPECT_EQ(s.calls.front(), L"StatusBegin 50% of %s [0..200]");
    // The bridge passes on the raw value 50 within 0 to 200, not the fraction 0.25.
    EXPECT_EQ(s.counts, (std::vector<double>{50.0}));
    // The end comes from the progress object's destructor, which is why the checks stand outside
    // its scope.
    EXPECT_EQ(s.calls.back(), L"StatusEnd");

    s.calls.clear();
    s.counts.clear();
    {
        IndeterminateProgress p(boost::shared_ptr<IProgressDelegate>(), "spin", false);
        p.Pulse();
        // Time moves on by 101 between the pulses, and both are expected to reach the callback.
        clock.Advance(101);
        p.Pulse();
    }
    // A pulse has no value to report and arrives as a count of 0.
    EXPECT_EQ(s.counts, (std::vector<double>{0.0, 0.0}));
}

TEST(StatusCallbackBridge, IdBytesBecomeCharacters)
{
    EXPECT_EQ(ProgressToStatusCallback::IdToStatusText("a%\x7f"), L"a%\x7f");
    // Bytes from 0x80 up are sign-extended to 16 bits: 0x80 is -128 as a signed char and becomes
    // 0xFF80, and 0xFF becomes 0xFFFF. Bytes below 0x80, as in the line above, keep their value.
    EXPECT_EQ(ProgressToStatusCallback::IdToStatusText("\x80\xff"), std::wstring({wchar_t(0xFF80), wchar_t(0xFFFF)}));
}

TEST(StatusCallbackBridge, SilentWithoutInstance)
{
    ASSERT_FALSE(IStatusCallback::HasInstance());
    // With neither a listener nor an instance, the progress must still run through its whole life
    // and report no abort.
    IncrementalProgress p(boost::shared_ptr<IProgressDelegate>(), "none", 10, true);
    p.SetValue(5);
    EXPECT_FALSE(p.IsAborted());
}

} // namespace
