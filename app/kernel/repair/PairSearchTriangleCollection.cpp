/*
 * Gathers triangles from meshes and surfaces into one numbered list for a pair search. Each mesh
 * gets a number, and a table per mesh maps a triangle's index to its place in the list, which lets
 * Add drop repeats and IndexOf answer without a search. Mesh numbers and places hold until Clear.
 */
#include "kernel/repair/overlaps/PairSearchTriangleCollection.h"

#include <algorithm>
#include <stdexcept>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

unsigned PairSearchTriangleCollection::MeshNumber(MStlBase* mesh)
{
    for (unsigned i = 0; i < m_meshes.size(); ++i)
        if (m_meshes[i] == mesh)
            return i;
    // Item keeps the mesh number in 16 bits.
    if (m_meshes.size() >= 0xFFFF)
        throw std::length_error("too many meshes in a pair search");
    m_meshes.push_back(mesh);
    m_indexOf.emplace_back();
    return unsigned(m_meshes.size() - 1);
}

void PairSearchTriangleCollection::Add(MStlTriangle* t, unsigned mesh, uint8_t group)
{
    std::vector<uint32_t>& table = m_indexOf[mesh];
    // Grows at least twofold to keep resizing rare: a table of 100 becomes 200 for index 100, and
    // 501 for index 500.
    if (t->index >= table.size())
        table.resize(std::max<size_t>(size_t(t->index) + 1, table.size() * 2), kNone);
    // The first entry wins, so a triangle met again keeps its first group.
    if (table[t->index] != kNone)
        return;
    // kNone marks an empty slot, so it can't also be a place in the list.
    if (m_items.size() >= kNone)
        throw std::length_error("too many triangles in a pair search");
    Item item{};
    item.triangle = t;
    item.mesh = uint16_t(mesh);
    item.group = group;
    table[t->index] = uint32_t(m_items.size());
    m_items.push_back(item);
    m_maxGroup = std::max(m_maxGroup, group);
}

void PairSearchTriangleCollection::CollectMesh(MStlBase* mesh, uint8_t group)
{
    if (!mesh)
        return;
    const unsigned number = MeshNumber(mesh);
    m_items.reserve(m_items.size() + mesh->CountTriangles());
    MStlTriangleCursor cursor(mesh);
    while (MStlTriangle* t = cursor.Take())
        Add(t, number, group);
}

void PairSearchTriangleCollection::CollectSurface(MStlSurface* surface, uint8_t group)
{
    if (!surface || !surface->GetMesh())
        return;
    const unsigned number = MeshNumber(surface->GetMesh());
    for (MStlTriangle* t = surface->GetTriangles().GetHead(); t; t = t->Next())
        Add(t, number, group);
}

void PairSearchTriangleCollection::Clear()
{
    m_items.clear();
    m_items.shrink_to_fit();
    m_meshes.clear();
    m_indexOf.clear();
    m_maxGroup = 0;
}

void PairSearchTriangleCollection::GetBox(size_t i, int32_t box[6]) const
{
    const MStlTriangle* t = m_items[i].triangle;
    const MStlPoint* p[3] = {t->points[0], t->points[1], t->points[2]};
    box[0] = std::min({p[0]->x, p[1]->x, p[2]->x});
    box[1] = std::max({p[0]->x, p[1]->x, p[2]->x});
    box[2] = std::min({p[0]->y, p[1]->y, p[2]->y});
    box[3] = std::max({p[0]->y, p[1]->y, p[2]->y});
    box[4] = std::min({p[0]->z, p[1]->z, p[2]->z});
    box[5] = std::max({p[0]->z, p[1]->z, p[2]->z});
}

uint32_t PairSearchTriangleCollection::IndexOf(unsigned mesh, const MStlTriangle* t) const
{
    if (mesh >= m_indexOf.size() || !t)
        return kNone;
    // Only the index is compared, so t must belong to the mesh with this number.
    const std::vector<uint32_t>& table = m_indexOf[mesh];
    return t->index < table.size() ? table[t->index] : kNone;
}
