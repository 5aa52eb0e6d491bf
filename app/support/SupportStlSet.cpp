/*
 * Holds and copies the meshes of a support surface, along with the types kept on their tree
 * graphs. The types live in masks tied to one mesh, so a copied item gets fresh masks over its own
 * raw mesh, and the values are carried across by their position in a walk of both meshes. The raw
 * mesh must therefore be copied before the tree info. The walk over a surface's graph edges sees
 * just the current mesh of an item, so edges of a raw mesh are passed over once a trimmed one
 * stands in front of it.
 */
#include "support/SupportStlSet.h"
#include "support/MSupportSurface.h"
#include "support/SupportGraphs.h"
#include "support/slicing/SupportSections.h"

#include <string_view>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "stdbase/MDataMask.h"

namespace {

std::unique_ptr<MStlBase> CopyOf(const std::unique_ptr<MStlBase>& source)
{
    if (!source)
        return nullptr;
    auto copy = std::make_unique<MStlBase>();
    copy->CopyFrom(*source);
    return copy;
}

} // namespace

namespace {

constexpr wchar_t kTreeGraphName[] = L"TreeSupport";

// Goes through the feature's own graphs first and then descends into its child features, which
// gives the fixed order that copying types by position relies on. The next edge is read after f
// returns, so f must not remove the edge it was given.
void ForEachGraphEdge(MStlFeature* feature, const std::function<void(MStlGraphEdge&)>& f)
{
    if (!feature)
        return;
    for (size_t i = 0; i < feature->Graphs().Count(); ++i)
        for (MStlGraphEdge* e = feature->Graphs().Get(i)->GetEdges().GetFirst(); e; e = e->Next())
            f(*e);
    for (size_t i = 0; i < feature->Features().Count(); ++i)
        ForEachGraphEdge(feature->Features().Get(i), f);
}

} // namespace

TreeSupportInfo::TreeSupportInfo(MStlBase* m) : mesh(m)
{
    MStlGraphFeature* graphs = mesh->GetGraphFeature();
    if (graphs) {
        // Looks at the graphs directly under the root graph feature, not at those of nested ones,
        // and ends at the first match. A graph made here carries the name, so a later info over
        // the same mesh finds it instead of adding another.
        for (size_t i = 0; i < graphs->Graphs().Count() && !graph; ++i)
            if (std::wstring_view(graphs->Graphs().Get(i)->GetName()) == std::wstring_view(kTreeGraphName))
                graph = graphs->Graphs().Get(i);
        if (!graph && (graph = graphs->NewGraph()))
            graph->SetName(kTreeGraphName);
    }
    branchTypes = std::make_unique<MDataMaskBits<MStlGraphEdge>>(uint8_t(2), uint8_t(0), &mesh->GetMasks());
    nodeTypes = std::make_unique<MDataMaskBits<MStlPoint>>(uint8_t(2), uint8_t(0), &mesh->GetMasks());
}

TreeSupportInfo::~TreeSupportInfo() = default;

// The types travel as plain lists, read in this mesh's walk order and dealt out in the target's. A
// target with more elements is covered by the bounds check: with 3 values and 5 edges the last two
// edges keep type 0. Surplus values are dropped.
std::unique_ptr<TreeSupportInfo> TreeSupportInfo::CopyFor(MStlBase* target) const
{
    auto copy = std::make_unique<TreeSupportInfo>(target);
    std::vector<uint8_t> values;
    ForEachBranch([&](MStlGraphEdge& e) { values.push_back(BranchType(e)); });
    size_t k = 0;
    copy->ForEachBranch([&](MStlGraphEdge& e) {
        if (k < values.size())
            copy->SetBranchType(e, values[k++]);
    });
    values.clear();
    ForEachNode([&](MStlPoint& p) { values.push_back(NodeType(p)); });
    k = 0;
    copy->ForEachNode([&](MStlPoint& p) {
        if (k < values.size())
            copy->SetNodeType(p, values[k++]);
    });
    return copy;
}

void TreeSupportInfo::ForEachBranch(const std::function<void(MStlGraphEdge&)>& f) const
{
    ForEachGraphEdge(mesh->GetGraphFeature(), f);
}

void TreeSupportInfo::ForEachNode(const std::function<void(MStlPoint&)>& f) const
{
    for (MStlPointNode* n = mesh->GetPointContainer().GetHeadNode(); n; n = n->next)
        f(n->value);
}

uint8_t TreeSupportInfo::BranchType(const MStlGraphEdge& e) const
{
    return branchTypes->GetInfo(e);
}

void TreeSupportInfo::SetBranchType(const MStlGraphEdge& e, uint8_t value)
{
    // Two bits are kept, so a value of 6 (binary 110) is stored as 2.
    branchTypes->SetInfo(e, uint8_t(value & 3));
}

uint8_t TreeSupportInfo::NodeType(const MStlPoint& p) const
{
    return nodeTypes->GetInfo(p);
}

void TreeSupportInfo::SetNodeType(const MStlPoint& p, uint8_t value)
{
    nodeTypes->SetInfo(p, uint8_t(value & 3));
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
SupportStlItem::SupportStlItem() = default;
SupportStlItem::~SupportStlItem() = default;

MStlBase* SupportStlItem::CurrentMesh() const
{
    if (postProcessed)
        return postProcessed.get();
    if (trimmed)
        return trimmed.get();
    return raw.get();
}

void SupportStlItem::CopyMeshesFrom(const SupportStlItem& source)
{
    if (&source == this)
        return;
    raw = CopyOf(source.raw);
    trimmed = CopyOf(source.trimmed);
    postProcessed = CopyOf(source.postProcessed);
    // Comes after the raw copy because the new masks belong to that mesh. Without a raw mesh the
    // item ends up with no tree info.
    tree = source.tree && raw ? source.tree->CopyFor(raw.get()) : nullptr;
}

void SupportStlSet::Clear()
{
    volumeItem.reset();
    thicknessItem.reset();
    items.clear();
}

// Replaces the list of items; the volume and thickness items of this set stay as they are.
void SupportStlSet::CopyItemsFrom(const SupportStlSet& source)
{
    // Without this check the clear below would empty the source before it is read.
    if (&source == this)
        return;
    items.clear();
    for (const auto& item : source.items)
        AddItem()->CopyMeshesFrom(*item);
}

// The pointer stays good while more items are added, since a growing vector moves the owning
// pointers and not the items themselves.
SupportStlItem* SupportStlSet::AddItem()
{
    items.push_back(std::make_unique<SupportStlItem>());
    return items.back().get();
}

void ForEachSurfaceGraphEdge(const MSupportSurface& surface,
                             const std::function<void(const MStlPoint& first, const MStlPoint& second)>& visit)
{
    const SupportStlSet& set = surface.meshes;
    const auto items = [&](const std::function<void(const SupportStlItem&)>& f) {
        for (const SupportStlItem* item : {set.volumeItem.get(), set.thicknessItem.get()})
            if (item)
                f(*item);
        for (const auto& item : set.items)
            if (item)
                f(*item);
    };
    items([&](const SupportStlItem& item) {
        if (MStlBase* mesh = item.CurrentMesh())
            ForEachGraphEdge(mesh->GetGraphFeature(), [&](MStlGraphEdge& e) {
                // An edge with an end missing has no segment to show and is skipped.
                if (e.first && e.second)
                    visit(*e.first, *e.second);
            });
    });
}
