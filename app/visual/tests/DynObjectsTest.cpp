/*
 * Checks the class registry, the counted handles and the identifiers that objects carry. The
 * registry tests build a private ClassRegistry from a table of class rows, in an order the test
 * picks, and compare its tree as text. The handle tests follow the share count and the deletions
 * of a small tracked object. The identifier tests share one static registry, and an identifier
 * stays taken in its class while its object lives, so a result can depend on which objects are
 * still alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "visual/DynObjects.h"

namespace {

using vis::ClassRegistry;
using vis::MDynBase;
using vis::MDynClassInfo;
using vis::MHDynBase;
using vis::MUID;
using vis::UidValue;

// Stands in as creator for all concrete rows, so the registry tests can tell whether an object was
// made, but not of which class.
MDynBase* MakePlain()
{
    return new MDynBase;
}

// One class to register: name, tag, creator or abstract, bases.
struct ClassRow {
    const char* name;
    // Null for a class registered without a tag, as MUID is. Such a row hands on its first base
    // only.
    const char* tag;
    bool concrete;
    // In declared order, at most three, since Registered passes no more than that to a record.
    std::vector<const char*> bases;
};

// The names here are what Registered accepts. The space in "TLH " is part of the tag, and Orphan
// names a base that has no row, so it can never be attached.
const std::map<std::string, ClassRow>& Rows()
{
    static const std::map<std::string, ClassRow> rows = {
        {"MUID", {"MUID", nullptr, true, {"MDynBase"}}},
        {"IVPar", {"IVPar", "PAR", false, {"MUID"}}},
        {"IVParTriangle", {"IVParTriangle", "PTRIAN", true, {"IVPar"}}},
        {"IVParBaseLine", {"IVParBaseLine", "PBLINE", true, {"IVPar"}}},
        {"IVParClip", {"IVParClip", "PCLIP", true, {"IVPar"}}},
        {"IVParSTLData", {"IVParSTLData", "PSTL", true, {"IVParTriangle", "IVParBaseLine", "IVParClip"}}},
        {"MDependency", {"MDependency", "MDEPD", true, {"MUID"}}},
        {"MToolingOperand", {"MToolingOperand", "TLPRND", true, {"MDependency"}}},
        {"MToolingFeature", {"MToolingFeature", "TLFEAT", false, {"MToolingOperand"}}},
        {"MHole", {"MHole", "TLH ", false, {"MToolingFeature"}}},
        {"MHoleBox", {"MHoleBox", "TLHB", true, {"MHole"}}},
        {"MHoleCylinder", {"MHoleCylinder", "TLHCYL", true, {"MHole"}}},
        {"Orphan", {"Orphan", "ORPH", true, {"NeverRegistered"}}},
    };
    return rows;
}

// A registry with the named classes registered in the given order.
struct Registered {
    // Declared before the records, so it is destroyed after them and outlives the records that
    // were registered in it.
    ClassRegistry registry;
    // Held by pointer because the registry hands out record addresses, which must not move when
    // the vector grows. The index of a record is the place of its name in the order.
    std::vector<std::unique_ptr<MDynClassInfo>> records;

    explicit Registered(const std::vector<std::string>& order)
    {
        for (const std::string& name : order) {
            const ClassRow& row = Rows().at(name);
            // Gives null for a base the row does not have, so all three base arguments can be
            // filled whatever the row's length.
            const auto base = [&](size_t i) { return i < row.bases.size() ? row.bases[i] : nullptr; };
            const vis::Creator creator = row.concrete ? &MakePlain : nullptr;
            if (row.tag)
                records.push_back(std::make_unique<MDynClassInfo>(registry, row.name, row.tag, 2, 0, creator,
                                                                  base(0), base(1), base(2)));
            else
                records.push_back(std::make_unique<MDynClassInfo>(registry, row.name, creator, base(0)));
        }
    }
};

// Every attached class with its bases in order and its derived classes as a set.
std::map<std::string, std::string> Tree(const ClassRegistry& registry)
{
    std::map<std::string, std::string> tree;
    // The walk starts at the root and follows derived links, so a class still waiting for a base
    // does not show up. A class with several bases is met once for each, IVParSTLData three times,
    // and writes the same entry again.
    std::vector<const MDynClassInfo*> todo{&registry.Root()};
    while (!todo.empty()) {
        const MDynClassInfo* record = todo.back();
        todo.pop_back();
        std::string bases;
        for (const MDynClassInfo* base : record->Bases())
            bases += (base ? base->ClassName() : "?") + ",";
        std::vector<std::string> derived;
        for (const MDynClassInfo* d : record->Derived()) {
            derived.push_back(d->ClassName());
            todo.push_back(d);
        }
        // Sorted because derived classes may be listed in the order they were registered, which
        // must not count as a difference. The bases are left unsorted, since their declared order
        // has to be kept.
        std::sort(derived.begin(), derived.end());
        std::string below;
        for (const std::string& d : derived)
            below += d + ",";
        tree[record->ClassName()] = bases + " | " + below;
    }
    return tree;
}

const std::vector<std::string> kParBasesFirst = {"MUID", "IVPar", "IVParTriangle", "IVParBaseLine", "IVParClip",
                                                 "IVParSTLData"};

TEST(ClassRegistryTest, TreeDoesNotDependOnRegistrationOrder)
{
    const Registered reference(kParBasesFirst);
    const auto expected = Tree(reference.registry);
    EXPECT_EQ(expected.at("IVParSTLData"), "IVParTriangle,IVParBaseLine,IVParClip, | ");
    EXPECT_EQ(expected.at("IVPar"), "MUID, | IVParBaseLine,IVParClip,IVParTriangle,");

    // The first order runs from the most derived class up, so that each class has to wait for its
    // base. The second brings the three bases of IVParSTLData in another order than it declares
    // them, and the third puts IVPar before its own base.
    const std::vector<std::vector<std::string>> orders = {
        {"IVParSTLData", "IVParTriangle", "IVParBaseLine", "IVParClip", "IVPar", "MUID"},
        {"IVParSTLData", "IVParClip", "MUID", "IVParBaseLine", "IVPar", "IVParTriangle"},
        {"IVPar", "IVParSTLData", "MUID", "IVParClip", "IVParTriangle", "IVParBaseLine"},
    };
    for (const auto& order : orders) {
        const Registered registered(order);
        EXPECT_EQ(Tree(registered.registry), expected) << order.front();
        EXPECT_TRUE(registered.registry.Pending().empty()) << order.front();
        const MDynClassInfo* stl = registered.registry.FindByName("IVParSTLData");
        ASSERT_NE(stl, nullptr);
        // Derivation reaches over several levels, here through IVPar, and holds in one direction
        // only.
        EXPECT_TRUE(stl->IsDerivedFrom(*registered.registry.FindByName("MUID")));
        EXPECT_FALSE(registered.registry.FindByName("IVPar")->IsDerivedFrom(*stl));
    }
}

TEST(ClassRegistryTest, FindsByTagOverSixCharacters)
{
    const Registered r({"MUID", "MDependency", "MToolingOperand", "MToolingFeature", "MHoleBox", "MHole",
                        "MHoleCylinder"});
    // Tags compare over six characters, with case. "TLH" misses "TLH " because the fourth
    // character differs, while "TLHCYLINDER" is cut to "TLHCYL" and matches. The empty tag finds
    // nothing, not even MUID, which has none.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"TLH ", "MHole"},    {"TLH", nullptr},     {"TLHB", "MHoleBox"}, {"TLHCYLINDER", "MHoleCylinder"},
        {"MDEPD", "MDependency"}, {"", nullptr},    {"tlhb", nullptr},
    };
    for (const auto& [tag, name] : cases) {
        const MDynClassInfo* found = r.registry.FindByTag(tag);
        if (!name) {
            EXPECT_EQ(found, nullptr) << '"' << tag << '"';
        } else {
            EXPECT_TRUE(found && found->ClassName() == name) << '"' << tag << '"';
        }
    }
    const MDynClassInfo* hole = r.registry.FindByName("MHole");
    // Both strings are built with a length of 7, so the zeros that fill up the four-character tag
    // are compared too.
    EXPECT_EQ(std::string(hole->TagBytes(), 7), std::string("TLH \0\0\0", 7));
    // From a leaf, the upward search finds its bases only.
    const MDynClassInfo* box = r.registry.FindByName("MHoleBox");
    EXPECT_EQ(box->FindByTag("MDEPD", MDynClassInfo::kBases)->ClassName(), "MDependency");
    EXPECT_EQ(box->FindByTag("TLHCYL", MDynClassInfo::kBases), nullptr);
}

TEST(ClassRegistryTest, CreatesOnlyAttachedConcreteClasses)
{
    const Registered r({"MUID", "MDependency", "MToolingOperand", "MToolingFeature", "MHole", "MHoleBox", "Orphan"});
    // The failing names cover an abstract class, a class whose base is missing, an unknown name,
    // the root class and a name in the wrong case.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"MHoleBox", true}, {"MUID", true},    {"MHole", false}, {"MToolingFeature", false},
        {"Orphan", false},  {"Unknown", false}, {"MDynBase", false}, {"mholebox", false},
    };
    for (const auto& [name, made] : cases) {
        MHDynBase handle;
        handle.Create(name, r.registry);
        EXPECT_EQ(bool(handle), made) << name;
        if (handle) {
            EXPECT_EQ(handle->count, 1) << name;
        }
    }
    ASSERT_EQ(r.registry.Pending().size(), 1u);
    EXPECT_TRUE(r.registry.Pending().front()->IsPending());
    // A class waiting for its base is not attached, so a record handle stays empty too.
    MHDynBase handle;
    // The last record is Orphan's. It has a creator, so being pending is what keeps the handle
    // empty.
    handle.Create(*r.records.back());
    EXPECT_FALSE(handle);
    // Index 5 is MHoleBox in the order given above, which is attached and concrete.
    handle.Create(*r.records[5]);
    EXPECT_TRUE(handle);
}

// ---- counting

struct Tracked : MDynBase {
    // The counter belongs to the test and has to outlive the object, whose destructor adds to it.
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

TEST(CountedHandleTest, CountsSharesAndDeletesOnTheLast)
{
    int deaths = 0;
    auto* object = new Tracked(&deaths);
    MHDynBase first;
    first.Adopt(object);
    EXPECT_EQ(object->count, 1);
    // The handle holds the only share here, so dropping the old object before taking the new one
    // would delete the very object being assigned.
    first.Assign(object);
    first.Assign(first);
    EXPECT_EQ(object->count, 1);
    {
        MHDynBase second(first);
        MHDynBase third(object);
        EXPECT_EQ(object->count, 3);
        // Both handles already hold this object, so one share goes and one comes and the count
        // stays 3.
        third = second;
        EXPECT_EQ(object->count, 3);
    }
    EXPECT_EQ(object->count, 1);
    // A move hands the share over, so the count neither rises nor falls.
    MHDynBase moved(std::move(first));
    EXPECT_EQ(object->count, 1);
    EXPECT_EQ(deaths, 0);
    moved.Assign(new Tracked(&deaths)); // a raw new object gets one more share
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(moved->count, 2);
    // A new object is born with one share, and Assign added a second. This gives back the first,
    // so that the handle's own release deletes the object and brings the deaths to 2.
    vis::Release(moved.Get());
    moved.Release();
    EXPECT_EQ(deaths, 2);
    EXPECT_FALSE(moved);
}

TEST(CountedHandleTest, StaticObjectIsNeverCounted)
{
    int deaths = 0;
    Tracked object(&deaths);
    // Has to be set before the first handle takes the object. It lives on the stack, so a handle
    // that counted down to zero would delete what was never allocated.
    object.count = vis::HCNT::kStatic;
    {
        MHDynBase a(&object);
        MHDynBase b(a);
        b.Assign(a);
        a.Release();
        EXPECT_EQ(object.count, vis::HCNT::kStatic);
    }
    EXPECT_EQ(object.count, vis::HCNT::kStatic);
    EXPECT_EQ(deaths, 0);
}

// ---- identifiers

ClassRegistry& IdRegistry()
{
    // Kept apart from the global registry, and static because the class records below are static
    // and refer to it.
    static ClassRegistry registry;
    return registry;
}

template <int N>
struct Identified;

MDynBase* MakeFirst();
MDynBase* MakeSecond();

const MDynClassInfo& FirstInfo()
{
    static MDynClassInfo info(IdRegistry(), "IdFirst", "IDA", 1, 0, &MakeFirst, "MDynBase");
    return info;
}
const MDynClassInfo& SecondInfo()
{
    static MDynClassInfo info(IdRegistry(), "IdSecond", "IDB", 1, 0, &MakeSecond, "MDynBase");
    return info;
}
// Its creator makes a bare MDynBase, which has no identifier; the last test needs such a class.
const MDynClassInfo& PlainInfo()
{
    static MDynClassInfo info(IdRegistry(), "IdPlain", "IDP", 1, 0, &MakePlain, "MDynBase");
    return info;
}

template <int N>
struct Identified : MUID {
    // Decides under which class an object's identifier is listed: 1 gives the first class, any
    // other number the second.
    const MDynClassInfo& GetClassInfo() const override { return N == 1 ? FirstInfo() : SecondInfo(); }
};
MDynBase* MakeFirst()
{
    return new Identified<1>;
}
MDynBase* MakeSecond()
{
    return new Identified<2>;
}

// The expected sequence, worked out independently of the code under test. The two words step
// separately and wrap at 32 bits; from 5 and 7 one step gives 1022226848 and 1025555898.
UidValue Stepped(uint32_t a, uint32_t b, int steps)
{
    for (int i = 0; i < steps; ++i) {
        a = a * 1664525u + 1013904223u;
        b = b * 1664525u + 1013904223u;
    }
    return {a, b};
}

TEST(IdentifierTest, StepsFromTheSeedUntilFreeInTheClass)
{
    Identified<1> a, b;
    Identified<2> c;
    a.GenerateUIDFrom(5, 7);
    // The first step from this seed is already held by a in the same class, so b has to take a
    // second.
    b.GenerateUIDFrom(5, 7);
    c.GenerateUIDFrom(5, 7);
    EXPECT_EQ(a.PeekUID(), Stepped(5, 7, 1));
    EXPECT_EQ(b.PeekUID(), Stepped(5, 7, 2));
    EXPECT_EQ(c.PeekUID(), Stepped(5, 7, 1)); // another class may share it
    EXPECT_EQ(MUID::FindByUID(a.PeekUID(), FirstInfo()), &a);
    EXPECT_EQ(MUID::FindByUID(a.PeekUID(), SecondInfo()), &c);
    EXPECT_EQ(MUID::FindByUID(b.PeekUID(), SecondInfo()), nullptr);
    // Made once: later calls keep it.
    b.GenerateUIDFrom(1, 1);
    EXPECT_EQ(b.GetUID(), Stepped(5, 7, 2));
}

TEST(IdentifierTest, SeedsFromAddressAndTime)
{
    Identified<1> a;
    // Cut to the low 32 bits, like the first seed word. The second word comes from the time, so
    // the test cannot predict it and checks just that the whole is not null.
    const uint32_t address = uint32_t(reinterpret_cast<uintptr_t>(&a));
    const UidValue uid = a.GetUID();
    EXPECT_EQ(uid.first, Stepped(address, 0, 1).first);
    EXPECT_FALSE(uid.IsNull());
}

TEST(IdentifierTest, CopyClearsTheIdentityAndDestructionDelists)
{
    const UidValue seeded = Stepped(11, 13, 1);
    auto* a = new Identified<1>;
    a->GenerateUIDFrom(11, 13);
    Identified<1> copy;
    copy.SetUID({1, 2});
    // Assigning neither keeps the old identifier nor takes over that of a, and the old one can no
    // longer be found.
    copy.Assign(*a);
    EXPECT_TRUE(copy.PeekUID().IsNull());
    EXPECT_EQ(MUID::FindByUID({1, 2}, FirstInfo()), nullptr);
    // Object a is still alive and holds the first step, so the copy gets the second. Once a is
    // released below, the first step is free again for a later object.
    copy.GenerateUIDFrom(11, 13);
    EXPECT_EQ(copy.PeekUID(), Stepped(11, 13, 2));
    vis::Release(a);
    EXPECT_EQ(MUID::FindByUID(seeded, FirstInfo()), nullptr);
    Identified<1> later;
    later.GenerateUIDFrom(11, 13);
    EXPECT_EQ(later.PeekUID(), seeded);
}

TEST(IdentifierTest, GetOrCreateFindsTheLiveObjectOrMakesOne)
{
    (void)PlainInfo();
    // On the stack with its first share kept, so the handle below takes the count to 2 and back to
    // 1 without deleting it.
    Identified<1> live;
    live.SetUID({3, 4});
    {
        MHDynBase found = MUID::GetOrCreateByUID(FirstInfo(), {3, 4});
        EXPECT_EQ(found.Get(), static_cast<MDynBase*>(&live));
        EXPECT_EQ(live.count, 2);
    }
    EXPECT_EQ(live.count, 1);

    // The live object has the same identifier but another class, so it does not match and a new
    // one is made, held by this handle alone.
    MHDynBase made = MUID::GetOrCreateByUID(SecondInfo(), {3, 4});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->count, 1);
    EXPECT_EQ(&made->GetClassInfo(), &SecondInfo());
    EXPECT_EQ(MUID::FindByUID({3, 4}, SecondInfo()), dynamic_cast<MUID*>(made.Get()));
    // The same reference again resolves to the object made first.
    EXPECT_EQ(MUID::GetOrCreateByUID(SecondInfo(), {3, 4}).Get(), made.Get());
    // A class without identity cannot carry a reference.
    EXPECT_FALSE(MUID::GetOrCreateByUID(PlainInfo(), {3, 4}));
}

} // namespace
