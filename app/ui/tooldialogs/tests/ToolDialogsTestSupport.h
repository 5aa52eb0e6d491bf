#pragma once
// What the tool dialogs' tests share: a part of one triangle in the active data set.
#include <cstdint>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace tooldialogstest {

// A part of one triangle from the origin to `size` along X and Y (internal units).
inline CorvanCore::Part* AddTrianglePart(CorvanCore::Database& database, bool selected, int32_t size = 100)
{
    auto* mesh = new MStlBase();
    const int32_t a[3] = {0, 0, 0}, b[3] = {size, 0, 0}, c[3] = {0, size, 0};
    mesh->AddTriangle(a, b, c);
    auto* part = new CorvanCore::Part(mesh);
    database.MoveItemToDataSet(database.GetActiveDataSet(), part, false);
    part->SetSelected(selected);
    return part;
}

} // namespace tooldialogstest
