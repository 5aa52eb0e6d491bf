// Divazoz Odire parameter sets as persistent properties: made from their type names by
// whichever creator answers, written back byte for byte, cloned deeply, compared and
// assigned only within their class, deleted marks kept, and undone to the values they had.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/files/MFileMemory.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "slicing/formats/properties/CLProperties.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "../../properties/tests/PropertiesXmlSupport.h"

namespace {

using IndexedScanning = IndexedProperties<MCLScanningParameters>;
using IndexedPost = IndexedProperties<MCLPostProcessParameters>;

// Pairs a stored type name with the dynamic class that creating it must yield, so that a creator
// answering with the wrong template instance is caught and not only a missing one.
struct Kind {
    const wchar_t* name;
    const std::type_info& type;
};

// The names do not follow the class names: CLPlatformProcessParameters stands for the post-process
// class and CLComponentProcessParameters for the scanning class. Since stored data carries the
// names, the pairing must not be changed to look more regular.
const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {L"CLParameters", typeid(PersistentProperty<MCLParameters>)},
        {L"CLPlatformParameters", typeid(PersistentProperty<MCLPlatformParameters>)},
        {L"CLPlatformProcessParameters", typeid(PersistentProperty<MCLPostProcessParameters>)},
        {L"CLBuildParameters", typeid(PersistentProperty<MCLBuildParameters>)},
        {L"CLComponentProcessParameters", typeid(PersistentProperty<MCLScanningParameters>)},
        {L"IndexedCLComponentProcessParameters", typeid(PersistentProperty<IndexedScanning>)},
        {L"IndexedCLComponentPostProcessParameters", typeid(PersistentProperty<IndexedPost>)},
    };
    return kinds;
}

// CreateProperty takes nothing but a name, so its answer depends on which creator objects are
// alive at that moment. Each pass sets up a different mix of them and asks for all seven names.
TEST(CLProperties, EachNameIsMadeByWhicheverCreatorAnswersIt)
{
    // The combined creator alone, the single ones alone, and both registered in either order.
    for (int order = 0; order < 4; ++order) {
        SCOPED_TRACE(order);
        // These owners are declared inside the loop so that the creators of one pass are destroyed
        // before the next begins. Declared outside, the combined creator of order 0 would still
        // answer in order 1, where four names must stay unknown.
        std::unique_ptr<DivazozOdirePropertyCreators> both;
        std::unique_ptr<PersistentPropertySaxHandlerDivazozOdire> all;
        std::unique_ptr<IPersistentPropertyCreator> p, s, i;
        // Covers three of the seven names only; the pass that relies on these creators alone
        // therefore expects null for the rest.
        const auto singles = [&] {
            p = MakeCreatorOf<MCLParameters>();
            s = MakeCreatorOf<MCLScanningParameters>();
            i = MakeCreatorOf<IndexedScanning>();
        };
        if (order == 0)
            all = std::make_unique<PersistentPropertySaxHandlerDivazozOdire>();
        else if (order == 1)
            singles();
        else if (order == 2)
            both = std::make_unique<DivazozOdirePropertyCreators>();
        else {
            singles();
            all = std::make_unique<PersistentPropertySaxHandlerDivazozOdire>();
        }
        for (const Kind& k : Kinds()) {
            const std::unique_ptr<IPersistentProperty> made = CreateProperty(k.name);
            // Must list the same three names as the classes in the singles lambda; adding a
            // creator there without a name here makes order 1 fail.
            const bool single = std::wstring(k.name) == L"CLParameters" ||
                                std::wstring(k.name) == L"CLComponentProcessParameters" ||
                                std::wstring(k.name) == L"IndexedCLComponentProcessParameters";
            if (order == 1 && !single) {
                EXPECT_EQ(made, nullptr) << hvn::win::WideToUtf8(k.name);
                continue;
            }
            ASSERT_NE(made, nullptr) << hvn::win::WideToUtf8(k.name);
            // Applied to a reference of polymorphic type, typeid gives the class of the object
            // itself, so the comparison sees the concrete property and not the interface.
            const auto& madeProperty = *made;
            EXPECT_EQ(typeid(madeProperty), k.type);
            EXPECT_EQ(made->GetTypeName(), k.name);
            EXPECT_FALSE(made->IsDeleted());
        }
        EXPECT_EQ(CreateProperty(L"clparameters"), nullptr) << "names are exact";
    }
    EXPECT_EQ(CreateProperty(L"CLParameters"), nullptr) << "gone with the creators";
}

// Holds the combined creator as a member, so it lives from before the test body until after it and
// every property name met while reading can be turned into an object.
class CLPropertiesXml : public ::testing::Test {
protected:
    // Write and Read are both handed this one file name. A test that needs an earlier state has to
    // keep the returned XML string and not count on the file.
    std::string Path() const { return m_dir.File("p.xml"); }

    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns a string; a failed write is reported and the test goes on.
    std::string Write(const PersistentProperties& set)
    {
        bool written = false;
        const std::string xml = propertiestest::WritePropertiesXml(set, Path(), false, written);
        EXPECT_TRUE(written);
        return xml;
    }
    PersistentProperties Read(const std::string& xml) { return propertiestest::ReadPropertiesXml(xml, Path()); }

    DivazozOdirePropertyCreators creators;
    testsupport::TempFolder m_dir{"cl-properties-"};
};

// Five entries shared by the XML and the undo tests, covering plain values, nested sets, an
// indexed list, named sets and a deleted mark. Tests rely on the exact contents: two post sets,
// the angle 30 and the speed 900 under Fine.
PersistentProperties Sample()
{
    MCLBuildParameters build;
    build.LaserPower = 275;
    build.LaserFocus = 0.125;
    build.LaserJumpDelayMax = 1234;
    MCLPlatformParameters platform;
    // The angle brackets and the ampersand have a meaning of their own in XML and the accented
    // letter lies outside ASCII, so this value survives only if escaping and encoding match in
    // both directions.
    platform.BuildReference = L"job <7> & \u00e9";
    platform.PlatformProcessParameters.IslandParameters.IslandsOrientation = 30;
    IndexedPost post;
    post.AddSet()->SkinWidth = 111;
    post.AddSet()->HatchingParameters.HatchingEnabled = false;
    MCLParameters root;
    root.ParametersName = L"root";
    root.FindOrAddParameterSet(L"Fine").BorderProcessParameters.LaserSpeed = 900;
    root.FindOrAddPostProcessParameters(L"Coarse").BeamCompensation = 777;
    PersistentProperties set;
    set.Insert(L"build", std::make_unique<PersistentProperty<MCLBuildParameters>>(build));
    set.Insert(L"deleted", std::make_unique<PersistentProperty<MCLBuildParameters>>(MCLBuildParameters(), true));
    set.Insert(L"platform", std::make_unique<PersistentProperty<MCLPlatformParameters>>(platform));
    set.Insert(L"post", std::make_unique<PersistentProperty<IndexedPost>>(post));
    set.Insert(L"root", std::make_unique<PersistentProperty<MCLParameters>>(root));
    return set;
}

// Equality alone would not be enough here, because IsEqual leaves deleted marks out. The mark is
// therefore checked on its own, and the second Write has to repeat the first text exactly, which
// also shows differences that the comparison does not look at.
TEST_F(CLPropertiesXml, AStoredCollectionReadsBackEqualAndSavesBackByteForByte)
{
    const PersistentProperties set = Sample();
    const std::string first = Write(set);
    EXPECT_NE(first.find("CLBuildParameters"), std::string::npos);
    EXPECT_NE(first.find("<LaserPower>275</LaserPower>"), std::string::npos);
    const PersistentProperties read = Read(first);
    EXPECT_EQ(read.GetCount(), set.GetCount());
    EXPECT_TRUE(read.IsEqual(set));
    EXPECT_TRUE(read.Find(L"deleted")->IsDeleted());
    EXPECT_EQ(Write(read), first);
    // The pointer form of dynamic_cast gives null for a wrong class or a missing entry, so the
    // ASSERT below stops the test before the pointer is used.
    const auto* platform = dynamic_cast<PersistentProperty<MCLPlatformParameters>*>(read.Find(L"platform"));
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->GetValue().BuildReference, L"job <7> & \u00e9");
    const auto* post = dynamic_cast<PersistentProperty<IndexedPost>*>(read.Find(L"post"));
    ASSERT_NE(post, nullptr);
    ASSERT_EQ(post->GetValue().GetSets().size(), 2u);
    EXPECT_EQ(post->GetValue().GetSets()[0]->SkinWidth, 111);
}

// The sets of an indexed property are reached through pointers, so a clone that copied only the
// pointers would share them with its source. The widths are 0, 10 and 20; changing the middle one
// in the clone to 999 must leave 10 in the source.
TEST(CLProperties, ClonesAreDeep)
{
    IndexedPost three;
    for (int i = 0; i < 3; ++i)
        three.AddSet()->SkinWidth = 10 * i;
    PersistentProperty<IndexedPost> source(three);
    std::unique_ptr<IPersistentProperty> clone(source.Clone());
    // The reference form of dynamic_cast throws on a wrong class, which ends the test as a failure
    // without a null check.
    auto& copy = dynamic_cast<PersistentProperty<IndexedPost>&>(*clone);
    ASSERT_EQ(copy.GetValue().GetSets().size(), 3u);
    copy.GetValue().GetSets()[1]->SkinWidth = 999;
    EXPECT_EQ(source.GetValue().GetSets()[1]->SkinWidth, 10);
    EXPECT_FALSE(source.IsEqual(copy));
    // Putting the old number back makes both equal again although the sets are separate objects,
    // so the comparison follows the pointers to the values.
    copy.GetValue().GetSets()[1]->SkinWidth = 10;
    EXPECT_TRUE(source.IsEqual(copy));
}

TEST(CLProperties, ValuesCompareByFieldAndAcrossClassesNever)
{
    PersistentProperty<MCLPlatformParameters> a, b;
    a.GetValue().BuildReference = L"ref";
    // Built in two steps so that the two strings have separate storage; equality can then come
    // only from comparing the characters.
    std::wstring separately = L"re";
    separately += L"f";
    b.GetValue().BuildReference = separately;
    EXPECT_TRUE(a.IsEqual(b));
    b.GetValue().QuadrantParameters.QuadrantSizeX += 1;
    EXPECT_FALSE(a.IsEqual(b)) << "nested sets count";

    // The island transform follows the angle; it is no field of its own.
    PersistentProperty<MCLPostProcessParameters> p, q;
    q.GetValue().IslandParameters.Orientation.SetTranslation(MMPoint3d<double>(1, 2, 3));
    EXPECT_TRUE(p.IsEqual(q));

    PersistentProperty<MCLParameters> root, other;
    // First only one side has the named set, then both do. The map of sets thus takes part in the
    // comparison, and two sets added separately under the same name count as equal.
    other.GetValue().FindOrAddParameterSet(L"A");
    EXPECT_FALSE(root.IsEqual(other));
    root.GetValue().FindOrAddParameterSet(L"A");
    EXPECT_TRUE(root.IsEqual(other));

    PersistentProperty<MCLParameters> parameters;
    PersistentProperty<MCLBuildParameters> build;
    build.GetValue().LaserPower = 5;
    // Asked both ways round, since each side runs its own class's comparison and either could
    // wrongly accept a stranger.
    EXPECT_FALSE(parameters.IsEqual(build));
    EXPECT_FALSE(build.IsEqual(parameters));
    build.Assign(parameters);
    EXPECT_EQ(build.GetValue().LaserPower, 5) << "another class changes nothing";
    // This property was never changed, so it must still equal a freshly made one after the refused
    // assignment.
    parameters.Assign(build);
    EXPECT_TRUE(parameters.IsEqual(PersistentProperty<MCLParameters>()));
}

TEST(CLProperties, DeletedMarksAreClonedAndAssigned)
{
    PersistentProperty<MCLBuildParameters> deleted(MCLBuildParameters(), true);
    deleted.GetValue().LaserSpeed = 42;
    std::unique_ptr<IPersistentProperty> clone(deleted.Clone());
    EXPECT_TRUE(clone->IsDeleted());
    PersistentProperty<MCLBuildParameters> other;
    other.Assign(deleted);
    EXPECT_TRUE(other.IsDeleted());
    EXPECT_EQ(other.GetValue().LaserSpeed, 42);
    // The right side carries the same values but is built with the mark off, while other has it
    // on, so the mark is the only difference between them.
    EXPECT_TRUE(other.IsEqual(PersistentProperty<MCLBuildParameters>(deleted.GetValue(), false)))
        << "deleted marks are not compared";
}

// Gives the undo record of a collection as plain bytes. They are copied into the vector before
// CLOSE, so the result does not depend on the file's buffer afterwards.
std::vector<unsigned char> Snapshot(const PersistentProperties& set)
{
    MFileMemory f;
    EXPECT_TRUE(f.OPEN_WRITE(4096, nullptr));
    EXPECT_TRUE(set.SaveUndo(f));
    std::vector<unsigned char> bytes(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    f.CLOSE();
    return bytes;
}

// Takes the bytes by value: the memory file reads from a writable buffer that no caller shares and
// that lives until LoadUndo has returned.
bool Restore(PersistentProperties& set, std::vector<unsigned char> bytes)
{
    MFileMemory f;
    EXPECT_TRUE(f.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    return set.LoadUndo(f);
}

// The target collection starts empty, so whatever it holds afterwards came out of the record. The
// creators stay in scope for the whole test, cut records included.
TEST(CLProperties, UndoRestoresTheValuesNotTheDefaults)
{
    DivazozOdirePropertyCreators creators;
    const PersistentProperties set = Sample();
    const std::vector<unsigned char> bytes = Snapshot(set);
    PersistentProperties restored;
    ASSERT_TRUE(Restore(restored, bytes));
    EXPECT_TRUE(restored.IsEqual(set));
    const auto* root = dynamic_cast<PersistentProperty<MCLParameters>*>(restored.Find(L"root"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetValue().ParameterSets.at(L"Fine").BorderProcessParameters.LaserSpeed, 900);
    const auto* platform = dynamic_cast<PersistentProperty<MCLPlatformParameters>*>(restored.Find(L"platform"));
    ASSERT_NE(platform, nullptr);
    // The derived transform follows the restored angle.
    MCLIslandParameters turned;
    // Rebuilds the transform from the angle that Sample stores, 30, and compares one matrix
    // element with the restored one. A restore that brought back the angle but left the transform
    // alone would differ here.
    turned.IslandsOrientation = 30;
    turned.UpdateOrientation();
    EXPECT_EQ(platform->GetValue().PlatformProcessParameters.IslandParameters.Orientation.matrix[1],
              turned.Orientation.matrix[1]);

    // A record cut short anywhere restores nothing wrong: never a longer list.
    for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t(9)}) {
        SCOPED_TRACE(cut);
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        PersistentProperties target;
        // The result is ignored on purpose, as only the contents matter: an entry that did get
        // through may hold at most the two sets of the original, and an empty target passes as
        // well.
        Restore(target, part);
        for (const auto& [name, property] : target.GetEntries())
            if (const auto* p = dynamic_cast<PersistentProperty<IndexedPost>*>(property.get()))
                EXPECT_LE(p->GetValue().GetSets().size(), 2u);
    }
}

} // namespace
