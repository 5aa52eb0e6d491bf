#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/Object.h"
#include "model/projectmodel/ObjectSax.h"
#include "slicing/properties/PersistentProperties.h"

using namespace HvnAM;

namespace {

std::vector<unsigned char> UndoOf(const Object& o, unsigned char order = MSwap::MACHINE_ORDER)
{
    MFileMemory f;
    f.SET_FILESWAP(order);
    f.OPEN_WRITE(256, nullptr);
    EXPECT_TRUE(WriteObjectUndo(o, f));
    return std::vector<unsigned char>(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
}

bool ReadUndo(Object& o, std::vector<unsigned char> bytes, unsigned char order = MSwap::MACHINE_ORDER)
{
    MFileMemory f;
    f.SET_FILESWAP(order);
    f.OPEN_READ(int32_t(bytes.size()), bytes.data());
    return ReadObjectUndo(o, f) && f.TELL() == int64_t(bytes.size());
}

} // namespace

TEST(ProjectObject, CardsRegisterTheirGuidsUnderTheirObjects)
{
    auto a = std::make_unique<Object>(true, true);
    auto b = std::make_unique<Object>(false, true);
    const MStlRevisionSystem::MGuid g = a->GetIDCard()->globalGuid;
    EXPECT_EQ(FindObjectsByGlobalGuid(g), std::vector<Object*>{a.get()});
    b->GetIDCard()->SetGlobalGuid(a->GetIDCard()->globalGuid);
    EXPECT_EQ(FindObjectsByGlobalGuid(g).size(), 2u);
    // A revision made on one card is found under its object.
    a->GetIDCard()->NewRevision();
    const MStlRevisionSystem::MGuid r = a->GetIDCard()->revisionGuid;
    EXPECT_EQ(FindObjectsByRevisionGuid(r), std::vector<Object*>{a.get()});
    a.reset();
    EXPECT_EQ(FindObjectsByGlobalGuid(g), std::vector<Object*>{b.get()});
    EXPECT_TRUE(FindObjectsByRevisionGuid(r).empty());
    // A blank revision is never entered.
    EXPECT_TRUE(FindObjectsByRevisionGuid(MStlRevisionSystem::MGuid()).empty());
    b.reset();
    EXPECT_TRUE(FindObjectsByGlobalGuid(g).empty());
}

TEST(ProjectObject, UndoRecordRoundTrips)
{
    Object bare(false, false);
    bare.SetName(L"n\u00e9");
    EXPECT_EQ(UndoOf(bare), (std::vector<unsigned char>{3, 0, 'n', 0xC3, 0xA9, 0, 0}));

    Object full(true, true);
    full.SetName(L"part");
    full.GetProperties()->Insert(L"ObjectType", std::make_unique<PersistentProperty<std::wstring>>(L"TypeUniquePart"));
    full.GetIDCard()->NewRevision();
    for (unsigned char order : {MSwap::MACHINE_ORDER, static_cast<unsigned char>(0)}) {
        const std::vector<unsigned char> record = UndoOf(full, order);
        Object back(true, true);
        back.GetProperties()->Insert(L"stale", std::make_unique<PersistentProperty<int32_t>>(1));
        ASSERT_TRUE(ReadUndo(back, record, order));
        EXPECT_EQ(back.GetName(), L"part");
        EXPECT_TRUE(back.GetProperties()->IsEqual(*full.GetProperties()));
        EXPECT_EQ(back.GetIDCard()->globalGuid, full.GetIDCard()->globalGuid);
        EXPECT_EQ(back.GetIDCard()->revisionGuid, full.GetIDCard()->revisionGuid);
        // An object without card and properties reads the same record and stays in step.
        Object lean(false, false);
        EXPECT_TRUE(ReadUndo(lean, record, order));
        EXPECT_EQ(lean.GetName(), L"part");
        // Every truncation fails.
        for (size_t n = 0; n + 1 < record.size(); n += 7)
            EXPECT_FALSE(ReadUndo(back, std::vector<unsigned char>(record.begin(), record.begin() + long(n))));
    }
}

TEST(ProjectObject, AssemblyInformationOfAMesh)
{
    auto mesh = std::make_unique<MStlBase>();
    EXPECT_EQ(GetAssemblyInfo(mesh.get(), false), nullptr);
    EXPECT_EQ(GetAssemblyInfo(mesh.get(), false), nullptr);
    Assembly* assembly = GetAssemblyInfo(mesh.get(), true);
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(GetAssemblyInfo(mesh.get(), true), assembly);
    EXPECT_EQ(assembly->GetIDCard(), nullptr);
    auto* type = dynamic_cast<PersistentProperty<std::wstring>*>(assembly->GetProperties()->Find(L"ObjectType"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetValue(), L"TypeAssembly");
    RemoveAssemblyInfo(mesh.get());
    EXPECT_EQ(GetAssemblyInfo(mesh.get(), false), nullptr);
    GetAssemblyInfo(mesh.get(), true);
    mesh.reset(); // takes its assembly with it (the sanitizer sees a leak otherwise)
}
