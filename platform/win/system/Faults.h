#pragma once
// Processor faults as structured exceptions. SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGTRAP
// raised by the processor are given their Windows exception code and handed to the
// translator of the faulting thread, as the C run time's _set_se_translator does. A
// translator may throw a C++ exception: code that wants to catch faults must be built
// with -fnon-call-exceptions (or fault only inside functions without cleanups).
// Threads without a translator, signals sent by kill()/raise() and codes the translator
// returns from keep the handling that was in force before (by default: the process ends).
// A thread that installs a translator gets an alternate signal stack (unless it has one),
// so that a stack overflow can be translated too (EXCEPTION_STACK_OVERFLOW).
#include <csignal>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_BREAKPOINT 0x80000003u
#define EXCEPTION_SINGLE_STEP 0x80000004u
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_STACK_CHECK 0xC0000092u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_NONCONTINUABLE_EXCEPTION 0xC0000025u
#define EXCEPTION_INVALID_DISPOSITION 0xC0000026u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu

#define EXCEPTION_MAXIMUM_PARAMETERS 15

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord;
    void* ExceptionAddress;
    DWORD NumberParameters;
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};

// ContextRecord is the ucontext_t of the signal.
struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord;
    void* ContextRecord;
};

typedef void (*_se_translator_function)(unsigned int code, EXCEPTION_POINTERS* info);

extern "C" {
// Installs a translator for the calling thread only and returns the one it replaces
// (null on a thread that had none). Null uninstalls.
HVN_PLATFORM_API _se_translator_function _set_se_translator(_se_translator_function translator);
}

namespace hvn::win {
// The Windows exception code of a fault signal, from its number and si_code;
// 0 for signals that are not processor faults (sent by a process, unknown kinds).
HVN_PLATFORM_API DWORD FaultCodeOf(int signal, int siCode);
} // namespace hvn::win
