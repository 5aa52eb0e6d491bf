#include "document/project/FixtureItemsSax.h"

#include "document/project/ModuleItemsSax.h"
#include "fixtures/FixtureServices.h"
#include "fixtures/items/MFBasePlate.h"
#include "fixtures/items/MFFixture.h"
#include "fixtures/items/MFFixtureData.h"

namespace {

template <class Item>
ModuleItemSlots::Kind FixtureItemKind()
{
    ModuleItemSlots::Kind kind;
    kind.writer = [](CorvanCore::IDataItem* item, std::wstring&) -> ISAXPersist* {
        auto* own = dynamic_cast<Item*>(item);
        return own ? new FixtureItemWriter(*own) : nullptr;
    };
    kind.reader = [](CorvanCore::DataSet* set) -> ISAXPersist* {
        CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
        if (!database)
            return nullptr;
        auto* item = new Item();
        database->MoveItemToDataSet(set, item, false);
        return item;
    };
    return kind;
}

} // namespace

void InstallFixtureItemFiles()
{
    ModuleItemSlots& slots = GetModuleItemSlots();
    slots.basePlate = FixtureItemKind<Holdrex::MFBasePlate>();
    slots.fixture = FixtureItemKind<Holdrex::MFFixture>();
    slots.fixtureData = [](CorvanCore::DataSet* set) -> ISAXPersist* {
        return set ? Holdrex::GetOrCreateFixtureData(*set) : nullptr;
    };
    Holdrex::InstallFixtureServices();
}
