/*
 * Raises real processor faults and checks that they arrive as C++ exceptions carrying Windows
 * exception codes. A translator is installed for the current thread, Catch calls a faulting
 * function, the translator throws a Translated built from the exception record, and Catch returns
 * it by value. The translator is per-thread state: the fixture installs and restores it, and a
 * thread started by a test has to set its own. The death tests cover faults and signals that must
 * still end the process.
 */
#include "platform/win/system/Faults.h"

#include <csignal>
#include <thread>

#include <gtest/gtest.h>

// The faulting instruction stays in a function of its own, neither inlined nor folded away
// (clang has no noipa).
#if defined(__clang__)
#define FAULTS_OWN_FUNCTION __attribute__((noinline, optnone))
#else
#define FAULTS_OWN_FUNCTION __attribute__((noipa))
#endif

// Faults must reach our handlers, not the sanitizers' reports.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    // The sanitizer runtime looks this function up by name at start-up, hence the C linkage and
    // default visibility. Each handle_ option at 0 leaves that signal to the program.
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:allow_user_segv_handler=1";
}

namespace {

// Holds copies rather than pointers, so nothing refers back to the exception record once the throw
// has left the translator.
struct Translated {
    unsigned code;
    ULONG_PTR info[2];
    DWORD parameters;
};

void ThrowingTranslator(unsigned code, EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD* r = pointers->ExceptionRecord;
    // Both info slots are copied whatever NumberParameters says, so a test has to check parameters
    // before it relies on them.
    throw Translated{code, {r->ExceptionInformation[0], r->ExceptionInformation[1]}, r->NumberParameters};
}

// Returning instead of throwing leaves the fault untranslated, and the signal's default action
// follows.
void ReturningTranslator(unsigned, EXCEPTION_POINTERS*) {}

// Faulting functions without cleanups: the exception passes through them from the
// signal frame even without -fnon-call-exceptions. Callers reach them through a volatile
// pointer, so the compiler cannot take them for functions that never throw.
FAULTS_OWN_FUNCTION __attribute__((no_sanitize("undefined"), no_sanitize_address)) void WriteNull()
{
    // The pointer itself is volatile so that its null value cannot be assumed, and the target is
    // volatile so that the store cannot be dropped.
    volatile int* volatile p = nullptr;
    *p = 1;
}

FAULTS_OWN_FUNCTION __attribute__((no_sanitize("undefined"))) int Divide(int a, int b)
{
    // Volatile copies force a division at run time; known operands such as 7 and 0 could otherwise
    // be folded away.
    volatile int dividend = a;
    volatile int divisor = b;
    return dividend / divisor;
}

// Stays true, but as a volatile it has to be read on every call, so the compiler cannot conclude
// that the recursion is endless.
volatile bool g_deeper = true;

FAULTS_OWN_FUNCTION int Recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    // Reading frame[0] after the inner call keeps this from becoming a tail call. Each level
    // therefore holds its own frame of at least 1024 bytes, and an 8 MB stack is used up within
    // 8192 levels.
    return g_deeper ? Recurse(depth + 1) + frame[0] : 0;
}

void OverflowStack() { Recurse(0); }

FAULTS_OWN_FUNCTION void Breakpoint() { asm volatile("int3"); }

FAULTS_OWN_FUNCTION void IllegalInstruction() { asm volatile("ud2"); }

// Gives code 0 if fn returns normally, so a fault that was not raised shows up as a wrong code.
Translated Catch(void (*fn)())
{
    void (*volatile call)() = fn;
    try {
        call();
    } catch (const Translated& t) {
        return t;
    }
    return Translated{0, {0, 0}, 0};
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override { m_previous = _set_se_translator(ThrowingTranslator); }
    void TearDown() override { _set_se_translator(m_previous); }
    _se_translator_function m_previous = nullptr;
};

} // namespace

TEST(FaultCodes, SignalKindsMapToWindowsCodes)
{
    // The second column decides within one signal: SIGSEGV gives an access violation for
    // SEGV_MAPERR but exceeded array bounds for SEGV_BNDERR. An expected 0 means that the pair is
    // not to be translated.
    const struct {
        int sig;
        int code;
        DWORD expected;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, EXCEPTION_ACCESS_VIOLATION},
        {SIGSEGV, SEGV_ACCERR, EXCEPTION_ACCESS_VIOLATION},
        {SIGSEGV, SI_KERNEL, EXCEPTION_ACCESS_VIOLATION},
        {SIGSEGV, SEGV_BNDERR, EXCEPTION_ARRAY_BOUNDS_EXCEEDED},
        {SIGBUS, BUS_ADRALN, EXCEPTION_DATATYPE_MISALIGNMENT},
        {SIGBUS, BUS_ADRERR, EXCEPTION_IN_PAGE_ERROR},
        {SIGBUS, BUS_OBJERR, EXCEPTION_IN_PAGE_ERROR},
        {SIGFPE, FPE_INTDIV, EXCEPTION_INT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_INTOVF, EXCEPTION_INT_OVERFLOW},
        {SIGFPE, FPE_FLTDIV, EXCEPTION_FLT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_FLTOVF, EXCEPTION_FLT_OVERFLOW},
        {SIGFPE, FPE_FLTUND, EXCEPTION_FLT_UNDERFLOW},
        {SIGFPE, FPE_FLTRES, EXCEPTION_FLT_INEXACT_RESULT},
        {SIGFPE, FPE_FLTINV, EXCEPTION_FLT_INVALID_OPERATION},
        {SIGFPE, FPE_FLTSUB, EXCEPTION_ARRAY_BOUNDS_EXCEEDED},
        {SIGILL, ILL_ILLOPC, EXCEPTION_ILLEGAL_INSTRUCTION},
        {SIGILL, ILL_ILLOPN, EXCEPTION_ILLEGAL_INSTRUCTION},
        {SIGILL, ILL_PRVOPC, EXCEPTION_PRIV_INSTRUCTION},
        {SIGILL, ILL_PRVREG, EXCEPTION_PRIV_INSTRUCTION},
        {SIGTRAP, TRAP_BRKPT, EXCEPTION_BREAKPOINT},
        {SIGTRAP, SI_KERNEL, EXCEPTION_BREAKPOINT},
        {SIGTRAP, TRAP_TRACE, EXCEPTION_SINGLE_STEP},
        // Sent by a process: no processor fault.
        {SIGSEGV, SI_USER, 0},
        {SIGSEGV, SI_TKILL, 0},
        {SIGFPE, SI_QUEUE, 0},
        {SIGTERM, SI_KERNEL, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvn::win::FaultCodeOf(c.sig, c.code), c.expected) << c.sig << "/" << c.code;
}

TEST_F(Faults, NullWriteArrivesAsAccessViolation)
{
    const Translated t = Catch(WriteNull);
    EXPECT_EQ(t.code, EXCEPTION_ACCESS_VIOLATION);
    // Fatal on mismatch, because the info slots mean something only if both parameters were
    // supplied.
    ASSERT_EQ(t.parameters, 2u);
    EXPECT_EQ(t.info[0], 1u); // a write
    EXPECT_EQ(t.info[1], 0u); // at address 0
}

TEST_F(Faults, EachFaultOfTheThreadIsTranslated)
{
    // The first translation must not leave the signal blocked for the next.
    for (int i = 0; i < 3; ++i) {
        // SIGFPE and SIGSEGV take turns. A fault raised while its own signal is blocked kills the
        // process, so a mask left behind by the throw would end the run in the second round.
        EXPECT_EQ(Catch([] { Divide(7, 0); }).code, EXCEPTION_INT_DIVIDE_BY_ZERO);
        EXPECT_EQ(Catch(WriteNull).code, EXCEPTION_ACCESS_VIOLATION);
    }
}

TEST_F(Faults, StackOverflowIsTranslated)
{
    EXPECT_EQ(Catch(OverflowStack).code, EXCEPTION_STACK_OVERFLOW);
    // The stack is whole again: a second overflow is caught as well.
    EXPECT_EQ(Catch(OverflowStack).code, EXCEPTION_STACK_OVERFLOW);
    // A handler for an exhausted stack needs an alternate signal stack, which is set per thread,
    // so a new thread has to pass the same check as the main one.
    unsigned onThread = 0;
    std::thread([&] {
        _set_se_translator(ThrowingTranslator);
        onThread = Catch(OverflowStack).code;
        _set_se_translator(nullptr);
    }).join();
    EXPECT_EQ(onThread, EXCEPTION_STACK_OVERFLOW);
}

TEST_F(Faults, TrapsAndIllegalInstructions)
{
    EXPECT_EQ(Catch(Breakpoint).code, EXCEPTION_BREAKPOINT);
    EXPECT_EQ(Catch(IllegalInstruction).code, EXCEPTION_ILLEGAL_INSTRUCTION);
}

TEST(FaultTranslator, IsKeptPerThread)
{
    // Expects no earlier translator on this thread, which is why this test does without the
    // fixture.
    EXPECT_EQ(_set_se_translator(ThrowingTranslator), nullptr);
    // Starts non-null, so the nullptr checked below must have come from the new thread.
    _se_translator_function seen = ThrowingTranslator;
    std::thread([&] {
        seen = _set_se_translator(ReturningTranslator);
        _set_se_translator(nullptr);
    }).join();
    EXPECT_EQ(seen, nullptr);
    // Shows that the other thread's two calls left this thread's translator in place, and clears
    // it for the tests that follow.
    EXPECT_EQ(_set_se_translator(nullptr), ThrowingTranslator);
}

TEST(FaultTranslatorDeathTest, ThreadsWithoutTranslatorKeepTheDefaultAction)
{
    // This style runs the binary anew for the dying statement instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The translator is set on the child's main thread, while the write happens on a second thread
    // that has none.
    EXPECT_EXIT(
        {
            _set_se_translator(ThrowingTranslator);
            void (*volatile fault)() = WriteNull;
            std::thread(fault).join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

TEST(FaultTranslatorDeathTest, UntranslatedCodesAndSentSignalsKeepTheDefaultAction)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            _set_se_translator(ReturningTranslator);
            Divide(1, 0);
        },
        ::testing::KilledBySignal(SIGFPE), "");
    // raise() sends the signal from the process itself, so even a translator that throws must not
    // be given it.
    EXPECT_EXIT(
        {
            _set_se_translator(ThrowingTranslator);
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}
