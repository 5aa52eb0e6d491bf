#include "platform/win/system/Faults.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

struct sigaction g_previous[NSIG];
std::once_flag g_installed;

// Initial-exec keeps the handler's reads free of any lazy allocation.
thread_local _se_translator_function t_translator __attribute__((tls_model("initial-exec"))) = nullptr;
// The lowest address of the translating thread's stack, 0 when unknown.
thread_local uintptr_t t_stackLow __attribute__((tls_model("initial-exec"))) = 0;

// A fault on an exhausted stack can only be handled on another stack: each translating
// thread without one of its own (sanitizers install theirs) gets one, freed at its exit.
struct AlternateStack {
    void* memory = nullptr;
    size_t size = 0;
    ~AlternateStack()
    {
        if (memory == nullptr)
            return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory && !(current.ss_flags & SS_ONSTACK)) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        munmap(memory, size);
    }
};
thread_local AlternateStack t_alternateStack;

void PrepareThread()
{
    if (t_stackLow == 0) {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* low = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &low, &size) == 0)
                t_stackLow = reinterpret_cast<uintptr_t>(low);
            pthread_attr_destroy(&attr);
        }
    }
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    const size_t size = 256 * 1024;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, size);
        return;
    }
    t_alternateStack.memory = memory;
    t_alternateStack.size = size;
}

// An access just below the stack's lowest page, or within its last pages, is an overflow.
bool IsStackOverflow(const siginfo_t* info)
{
    const uintptr_t low = t_stackLow;
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    constexpr uintptr_t kBelow = 1u << 20; // guard pages
    constexpr uintptr_t kAbove = 64u << 10;
    return low != 0 && address + kBelow >= low && address < low + kAbove;
}

// The handling in force before ours: another handler, or the default action.
void PassOn(int sig, siginfo_t* info, void* context)
{
    const struct sigaction& prev = g_previous[sig];
    if (prev.sa_flags & SA_SIGINFO) {
        if (prev.sa_sigaction != nullptr) {
            prev.sa_sigaction(sig, info, context);
            return;
        }
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
        prev.sa_handler(sig);
        return;
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // A faulting instruction faults again on return; a trap or a sent signal does not.
    if (info->si_code <= 0 || sig == SIGTRAP)
        raise(sig);
}

void* FaultPc(void* context)
{
#if defined(__x86_64__)
    return reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
    return nullptr;
#endif
}

ULONG_PTR AccessKind(void* context)
{
#if defined(__x86_64__)
    // Page-fault error code: bit 1 write, bit 4 instruction fetch.
    const auto err = static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR];
    if (err & 0x10)
        return 8;
    return (err & 0x2) ? 1 : 0;
#else
    (void)context;
    return 0;
#endif
}

// The handler runs with a fresh floating-point state, which would stay with the thread
// once an exception leaves it: put back the faulting code's modes (control words), not its
// pending exception flags.
void RestoreFloatingPointModes(void* context)
{
#if defined(__x86_64__)
    const auto* fp = static_cast<ucontext_t*>(context)->uc_mcontext.fpregs;
    if (fp == nullptr)
        return;
    const unsigned int mxcsr = fp->mxcsr & ~0x3Fu;
    const unsigned short cw = fp->cwd;
    asm volatile("fnclex\n\tfldcw %0" : : "m"(cw));
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
#else
    (void)context;
#endif
}

void OnFault(int sig, siginfo_t* info, void* context)
{
    DWORD code = hvn::win::FaultCodeOf(sig, info->si_code);
    if (code == EXCEPTION_ACCESS_VIOLATION && IsStackOverflow(info))
        code = EXCEPTION_STACK_OVERFLOW;
    const _se_translator_function translator = t_translator;
    if (code != 0 && translator != nullptr) {
        const int savedErrno = errno;
        EXCEPTION_RECORD record{};
        record.ExceptionCode = code;
        record.ExceptionAddress = FaultPc(context);
        if (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_IN_PAGE_ERROR) {
            record.NumberParameters = 2;
            record.ExceptionInformation[0] = AccessKind(context);
            record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
        }
        EXCEPTION_POINTERS pointers{&record, context};
        RestoreFloatingPointModes(context);
        // May throw; the signal is not blocked in the handler (SA_NODEFER), so the
        // thread translates its next fault too once the exception has left.
        translator(code, &pointers);
        errno = savedErrno;
    }
    PassOn(sig, info, context);
}

void InstallHandlers()
{
    for (int sig : kFaultSignals) {
        struct sigaction action {};
        action.sa_sigaction = OnFault;
        action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, &g_previous[sig]);
    }
}

} // namespace

extern "C" _se_translator_function _set_se_translator(_se_translator_function translator)
{
    if (translator != nullptr) {
        std::call_once(g_installed, InstallHandlers);
        PrepareThread();
    }
    const _se_translator_function previous = t_translator;
    t_translator = translator;
    return previous;
}

namespace hvn::win {

DWORD FaultCodeOf(int signal, int siCode)
{
    if (siCode <= 0)
        return 0; // sent by a process, not raised by the processor
    switch (signal) {
    case SIGSEGV:
        return siCode == SEGV_BNDERR ? EXCEPTION_ARRAY_BOUNDS_EXCEEDED : EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
        return siCode == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGFPE:
        switch (siCode) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTINV: return EXCEPTION_FLT_INVALID_OPERATION;
        case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default: return 0;
        }
    case SIGILL:
        return (siCode == ILL_PRVOPC || siCode == ILL_PRVREG) ? EXCEPTION_PRIV_INSTRUCTION
                                                              : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGTRAP:
        switch (siCode) {
        case TRAP_BRKPT:
        case SI_KERNEL: return EXCEPTION_BREAKPOINT; // int3 reports SI_KERNEL
        case TRAP_TRACE:
        case TRAP_BRANCH:
        case TRAP_HWBKPT: return EXCEPTION_SINGLE_STEP;
        default: return 0;
        }
    default:
        return 0;
    }
}

} // namespace hvn::win
