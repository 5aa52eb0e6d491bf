/*
 * Builds the constraint text that AddRegisteredHandleHandler puts straight after a parameter's
 * description, hence its leading space.
 */
#include "automation/parameters/HandleHandlers.h"

namespace HandlersHVN {

std::wstring ConstraintsPart(const IParam& param)
{
    const IParamConstraint* constraint = param.GetConstraint();
    return constraint ? L" Constraints: " + constraint->GetMessage() : std::wstring();
}

} // namespace HandlersHVN
