/*
 * Exercises scenes, the manager that numbers and merges them, and properties that hold one value
 * per scene identifier plus a default. Managers and properties are not passed to each other: they
 * meet through process-wide state, the current manager and the property registry, so the lifetimes
 * and the order of declarations in a test matter. The persistence tests write a file through a
 * manager, parse it with a second one and compare the result by runtime identifiers, which may
 * differ from those in the file. Reading ends with InitAfterLoading, once the whole file has been
 * parsed.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/exchange/MScene.h"
#include "model/exchange/MSceneManager.h"
#include "model/exchange/MSceneProperty.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

constexpr uint32_t kDefault = MScene::kDefaultSceneId;

// Reads "Scene" elements the way the project reader does: a new scene per element, the
// reserved identifier once the label is known.
class ReadingManager : public MSceneManager {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag != L"Scene")
            return false;
        // The label is still unknown when the element opens, so the scene starts with an empty one
        // and an ordinary identifier; HandleEndTag corrects the identifier later.
        reader.PushTagHandler(CreateScene(L""));
        return true;
    }
    void HandleEndTag(const std::wstring& tag) override
    {
        // The element that just closed belongs to the scene created last, hence back(). Only now
        // has its label been read, so this is the first moment a default scene can be recognised
        // and given the identifier that the tests compare with kDefault.
        if (tag == L"Scene" && Scenes.back()->Label == L"Default")
            Scenes.back()->SetID(-1);
    }
};

// The project root: "Scenes" to the manager, other elements to the named properties.
struct Root : ISAXPersist {
    // Must be set before the root is used for reading: the "Scenes" tag pushes this pointer, and
    // the fixture's Read calls through it without a null test.
    MSceneManager* manager = nullptr;
    std::map<std::wstring, ISAXPersist*> properties;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"Scenes") {
            reader.PushTagHandler(manager);
            return true;
        }
        // A tag with no registered property returns false, so a test has to name each property it
        // wants filled.
        const auto it = properties.find(tag);
        if (it == properties.end())
            return false;
        reader.PushTagHandler(it->second);
        return true;
    }
};

class ScenePersistence : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        m_file = m_folder.File("s.xml");
    }

    std::wstring Path() const { return hvn::win::Utf8ToWide(m_file); }
    std::string Text() const
    {
        std::ifstream in(m_file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Runs the body between opening and closing the writer. It returns void because the ASSERT
    // macros need that; a failed ASSERT leaves only this function, and the calling test carries
    // on.
    template <class Body>
    void Write(Body body)
    {
        MSAXWriter w;
        w.SetXMLEncoding(XML_ENCODING_UTF8);
        ASSERT_TRUE(w.OpenXMLBase64(Path().c_str()));
        body(w);
        ASSERT_TRUE(w.Close());
    }
    // Writes the markup as given, which lets a test use repeated, incomplete or unreadable
    // elements.
    void WriteRaw(const std::string& body)
    {
        std::ofstream out(m_file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProjectFile>" << body << "</ProjectFile>";
    }
    void Read(Root& root)
    {
        MSAXReader reader;
        reader.Parse(Path().c_str(), &root);
        // Follows the complete parse because merging scenes with the same reserved label needs all
        // scenes and all property entries to be present.
        root.manager->InitAfterLoading();
    }

    testsupport::TempFolder m_folder{"scene-"};
    std::string m_file;
};

} // namespace

TEST(Scene, Construction)
{
    const MScene scene(L"Front");
    EXPECT_EQ(scene.Label, L"Front");
    EXPECT_EQ(scene.LightAmbient, MColor(1, 0, 0, -1));
    EXPECT_EQ(scene.LightDiffuse, MColor(1, 0, 0, -1));
    EXPECT_EQ(scene.LightSpecular, MColor(1, 0, 0, -1));
    // The system's window colour is white.
    EXPECT_EQ(scene.ColorBackground, MColor(1, 1, 1, -1));
    EXPECT_EQ(scene.LockFlags, 0u);
    EXPECT_TRUE(scene.ObjectsVisibleByDefault);
    EXPECT_TRUE(scene.IsPersistent());
    // Box holds a minimum and a maximum for each axis in turn. A minimum of FLT_MAX above a
    // maximum of -FLT_MAX marks the box as unset, and such a box can be widened by any real point.
    EXPECT_EQ(scene.Box[0], FLT_MAX);
    EXPECT_EQ(scene.Box[1], -FLT_MAX);
}

TEST(Scene, EnsureValidBoxWidensOnlyAnUnsetBox)
{
    MScene unset(L"a");
    // In the unset box each minimum exceeds its maximum, so all three axes are expected to become
    // -10 to 10.
    unset.EnsureValidBox();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(unset.Box[2 * axis], -10.0f);
        EXPECT_EQ(unset.Box[2 * axis + 1], 10.0f);
    }
    MScene valid(L"b");
    const float box[6] = {-1, 2, 0, 0, 3, 4}; // a flat box is valid
    std::copy(box, box + 6, valid.Box);
    valid.EnsureValidBox();
    EXPECT_TRUE(std::equal(box, box + 6, valid.Box));
    MScene oneAxis(L"c");
    std::copy(box, box + 6, oneAxis.Box);
    oneAxis.Box[5] = 2; // z inverted: every axis reset
    oneAxis.EnsureValidBox();
    EXPECT_EQ(oneAxis.Box[0], -10.0f);
    EXPECT_EQ(oneAxis.Box[5], 10.0f);
}

TEST(SceneManager, IdentifiersAndDefaultScene)
{
    MSceneManager manager;
    // Constructing a manager is enough to make it the current one.
    EXPECT_EQ(MSceneManager::GetCurrent(), &manager);
    EXPECT_EQ(manager.CreateScene(L"A")->SceneId, 1u);
    // The reserved label takes the reserved identifier and uses up no ordinary number: "A" gets 1,
    // "Default" gets kDefault and "B" still gets 2.
    EXPECT_EQ(manager.CreateScene(L"Default")->SceneId, kDefault);
    EXPECT_EQ(manager.CreateScene(L"B")->SceneId, 2u);
    // A default scene exists already, so this call must find it and add nothing; the count below
    // stays at 3.
    manager.EnsureDefaultScene();
    ASSERT_NE(manager.GetDefaultScene(), nullptr);
    EXPECT_EQ(manager.GetDefaultScene(), manager.FindSceneByLabel(L"Default"));
    EXPECT_EQ(manager.GetScenes().size(), 3u);
    EXPECT_TRUE(manager.IsReservedName(L"Default"));
    EXPECT_TRUE(manager.IsReservedName(L"3DView"));
    // Reserved names are compared with regard to case.
    EXPECT_FALSE(manager.IsReservedName(L"default"));

    // Removal succeeds once per identifier. The scene then can't be found by its number, but it is
    // listed among the removed scenes.
    EXPECT_TRUE(manager.RemoveScene(1));
    EXPECT_FALSE(manager.RemoveScene(1));
    EXPECT_EQ(manager.GetRemovedScenes().size(), 1u);
    EXPECT_EQ(manager.FindSceneByID(1), nullptr);

    // Starting without scenes covers the other branch, in which EnsureDefaultScene has to create
    // one.
    MSceneManager empty;
    empty.EnsureDefaultScene();
    ASSERT_NE(empty.GetDefaultScene(), nullptr);
    EXPECT_EQ(empty.GetDefaultScene()->SceneId, kDefault);
}

TEST(SceneManager, CurrentManagerGoesWithIt)
{
    {
        MSceneManager manager;
        EXPECT_EQ(MSceneManager::GetCurrent(), &manager);
    }
    // The destructor clears the current pointer, so no dangling manager is left for code that asks
    // for it afterwards.
    EXPECT_EQ(MSceneManager::GetCurrent(), nullptr);
}

TEST(SceneManager, MakeLabelsUniqueNumbersLaterNamesakes)
{
    struct Case {
        std::vector<std::wstring> labels;
        std::vector<std::wstring> unique;
    };
    // A label is compared with those before it and takes the first free number. In the second case
    // "Part (1)" is taken, so the repeated "Part" becomes "Part (2)". In the third, the second "A"
    // becomes "A (1)" although a later scene bears that label; that later scene then collides and
    // turns into "A (1) (1)", and the last "A" gets "A (2)".
    const Case cases[] = {
        {{L"Part", L"Part", L"Part"}, {L"Part", L"Part (1)", L"Part (2)"}},
        {{L"Part (1)", L"Part", L"Part"}, {L"Part (1)", L"Part", L"Part (2)"}},
        {{L"A", L"A", L"A (1)", L"B", L"A"}, {L"A", L"A (1)", L"A (1) (1)", L"B", L"A (2)"}},
    };
    for (const Case& c : cases) {
        MSceneManager manager;
        for (const std::wstring& label : c.labels)
            manager.CreateScene(label);
        manager.MakeLabelsUnique();
        ASSERT_EQ(manager.GetScenes().size(), c.unique.size());
        for (size_t i = 0; i < c.unique.size(); ++i)
            EXPECT_EQ(manager.GetScenes()[i]->Label, c.unique[i]) << i;
    }
}

TEST(SceneManager, DuplicateReservedScenesMerge)
{
    MSceneManager manager;
    MScene* first = manager.CreateScene(L"3DView");   // 1
    manager.CreateScene(L"Part");                      // 2
    MScene* second = manager.CreateScene(L"3DView");  // 3
    manager.CreateScene(L"Part");                      // 4: not reserved, stays
    // The three properties cover the ways two merging scenes can hold values: an entry for both,
    // for the later scene alone, and for the earlier scene alone.
    MSceneProperty<int32_t> both(0), onlySecond(0), onlyFirst(0);
    both.SetValue(1, 10);
    both.SetValue(3, 30);
    onlySecond.SetValue(3, 33);
    onlyFirst.SetValue(1, 11);
    ASSERT_NE(second, nullptr);

    // Scene 3 merges into scene 1, and its values move along. In "both" the later 30 replaces 10
    // and the entry for 3 disappears; "onlySecond" carries 33 over to 1; "onlyFirst" has nothing
    // to move and keeps 11. The two "Part" scenes stay apart because their label isn't reserved.
    manager.InitAfterLoading();
    ASSERT_EQ(manager.GetScenes().size(), 3u);
    EXPECT_EQ(manager.GetScenes()[0].get(), first);
    EXPECT_EQ(manager.GetScenes()[1]->SceneId, 2u);
    EXPECT_EQ(manager.GetScenes()[2]->SceneId, 4u);
    int32_t v = 0;
    EXPECT_TRUE(both.GetValue(1, v));
    EXPECT_EQ(v, 30);
    EXPECT_FALSE(both.GetValue(3, v));
    EXPECT_TRUE(onlySecond.GetValue(1, v));
    EXPECT_EQ(v, 33);
    EXPECT_TRUE(onlyFirst.GetValue(1, v));
    EXPECT_EQ(v, 11);
}

TEST(SceneManager, TwoDefaultScenesKeepTheDefaultValue)
{
    MSceneManager manager;
    manager.CreateScene(L"Default");
    manager.CreateScene(L"Default");
    MSceneProperty<bool> flag(true);
    // Both scenes carry the identifier kDefault, so source and target of the merge are the same
    // entry. It must survive, since a property needs its default value.
    manager.MergeDuplicateScenes();
    EXPECT_EQ(manager.GetScenes().size(), 1u);
    bool value = false;
    EXPECT_TRUE(flag.GetValue(kDefault, value));
    EXPECT_TRUE(value);
}

TEST(SceneManager, ClearResetsEveryProperty)
{
    MSceneManager manager;
    manager.CreateScene(L"A");
    MSceneProperty<uint32_t> count(7);
    count.SetValue(1, 9);
    count.SetValue(kDefault, 8);
    // Clearing drops the entries of single scenes but keeps the default entry at its present
    // value: the 8 set above remains, and the 7 from construction does not return.
    manager.Clear();
    EXPECT_TRUE(manager.GetScenes().empty());
    ASSERT_EQ(count.GetEntries().size(), 1u);
    EXPECT_EQ(count.GetEntries().at(kDefault), 8u);
}

TEST(SceneProperty, MoveCopyRemove)
{
    MSceneProperty<int32_t> p(5);
    p.SetValue(1, 10);
    // Copying fills a gap and never overwrites: 2 receives 10 from scene 1, a copy from the absent
    // 3 creates nothing, and 5 keeps its own 50.
    p.CopySceneValue(1, 2);
    p.CopySceneValue(3, 4); // no source
    p.SetValue(5, 50);
    p.CopySceneValue(1, 5); // target has its own
    EXPECT_EQ(p.GetEntries(), (std::map<uint32_t, int32_t>{{1, 10}, {2, 10}, {5, 50}, {kDefault, 5}}));
    // Moving does overwrite, unlike copying: 1 changes from 10 to 50 and the entry for 5 is gone.
    // A move from the absent 7 leaves the 10 at scene 2 as it was.
    p.MoveSceneValue(5, 1);
    p.MoveSceneValue(7, 2); // no source
    EXPECT_EQ(p.GetEntries(), (std::map<uint32_t, int32_t>{{1, 50}, {2, 10}, {kDefault, 5}}));
    p.RemoveScene(2);
    // After scene 2 is removed, the entry for scene 1 is still there; the reset drops it and
    // leaves the default entry alone.
    p.ResetToDefault();
    EXPECT_EQ(p.GetEntries(), (std::map<uint32_t, int32_t>{{kDefault, 5}}));
}

TEST(SceneProperty, RegistryFollowsLifetime)
{
    // The test compares with the size at the start, so properties that exist elsewhere don't
    // disturb it.
    const size_t before = MScenePropertyBase::GetRegistry().size();
    {
        MSceneProperty<bool> a(true);
        // A copied property must register itself too; otherwise a manager's clean-up or merge
        // would pass it by.
        MSceneProperty<bool> b(a);
        EXPECT_EQ(MScenePropertyBase::GetRegistry().size(), before + 2);
    }
    EXPECT_EQ(MScenePropertyBase::GetRegistry().size(), before);
}

TEST_F(ScenePersistence, DefaultSceneValueBecomesTheDefault)
{
    uint32_t otherWritten = 0;
    // The property is declared outside the block so that it outlives the writing manager and can
    // be filled again by the reading one.
    MSceneProperty<bool> flag(true);
    {
        MSceneManager manager;
        manager.CreateScene(L"Default");
        otherWritten = manager.CreateScene(L"Other")->SceneId;
        flag.SetValue(kDefault, false);
        flag.SetValue(otherWritten, true);
        Write([&](MSAXWriter& w) {
            manager.Write(w);
            flag.WriteEntries(L"Flag", w);
        });
    }
    ASSERT_EQ(flag.GetEntries().size(), 1u); // the manager's end reset it
    // The default still holds the false set before writing. Setting it to true makes sure that the
    // false expected at the end comes from the file.
    flag.SetValue(kDefault, true);

    ReadingManager manager;
    // This scene takes identifier 1, the number "Other" had when it was written. The entry for
    // "Other" therefore lands correctly only if its file identifier is translated to the new
    // runtime one.
    manager.CreateScene(L"Earlier"); // runtime identifiers differ from the written ones
    Root root;
    root.manager = &manager;
    root.properties[L"Flag"] = &flag;
    Read(root);

    const MScene* other = manager.FindSceneByLabel(L"Other");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->SceneId, otherWritten);
    EXPECT_EQ(manager.FindSceneByLabel(L"Default")->SceneId, kDefault);
    EXPECT_EQ(flag.GetEntries(), (std::map<uint32_t, bool>{{other->SceneId, true}, {kDefault, false}}));
}

TEST_F(ScenePersistence, SceneElementsRoundTrip)
{
    {
        MSceneManager manager;
        // The angle brackets in the label need escaping in XML, so the round trip covers that as
        // well.
        MScene* scene = manager.CreateScene(L"Front <1>");
        scene->LightAmbient = MColor(0.25f, 0.5f, 0.75f, 1);
        scene->ColorBackground = MColor(0, 0, 0, -1);
        scene->LockFlags = MScene::LockCameraRotation | MScene::LockCameraZoom;
        scene->ObjectsVisibleByDefault = false;
        Write([&](MSAXWriter& w) { EXPECT_TRUE(manager.Write(w)); });
    }
    const std::string xml = Text();
    EXPECT_NE(xml.find("<LightAmbient>0.25 0.5 0.75 1</LightAmbient>"), std::string::npos) << xml;
    // A lock that isn't set is written out as false instead of being left out.
    EXPECT_NE(xml.find("<LockCameraPanning>false</LockCameraPanning>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<LockCameraZoom>true</LockCameraZoom>"), std::string::npos) << xml;
    // The identifier precedes the label within the element.
    EXPECT_LT(xml.find("<id>"), xml.find("<Label>"));

    ReadingManager manager;
    Root root;
    root.manager = &manager;
    Read(root);
    ASSERT_EQ(manager.GetScenes().size(), 1u);
    const MScene& scene = *manager.GetScenes()[0];
    EXPECT_EQ(scene.Label, L"Front <1>");
    EXPECT_EQ(scene.SceneId, 1u); // the file's "id" is not the runtime identifier
    EXPECT_EQ(scene.LightAmbient, MColor(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(scene.LightDiffuse, MColor(1, 0, 0, -1));
    EXPECT_EQ(scene.ColorBackground, MColor(0, 0, 0, -1));
    EXPECT_EQ(scene.LockFlags, uint32_t(MScene::LockCameraRotation | MScene::LockCameraZoom));
    EXPECT_FALSE(scene.ObjectsVisibleByDefault);
}

TEST_F(ScenePersistence, LockBitsOnlySetAndUnreadableColoursStayUnset)
{
    WriteRaw("<Scenes><Scene><id>3</id><Label>S</Label>"
             "<LockCameraPanning>true</LockCameraPanning><LockCameraPanning>false</LockCameraPanning>"
             "<LightDiffuse>blue</LightDiffuse><LightSpecular>4278190335</LightSpecular>"
             "</Scene></Scenes>");
    ReadingManager manager;
    Root root;
    root.manager = &manager;
    Read(root);
    ASSERT_EQ(manager.GetScenes().size(), 1u);
    const MScene& scene = *manager.GetScenes()[0];
    // A true sets the lock bit and the false that follows doesn't clear it, so a repeated element
    // can only add locks.
    EXPECT_EQ(scene.LockFlags, uint32_t(MScene::LockCameraPanning));
    // Text that isn't a colour gives -1 in all four components; the colour from the constructor is
    // not kept.
    EXPECT_EQ(scene.LightDiffuse, MColor(-1, -1, -1, -1));
    // A single decimal number is read as a packed colour. 4278190335 is 0xFF0000FF: the two outer
    // bytes of 255 give red and alpha 1, the two inner bytes give green and blue 0.
    EXPECT_EQ(scene.LightSpecular, MColor(1, 0, 0, 1));
}

TEST_F(ScenePersistence, OnlyPersistentScenesAndTheDefaultSceneWriteEntries)
{
    struct Hidden : MScene {
        using MScene::MScene;
        bool IsPersistent() const override { return false; }
    };
    struct HidingManager : MSceneManager {
        // CreateScene obtains its object from this virtual method, so overriding it is enough to
        // bring a scene of another class under the manager.
        std::unique_ptr<MScene> NewScene(const std::wstring& label) override
        {
            if (label == L"Hidden")
                return std::make_unique<Hidden>(label);
            return MSceneManager::NewScene(label);
        }
    };
    HidingManager manager;
    const uint32_t shown = manager.CreateScene(L"Shown")->SceneId;
    const uint32_t hidden = manager.CreateScene(L"Hidden")->SceneId;
    // Of these entries only the one for "Shown" may reach the file. Hidden is not persistent, 99
    // names no scene, and the default entry has no default scene to belong to yet.
    MSceneProperty<int32_t> value(4);
    value.SetValue(shown, 1);
    value.SetValue(hidden, 2);
    value.SetValue(99, 3); // no such scene
    MSceneProperty<int32_t> onlyDefault(4);
    Write([&](MSAXWriter& w) {
        manager.Write(w);
        value.WriteEntries(L"Value1", w);
        onlyDefault.WriteEntries(L"Value2", w);
    });
    std::string xml = Text();
    EXPECT_NE(xml.find("<Value1><SceneEntry><SceneID>1</SceneID><Value>1</Value></SceneEntry></Value1>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("<Label>Hidden</Label>"), std::string::npos) << xml;
    // With nothing to write, the property still produces its element; either spelling of an empty
    // element is accepted.
    EXPECT_TRUE(xml.find("<Value2></Value2>") != std::string::npos || xml.find("<Value2/>") != std::string::npos)
        << xml;

    manager.CreateScene(L"Default");
    Write([&](MSAXWriter& w) {
        manager.Write(w);
        onlyDefault.WriteEntries(L"Value3", w);
    });
    xml = Text();
    // The file has its own numbering. "Shown" is 1, "Hidden" is skipped, and "Default" is written
    // as 2 although its runtime identifier is kDefault.
    EXPECT_NE(xml.find("<Value3><SceneEntry><SceneID>2</SceneID><Value>4</Value></SceneEntry></Value3>"),
              std::string::npos)
        << xml;
}

TEST_F(ScenePersistence, MaterialAndPointValues)
{
    MSceneProperty<MMaterial> material{MMaterial()};
    MSceneProperty<MMPoint3d<double>> point(MMPoint3d<double>(1, 2, 3));
    {
        MSceneManager manager;
        manager.CreateScene(L"Default");
        MMaterial m;
        m.SetDiffuse(0.5f, 0.25f, 1.0f, 1.0f);
        m.SetSpecular(0.1f, 0.2f, 0.3f, 1.0f, 12.5f);
        material.SetValue(kDefault, m);
        // The three numbers need the full precision of double; the comparison at the end is exact.
        point.SetValue(kDefault, MMPoint3d<double>(0.1, -2.5, 1e-9));
        Write([&](MSAXWriter& w) {
            manager.Write(w);
            material.WriteEntries(L"Mat", w);
            point.WriteEntries(L"Pt", w);
        });
    }
    const std::string xml = Text();
    // Ambient was never set on this material. The text is 127/255, rounded to six digits.
    EXPECT_NE(xml.find("<Ambient>0.498039 0.498039 0.498039 1</Ambient>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Shininess>12.500000</Shininess>"), std::string::npos) << xml;

    ReadingManager manager;
    Root root;
    root.manager = &manager;
    root.properties[L"Mat"] = &material;
    root.properties[L"Pt"] = &point;
    Read(root);
    MMaterial back;
    ASSERT_TRUE(material.GetValue(kDefault, back));
    float r, g, b, a, shininess;
    back.GetDiffuse(r, g, b, a);
    // Components are kept in steps of 1/255 and cut off, not rounded: 0.5 * 255 = 127.5 becomes
    // 127, 0.25 * 255 = 63.75 becomes 63, and for the specular red 0.1 * 255 = 25.5 becomes 25.
    EXPECT_FLOAT_EQ(r, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(g, 63.0f / 255.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    back.GetSpecular(r, g, b, a, shininess);
    EXPECT_FLOAT_EQ(r, 25.0f / 255.0f);
    EXPECT_FLOAT_EQ(shininess, 12.5f); // "Shininess" follows "Specular"
    MMPoint3d<double> p;
    ASSERT_TRUE(point.GetValue(kDefault, p));
    EXPECT_EQ(p, MMPoint3d<double>(0.1, -2.5, 1e-9));
}

TEST_F(ScenePersistence, HostileEntriesAreIgnoredSafely)
{
    // A "Value" without "SceneID", an unresolved "SceneID", a "SceneID" whose "Value" is
    // missing followed by another property's "Value", and a specular without shininess.
    WriteRaw("<Scenes><Scene><id>5</id><Label>S</Label></Scene></Scenes>"
             "<A><SceneEntry><Value>7</Value></SceneEntry>"
             "<SceneEntry><SceneID>77</SceneID><Value>8</Value></SceneEntry>"
             "<SceneEntry><SceneID>5</SceneID></SceneEntry></A>"
             "<B><SceneEntry><Value>9</Value></SceneEntry>"
             "<SceneEntry><SceneID>x</SceneID><Value>10</Value></SceneEntry></B>"
             "<M><SceneEntry><SceneID>5</SceneID><Material><Specular></Specular></Material></SceneEntry></M>");
    ReadingManager manager;
    MSceneProperty<int32_t> a(1), b(2);
    MSceneProperty<MMaterial> m{MMaterial()};
    Root root;
    root.manager = &manager;
    root.properties = {{L"A", &a}, {L"B", &b}, {L"M", &m}};
    Read(root);
    const uint32_t s = manager.FindSceneByLabel(L"S")->SceneId;
    // The 7 has no scene and the 8 names an unknown one, so both are dropped. The entry for file
    // identifier 5 lacks a value and ends up as 0 under the runtime identifier of "S", not as the
    // default 1. The 9 in the next property must not slip into it.
    EXPECT_EQ(a.GetEntries(), (std::map<uint32_t, int32_t>{{s, 0}, {kDefault, 1}}));
    // Neither entry has a usable scene: the first has no identifier and "x" is not a number. Only
    // the default is left.
    EXPECT_EQ(b.GetEntries(), (std::map<uint32_t, int32_t>{{kDefault, 2}}));
    MMaterial material;
    ASSERT_TRUE(m.GetValue(s, material));
    float r, g, bl, al, shininess;
    material.GetSpecular(r, g, bl, al, shininess);
    EXPECT_EQ(r, 0.0f);
    // The empty "Specular" gives a red of 0, while a missing "Shininess" results in 30.
    EXPECT_EQ(shininess, 30.0f);
}
