// The class registry as a caller outside the kernel meets it: by class id only.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "cad/core/CadObject.h"

namespace {

// What is expected of one class: its name, whether an object can be made from its id, and ids it
// must or must not count as. The lists need not be complete: the row for 528 leaves out 515 and
// 514, which its parent 527 has.
struct CadClassRow {
    int32_t id;
    const wchar_t* name;
    bool creatable;
    std::vector<int32_t> isA;
    std::vector<int32_t> isNot;
};

TEST(CadRegistry, ClassesByIdWithNamesParentsAndCreators)
{
    // Names do not identify a class: 585 and 586 share one, and so do 592 and 596. Only the id
    // tells them apart, as with 590, which derives from 596 and not from 592. The check also works
    // one way only: 515 is a 514, but 514 is not a 515.
    const CadClassRow rows[] = {
        {1, L"Object", true, {1}, {514}},
        {514, L"Abstract CAD entity", false, {514, 1}, {515}},
        {515, L"Abstract CAD entity t", false, {515, 514, 1}, {519}},
        {519, L"CAD Face", true, {519, 515, 514, 1}, {520, 523}},
        {520, L"CAD Loop Base Class", false, {520, 515, 514, 1}, {519, 521}},
        {521, L"CAD Loop", true, {521, 520, 515, 514, 1}, {519}},
        {523, L"CAD Fin", true, {523, 514, 1}, {515}},
        {527, L"Abstract 2d curve", false, {527, 526, 515, 514, 1}, {540}},
        {528, L"Abstract 2d v-curve", false, {528, 527, 526, 1}, {540}},
        {529, L"2d v-line", true, {529, 528, 527, 526, 515, 1}, {537, 540}},
        {537, L"2d v-polyline", true, {537, 528, 527, 526, 1}, {529}},
        {575, L"Abstract uv surface", false, {575, 515, 514, 1}, {519}},
        {579, L"Abstract Loop Corrector", false, {579, 1}, {514}},
        {599, L"Loop SetCorrector", true, {599, 579, 1}, {580}},
        {580, L"Loop Corrector", false, {580, 579, 1}, {599}},
        {583, L"Loop Corrector Fix Border Points", true, {583, 580, 579, 1}, {599}},
        {584, L"Loop Corrector In Domain", true, {584, 580, 579, 1}, {603}},
        {585, L"Loop Corrector Fin Directions", true, {585, 580, 579, 1}, {586}},
        {586, L"Loop Corrector Fin Directions", true, {586, 585, 580, 579, 1}, {599}},
        {587, L"Loop Corrector Avoid Crossing", true, {587, 580, 579, 1}, {599}},
        {588, L"Loop Corrector Degenerate", true, {588, 580, 579, 1}, {602}},
        {589, L"Loop Corrector Fix Pole Points", true, {589, 580, 579, 1}, {599}},
        {590, L"Loop Corrector Close Points eps", true, {590, 596, 580, 579, 1}, {592}},
        {591, L"Loop Corrector Small Fins", true, {591, 580, 579, 1}, {599}},
        {592, L"Loop Corrector Close Points", true, {592, 580, 579, 1}, {596, 590}},
        {593, L"Loop Corrector Single Period", true, {593, 580, 579, 1}, {600}},
        {594, L"Loop Corrector Mirror Points", true, {594, 580, 579, 1}, {599}},
        {596, L"Loop Corrector Close Points", true, {596, 580, 579, 1}, {592, 590}},
        {597, L"Spikes Loop Corrector", true, {597, 580, 579, 1}, {599}},
        {598, L"Touching Loop Corrector", true, {598, 580, 579, 1}, {599}},
        {600, L"Loop SetCorrector single period", true, {600, 599, 579, 1}, {580}},
        {601, L"Loop SetCorrector LOOP DIRS", true, {601, 599, 579, 1}, {580}},
        {602, L"Loop set corrector degenerate", true, {602, 599, 579, 1}, {588}},
        {603, L"Loop set corrector in domain", true, {603, 599, 579, 1}, {584}},
    };
    for (const CadClassRow& row : rows) {
        SCOPED_TRACE(row.id);
        AClass* cls = FindCadClass(row.id);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->GetName(), row.name);
        EXPECT_EQ(cls->GetObjectName(), std::wstring(row.name) + L" class");
        EXPECT_EQ(cls->GetClass(), &AClass::ClassOfClasses());
        // -1 marks a permanent object, which handles neither count nor delete.
        EXPECT_EQ(cls->GetRefCount(), -1);
        EXPECT_EQ(cls->GetId(), row.id);
        for (int32_t id : row.isA)
            EXPECT_TRUE(cls->IsA(id)) << id;
        for (int32_t id : row.isNot)
            EXPECT_FALSE(cls->IsA(id)) << id;
        AnObject* object = CreateCadObject(row.id);
        // A class that cannot be created answers with null, just as an unknown id does below.
        EXPECT_EQ(object != nullptr, row.creatable);
        if (object) {
            EXPECT_EQ(object->GetClass(), cls);
            EXPECT_EQ(object->GetObjectName(), row.name);
            EXPECT_EQ(object->GetRefCount(), 0);
            EXPECT_TRUE(object->IsA(row.id));
            // A new object has count 0 and belongs to the caller. One left behind would keep its
            // position in the class's table and upset the tests that expect that table to be
            // empty.
            delete object;
        }
    }
    EXPECT_EQ(AClass::ClassOfClasses().GetName(), L"Class");
    EXPECT_EQ(FindCadClass(12345), nullptr);
    EXPECT_EQ(CreateCadObject(12345), nullptr);
}

TEST(CadRegistry, IdsAreTheFirstFreePositionsAndTheTableShrinks)
{
    AClass* faces = FindCadClass(519);
    ASSERT_NE(faces, nullptr);
    // The ids below start at 0 only if no face is alive, so the test stops here if another one is
    // still registered.
    ASSERT_EQ(faces->GetTableSize(), 0u);
    AnObject* a = CreateCadObject(519);
    AnObject* b = CreateCadObject(519);
    AnObject* c = CreateCadObject(519);
    EXPECT_EQ(a->GetId(), 0);
    EXPECT_EQ(b->GetId(), 1);
    EXPECT_EQ(c->GetId(), 2);
    EXPECT_EQ(faces->GetInstanceCount(), 3);
    const uint16_t stamp = faces->GetChangeStamp();

    delete b;
    // Freeing a middle position leaves a null entry; c keeps id 2, so the table cannot shrink yet.
    EXPECT_EQ(faces->GetInstance(1), nullptr);
    EXPECT_EQ(faces->GetTableSize(), 3u);
    AnObject* d = CreateCadObject(519);
    // The new object fills the gap at 1 and is not appended at 3.
    EXPECT_EQ(d->GetId(), 1);
    EXPECT_NE(faces->GetChangeStamp(), stamp);

    // Freeing the last position cuts off every free position at the end.
    delete d;
    // Deleting d frees position 1, but c still holds 2 and the size stays 3. Deleting c frees 2,
    // and the free 1 before it goes as well, which leaves only a at position 0.
    delete c;
    EXPECT_EQ(faces->GetTableSize(), 1u);
    EXPECT_EQ(faces->GetInstanceCount(), 1);
    AnObject* e = CreateCadObject(519);
    EXPECT_EQ(e->GetId(), 1);
    delete e;
    delete a;
    EXPECT_EQ(faces->GetTableSize(), 0u);
}

TEST(CadRegistry, HandlesDeleteOnlyCountedObjects)
{
    AClass* fins = FindCadClass(523);
    {
        AHandle<AnObject> h(CreateCadObject(523));
        EXPECT_EQ(h->GetRefCount(), 1);
        AHandle<AnObject> second = h;
        EXPECT_EQ(h->GetRefCount(), 2);
        second.Release();
        EXPECT_EQ(h->GetRefCount(), 1);
        EXPECT_EQ(fins->GetInstanceCount(), 1);
        // The last handle takes the count from 1 to 0, and that step deletes the object. The
        // handles' destructors run afterwards and have nothing left to release.
        h.Release();
        EXPECT_EQ(fins->GetInstanceCount(), 0);
    }
    // Owned (count 0) and permanent (-1) objects survive a release.
    AnObject* owned = CreateCadObject(523);
    // The count is already 0 here, so nothing is counted down and the object lives on; deletion
    // needs a handle to have raised the count first.
    _AnObject::ReleaseReference(owned);
    EXPECT_EQ(fins->GetInstanceCount(), 1);
    owned->MakePermanent();
    {
        AHandle<AnObject> h(owned);
        // Neither taking nor dropping a handle changes -1, so the object outlives this block and
        // has to be deleted by hand.
        EXPECT_EQ(owned->GetRefCount(), -1);
    }
    EXPECT_EQ(fins->GetInstanceCount(), 1);
    delete owned;
    EXPECT_EQ(fins->GetInstanceCount(), 0);
}

TEST(CadRegistry, TwoThreadsGetDistinctIds)
{
    constexpr int kEach = 2000;
    std::vector<AnObject*> made[2];
    std::thread workers[2];
    // Each thread fills its own vector, so the class's table is the only thing they share. w is
    // captured by value because the loop goes on changing it while the thread runs.
    for (int w = 0; w < 2; ++w)
        workers[w] = std::thread([&made, w] {
            for (int i = 0; i < kEach; ++i)
                made[w].push_back(CreateCadObject(521));
        });
    // Both threads must have ended before the vectors are read.
    for (std::thread& t : workers)
        t.join();
    std::set<int32_t> ids;
    for (const auto& list : made)
        for (AnObject* o : list)
            ids.insert(o->GetId());
    EXPECT_EQ(ids.size(), size_t(2 * kEach));
    // The set is sorted, so this is the largest id. 4000 different ids with 3999 as the largest
    // leave no gaps from 0 upwards, which also relies on no other loop being alive at the start.
    EXPECT_EQ(*ids.rbegin(), 2 * kEach - 1);
    for (const auto& list : made)
        for (AnObject* o : list)
            delete o;
    // The objects are deleted thread by thread and not in the order of their ids, and the table
    // still has to shrink to nothing.
    EXPECT_EQ(FindCadClass(521)->GetTableSize(), 0u);
}

} // namespace
