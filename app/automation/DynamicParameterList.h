#pragma once
// The lists in which dynamic parameters travel: std::list of owned pointers whose holder
// deletes every entry (ClearOwnedList, DestroyOwnedList). Names in such a list stay unique:
// the first parameter of a name is kept.
#include "kernel/repair/MDynamicParameter.h"

#include <list>

using DynamicParameterList = std::list<IDynamicParameter*>;

// Appends the parameter (taking it) unless the list already holds one of its name; then the
// parameter is deleted and the earlier one stays. A null parameter is ignored.
void AppendUniqueParameter(DynamicParameterList& list, IDynamicParameter* parameter);
