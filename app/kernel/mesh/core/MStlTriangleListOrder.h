#pragma once
// The mesh's triangles in list order as arrays, for passes that go over them by position.
#include <cstdint>
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;

// The triangles in list order, as the cursor gives them, and their mask indices. Where the
// list runs through the store's slots one after the other (as reading a file leaves it),
// they are read from the slots by several threads, every link checked; else the list is
// walked.
void TakeTrianglesInListOrder(MStlBase* mesh, MLargeArray<MStlTriangle*>& triangles, MLargeArray<uint32_t>& indices);
// The same without the mask indices.
void TakeTrianglesInListOrder(MStlBase* mesh, MLargeArray<MStlTriangle*>& triangles);
