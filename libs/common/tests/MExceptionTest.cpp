/*
 * Checks that processor faults on Linux arrive as C++ exceptions carrying Windows exception codes,
 * and that each code leads to its class and texts. Small functions raise real faults (a null
 * write, a division by zero, endless recursion), and the tests catch what is thrown out of them.
 * Later tests raise no fault: they call Translate directly or build MException objects from a code
 * and a table. The tests show a chain of classes in which an integer exception can also be caught
 * as a mathematical, a hard or a plain MException.
 */
#include "common/MException.h"

#include <cfenv>
#include <string>
#include <thread>
#include <typeinfo>

#include <gtest/gtest.h>

// The faulting code stays in a function of its own, neither inlined nor folded away
// (clang has no noipa).
#if defined(__clang__)
#define FAULT_OWN_FUNCTION __attribute__((noinline, optnone))
#else
// GCC's noipa also stops callers from learning that the body throws nothing, which would let the
// compiler drop their handlers.
#define FAULT_OWN_FUNCTION __attribute__((noipa))
#endif

// Faults must reach the library's translation, not the sanitizers' reports.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    // AddressSanitizer finds this function by its name at start-up, hence the C linkage and
    // default visibility. In a build without it nothing calls the function.
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:allow_user_segv_handler=1";
}

namespace {

FAULT_OWN_FUNCTION __attribute__((no_sanitize("undefined"), no_sanitize_address)) void WriteNull()
{
    // Both volatiles count: the pointer is read at run time, so it is not known to be null, and
    // the store through it cannot be dropped.
    volatile int* volatile p = nullptr;
    *p = 1;
}

FAULT_OWN_FUNCTION __attribute__((no_sanitize("undefined"))) int Divide(int a, int b)
{
    // Volatile operands keep the division at run time instead of letting it be folded away. The
    // test relies on a processor that traps on a zero divisor, as x86 does.
    volatile int dividend = a;
    volatile int divisor = b;
    return dividend / divisor;
}

// By default 1.0 / 0.0 quietly gives infinity; it faults only while the caller has the division
// trap enabled.
FAULT_OWN_FUNCTION double DivideDouble(double a, double b)
{
    volatile double dividend = a;
    volatile double divisor = b;
    return dividend / divisor;
}

// Read anew in each call, so the compiler cannot assume that the recursion has no end.
volatile bool g_deeper = true;

FAULT_OWN_FUNCTION int Recurse(int depth)
{
    // A kilobyte per call uses the stack up soon: 8 MB hold fewer than 8192 such frames.
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    // Adding frame[0] after the inner call prevents a tail call, which would turn the recursion
    // into a loop that never fills the stack.
    return g_deeper ? Recurse(depth + 1) + frame[0] : 0;
}

// A std::wstring makes EXPECT_EQ compare with a wide literal by content, not by address.
std::wstring Name(const MException& e) { return e.GetName(); }
std::wstring Description(const MException& e) { return e.GetDescription(); }

} // namespace

TEST(MException, NullWriteIsAHardException)
{
    try {
        WriteNull();
        FAIL() << "no exception";
    } catch (const MHardException& e) {
        // The catch clause also accepts derived classes; typeid of the reference gives the thrown
        // class itself.
        EXPECT_EQ(typeid(e), typeid(MHardException));
        EXPECT_EQ(e.GetType(), 0xC0000005u);
        EXPECT_EQ(Name(e), L"EXCEPTION_ACCESS_VIOLATION\n");
    }
    // A second fault on the same thread shows that translation still works after the first. Were
    // the signal left blocked, the process would end here.
    try {
        WriteNull();
    } catch (const MException& e) {
        EXPECT_TRUE(e == 0xC0000005u);
        EXPECT_FALSE(e != 0xC0000005u);
    }
}

TEST(MException, IntegerDivisionByZeroIsAnIntegerException)
{
    try {
        Divide(1, 0);
        FAIL() << "no exception";
    } catch (const MMIntException& e) {
        EXPECT_EQ(e.GetType(), 0xC0000094u);
        EXPECT_EQ(Name(e), L"EXCEPTION_INT_DIVIDE_BY_ZERO\n");
    }
    // The same fault is a mathematical and a hard exception as well.
    EXPECT_THROW(Divide(2, 0), MMException);
    EXPECT_THROW(Divide(3, 0), MHardException);
}

TEST(MException, StackOverflowIsAMathematicalException)
{
    try {
        // The exhausted stack has no room for a signal handler, so this passes only if the handler
        // runs on a stack of its own.
        Recurse(0);
        FAIL() << "no exception";
    } catch (const MHardException& e) {
        EXPECT_EQ(typeid(e), typeid(MMException));
        EXPECT_EQ(e.GetType(), 0xC00000FDu);
        EXPECT_EQ(Name(e), L"EXCEPTION_STACK_OVERFLOW\n");
    }
}

TEST(MException, FloatingPointTrapsAreFloatExceptions)
{
    // Old flags go first, since on x87 a flag already set can trap at the next floating-point
    // instruction once its trap is enabled.
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_DIVBYZERO);
    try {
        DivideDouble(1.0, 0.0);
        // FAIL would return from the test and skip the lines below that switch the trap off again
        // for the tests that follow on this thread.
        ADD_FAILURE() << "no exception";
    } catch (const MMFltException& e) {
        EXPECT_EQ(e.GetType(), 0xC000008Eu);
    }
    // The thread keeps its floating-point modes across the translated fault.
    EXPECT_EQ(fegetexcept(), FE_DIVBYZERO);
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
}

TEST(MException, OtherThreadsTranslateWithTheirOwnTranslator)
{
    unsigned type = 0;
    std::thread([&] {
        // Declared outside the try block, so it is still alive while the fault is raised and
        // handled.
        MMExceptionTranslator translator;
        // Through a pointer the compiler cannot follow: clang sees that WriteNull calls
        // nothing that throws and would leave the call without a handler.
        void (*volatile fault)() = WriteNull;
        try {
            fault();
        } catch (const MHardException& e) {
            type = e.GetType();
        }
    }).join();
    EXPECT_EQ(type, 0xC0000005u);
}

TEST(MException, EachCodeThrowsItsClass)
{
    enum Kind { Hard, Math, Flt, Int };
    const struct {
        unsigned code;
        Kind kind;
        const wchar_t* name;
    } cases[] = {
        {0xC0000005, Hard, L"EXCEPTION_ACCESS_VIOLATION\n"},
        {0xC000008C, Math, L"EXCEPTION_ARRAY_BOUNDS_EXCEEDED\n"},
        {0x80000003, Hard, L"EXCEPTION_BREAKPOINT\n"},
        {0x80000002, Hard, L"EXCEPTION_DATATYPE_MISALIGNMENT\n"},
        {0xC000008D, Flt, L"EXCEPTION_FLT_DENORMAL_OPERAND\n"},
        {0xC000008E, Flt, L"EXCEPTION_FLT_DIVIDE_BY_ZERO\n"},
        {0xC000008F, Flt, L"EXCEPTION_FLT_INEXACT_RESULT\n"},
        {0xC0000090, Flt, L"EXCEPTION_FLT_INVALID_OPERATION\n"},
        {0xC0000091, Flt, L"EXCEPTION_FLT_OVERFLOW\n"},
        {0xC0000092, Flt, L"EXCEPTION_FLT_STACK_CHECK\n"},
        {0xC0000093, Flt, L"EXCEPTION_FLT_UNDERFLOW\n"},
        {0xC000001D, Hard, L"EXCEPTION_ILLEGAL_INSTRUCTION\n"},
        {0xC0000006, Hard, L"EXCEPTION_IN_PAGE_ERROR\n"},
        {0xC0000094, Int, L"EXCEPTION_INT_DIVIDE_BY_ZERO\n"},
        {0xC0000095, Int, L"EXCEPTION_INT_OVERFLOW\n"},
        {0xC0000026, Hard, L"EXCEPTION_INVALID_DISPOSITION\n"},
        {0xC0000025, Hard, L"EXCEPTION_NONCONTINUABLE_EXCEPTION\n"},
        {0xC0000096, Hard, L"EXCEPTION_PRIV_INSTRUCTION\n"},
        {0x80000004, Hard, L"EXCEPTION_SINGLE_STEP\n"},
        {0xC00000FD, Math, L"EXCEPTION_STACK_OVERFLOW\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        try {
            // The second argument is null, so the choice of class has to come from the code alone.
            MMExceptionTranslator::Translate(c.code, nullptr);
            ADD_FAILURE() << "not translated";
        } catch (const MException& e) {
            // A reference, because type_info cannot be copied.
            const std::type_info& expected = c.kind == Hard   ? typeid(MHardException)
                                             : c.kind == Math ? typeid(MMException)
                                             : c.kind == Flt  ? typeid(MMFltException)
                                                              : typeid(MMIntException);
            EXPECT_EQ(typeid(e), expected);
            EXPECT_EQ(e.GetType(), c.code);
            EXPECT_EQ(Name(e), c.name);
            const std::wstring d = Description(e);
            EXPECT_GT(d.size(), 20u);
            EXPECT_EQ(d.back(), L'\n');
        }
    }
    // Codes outside the table are left alone.
    EXPECT_NO_THROW(MMExceptionTranslator::Translate(0xE06D7363, nullptr));
    EXPECT_NO_THROW(MMExceptionTranslator::Translate(0x1234, nullptr));
}

TEST(MException, UnknownTypesAndMissingTables)
{
    const MException unknown(0x1234, MException::GetBuiltInTable());
    EXPECT_EQ(Name(unknown), L"Uknown exception type.\n");
    EXPECT_EQ(Description(unknown), L"Uknown exception type.\n");
    const MException noTable;
    EXPECT_EQ(noTable.GetType(), 0u);
    EXPECT_EQ(Name(noTable), L"Uknown exception type.\n");
}

TEST(MException, ChainedTablesResolveBoth)
{
    // The search runs in order and the first match wins, so 0xC0000005 gives MY_ACCESS although
    // the built-in table has it too. The last entry, with MAX_EX_CODE and a null name, carries the
    // next table in its description field, and the search goes on there. A code in neither table,
    // such as 0x20000002, gets the fallback text.
    const MException::sType mine[] = {
        {0x20000001, L"MY_FIRST\n", L"The first of mine.\n"},
        {0xC0000005, L"MY_ACCESS\n", L"Mine comes first.\n"},
        {MException::MAX_EX_CODE, nullptr, MException::GetBuiltInTable()},
    };
    const struct {
        unsigned code;
        const wchar_t* name;
        const wchar_t* description;
    } cases[] = {
        {0x20000001, L"MY_FIRST\n", L"The first of mine.\n"},
        {0xC0000005, L"MY_ACCESS\n", L"Mine comes first.\n"},
        {0xC0000094, L"EXCEPTION_INT_DIVIDE_BY_ZERO\n",
         L"The thread tried to divide an integer value by an integer divisor of zero.\n"},
        {0x20000002, L"Uknown exception type.\n", L"Uknown exception type.\n"},
    };
    for (const auto& c : cases) {
        const MException e(c.code, mine);
        EXPECT_EQ(Name(e), c.name);
        EXPECT_EQ(Description(e), c.description);
    }
}

TEST(MException, CopyAndAssignment)
{
    MException a(0xC0000094, MException::GetBuiltInTable());
    MException b;
    // b starts without a table, so the assignment must bring the table along with the code;
    // otherwise the name below would be the fallback text.
    b = a;
    EXPECT_EQ(b.GetType(), 0xC0000094u);
    EXPECT_EQ(Name(b), L"EXCEPTION_INT_DIVIDE_BY_ZERO\n");
    // Assigning a bare code changes the type only. The table taken over from a stays, so the new
    // name is still found.
    b = 0xC0000005u;
    EXPECT_EQ(Name(b), L"EXCEPTION_ACCESS_VIOLATION\n");
    b.SetType(0x80000003);
    EXPECT_EQ(Name(b), L"EXCEPTION_BREAKPOINT\n");
}
