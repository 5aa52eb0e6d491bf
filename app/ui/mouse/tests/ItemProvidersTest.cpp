// Providers over a data set: by type and by predicate, the depth walk's order, refreshes.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "ui/mouse/ItemProviders.h"

using namespace CorvanCore;

namespace {

MStlBase* Triangle()
{
    auto* mesh = new MStlBase();
    mesh->AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    return mesh;
}

template <class Provider>
std::vector<IPickable*> Items(Provider& provider)
{
    provider.Refresh();
    std::vector<IPickable*> items;
    for (size_t i = 0; i < provider.GetCount(); ++i)
        items.push_back(provider.GetItem(i));
    return items;
}

using PartsAndSubParts = QueryDepthOr<IPickable, QueryDepthType<IPickable, Part>, QueryDepthType<IPickable, SubPart>>;
using AllButSubParts = QueryDepthInvert<IPickable, QueryDepthType<IPickable, SubPart>>;

TEST(ItemProviders, DepthOrderTypesPredicatesAndRefresh)
{
    DataSet set;
    ProviderByType<IPickable> all(&set);
    ProviderByPredicate<PartsAndSubParts> both(&set);
    EXPECT_TRUE(Items(all).empty());
    EXPECT_TRUE(Items(both).empty());
    EXPECT_EQ(&all.GetViewPoint(), &set.GetViewPoint());

    // A part with a tree of two components (one below the other), then a plain part.
    auto assembled = std::make_unique<Part>(Triangle());
    HvnAM::Assembly* assembly = HvnAM::GetAssemblyInfo(assembled->GetStl(), true);
    HvnAM::AssemblyComponent* first = assembly->GetMainComponent()->AddSubComponent();
    first->AddSubComponent();
    auto plain = std::make_unique<Part>(Triangle());
    set.AddItem(assembled.get());
    set.AddItem(plain.get());
    ASSERT_TRUE(assembled->HasSubPartData());
    SubPart* root = assembled->GetSubPart();
    SubPart* child = root->GetChild(0);
    SubPart* grandchild = child->GetChild(0);
    IPickable* a = assembled.get();
    IPickable* p = plain.get();

    const std::vector<IPickable*> depth{a, child, grandchild, p};
    EXPECT_EQ(Items(all), depth);
    EXPECT_EQ(Items(both), depth);
    ProviderByType<Part> parts(&set);
    EXPECT_EQ(Items(parts), (std::vector<IPickable*>{a, p}));
    ProviderByPredicate<AllButSubParts> noSubParts(&set);
    EXPECT_EQ(Items(noSubParts), (std::vector<IPickable*>{a, p}));
    ProviderByPredicate<QueryDepthType<IPickable, SubPart>> subParts(&set);
    EXPECT_EQ(Items(subParts), (std::vector<IPickable*>{child, grandchild}));

    // Past the end a predicate provider refuses.
    EXPECT_THROW(both.GetItem(both.GetCount()), std::out_of_range);

    // A removed item is gone at the next refresh.
    set.RemoveItem(assembled.get(), false);
    EXPECT_EQ(Items(all), std::vector<IPickable*>{p});
    EXPECT_EQ(Items(both), std::vector<IPickable*>{p});
    set.RemoveItem(plain.get(), false);
    HvnAM::RemoveAssemblyInfo(assembled->GetStl());
}

} // namespace
