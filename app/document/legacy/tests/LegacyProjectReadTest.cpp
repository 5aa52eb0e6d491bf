/*
 * Writes small project files, reads them through the Old readers and checks what ends up in the
 * model. Most cases call Read, whose root reader is gone on return, so they look at the shared
 * part header, platform and scene managers, measure database and preferences. Cases that need a
 * result held by the reader itself keep their own CorvanSAXProjectFile alive. Element numbers in a
 * file link objects to each other, and many cases check what happens when such a number names
 * nothing, is repeated or comes in an unusual order. Other cases use single pieces directly:
 * placement chains, the quick scan of a file's contents, and progress counting.
 */
#include <gtest/gtest.h>

#include "common/progress/MProgress.h"
#include "document/project/ProjectDatabaseSax.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "document/legacy/model/LegacyFeatures.h"
#include "document/legacy/model/LegacyMeasurements.h"
#include "document/legacy/readers/LegacyObjectReaders.h"
#include "document/legacy/model/LegacyPlatforms.h"
#include "document/legacy/model/LegacySceneParameters.h"
#include "document/legacy/model/LegacyTransforms.h"
#include "document/legacy/model/LegacyUserCoordinateSystems.h"
#include "document/legacy/tests/LegacyReadSupport.h"
#include "support/MSupport.h"
#include "model/exchange/MSaxReferences.h"
#include "model/scene/core/IPreferences.h"
#include "xmlpersist/MSAXWriter.h"

using namespace legacyread;

namespace {

// Sixteen numbers row by row, so a translation stands at positions 3, 7 and 11.
const std::string kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

bool Read(const std::wstring& path, bool import = false, bool databaseFlag = false,
          PartSelection* selection = nullptr)
{
    // The root lives just for this call. A case that wants to look at root.database afterwards has
    // to create the root itself.
    Old::CorvanSAXProjectFile root(selection);
    return root.Read(path, import, databaseFlag);
}

// Holds the transforms and the part readers of a file while their placements are asked.
struct PlacementRoot : ISAXPersist {
    Old::CorvanSAXTransforms transforms;
    std::vector<Old::CorvanSAXStl*> readers;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"Transforms") {
            reader.PushTagHandler(&transforms);
            return true;
        }
        if (tag == L"Stl") {
            // The part goes into the shared header, and its reader is also remembered here because
            // it holds the number of the part's coordinate system.
            auto* data = new Old::STL_DATA();
            Old::GetPartDataHeader().AddPartData(data);
            readers.push_back(new Old::CorvanSAXStl(data, &transforms, &Old::GetLegacySceneManager()));
            reader.PushTagHandlerHelper(readers.back());
            return true;
        }
        return true;
    }
};

// The placements of the file's parts in file order, computed while the readers live.
std::vector<MMTransformMatrix> Placements(LegacyFiles& files, const std::string& body)
{
    PlacementRoot root;
    MSAXReader reader;
    reader.Parse(files.File(body).c_str(), &root);
    std::vector<MMTransformMatrix> out;
    // Asked after the whole file has been parsed, so a part standing before "Transforms" is also
    // computed with the systems read later.
    for (Old::CorvanSAXStl* r : root.readers)
        out.push_back(root.transforms.ComputePlacement(r->GetCoordinateSystem()));
    return out;
}

// A zero for to leaves the "To" element out, which makes the system the end of its chain.
std::string System(int id, int to, const std::string& matrix)
{
    return "<CoordinateSystem><id>" + std::to_string(id) + "</id>" + (to ? "<To>" + std::to_string(to) + "</To>" : "") +
           "<TransformMatrix>" + matrix + "</TransformMatrix></CoordinateSystem>";
}

} // namespace

TEST(LegacyRoot, PreviewsSkippedDatabaseRead)
{
    LegacyFiles files;
    // "Stl" elements below "Previews" and below an unknown element must not become parts. Just the
    // one below "Database" counts, and its label loses the extension.
    const std::wstring path =
        files.File("<Previews><Preview><Stl><Label>hidden</Label></Stl></Preview></Previews><Odd><Stl/></Odd>"
                   "<Database><Objects>" + Stl(7, "Gear.STL") + "</Objects></Database>");
    EXPECT_TRUE(Read(path));
    const auto parts = PartsInHeader();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->GetName(), L"Gear");
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    // The only part takes the project's path as its file name.
    EXPECT_EQ(parts[0]->fileName, path);
    EXPECT_TRUE(parts[0]->fileNameFollowsName);
}

TEST(LegacyRoot, IncompatibleFilesRefusedWithTheirText)
{
    LegacyFiles files;
    // The last two rows differ in a single number. Version 10.5 is refused when it says that 99 is
    // needed to read it and accepted when it says 11. A row without a message expects a successful
    // read and no prompt.
    struct Row {
        MSAXProductInfo writtenBy;
        std::vector<MSAXProductInfo> readableBy;
        const wchar_t* message;
    } rows[] = {
        {{L"Elsewhere", 1, 0, 0, 0}, {}, L"This kind of file is not supported."},
        {{L"Corvan", 9, 0, 0, 0}, {}, L"The file was written with an old version of the software!"},
        {{L"Corvan", 10, 5, 0, 0}, {{L"Corvan", 99, 0, 0, 0}}, L"The file was written with a newer version of the software!"},
        {{L"Corvan", 10, 5, 0, 0}, {{L"Corvan", 11, 0, 0, 0}}, nullptr},
    };
    for (const Row& row : rows) {
        // Just supplies a path here: the writer below replaces the empty content with the encoded
        // file.
        const std::wstring path = files.File("");
        {
            MSAXWriter writer;
            ASSERT_TRUE(writer.OpenXMLBase64(path.c_str()));
            MSAXCompatibilityInfo info(MSAXSystemInfo(), row.writtenBy, MSAXApplicationInfo(),
                                       MSAXFileVersionInfo(L"Corvan", 1, 0));
            for (const MSAXProductInfo& p : row.readableBy)
                info.AddForwardCompatibleApplication(p);
            // The compatibility block comes before "Database", so a refusal is possible before any
            // content has been read.
            info.Write(writer);
            writer.WriteStartTag(L"Database");
            writer.WriteEndTag(L"Database");
            // The file has to be closed before Read opens it.
            ASSERT_TRUE(writer.Close());
        }
        // Prompts pile up over the rows, so without clearing the count of one would fail from the
        // second refused row on.
        hvn::win::Prompter::ClearLog();
        EXPECT_EQ(Read(path), row.message == nullptr) << row.writtenBy.m_major;
        const auto prompts = hvn::win::Prompter::Log();
        if (!row.message) {
            EXPECT_TRUE(prompts.empty());
            continue;
        }
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].text, row.message);
        EXPECT_EQ(prompts[0].buttons, UINT(MB_OK));
    }
}

TEST(LegacyRoot, MalformedFileReportedAndRefused)
{
    LegacyFiles files;
    // "Object", "Stl" and the outer elements are left open, so the parser fails after a complete
    // first part. The user is told once and not once per open element.
    const std::wstring path = files.File("<Database><Objects>" + Stl(1, "a") + "<Object><Stl>");
    EXPECT_FALSE(Read(path));
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
}

TEST(LegacyTransforms, PlacementsFollowTheChain)
{
    LegacyFiles files;
    // A system without "To" and with 10000 on the diagonal acts as the file's scale from its own
    // units to internal ones.
    const std::string scaling = System(1, 0, "10000 0 0 0 0 10000 0 0 0 0 10000 0 0 0 0 1");
    // A quarter turn about z with the translation 5, 6, 7, given relative to the scaling system.
    const std::string s = System(2, 1, "0 -1 0 5 1 0 0 6 0 0 1 7 0 0 0 1");
    const std::string world =
        "<World><CoordinateSystem><TransformMatrix>1 0 0 300 0 1 0 0 0 0 1 0 0 0 0 1</TransformMatrix>"
        "</CoordinateSystem></World>";
    // Besides the two regular systems, 3 points to a number that does not exist and 4 and 5 point
    // to each other. The five parts use no system, 2, 3, 4 and the unknown 42, in this order.
    const auto placements = Placements(
        files, "<Transforms><CoordinateSystems>" + scaling + s + System(3, 99, kIdentity) + System(4, 5, kIdentity) +
                   System(5, 4, "1 0 0 2 0 1 0 0 0 0 1 0 0 0 0 1") + "</CoordinateSystems>" + world +
                   "</Transforms>"
                   "<Stl/>"
                   "<Stl><CoordinateSystem>2</CoordinateSystem></Stl>"
                   "<Stl><CoordinateSystem>3</CoordinateSystem></Stl>"
                   "<Stl><CoordinateSystem>4</CoordinateSystem></Stl>"
                   "<Stl><CoordinateSystem>42</CoordinateSystem></Stl>");
    ASSERT_EQ(placements.size(), 5u);
    // No system of its own: the world alone.
    EXPECT_NEAR(placements[0].matrix[3], 300, 1e-9);
    EXPECT_NEAR(placements[0].matrix[0], 1, 1e-12);
    // Under the file's scaling system: the rotation kept, the translation in internal units.
    const double expected[16] = {0, -1, 0, 50000, 1, 0, 0, 60000, 0, 0, 1, 70000, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(placements[1].matrix[i], expected[i], 1e-6) << i;
    // "To" naming nothing ends the chain at the system: identity then unscaling.
    EXPECT_NEAR(placements[2].matrix[0], 1e-4, 1e-12);
    // A cycle ends at the first repeated system: each matrix of the loop once.
    EXPECT_NEAR(placements[3].matrix[3], 2, 1e-12);
    // A number naming no system keeps the default system under the scaling: the world.
    EXPECT_NEAR(placements[4].matrix[3], 300, 1e-9);
}

TEST(LegacyTransforms, ObjectsBeforeTransformsKeepTheirSystems)
{
    LegacyFiles files;
    const auto placements =
        Placements(files, "<Stl/><Transforms><CoordinateSystems>" + System(1, 0, kIdentity) +
                              "</CoordinateSystems></Transforms><Transforms/><Stl><CoordinateSystem>1</CoordinateSystem></Stl>");
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_TRUE(placements[0].IsIdentity() || std::abs(placements[0].matrix[0] - 1) < 1e-12);
    // The system of the first "Transforms" is still there for the reference.
    EXPECT_NEAR(placements[1].matrix[0], 1e-4, 1e-12);
}

TEST(LegacyTransforms, UserSystemsReadWithTheActiveOne)
{
    LegacyFiles files;
    // 65537 is 65536 + 1 and is expected back as 1, so what lies above the low 16 bits of a type
    // is dropped.
    const std::string ucs = "<UserCoordinateSystem><id>31</id><Name>Left</Name><Type>65537</Type><Visible>false</Visible>"
                            "<AttachedStl>7</AttachedStl></UserCoordinateSystem>"
                            "<UserCoordinateSystem><id>32</id><Name>Right</Name></UserCoordinateSystem>";
    EXPECT_TRUE(Read(files.Database("<Objects>" + Stl(7, "A") +
                                    "</Objects><Corvan><UserCoordinateSystems><Systems>" + ucs +
                                    "</Systems><UserCoordinateSystem><Name>Stray</Name></UserCoordinateSystem>"
                                    "<Active>32</Active><ShowNames>false</ShowNames></UserCoordinateSystems></Corvan>")));
    const Old::MUserCoordinateSystemData& data = Old::GetPartDataHeader().GetUserCoordinateSystemData();
    // The list holds exactly the two systems inside "Systems". The one standing beside that
    // element is ignored, and no World system stays next to those loaded.
    ASSERT_EQ(data.GetSystems().size(), 2u);
    // "Active" gives a system's number from the file, 32, which is turned into the index in the
    // list.
    EXPECT_EQ(data.currentIndex, 1);
    EXPECT_FALSE(data.showNames);
    EXPECT_EQ(data.GetSystems()[0]->name, L"Left");
    EXPECT_EQ(data.GetSystems()[0]->type, 1);
    EXPECT_EQ(data.GetSystems()[0]->visible, 0);
    EXPECT_EQ(data.GetSystems()[0]->attachedPart, PartNamed(L"A"));
    EXPECT_EQ(data.GetSystems()[1]->name, L"Right");
}

TEST(LegacyParts, LabelsLoseTheirMeshExtension)
{
    const struct {
        const wchar_t* label;
        const wchar_t* name;
    } rows[] = {{L"Gear.STL", L"Gear"}, {L"a.stl", L"a"}, {L"B.sTl", L"B"},   {L"stl", L"stl"},
                {L"x.stlx", L"x.stlx"}, {L"plain", L"plain"}, {L".stl", L""}};
    for (const auto& row : rows)
        EXPECT_EQ(Old::PartNameFromLabel(row.label), row.name) << row.label;
}

TEST(LegacyParts, StorageChoicesMapToMeshKinds)
{
    // The stored choices 0 to 3 become 1, 2, 3 and 0. Values outside that range, including
    // negative ones, all give 4.
    const int32_t kinds[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 4}, {-1, 4}};
    for (const auto& k : kinds)
        EXPECT_EQ(MapMeshStorageMode(k[0]), k[1]) << k[0];
}

TEST(LegacyParts, SupportsAreReadOntoTheMeshTheyName)
{
    LegacyFiles files;
    // "SupportedStl" carries the number of the mesh, so this support belongs to B although it
    // follows both parts.
    const std::string support =
        "<Object><Support><SupportType>3</SupportType><PlatformHeight>1234</PlatformHeight>"
        "<SupportedStl>2</SupportedStl><Surfaces/></Support></Object>";
    // Names a mesh that is not in the file. The support is dropped and the load still succeeds.
    const std::string lost = "<Object><Support><SupportedStl>9</SupportedStl></Support></Object>";
    EXPECT_TRUE(Read(files.Database("<Objects>" + Stl(1, "A") + Stl(2, "B") + support + lost + "</Objects>")));
    EXPECT_TRUE(SupportsOf(PartNamed(L"A")->GetMesh()).empty());
    const std::vector<MSupport*> supports = SupportsOf(PartNamed(L"B")->GetMesh());
    ASSERT_EQ(supports.size(), 1u);
    EXPECT_EQ(supports[0]->supportType, 3);
    EXPECT_EQ(supports[0]->platformHeight, 1234);
    EXPECT_TRUE(supports[0]->fromFile);
}

TEST(LegacyPlatforms, CopiesWithoutTheirPartAreDropped)
{
    LegacyFiles files;
    // "PartID" names the part to copy, whereas "id" numbers the copy itself. The second entry
    // names no known part and is left out, and the other three keep their order.
    const std::string platform =
        "<Object><Platform><Part><id>50</id><PartID>1</PartID><Selected>true</Selected>"
        "<Transformation>1 0 0 10 0 1 0 0 0 0 1 0 0 0 0 1</Transformation></Part>"
        "<Part><PartID>77</PartID></Part>"
        "<Part><PartID>2</PartID><Visible>false</Visible></Part>"
        "<Part><PartID>1</PartID><Transformation>1 0 0 20 0 1 0 0 0 0 1 0 0 0 0 1</Transformation></Part>"
        "</Platform></Object>";
    EXPECT_TRUE(Read(files.Database("<Objects>" + Stl(1, "A") + Stl(2, "B") + platform + "</Objects>")));
    const auto& list = Old::GetLegacyPlatformManager().GetPlatforms();
    ASSERT_EQ(list.size(), 1u);
    const auto& copies = list[0]->GetCopies();
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0]->partData->GetName(), L"A");
    EXPECT_TRUE(copies[0]->selected);
    EXPECT_EQ(copies[1]->partData->GetName(), L"B");
    EXPECT_FALSE(copies[1]->visible);
    EXPECT_EQ(copies[2]->partData->GetName(), L"A");
    // Two copies of one part share its data but keep their own placements, here with offsets of 10
    // and 20 in the file.
    EXPECT_NE(copies[0]->transform.matrix[3], copies[2]->transform.matrix[3]);
}

TEST(LegacySceneParameters, SectionsViewsAndTheNamedScene)
{
    LegacyFiles files;
    // Values here are stored per scene. Number 6 is the one the file gives to "Mine" and need not
    // be that scene's id after loading.
    auto entry = [](const std::string& tag, const std::string& value) {
        return "<" + tag + "><SceneEntry><SceneID>6</SceneID><Value>" + value + "</Value></SceneEntry></" + tag + ">";
    };
    const std::string sections = "<SceneSections><SectionParameters>"
                                 "<SectionParameter>" + entry("Enable", "true") + entry("Color", "33023") + "</SectionParameter>"
                                 "<SectionParameter>" + entry("Position", "123") + "</SectionParameter>"
                                 "</SectionParameters></SceneSections>";
    const std::string scenes = "<Scenes><Scene><id>5</id><Label>Parts</Label></Scene>"
                               "<Scene><id>6</id><Label>Mine</Label></Scene></Scenes>";
    // Kept by the case itself, because the scene named by the parameters is looked up in
    // root.database after the read.
    Old::CorvanSAXProjectFile root;
    EXPECT_TRUE(root.Read(files.Database(scenes + "<Corvan><SceneParameters>" + sections +
                                         "<SceneID>5</SceneID></SceneParameters></Corvan>"),
                          false, false));
    Old::MSceneCorvan* mine = nullptr;
    // Looks the scene up by its label, since the id it got in the model is not known beforehand.
    for (const auto& s : Old::GetLegacySceneManager().GetScenes())
        if (s->Label == L"Mine")
            mine = dynamic_cast<Old::MSceneCorvan*>(s.get());
    ASSERT_NE(mine, nullptr);
    // A loaded scene named like the scene of all parts stands for scene 1.
    ASSERT_NE(root.database.sceneParameters.scene, nullptr);
    EXPECT_EQ(root.database.sceneParameters.scene->SceneId, 1u);

    // Two records filled, keyed by the scene's own id; the others keep their defaults.
    const Old::LegacySectionProperties& p = Old::GetLegacySectionProperties();
    bool enabled = false;
    int32_t position = 0;
    uint32_t colour = 0;
    // The lookup uses the id the scene has in the model, so it also proves that the file's number
    // 6 was translated.
    EXPECT_TRUE(p.records[0].Enable.GetValue(mine->SceneId, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(p.records[0].Color.GetValue(mine->SceneId, colour));
    EXPECT_EQ(colour, 33023u);
    EXPECT_TRUE(p.records[1].Position.GetValue(mine->SceneId, position));
    EXPECT_EQ(position, 123);
    // One entry is the default alone: records that the file does not mention must not gain a value
    // for the scene.
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(p.records[i].Position.GetEntries().size(), 1u) << i;
}

TEST(LegacySceneParameters, OutOfRangeRecordsIgnoredAndValuesResetPerLoad)
{
    LegacyFiles files;
    // Builds seven records for a model that holds six. The steps are 1 to 7, and the seventh must
    // be ignored without harming the others.
    const std::string seven = [] {
        std::string s;
        for (int i = 0; i < 7; ++i)
            s += "<SectionParameter><Step><SceneEntry><SceneID>1</SceneID><Value>" + std::to_string(i + 1) +
                 "</Value></SceneEntry></Step></SectionParameter>";
        return s;
    }();
    EXPECT_TRUE(Read(files.Database("<Scenes><Scene><id>1</id><Label>Mine</Label></Scene></Scenes><Corvan>"
                                    "<SceneParameters><SceneSections><SectionParameters>" +
                                    seven + "</SectionParameters></SceneSections></SceneParameters></Corvan>")));
    const Old::LegacySectionProperties& p = Old::GetLegacySectionProperties();
    // The default and the value read from the sixth element. A seventh value stored here by
    // mistake would have to replace the sixth, so the count alone covers additions.
    EXPECT_EQ(p.records[5].Step.GetEntries().size(), 2u);
    // The next load starts from the defaults, with or without sections in its file.
    EXPECT_TRUE(Read(files.Database("")));
    for (const auto& r : p.records)
        EXPECT_EQ(r.Step.GetEntries().size(), 1u);
}

TEST(LegacyMeasurementReaders, FeaturesFindTheirParts)
{
    LegacyFiles files;
    // Two parts and one copy, number 60, of the first. The features below refer to these numbers
    // and to the label.
    const std::string objects = "<Objects>" + Stl(1, "BRACKET") + Stl(2, "Other") +
                                "<Object><Platform><Part><id>60</id><PartID>1</PartID></Part></Platform></Object></Objects>";
    // Feature 40 is matched by name, ignoring case. In 41 the number follows the name and leads to
    // Other; in 42 the name follows and leads back to BRACKET. Feature 43 gives just a number.
    const std::string features = "<Point3D><id>40</id><StlName>bracket</StlName></Point3D>"
                                 "<Point3D><id>41</id><StlName>bracket</StlName><PartID>2</PartID></Point3D>"
                                 "<Point3D><id>42</id><PartID>2</PartID><StlName>Bracket</StlName></Point3D>"
                                 "<Point3D><id>43</id><PartID>1</PartID></Point3D>";
    // A later "AnnotationDependencies" replaces an earlier one. The first would have moved feature
    // 40 to part 2, so its staying with BRACKET shows that the list was dropped. The second ties
    // feature 43 to copy 60.
    const std::string dependencies = "<Corvan><AnnotationDependencies><Feature><FeatureID>40</FeatureID><PartID>2</PartID>"
                                     "</Feature></AnnotationDependencies>"
                                     "<AnnotationDependencies><Feature><FeatureID>43</FeatureID><PartID>1</PartID>"
                                     "<VirtualCopyID>60</VirtualCopyID></Feature></AnnotationDependencies></Corvan>";
    EXPECT_TRUE(Read(files.Database(objects + "<Measurement>" + features + "</Measurement>" + dependencies)));
    Old::STL_DATA* const parts[] = {PartNamed(L"BRACKET"), PartNamed(L"Other")};
    const auto& found = Old::GetLegacyMeasureDatabase().GetFeatures();
    ASSERT_EQ(found.size(), 4u);
    // Case ignored; the later of "StlName" and "PartID" wins.
    EXPECT_EQ(found[0]->part, parts[0]);
    EXPECT_EQ(found[1]->part, parts[1]);
    EXPECT_EQ(found[2]->part, parts[0]);
    // The first dependency list was discarded; the second moves its feature onto the copy.
    const auto& copies = Old::GetLegacyPlatformManager().GetPlatforms().at(0)->GetCopies();
    EXPECT_EQ(found[3]->part, parts[0]);
    EXPECT_EQ(found[3]->copy, copies.at(0).get());
    EXPECT_EQ(found[0]->copy, nullptr);
}

TEST(LegacyMeasurementReaders, ATextsFontReadsItsOwnChildren)
{
    LegacyFiles files;
    // "Label" occurs both inside "Font" and after it. If the font did not take in its own
    // children, the text could end up as "inside".
    const std::string text = "<AnnotationText><Font><Height>-20</Height><FaceName>Serif</FaceName><Size>4.5</Size>"
                             "<Label>inside</Label></Font><Label>Note</Label></AnnotationText>";
    EXPECT_TRUE(Read(files.Database("<Measurement>" + text + "</Measurement>")));
    const auto& read = Old::GetLegacyMeasureDatabase().GetMeasurements();
    ASSERT_EQ(read.size(), 1u);
    // The list holds measurements of several kinds, so the cast also checks that the right one was
    // created.
    auto* annotation = dynamic_cast<Old::RPAnnotationText*>(read[0].get());
    ASSERT_NE(annotation, nullptr);
    ASSERT_TRUE(annotation->font);
    EXPECT_EQ(annotation->font->GetLogFont().lfHeight, -20);
    EXPECT_EQ(std::wstring(annotation->font->GetLogFont().lfFaceName), L"Serif");
    EXPECT_EQ(annotation->font->GetSize(), 4.5f);
    // The font's children stay the font's: the label is the one after it.
    EXPECT_EQ(annotation->annotation->text, L"Note");
}

TEST(LegacyKyvern, PrinterSettingsOnlyBelowCorvan)
{
    LegacyFiles files;
    // Part 1 is listed twice. The second entry changes the surface quality from 3 to 4 but has no
    // support style, so the 2 from the first stays. Part 2 has neither element and keeps the
    // defaults -1 and 0.
    const std::string parts = "<Parts><Part><PartID>1</PartID><KyvernSurfaceQuality>3</KyvernSurfaceQuality>"
                              "<KyvernSupportStyle>2</KyvernSupportStyle></Part>"
                              "<Part><PartID>1</PartID><KyvernSurfaceQuality>4</KyvernSurfaceQuality></Part>"
                              "<Part><PartID>2</PartID></Part></Parts>";
    EXPECT_TRUE(Read(files.Database("<Objects>" + Stl(1, "A") + Stl(2, "B") +
                                    "</Objects><Kyvern><BuildStyle>9</BuildStyle></Kyvern><Corvan>" + parts +
                                    "</Corvan>")));
    Old::STL_DATA* const list[] = {PartNamed(L"A"), PartNamed(L"B")};
    EXPECT_EQ(list[0]->surfaceQuality, 4);
    EXPECT_EQ(list[0]->supportStyle, 2);
    EXPECT_EQ(list[1]->surfaceQuality, -1);
    EXPECT_EQ(list[1]->supportStyle, 0);
    // The last argument is what comes back when nothing is stored. Since -7 is not in the file,
    // getting it back shows that "Kyvern" outside "Corvan" was ignored. This has to be checked
    // before the next read, which does store a value.
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Old::kKyvernChapter, Old::kKyvernBuildStyle, -7), -7);

    EXPECT_TRUE(Read(files.Database("<Corvan><Kyvern><BuildStyle>9</BuildStyle><ModelMaterial>2</ModelMaterial>"
                                    "</Kyvern></Corvan>")));
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Old::kKyvernChapter, Old::kKyvernBuildStyle, -7), 9);
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Old::kKyvernChapter, Old::kKyvernModelMaterial, -7), 2);
    // A load that fails changes no preference.
    EXPECT_FALSE(Read(files.File("<Database><Corvan><Kyvern><BuildStyle>5</BuildStyle></Kyvern></Corvan>")));
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Old::kKyvernChapter, Old::kKyvernBuildStyle, -7), 9);
}

TEST(LegacyInfoScan, StopsAtTheEndOfObjects)
{
    LegacyFiles files;
    // Both kinds of mesh object give an entry, whichever of label and number comes first. The
    // "Stl" inside "Platform" gives none, and the scenes lie beyond the point where the scan
    // stops.
    const std::wstring path = files.Database(
        "<Objects><Object><Stl><Label>First</Label><id>11</id></Stl></Object>"
        "<Object><EjectorPinStl><id>12</id><Label>Pin</Label></EjectorPinStl></Object>"
        "<Object><Platform><Stl/></Platform></Object>"
        "<Object><Support><SupportedStl>11</SupportedStl></Support></Object>"
        "<Object><Support><SupportedStl>11</SupportedStl></Support></Object></Objects>"
        "<Scenes><Scene/><Scene/></Scenes>");
    Old::CSAXInfoCorvanFile info;
    EXPECT_TRUE(info.Scan(path));
    // Stopping early still counts as a successful scan. That the two scenes are counted as 0 shows
    // that nothing after "Objects" was looked at.
    EXPECT_TRUE(info.stoppedEarly);
    ASSERT_EQ(info.entries.size(), 2u);
    EXPECT_EQ(info.entries[0].label, L"First");
    EXPECT_EQ(info.entries[0].id.value_or(0), 11u);
    EXPECT_TRUE(info.entries[0].supported);
    // Indexes start at 0. Two supports name part 11, and the entry keeps the index of the later
    // one, 1.
    EXPECT_EQ(info.entries[0].supportIndex, 1);
    EXPECT_EQ(info.entries[1].partIndex, 1);
    EXPECT_EQ(info.platformCount, 1);
    EXPECT_EQ(info.sceneCount, 0);
}

TEST(LegacyDatabase, SelectionCountsObjectsAndSkipsExcludedParts)
{
    LegacyFiles files;
    PartSelection selection;
    selection.importPlatforms = false;
    // Positions count from 0 in file order and are not the numbers of the "id" elements, so 1
    // leaves out B.
    selection.excludedObjects = {1};
    EXPECT_TRUE(Read(files.Database("<Objects>" + Stl(1, "A") + Stl(2, "B") + Stl(3, "C") + "</Objects>"), false,
                     false, &selection));
    ASSERT_EQ(PartsInHeader().size(), 2u);
    ASSERT_EQ(PartNamed(L"B"), nullptr);
    ASSERT_NE(PartNamed(L"C"), nullptr);
    // The part index counts the parts that were really loaded: C is the third object in the file
    // but the second part.
    EXPECT_EQ(Corvan::GetPartIndex(PartNamed(L"C")->GetMesh()), 1);

    // Supports count as objects: the third object is the second part.
    Old::ResetLegacyModel();
    // A fresh selection is needed because reading advances its objectCounter.
    PartSelection second;
    second.importPlatforms = false;
    // Position 1 is now the support, so both parts are loaded. Were supports not counted, C would
    // have position 1 and be missing.
    second.excludedObjects = {1};
    EXPECT_TRUE(Read(files.Database("<Objects>" + Stl(1, "A") + "<Object><Support/></Object>" + Stl(3, "C") +
                                    "</Objects>"),
                     false, false, &second));
    // Holds the position of the last object, not the number of objects: three objects end at 2.
    EXPECT_EQ(second.objectCounter, 2);
    EXPECT_EQ(PartsInHeader().size(), 2u);
}

TEST(LegacyDatabase, SketchAndDrawingScenesRemoved)
{
    LegacyFiles files;
    const std::string scenes = "<Scenes><Scene><id>5</id><Label>Sketched</Label></Scene>"
                               "<Scene><id>6</id><Label>Sheet one</Label></Scene>"
                               "<Scene><id>7</id><Label>Kept</Label></Scene></Scenes>";
    // "Sketch" and "Drawing" name their scenes by file number, and those scenes are taken out of
    // the model. An empty "Scene" and an unknown element between them must not disturb this or
    // remove another scene.
    EXPECT_TRUE(Read(files.Database(scenes + "<Sketch><Scene>5</Scene><Scene></Scene><Other/></Sketch>"
                                              "<Drawing><Sheet><AssociatedScene>6</AssociatedScene></Sheet></Drawing>")));
    std::vector<std::wstring> labels;
    for (const auto& s : Old::GetLegacySceneManager().GetScenes())
        labels.push_back(s->Label);
    // Counted by label, because the list also contains the scenes that were there before the load.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), L"Sketched"), 0);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), L"Sheet one"), 0);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), L"Kept"), 1);
}

TEST(LegacyDatabase, ImportedMachineReplacedBySecond)
{
    LegacyFiles files;
    Old::CorvanSAXProjectFile root;
    // With import set to true, the machine read is kept by the root's database, so the root must
    // outlive the checks.
    EXPECT_TRUE(root.Read(files.Database("<Machine><Name>First</Name></Machine><Machine><Name>Second</Name></Machine>"),
                          true, false));
    ASSERT_NE(root.database.importedMachine, nullptr);
    // The plain pointer has to move on together with the owner. If it still pointed to the first
    // machine, it would refer to an object that has been replaced.
    EXPECT_EQ(root.database.machine, root.database.importedMachine.get());
    EXPECT_EQ(root.database.machine->GetName(), L"Second");
}

TEST(LegacyRoot, ProgressRunsOnePerBufferAndStartsAgainAtTheHundredth)
{
    // The reader is not given this object; it reports to the progress scope that is open at the
    // moment.
    MProgress progress(0.0, 100.0, true);
    MSAXReaderForProgress reader;
    const struct {
        int blocks;
        double position;
    } steps[] = {{1, 1}, {98, 99}, {1, 0}, {1, 1}, {99, 0}};
    for (const auto& step : steps) {
        for (int i = 0; i < step.blocks; ++i)
            reader.OnBlockParsed();
        EXPECT_NEAR(progress.GetPosition(), step.position, 1e-9);
    }
    // Without a scope nothing moves and nothing fails.
    progress.End();
    reader.OnBlockParsed();
}
