/*
 * Composes the message about a failed cast and hands it to the auto-testing suite's shared
 * instance.
 */
#include "automation/parameters/ParameterCasts.h"

#include "automation/HvnAutoTestingSuite.h"

#include <sstream>

namespace HandlersHVN {

void ReportFailedCast(const IDynamicParameter& parameter, const wchar_t* middle)
{
    std::wostringstream text;
    text << L"Cannot cast parameter \"" << parameter.GetName() << L"\"" << middle << L"\"" << parameter.ToString()
         << L"\"";
    // The temporary string behind this pointer lives until the call returns.
    HvnAutoTestingSuite::Instance().ReportProblem(text.str().c_str());
}

} // namespace HandlersHVN
