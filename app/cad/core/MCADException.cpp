/*
 * Turns an exception's numeric code into its fixed name and description by searching one table; a
 * code without an entry gets the same fallback text for both.
 */
#include "cad/core/MCADException.h"

namespace {
struct CadExceptionText {
    int32_t code;
    const wchar_t* name;
    const wchar_t* description;
};

const CadExceptionText kCadExceptionTexts[] = {
    {0, L"WRONG_CONTROL_FLOW\n", L"The thread has tried to use not implemented functionality.\n"},
    {1, L"USE_BEFORE_INITIALISATION\n", L"Not initialised object was used.\n"},
    {2, L"PRODUCT_OF_NULL_VECTOR\n", L"The thread tried find dot or cross product of null length vector.\n"},
    {3, L"MULTIPLE_SOLUTION\n", L"Multiple solution possible for given parameters.\n"},
    {4, L"OUT_OF_POSSIBLE_VALUES\n", L"Inpute parameters are out of possible values.\n"},
    {5, L"ACCURACY_IS_UNREACHABLE\n", L"The thread failed to reach the accuracy.\n"},
    {6, L"NURBS_EXCEPTION\n", L"The thread failed while performing calculation with Nurbs.\n"},
};

const CadExceptionText* FindCadExceptionText(int32_t code)
{
    // Matches the stored code, not the array position, so entries may be reordered or leave gaps.
    for (const CadExceptionText& t : kCadExceptionTexts)
        if (t.code == code)
            return &t;
    return nullptr;
}

constexpr const wchar_t* kUnknownCadException = L"Uknown exception type.\n";
} // namespace

std::wstring MCADException::GetName() const
{
    const CadExceptionText* t = FindCadExceptionText(m_code);
    // Code 7, which MCADRunStep throws, has no entry and yields the fallback; the name of the
    // failed step is found only through GetMessage.
    return t ? t->name : kUnknownCadException;
}

std::wstring MCADException::GetDescription() const
{
    const CadExceptionText* t = FindCadExceptionText(m_code);
    return t ? t->description : kUnknownCadException;
}
