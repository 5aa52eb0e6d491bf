#pragma once
// What the modification tools' tests share: a selected tetrahedron part spanning a box.
#include <cstdint>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace modtest {

// A closed tetrahedron from (x, y, z) with the edge along each axis (internal units), in the
// active data set.
inline CorvanCore::Part* AddPart(CorvanCore::Database& db, int32_t x, int32_t y, int32_t z, int32_t size,
                                 bool selected = true)
{
    auto* mesh = new MStlBase();
    const int32_t a[3] = {x, y, z}, b[3] = {x + size, y, z}, c[3] = {x, y + size, z}, d[3] = {x, y, z + size};
    mesh->AddTriangle(a, c, b);
    mesh->AddTriangle(a, b, d);
    mesh->AddTriangle(a, d, c);
    mesh->AddTriangle(b, c, d);
    auto* part = new CorvanCore::Part(mesh);
    db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
    part->SetSelected(selected);
    return part;
}

} // namespace modtest
