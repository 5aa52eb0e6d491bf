#include "automation/DynamicParameterList.h"

#include <memory>

void AppendUniqueParameter(DynamicParameterList& list, IDynamicParameter* parameter)
{
    std::unique_ptr<IDynamicParameter> owned(parameter);
    if (!owned)
        return;
    for (const IDynamicParameter* p : list)
        if (p && p->GetName() == owned->GetName())
            return;
    list.push_back(owned.release());
}
