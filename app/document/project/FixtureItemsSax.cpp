/*
 * Connects the fixture module's items to the project files by filling shared slots with callbacks.
 * For the three item types a writer callback wraps an existing item and a reader callback makes a
 * new one inside the data set; fixture data and view parameters are fetched or created per data
 * set instead.
 */
#include "document/project/FixtureItemsSax.h"

#include "document/project/ModuleItemsSax.h"
#include "fixtures/FixtureServices.h"
#include "fixtures/items/MFBasePlate.h"
#include "fixtures/items/MFBeam.h"
#include "fixtures/items/MFFixture.h"
#include "fixtures/items/MFFixtureData.h"
#include "fixtures/items/ViewParameters.h"

namespace {

// A beam's arrows are not saved: the beam makes them again as it is read.
template <class Item>
void AfterFixtureItemJoined(Item&)
{
}
// Runs after the beam has joined the data set and before its content is read.
template <>
void AfterFixtureItemJoined(Holdrex::MFBeam& beam)
{
    beam.AddIndicatorsToDataSet();
}

template <class Item>
ModuleItemSlots::Kind FixtureItemKind()
{
    ModuleItemSlots::Kind kind;
    kind.writer = [](CorvanCore::IDataItem* item, std::wstring&) -> ISAXPersist* {
        auto* own = dynamic_cast<Item*>(item);
        // An item of another type gives null. The wrapper keeps a reference, so the item must
        // outlive it.
        return own ? new FixtureItemWriter(*own) : nullptr;
    };
    kind.reader = [](CorvanCore::DataSet* set) -> ISAXPersist* {
        CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
        if (!database)
            return nullptr;
        // Created after the database check, so the null return leaves no item behind. What is
        // returned is the item itself, already in the data set, not a wrapper as in the writer.
        auto* item = new Item();
        database->MoveItemToDataSet(set, item, false);
        AfterFixtureItemJoined(*item);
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
    slots.beam = FixtureItemKind<Holdrex::MFBeam>();
    slots.fixtureData = [](CorvanCore::DataSet* set) -> ISAXPersist* {
        return set ? Holdrex::GetOrCreateFixtureData(*set) : nullptr;
    };
    slots.fixtureViewParameters = [](CorvanCore::DataSet* set) -> ISAXPersist* {
        return set ? Holdrex::GetOrCreateHoldrexViewParameters(*set) : nullptr;
    };
    Holdrex::InstallFixtureServices();
}
