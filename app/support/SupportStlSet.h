#pragma once
// The ready-made meshes of a support surface: the volume support mesh, the wall thickness
// mesh and the support mesh items of cone, mesh and tree supports.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MStlBase;
class MSupportSurface;
struct SupportItemSlicer;
class MStlGraph;
struct MStlGraphEdge;
struct MStlPoint;
template <class T>
class MDataMaskBits;

// What a tree support item keeps beside its meshes, set by the tree support tools: a 2-bit
// type per edge of its mesh's graph "TreeSupport" (the branches) and per mesh point (the
// nodes), in masks of the mesh that follow its edges and points.
struct TreeSupportInfo {
    // The mesh's graph (made and named when missing) and both masks, all types 0.
    explicit TreeSupportInfo(MStlBase* mesh);
    ~TreeSupportInfo();
    TreeSupportInfo(const TreeSupportInfo&) = delete;
    TreeSupportInfo& operator=(const TreeSupportInfo&) = delete;

    // The same types over another mesh of the same edges and points in the same order.
    std::unique_ptr<TreeSupportInfo> CopyFor(MStlBase* mesh) const;
    // Every graph edge of the mesh (graph by graph in feature order, edges in list order),
    // then every point in list order: the order both files keep the types in.
    void ForEachBranch(const std::function<void(MStlGraphEdge&)>& f) const;
    void ForEachNode(const std::function<void(MStlPoint&)>& f) const;
    uint8_t BranchType(const MStlGraphEdge& e) const;
    void SetBranchType(const MStlGraphEdge& e, uint8_t value);
    uint8_t NodeType(const MStlPoint& p) const;
    void SetNodeType(const MStlPoint& p, uint8_t value);

    MStlBase* mesh;
    MStlGraph* graph = nullptr;
    std::unique_ptr<MDataMaskBits<MStlGraphEdge>> branchTypes;
    std::unique_ptr<MDataMaskBits<MStlPoint>> nodeTypes;
};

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
    // Over the raw mesh; it goes before the meshes do.
    std::unique_ptr<TreeSupportInfo> tree;
    // Mesh units: the platform height the item stands on.
    int32_t baseHeight = 0;
    bool selected = false;
    // The slicer of the current mesh kept between the layers the slice viewer asks for
    // (made by the support slicing, never copied); it goes first, before the meshes.
    std::unique_ptr<SupportItemSlicer> slicer;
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
