/*
 * Links objects into small graphs and checks that the two ends of a link still agree after
 * writing, reading, copying and removal. AddSource lists the source with its user and the user
 * with its source, and both lists hold counted handles, so linked objects keep each other alive
 * until RemoveAllSources runs. Written turns a graph into bytes, and ReadObjects brings it back
 * through the global registry, with links resolved by identifier. Originals therefore have to be
 * freed before their bytes are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "visual/Dependency.h"
#include "visual/tests/ChunkTestSupport.h"

namespace {

using vis::MDependency;
using vis::MDynBase;
using vis::MDynClassInfo;
using vis::MHDynBase;
using vis::UidValue;
using vis_test::Bytes;
using vis_test::Written;

// Declared ahead to break a circle: the class records take the addresses of these creators, while
// the creators build classes that are templates over the record functions.
MDynBase* MakeMesh();
MDynBase* MakeSection();

// Stand-ins for visual classes on the links: a mesh visual and a section taking its mesh
// from its first source.
const MDynClassInfo& MeshInfo()
{
    // The record below names MDependency as its base, and a class whose base is not registered
    // stays pending and cannot be created.
    vis::RegisterVisualClasses();
    static MDynClassInfo info(vis::ClassRegistry::Global(), "TestMeshVisual", "TMESH", 2, 0, &MakeMesh,
                              "MDependency");
    return info;
}
const MDynClassInfo& SectionInfo()
{
    static MDynClassInfo info(vis::ClassRegistry::Global(), "TestSection", "TSECT", 1, 0, &MakeSection,
                              "MDependency");
    return info;
}
// A class this program never registers globally.
const MDynClassInfo& ForeignInfo()
{
    // With a registry of its own, the class can be written but its tag is not found when the bytes
    // are read through the global registry. Declared before the record, the registry is also
    // destroyed after it.
    static vis::ClassRegistry elsewhere;
    static MDynClassInfo info(elsewhere, "Foreign", "FORGN", 2, 0, nullptr, "MDynBase");
    return info;
}

// Its own chunk with the links as a base part and no fields.
template <const MDynClassInfo& (*Info)()>
struct Derived : MDependency {
    const MDynClassInfo& GetClassInfo() const override { return Info(); }
    bool Write(MFile& file) override
    {
        return vis::WriteClassChunk(file, *this, Info(), [&](MFile& f) { return WriteDependencyPart(f); }, nullptr);
    }
    bool Read(MFile& file) override
    {
        // The reader of the base part is paired with MDependency's class record, so it has to stay
        // the counterpart of the part Write puts out through WriteDependencyPart.
        return vis::ReadClassChunk(file, Info(), {{&MDependency::ClassInfo(), [&](MFile& f) { return ReadDependencyPart(f); }}},
                                   nullptr);
    }
};
using Mesh = Derived<&MeshInfo>;
using Section = Derived<&SectionInfo>;
using Foreign = Derived<&ForeignInfo>;
MDynBase* MakeMesh()
{
    return new Mesh;
}
MDynBase* MakeSection()
{
    return new Section;
}

// The handle adopts the new object's first share, so the count starts at 1. Without an argument no
// identifier is set, which lets the copy tests tell a missing identity from a copied one.
template <typename T>
MHDynBase Make(UidValue uid = {})
{
    MHDynBase h;
    h.Adopt(new T);
    if (!uid.IsNull())
        dynamic_cast<vis::MUID&>(*h).SetUID(uid);
    return h;
}

// The handle must not be empty. The cast is to a reference, so an object that is not an
// MDependency throws std::bad_cast.
MDependency& Links(const MHDynBase& h)
{
    return dynamic_cast<MDependency&>(*h);
}

// Breaks the rings of shares so that the handles can free the objects.
void Detach(const std::vector<MHDynBase>& objects)
{
    // Removing a link from the user's side also removes the source's back link, so objects without
    // sources need no call of their own.
    for (const MHDynBase& h : objects)
        Links(h).RemoveAllSources();
}

uint32_t Id(const MHDynBase& h)
{
    // PeekUID only looks, whereas GetUID would give an object without an identifier a new one.
    return dynamic_cast<vis::MUID&>(*h).PeekUID().first;
}

// "sources > dependents" by first identifier word.
std::string LinksText(const MHDynBase& h)
{
    // Object 20 with source 10 and dependent 30 gives "10 > 30"; an object without links gives
    // ">".
    std::string text;
    for (const MHDynBase& s : Links(h).Sources())
        text += std::to_string(Id(s)) + " ";
    text += ">";
    for (const MHDynBase& d : Links(h).Dependents())
        text += " " + std::to_string(Id(d));
    return text;
}

// The outer length 48 counts what follows its 12-byte header: 12 + 8 for the MUID chunk and 12 +
// 16 for DATA. With the header that makes 60 bytes, of which the last 16 are the zero link data.
// The expected lengths are spelled lowest byte first, so they suit a little-endian machine.
TEST(DependencyTest, EmptyDependencyChunk)
{
    vis::RegisterVisualClasses();
    MHDynBase object = Make<MDependency>({1, 2});
    const Bytes bytes = Written([&](MFile& f) { return object->Write(f); });
    const unsigned char head[] = {'M', 'D', 'E', 'P', 'D', 0, 2, 1, 48, 0, 0, 0, 'M', 'U', 'I', 'D', 0, 0, 2, 0, 8,
                                  0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'D', 'A', 'T', 'A', 0, 0, 2, 0, 16, 0, 0, 0};
    ASSERT_EQ(bytes.size(), 60u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 44), Bytes(head, head + sizeof head));
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.end()), Bytes(16, 0));
}

TEST(DependencyTest, GraphReadsBackInEveryOrderWithEachLinkOnceOnBothSides)
{
    // 10 feeds 20 and 30, 20 feeds 30.
    std::vector<MHDynBase> graph = {Make<Mesh>({10, 1}), Make<MDependency>({20, 1}), Make<Section>({30, 1})};
    // The order of these calls fixes the expected texts: 10 gains dependent 30 before 20, hence ">
    // 30 20", and 30 lists its sources as 10, then 20.
    Links(graph[2]).AddSource(graph[0]);
    Links(graph[2]).AddSource(graph[1]);
    Links(graph[1]).AddSource(graph[0]);
    Links(graph[1]).linkValue1 = 7;
    const std::map<uint32_t, std::string> expected = {{10, "> 30 20"}, {20, "10 > 30"}, {30, "10 20 >"}};
    for (const MHDynBase& h : graph)
        EXPECT_EQ(LinksText(h), expected.at(Id(h)));

    // All six orders, so that a chunk is also read before those of the objects it links to.
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    std::vector<Bytes> files;
    for (const auto& order : orders)
        files.push_back(Written([&](MFile& f) {
            return std::all_of(order.begin(), order.end(), [&](int i) { return graph[size_t(i)]->Write(f); });
        }));
    // An identifier resolves to a live object that carries it, so with the originals still around
    // the reader could link to them instead of building a new graph. Clearing the handles alone
    // would not free them, because of the shares in the links.
    Detach(graph);
    graph.clear();

    for (size_t k = 0; k < files.size(); ++k) {
        std::vector<MHDynBase> read;
        EXPECT_EQ(vis_test::ReadObjects(files[k], read), (std::vector<int>{1, 1, 1, -3})) << k;
        ASSERT_EQ(read.size(), 3u);
        for (const MHDynBase& h : read) {
            const std::string links = LinksText(h);
            // Dependents come back in the order their links were read.
            if (Id(h) == 10)
                EXPECT_TRUE(links == "> 30 20" || links == "> 20 30") << k << ": " << links;
            else
                EXPECT_EQ(links, expected.at(Id(h))) << k;
        }
        // The value and the exact class have to survive also where the chunk of a neighbour came
        // before that of 20.
        const auto middle = std::find_if(read.begin(), read.end(), [](const MHDynBase& h) { return Id(h) == 20; });
        EXPECT_EQ(Links(*middle).linkValue1, 7);
        EXPECT_EQ(&(*middle)->GetClassInfo(), &MDependency::ClassInfo());
        // The next file holds the same identifiers, so this round's objects must be gone first.
        Detach(read);
    }
}

TEST(DependencyTest, UnknownDependentIsDroppedUnknownSourceFails)
{
    MHDynBase known = Make<MDependency>({40, 1});
    MHDynBase foreign = Make<Foreign>({41, 1});
    MHDynBase user = Make<MDependency>({42, 1});
    Links(foreign).AddSource(known);
    Links(user).AddSource(known);
    Links(user).AddSource(foreign);
    const Bytes bytes = Written([&](MFile& f) { return known->Write(f) && foreign->Write(f) && user->Write(f); });
    Detach({known, foreign, user});
    known.Release();
    foreign.Release();
    user.Release();

    std::vector<MHDynBase> read;
    // The known object reads although its dependent 41 has no registered class. The foreign chunk
    // itself gives -1, and the user gives -4 because it cannot do without source 41. The -3 is the
    // end of the file.
    EXPECT_EQ(vis_test::ReadObjects(bytes, read), (std::vector<int>{1, -1, -4, -3}));
    ASSERT_EQ(read.size(), 1u);
    // The failed user had linked itself to the known source; that link is gone again.
    EXPECT_EQ(LinksText(read[0]), ">");
    // One share is left, that of the handle in the list, so the failed user kept none.
    EXPECT_EQ(read[0]->count, 1);
}

TEST(DependencyTest, RemoveAllSourcesDropsOneBackLinkPerLink)
{
    MHDynBase source = Make<MDependency>();
    MHDynBase user = Make<MDependency>();
    MHDynBase other = Make<MDependency>();
    Links(user).AddSource(source);
    // Adding the same source again makes a second link, with its own back link and share.
    Links(user).AddSource(source);
    Links(other).AddSource(source);
    Links(user).linkValue1 = 3;
    // Cleared here so that the 1 seen at the end comes from the removal.
    Links(user).changed = 0;
    EXPECT_EQ(Links(source).Dependents().size(), 3u);
    // One share for the handle and three for the links; removing the user's two links leaves 2.
    EXPECT_EQ(source->count, 4);
    Links(user).RemoveAllSources();
    ASSERT_EQ(Links(source).Dependents().size(), 1u);
    EXPECT_EQ(Links(source).Dependents()[0].Get(), other.Get());
    EXPECT_EQ(source->count, 2);
    EXPECT_EQ(user->count, 1);
    EXPECT_EQ(Links(user).linkValue1, 0);
    EXPECT_EQ(Links(user).changed, 1);
    Detach({other});
}

TEST(DependencyTest, CopiesShareOrDuplicateTheUpstreamGraph)
{
    // section <- mesh <- base
    MHDynBase base = Make<MDependency>({50, 1});
    MHDynBase mesh = Make<Mesh>({51, 1});
    MHDynBase section = Make<Section>({52, 1});
    Links(mesh).AddSource(base);
    Links(section).AddSource(mesh);
    Links(section).linkValue2 = 9;
    Links(section).changed = 0;

    MHDynBase shared = Make<Section>();
    Links(shared).CopySharingSources(*section);
    ASSERT_EQ(Links(shared).Sources().size(), 1u);
    EXPECT_EQ(Links(shared).Sources()[0].Get(), mesh.Get());
    EXPECT_EQ(Links(mesh).Dependents().size(), 2u);
    EXPECT_EQ(Links(shared).linkValue2, 9);
    EXPECT_TRUE(dynamic_cast<vis::MUID&>(*shared).PeekUID().IsNull());

    MHDynBase copy = Make<Section>();
    std::vector<MHDynBase> made;
    Links(copy).CopyWithNewSources(*section, &made);
    // Two objects were copied, but the list receives just the direct source, the new mesh. The new
    // base one step further up is reached through that mesh.
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(Links(copy).Sources().size(), 1u);
    const MHDynBase newMesh = Links(copy).Sources()[0];
    EXPECT_EQ(newMesh.Get(), made[0].Get());
    EXPECT_NE(newMesh.Get(), mesh.Get());
    EXPECT_EQ(&newMesh->GetClassInfo(), &MeshInfo());
    EXPECT_EQ(Links(copy).linkValue2, 9);
    EXPECT_EQ(Links(copy).changed, 0);
    ASSERT_EQ(Links(newMesh).Sources().size(), 1u);
    const MHDynBase newBase = Links(newMesh).Sources()[0];
    EXPECT_NE(newBase.Get(), base.Get());
    EXPECT_EQ(&newBase->GetClassInfo(), &MDependency::ClassInfo());
    EXPECT_EQ(Links(mesh).Dependents().size(), 2u); // the originals gain no links
    Detach({base, mesh, section, shared, copy, newMesh, newBase});
}

TEST(DependencyTest, CopyOfARingCopiesEachObjectOnce)
{
    MHDynBase a = Make<Mesh>();
    MHDynBase b = Make<Mesh>();
    // Each is the other's source, so a walk up the sources that did not remember what it had
    // copied would never end. The copied ring has to close on the copy itself.
    Links(a).AddSource(b);
    Links(b).AddSource(a);
    MHDynBase copy = Make<Mesh>();
    Links(copy).CopyWithNewSources(*a, nullptr);
    ASSERT_EQ(Links(copy).Sources().size(), 1u);
    const MHDynBase newB = Links(copy).Sources()[0];
    EXPECT_NE(newB.Get(), b.Get());
    ASSERT_EQ(Links(newB).Sources().size(), 1u);
    EXPECT_EQ(Links(newB).Sources()[0].Get(), copy.Get());
    Detach({a, b, copy, newB});
}

TEST(DependencyTest, CopyFromTakesNoLinksAndNoIdentity)
{
    MHDynBase source = Make<MDependency>({60, 1});
    MHDynBase upstream = Make<MDependency>();
    Links(source).AddSource(upstream);
    Links(source).linkValue1 = 4;
    Links(source).linkValue2 = 5;
    Links(source).changed = 0;
    MHDynBase target;
    target.Create("MDependency");
    ASSERT_TRUE(target);
    Links(target).CopyFrom(*source);
    EXPECT_TRUE(Links(target).Sources().empty());
    EXPECT_TRUE(Links(target).Dependents().empty());
    // Stays 0 although the source holds 5, unlike the two copies with sources above, which carry
    // linkValue2 over.
    EXPECT_EQ(Links(target).linkValue2, 0);
    EXPECT_EQ(Links(target).changed, 0);
    EXPECT_TRUE(dynamic_cast<vis::MUID&>(*target).PeekUID().IsNull());
    Detach({source});
}

} // namespace
