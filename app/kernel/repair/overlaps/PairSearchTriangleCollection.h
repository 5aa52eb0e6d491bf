#pragma once
// The triangles taking part in a pairwise search, from one or more meshes: each with a
// group number; its box is computed when asked for.
#include <cstddef>
#include <cstdint>
#include <vector>

class MStlBase;
class MStlSurface;
struct MStlTriangle;

class PairSearchTriangleCollection {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct Item {
        MStlTriangle* triangle;
        uint16_t mesh; // number among GetMeshes()
        uint8_t group;
    };

    // Every triangle of the mesh (in list order).
    void CollectMesh(MStlBase* mesh, uint8_t group);
    // Every triangle of the surface; a triangle collected before is not taken again.
    void CollectSurface(MStlSurface* surface, uint8_t group);
    void Clear();

    size_t Size() const { return m_items.size(); }
    Item& operator[](size_t i) { return m_items[i]; }
    const Item& operator[](size_t i) const { return m_items[i]; }
    MStlTriangle* GetTriangle(size_t i) const { return m_items[i].triangle; }
    // Minimum x, maximum x, minimum y, maximum y, minimum z, maximum z of the corners.
    void GetBox(size_t i, int32_t box[6]) const;
    uint8_t GetMaxGroup() const { return m_maxGroup; }
    const std::vector<MStlBase*>& GetMeshes() const { return m_meshes; }
    // The collection index of a triangle of mesh number `mesh`, or kNone.
    uint32_t IndexOf(unsigned mesh, const MStlTriangle* t) const;

private:
    unsigned MeshNumber(MStlBase* mesh);
    void Add(MStlTriangle* t, unsigned mesh, uint8_t group);

    std::vector<Item> m_items;
    std::vector<MStlBase*> m_meshes;
    // Per mesh: collection index by the triangle's mask index.
    std::vector<std::vector<uint32_t>> m_indexOf;
    uint8_t m_maxGroup = 0;
};
