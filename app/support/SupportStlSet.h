#pragma once
// The ready-made meshes of a support surface: the volume support mesh, the wall thickness
// mesh and the support mesh items of cone, mesh and tree supports.
#include <cstdint>
#include <memory>
#include <vector>

class MStlBase;
class MSupportSurface;

// What a tree support item keeps beside its meshes; filled by the tree support code.
struct TreeSupportInfo {};

// Up to three meshes of one support: raw, trimmed by the part, post-processed.
struct SupportStlItem {
    SupportStlItem();
    ~SupportStlItem();
    SupportStlItem(const SupportStlItem&) = delete;
    SupportStlItem& operator=(const SupportStlItem&) = delete;

    // The post-processed mesh when present, else the trimmed one, else the raw one.
    MStlBase* CurrentMesh() const;
    // This item's meshes become copies of the other's (missing ones stay missing).
    void CopyMeshesFrom(const SupportStlItem& source);

    std::unique_ptr<MStlBase> raw;
    std::unique_ptr<MStlBase> trimmed;
    std::unique_ptr<MStlBase> postProcessed;
    std::unique_ptr<TreeSupportInfo> tree;
    // Mesh units: the platform height the item stands on.
    int32_t baseHeight = 0;
    bool selected = false;
};

struct SupportStlSet {
    explicit SupportStlSet(MSupportSurface* owner) : owner(owner) {}
    SupportStlSet(const SupportStlSet&) = delete;
    SupportStlSet& operator=(const SupportStlSet&) = delete;

    // Deletes every item, the volume and thickness items included.
    void Clear();
    // The support mesh items become copies of the source's.
    void CopyItemsFrom(const SupportStlSet& source);
    SupportStlItem* AddItem();

    std::unique_ptr<SupportStlItem> volumeItem;
    std::unique_ptr<SupportStlItem> thicknessItem;
    std::vector<std::unique_ptr<SupportStlItem>> items;
    MSupportSurface* owner;
};
