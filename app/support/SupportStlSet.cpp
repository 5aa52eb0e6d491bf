#include "support/SupportStlSet.h"

#include "kernel/mesh/core/MStlBase.h"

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
    tree = source.tree ? std::make_unique<TreeSupportInfo>(*source.tree) : nullptr;
}

void SupportStlSet::Clear()
{
    volumeItem.reset();
    thicknessItem.reset();
    items.clear();
}

void SupportStlSet::CopyItemsFrom(const SupportStlSet& source)
{
    if (&source == this)
        return;
    items.clear();
    for (const auto& item : source.items)
        AddItem()->CopyMeshesFrom(*item);
}

SupportStlItem* SupportStlSet::AddItem()
{
    items.push_back(std::make_unique<SupportStlItem>());
    return items.back().get();
}
