/*
 * Turns processor faults into C++ exceptions and finds the text that belongs to an exception's
 * code. Constructing an MMExceptionTranslator installs Translate on that thread; a fault there
 * reaches Translate, which throws the class chosen for the code with the built-in table attached.
 * The thrown object holds just the code and a table pointer, and its name and description are
 * looked up when asked for. Tables can be chained through their last entry, so an owner's table
 * can come first and fall back on the built-in one.
 */
#include "common/MException.h"

namespace {

// Serves for a missing name and a missing description alike, so an unlisted code still yields text
// instead of null.
const wchar_t kUnknown[] = L"Uknown exception type.\n";

// These are the same codes that Translate throws for. A code added to that switch needs an entry
// here too, before the terminator, or its name and description come out as the unknown text.
const MException::sType kBuiltIn[] = {
    {EXCEPTION_ACCESS_VIOLATION, L"EXCEPTION_ACCESS_VIOLATION\n",
     L"The thread tried to read from or write to a virtual address for which it does not have the appropriate access.\n"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, L"EXCEPTION_ARRAY_BOUNDS_EXCEEDED\n",
     L"The thread tried to access an array element that is out of bounds and the underlying hardware supports bounds checking.\n"},
    {EXCEPTION_BREAKPOINT, L"EXCEPTION_BREAKPOINT\n", L"A breakpoint was encountered.\n"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, L"EXCEPTION_DATATYPE_MISALIGNMENT\n",
     L"The thread tried to read or write data that is misaligned on hardware that does not provide alignment. "
     L"For example, 16-bit values must be aligned on 2-byte boundaries.\n"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, L"EXCEPTION_FLT_DENORMAL_OPERAND\n",
     L"One of the operands in a floating-point operation is denormal. A denormal value is one that is too small "
     L"to represent as a standard floating-point value.\n"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, L"EXCEPTION_FLT_DIVIDE_BY_ZERO\n",
     L"The thread tried to divide a floating-point value by a floating-point divisor of zero.\n"},
    {EXCEPTION_FLT_INEXACT_RESULT, L"EXCEPTION_FLT_INEXACT_RESULT\n",
     L"The result of a floating-point operation cannot be represented exactly as a decimal fraction.\n"},
    {EXCEPTION_FLT_INVALID_OPERATION, L"EXCEPTION_FLT_INVALID_OPERATION\n",
     L"This exception represents any floating-point exception not included in this list.\n"},
    {EXCEPTION_FLT_OVERFLOW, L"EXCEPTION_FLT_OVERFLOW\n",
     L"The exponent of a floating-point operation is greater than the magnitude allowed by the corresponding type.\n"},
    {EXCEPTION_FLT_STACK_CHECK, L"EXCEPTION_FLT_STACK_CHECK\n",
     L"The stack overflowed or underflowed as the result of a floating-point operation.\n"},
    {EXCEPTION_FLT_UNDERFLOW, L"EXCEPTION_FLT_UNDERFLOW\n",
     L"The exponent of a floating-point operation is less than the magnitude allowed by the corresponding type.\n"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, L"EXCEPTION_ILLEGAL_INSTRUCTION\n",
     L"The thread tried to execute an invalid instruction.\n"},
    {EXCEPTION_IN_PAGE_ERROR, L"EXCEPTION_IN_PAGE_ERROR\n",
     L"The thread tried to access a page that was not present, and the system was unable to load the page. "
     L"For example, this exception might occur if a network connection is lost while running a program over the network.\n"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, L"EXCEPTION_INT_DIVIDE_BY_ZERO\n",
     L"The thread tried to divide an integer value by an integer divisor of zero.\n"},
    {EXCEPTION_INT_OVERFLOW, L"EXCEPTION_INT_OVERFLOW\n",
     L"The result of an integer operation caused a carry out of the most significant bit of the result.\n"},
    {EXCEPTION_INVALID_DISPOSITION, L"EXCEPTION_INVALID_DISPOSITION\n",
     L"An exception handler returned an invalid disposition to the exception dispatcher.\n"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, L"EXCEPTION_NONCONTINUABLE_EXCEPTION\n",
     L"The thread tried to continue execution after a noncontinuable exception occurred.\n"},
    {EXCEPTION_PRIV_INSTRUCTION, L"EXCEPTION_PRIV_INSTRUCTION\n",
     L"The thread tried to execute an instruction whose operation is not allowed in the current machine mode.\n"},
    {EXCEPTION_SINGLE_STEP, L"EXCEPTION_SINGLE_STEP\n",
     L"A trace trap or other single-instruction mechanism signaled that one instruction has been executed.\n"},
    {EXCEPTION_STACK_OVERFLOW, L"EXCEPTION_STACK_OVERFLOW\n", L"The thread used up its stack.\n"},
    {MException::MAX_EX_CODE, nullptr, nullptr},
};

// Walks the chain; field 0 gives names, field 1 descriptions.
const wchar_t* Lookup(const MException::sType* table, uint32_t type, bool description)
{
    // A chain is at most a few tables; the bound only stops a table chained to itself.
    for (int tables = 0; table != nullptr && tables < 1024; ++tables) {
        const MException::sType* e = table;
        // The terminator is tested before the code, so a type equal to MAX_EX_CODE matches no
        // entry. The first match wins, which lets an earlier table in the chain override a later
        // one.
        for (; e->code != MException::MAX_EX_CODE; ++e)
            if (e->code == type)
                return description ? static_cast<const wchar_t*>(e->description) : e->name;
        // In the terminator this field is a link, not text. With a table {5, "A", "a"} whose
        // terminator points to the built-in table, type 5 gives "A" at once, while an access
        // violation passes the terminator and is found in the second table.
        table = static_cast<const MException::sType*>(e->description);
    }
    // Also reached directly for a null table, as a default-constructed exception has.
    return kUnknown;
}

// The thread that loads the library translates faults until it unloads.
MMExceptionTranslator g_translator;

} // namespace

const MException::sType* MException::GetBuiltInTable() { return kBuiltIn; }

MException::MException() : m_type(0), m_table(nullptr) {}
// Only the pointer is kept, and copies of the exception share it, so the table must outlive them
// all.
MException::MException(const sType* table) : m_type(0), m_table(table) {}
MException::MException(uint32_t type, const sType* table) : m_type(type), m_table(table) {}
MException::MException(const MException& other) = default;
MException& MException::operator=(const MException& other) = default;
MException::~MException() = default;

// Changes the code and leaves the table, so the next GetName looks the new code up in the same
// chain.
MException& MException::operator=(uint32_t type)
{
    m_type = type;
    return *this;
}

const wchar_t* MException::GetName() const { return _GetName(m_table); }
const wchar_t* MException::GetDescription() const { return _GetDescription(m_table); }
// Takes the table as a parameter, so a derived class that overrides GetName can search a different
// chain for the same code.
const wchar_t* MException::_GetName(const sType* table) const { return Lookup(table, m_type, false); }
const wchar_t* MException::_GetDescription(const sType* table) const { return Lookup(table, m_type, true); }

// Installing returns the translator that was active, so one call both replaces and remembers it.
MMExceptionTranslator::MMExceptionTranslator() : m_previous(_set_se_translator(&MMExceptionTranslator::Translate)) {}

// Puts back what this object replaced. Nested translators on a thread must therefore go in reverse
// order of construction, or an older one is reinstated too early.
MMExceptionTranslator::~MMExceptionTranslator() { _set_se_translator(m_previous); }

void MMExceptionTranslator::Translate(unsigned int code, EXCEPTION_POINTERS*)
{
    // The class decides which handler sees the fault. Catching MHardException takes every fault
    // thrown here; catching MMException takes array bounds, stack overflow, floating-point and
    // integer faults, but not an access violation. Handlers for the derived classes must stand
    // before those for their bases.
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_BREAKPOINT:
    case EXCEPTION_SINGLE_STEP:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_NONCONTINUABLE_EXCEPTION:
    case EXCEPTION_INVALID_DISPOSITION:
    case EXCEPTION_PRIV_INSTRUCTION:
        throw MHardException(code, kBuiltIn);
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_STACK_OVERFLOW:
        throw MMException(code, kBuiltIn);
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
        throw MMFltException(code, kBuiltIn);
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
        throw MMIntException(code, kBuiltIn);
    default:
        return;
    }
}
