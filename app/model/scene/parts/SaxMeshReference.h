#pragma once
// What a part's "stlID" in a project file names: an object that holds a mesh. The interface
// lives with the reference helpers of the exchange library, which resolve it.
#include "model/exchange/MSaxReferences.h"
