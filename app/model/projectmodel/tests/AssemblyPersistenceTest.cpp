// Assemblies and their components in project XML and undo records: the element form, the
// framing of records, round trips (also in the other byte order) and damaged records.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/files/MFileMemory.h"
#include "kernel/formats/tests/MeshXmlTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/AssemblyUndo.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/AssemblySax.h"
#include "model/projectmodel/assembly/Label.h"
#include "model/projectmodel/assembly/SurfaceTexture.h"

using namespace HvnAM;

namespace {

// A single right triangle in the plane z = 0. The mesh is allocated here and belongs to the
// caller; the calls below pass it to SetMesh with true, which hands it to the shape.
MStlBase* SmallTriangle(int32_t size)
{
    auto* mesh = new MStlBase();
    mesh->AddTriangle(0, 0, 0, size, 0, 0, 0, size, 0);
    return mesh;
}

// Everything a component persists, as text, so that two trees compare in one check.
std::wstring DescribeTree(const AssemblyComponent* c)
{
    const Shape& s = c->shape;
    // The GUID is part of the text, so trees match just when the GUIDs were read back too.
    // Instances enter by their number alone, without their positions.
    std::wstring text = c->GetName() + L"|" + c->guid + L"|" + c->processParameterSet + L"|" +
                        c->postProcessParameterSet + (c->visible ? L"" : L"|hidden") + L"|tri " +
                        std::to_wstring(c->GetMesh() ? c->GetMesh()->CountTriangles() : 0) + L"|shape " +
                        std::to_wstring(s.isSolid) + std::to_wstring(s.unify) + std::to_wstring(s.graphToPoints) +
                        L" " + std::to_wstring(s.thickness) + L" " + std::to_wstring(s.overlapOffset2D) + L"|type " +
                        std::to_wstring(int(c->typeInfo.type)) + L"|mode " + std::to_wstring(c->buildMode.modeToMain) +
                        std::to_wstring(c->buildMode.mode) + L"|inst " + std::to_wstring(c->instances.Count());
    // List items are added in list order, so a changed order shows as well as a changed value.
    for (const auto& v : c->volumeStructures.items)
        text += L"|vs " + std::to_wstring(v->enabled) + std::to_wstring(int(v->modePostProcess)) + L" " +
                std::to_wstring(v->size[0]) + L" " + std::to_wstring(v->randomMax[2]) + L" " +
                std::to_wstring(v->angles[1]) + L" " + std::to_wstring(v->offset[2]) + L" unit " +
                std::to_wstring(v->unitShape.GetMesh() ? v->unitShape.GetMesh()->CountTriangles() : 0);
    for (const auto& t : c->surfaceTextures.textures)
        text += L"|st " + std::to_wstring(t->parameters->forSlicingOnly) + L" " +
                std::to_wstring(t->parameters->sliceZoneWidth) + L" " + std::to_wstring(t->parameters->dispWhite);
    for (const auto& l : c->labels.labels)
        text += L"|label " + l->GetParameters().templateText + L" " + std::to_wstring(l->GetParameters().z1) +
                std::to_wstring(l->GetParameters().centerHorizontal) + L" own " + std::to_wstring(l->GetOwnMesh() != nullptr);
    // A component without a preprocessed shape adds nothing, one whose shape has no mesh gives -1,
    // and an empty mesh gives 0. The three cases stay distinct.
    if (const ShapePreprocessed* p = c->GetPreprocessed())
        text += L"|pre " + std::to_wstring(p->GetMesh() ? p->GetMesh()->CountTriangles() : -1) + L" " +
                std::to_wstring(p->OwnsMesh()) + std::to_wstring(p->properties.structuresApplied) + L" " +
                std::to_wstring(p->properties.rangeFrom);
    // The children go in brackets, so the same components nested differently give a different
    // text.
    for (const auto& sub : c->GetSubComponents())
        text += L" (" + DescribeTree(sub.get()) + L")";
    return text;
}

// Adds the assembly's name and comments in front of its component tree, and is the form the
// round-trip tests compare.
std::wstring DescribeTree(const Assembly& a)
{
    return a.GetName() + L"/" + a.comments + L"/" + DescribeTree(a.GetMainComponent());
}

// A tree with something in every list.
void Populate(Assembly& assembly)
{
    assembly.comments = L"two parts";
    AssemblyComponent* root = assembly.GetMainComponent();
    root->processParameterSet = L"fine";
    AssemblyComponent* a = root->AddSubComponent();
    a->SetName(L"a");
    a->SetMesh(SmallTriangle(5), true);
    // The settings from here on differ from those of a new component: hidden instead of visible,
    // eIntersect instead of eMerge, a thickness of 120 instead of 0. A value lost on the way would
    // fall back to its default and show up.
    a->visible = false;
    a->postProcessParameterSet = L"post";
    a->shape.thickness = 120;
    a->shape.unify = true;
    a->buildMode.modeToMain = AssemblyComponentBuildMode::eIntersect;
    a->buildMode.mode = AssemblyComponentBuildMode::IntersectedArea;
    a->typeInfo.type = AssemblyComponentType::SubComponentLabel;
    a->instances.Add()->transform.SetTranslationPart(MMPoint3d<double>(10, 20, 30));
    auto v = std::make_shared<VolumeStructure>();
    v->enabled = true;
    v->modePostProcess = ModePostProcess::Subtract;
    // 2.5 and 0.25 have exact binary forms, so they come back from text without rounding.
    v->size[0] = 2.5;
    v->randomMax[2] = 0.25;
    v->angles[1] = 45;
    v->offset[2] = -7;
    v->unitShape.SetMesh(SmallTriangle(3), true);
    a->volumeStructures.items.push_back(v);
    SurfaceTexture* t = a->surfaceTextures.Add(nullptr);
    t->parameters->forSlicingOnly = true;
    // An unusual number, to be recognised easily if it turns up in the wrong field.
    t->parameters->sliceZoneWidth = 777;
    t->parameters->dispWhite = 55;
    Label* label = a->labels.AddLabel(nullptr);
    // The last letter lies outside ASCII, so the text also tests the encoding in both the XML and
    // the record.
    label->GetParameters().templateText = L"ID-\u00e9";
    label->GetParameters().centerHorizontal = false;
    // Passing true gives the preprocessed shape a mesh at once, which the next line fills.
    auto pre = std::make_unique<ShapePreprocessed>(true);
    pre->GetMesh()->AddTriangle(0, 0, 0, 9, 0, 0, 0, 9, 0);
    pre->properties.structuresApplied = true;
    pre->properties.rangeFrom = -3;
    a->SetPreprocessed(std::move(pre));
    // A component below a component: the XML names this level differently from the main
    // component's direct children.
    AssemblyComponent* a0 = a->AddSubComponent();
    a0->SetName(L"a0");
    a0->SetMesh(SmallTriangle(2), true);
    // A second child left at its defaults, so that a following sibling must be read correctly
    // after the full one.
    root->AddSubComponent()->SetName(L"b");
}

// The assembly's XML under a root "P" holding "AssemblyInfo".
void WriteAssemblyXml(const std::wstring& path, const Assembly& assembly)
{
    meshxml::WriteElementXml(path, L"AssemblyInfo",
                             [&](MSAXWriter& w) {
                                 AMXFileObjectWrite context;
                                 // The main component uses the mesh the assembly was made for, so
                                 // the context marks that mesh as implied. On reading, the
                                 // component keeps the mesh of the new assembly.
                                 context.mainMeshImplied = true;
                                 EXPECT_TRUE(AssemblySaxWrite(context, &assembly).Write(w));
                             });
}

// Reads into the assembly as it is. Components already there stay, which the numbering test below
// makes use of.
void ReadAssemblyXml(const std::wstring& path, Assembly& assembly)
{
    meshxml::ReadXml(path, [&](const std::wstring& tag, MSAXReader& r) {
        // Any other element is declined; just the assembly's own gets a handler.
        if (tag != L"AssemblyInfo")
            return false;
        r.PushTagHandlerHelper(new AssemblySaxRead(AMXFileObjectRead(), &assembly));
        return true;
    });
}

// The undo record of an assembly as bytes, in the machine's byte order unless another is asked
// for.
std::vector<unsigned char> UndoRecord(const Assembly& assembly, unsigned char order = MSwap::MACHINE_ORDER)
{
    MFileMemory f;
    // Set before the file is opened, so that it applies from the first number written.
    f.SET_FILESWAP(order);
    f.OPEN_WRITE(256, nullptr);
    AssemblySaxWrite writer(&assembly);
    writer.SetStream(&f);
    EXPECT_TRUE(writer.WriteUndo());
    // Copied out of the memory file, because its buffer does not outlive this function.
    return std::vector<unsigned char>(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
}

// Takes the bytes by value, so damaged copies can be passed without changing the caller's record.
bool ReadUndoRecord(Assembly& assembly, std::vector<unsigned char> bytes, unsigned char order = MSwap::MACHINE_ORDER)
{
    if (bytes.empty())
        bytes.push_back(0xEE), bytes.pop_back();
    MFileMemory f;
    f.SET_FILESWAP(order);
    // The data pointer of an empty vector may be null. This byte gives an empty record an address,
    // while the size of 0 keeps it from being part of the data.
    unsigned char none = 0;
    f.OPEN_READ(int32_t(bytes.size()), bytes.empty() ? &none : bytes.data());
    AssemblySaxRead reader(&assembly);
    reader.SetStream(&f);
    // Reading counts as successful when the whole record was also used up. A reader that stops
    // early or leaves bytes over fails here, even if it returns true.
    return reader.ReadUndo() && f.TELL() == int64_t(bytes.size());
}

// The tool's messages are discarded and the exit code alone decides. A machine without xmllint
// gives false as well.
bool XmlLintAccepts(const std::string& path)
{
    return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
}

} // namespace

TEST(AssemblyXml, NewSubComponentWritesItsFixedElementsInOrder)
{
    meshxml::Scratch dir;
    MStlBase mesh;
    // Made directly on the mesh instead of through GetAssemblyInfo, so the test holds the assembly
    // itself as a local.
    Assembly assembly(&mesh);
    AssemblyComponent* c = assembly.GetMainComponent()->AddSubComponent();
    meshxml::WriteElementXml(dir.File("c.xml"), L"C", [&](MSAXWriter& w) {
        EXPECT_TRUE(AssemblyComponentSaxWrite(AMXFileObjectWrite(), c).Write(w));
    });
    const std::string text = dir.Read("c.xml");
    EXPECT_TRUE(XmlLintAccepts(dir.Path() + "/c.xml"));
    // Blanks between elements are the writer's layout; the contents are exact.
    const std::string compact = std::regex_replace(text, std::regex(">\\s+<"), "><");
    // The GUID is new in each run. It is checked exactly against the component first, and then
    // replaced by a fixed word so that the rest can be compared.
    const std::string guid = hvn::win::WideToUtf8(c->guid);
    const std::string compactNoGuid = std::regex_replace(compact, std::regex("\\{[-0-9A-F]+\\}"), "GUID");
    ASSERT_NE(compact.find("<Guid>" + guid + "</Guid>"), std::string::npos);
    // A regular expression: ".*" stands where the contents are not fixed here, as for the mesh and
    // the position, and the rest pins names, order and defaults. The blank after flags and numbers
    // belongs to the written form.
    const std::string expected =
        "<C><Properties>.*</Properties><Guid>GUID</Guid><Visible>true </Visible><Shape><Label></Label><Mesh>.*</Mesh>"
        "<id>[0-9]+</id><Properties><IsSolid>true </IsSolid><Unify>false </Unify><GraphToPoints>true </GraphToPoints>"
        "<Thickness>0 </Thickness><OverlapOffset2D>0 </OverlapOffset2D></Properties></Shape>"
        "<ProcessParameterSet></ProcessParameterSet><PostProcessParameterSet></PostProcessParameterSet>"
        "<TypeInfo><Type>SubComponentGeneric</Type><PartID>0 </PartID><IsSupport>false </IsSupport></TypeInfo>"
        "<BuildMode><ModeToMain>eMerge</ModeToMain><Mode>Complete</Mode></BuildMode><VolumeStructures></VolumeStructures>"
        "<Instances><Instance><Position>.*</Position></Instance></Instances></C>";
    EXPECT_TRUE(std::regex_search(compactNoGuid, std::regex(expected))) << compactNoGuid;
}

TEST(AssemblyXml, TreesRoundTripAndMainChildrenSitAtAssemblyLevel)
{
    meshxml::Scratch dir;
    MStlBase mesh;
    Assembly assembly(&mesh);
    Populate(assembly);
    WriteAssemblyXml(dir.File("a.xml"), assembly);
    EXPECT_TRUE(XmlLintAccepts(dir.Path() + "/a.xml"));
    const std::string text = dir.Read("a.xml");
    // The main component's children are "Component" elements, the deeper one a "SubComponent".
    const std::string compact = std::regex_replace(text, std::regex(">\\s+<"), "><");
    // Searched by position, not by a ".*" expression: std::regex recurses once a character and
    // runs out of stack on a file this long.
    const size_t mainOpen = compact.find("<MainComponent>");
    const size_t mainClose = compact.find("</MainComponent>");
    ASSERT_NE(mainOpen, std::string::npos);
    ASSERT_NE(mainClose, std::string::npos);
    // Searched from the main element's start. The first list of sub-components must come after
    // that element has closed, as the main component's children are written beside it and not
    // inside.
    const size_t sub = compact.find("<SubComponents>", mainOpen);
    EXPECT_TRUE(sub == std::string::npos || sub > mainClose);
    EXPECT_NE(compact.find("</MainComponent><Component>"), std::string::npos);
    // Component "a0" below "a" is what produces this nesting.
    EXPECT_NE(compact.find("<SubComponents><SubComponent>"), std::string::npos);
    EXPECT_NE(compact.find("<ModeToMain>eIntersect</ModeToMain><Mode>IntersectedArea</Mode>"), std::string::npos);
    EXPECT_NE(compact.find("<ModePostProcess>Subtract</ModePostProcess>"), std::string::npos);

    MStlBase other;
    // Built on a different mesh, so that nothing can be shared with the source assembly by
    // accident.
    Assembly back(&other);
    ReadAssemblyXml(dir.File("a.xml"), back);
    EXPECT_EQ(DescribeTree(back), DescribeTree(assembly));
    EXPECT_EQ(back.GetMainComponent()->GetMesh(), &other) << "the main component keeps its own mesh";
    // Written again, the same document.
    WriteAssemblyXml(dir.File("b.xml"), back);
    // Comparing the whole text also covers what DescribeTree leaves out, such as the positions of
    // the instances.
    EXPECT_EQ(dir.Read("b.xml"), text);
}

TEST(AssemblyXml, ReadComponentsAreNumberedAfterThoseThere)
{
    meshxml::Scratch dir;
    MStlBase mesh;
    Assembly source(&mesh);
    // The name is emptied on purpose, so the reader has to give the component a number of its own.
    source.GetMainComponent()->AddSubComponent()->SetName(L"");
    WriteAssemblyXml(dir.File("a.xml"), source);
    MStlBase other;
    Assembly back(&other);
    // Two components are there before the read. The one from the file is added as the third and
    // becomes "Component3", although it was the first in its own file.
    back.GetMainComponent()->AddSubComponent();
    back.GetMainComponent()->AddSubComponent();
    ReadAssemblyXml(dir.File("a.xml"), back);
    ASSERT_EQ(back.GetMainComponent()->GetSubComponents().size(), 3u);
    EXPECT_EQ(back.GetMainComponent()->GetSubComponents()[2]->GetName(), L"Component3");
}

TEST(AssemblyXml, EnumerationTablesWorkBothWays)
{
    struct Case {
        int32_t value;
        std::wstring text;
    };
    // Each table is tried in both directions, value to text and back. The numbers are written out
    // here, so changing the order of an enumeration fails the test.
    for (const Case& c : {Case{0, L"eMerge"}, {1, L"eSubtract"}, {2, L"eUnite"}, {3, L"eIntersect"}, {4, L"eCoreArea"}}) {
        EXPECT_EQ(AssemblyComponentBuildMode::ModeToMainText(c.value), c.text);
        EXPECT_EQ(AssemblyComponentBuildMode::ModeToMainFromText(c.text), c.value);
    }
    for (const Case& c : {Case{0, L"Void"}, {1, L"IntersectedArea"}, {2, L"Complete"}}) {
        EXPECT_EQ(AssemblyComponentBuildMode::ModeText(c.value), c.text);
        EXPECT_EQ(AssemblyComponentBuildMode::ModeFromText(c.text), c.value);
    }
    // Here the conversions use the enumeration type itself, hence the casts from and to the plain
    // number.
    for (const Case& c : {Case{0, L"NoPostProcess"}, {1, L"Intersect"}, {2, L"Subtract"}, {3, L"Trim"}}) {
        EXPECT_EQ(ModePostProcessText(ModePostProcess(c.value)), c.text);
        EXPECT_EQ(int(ModePostProcessFromText(c.text)), c.value);
    }
    // Unknown texts give the first entry (Trim for the post-processing); values outside write empty.
    EXPECT_EQ(AssemblyComponentBuildMode::ModeToMainFromText(L"eunite"), 0);
    EXPECT_EQ(AssemblyComponentBuildMode::ModeFromText(L"All"), 0);
    EXPECT_EQ(int(ComponentTypeFromText(L"Support")), 0);
    // The comparison heeds upper and lower case: "Intersect" is value 1, while "intersect" is
    // unknown and gives Trim, value 3.
    EXPECT_EQ(ModePostProcessFromText(L"intersect"), ModePostProcess::Trim);
    // Values just past the last entry and below the first one give an empty text instead of
    // reaching outside the table.
    EXPECT_EQ(AssemblyComponentBuildMode::ModeToMainText(5), L"");
    EXPECT_EQ(AssemblyComponentBuildMode::ModeText(-1), L"");
    EXPECT_EQ(ComponentTypeText(AssemblyComponentType(4)), L"");
    EXPECT_EQ(ModePostProcessText(ModePostProcess(7)), L"");
}

// A record starts with 0 and ends with 255. The test writes and reads it in two byte orders, then
// damages the start, the length and the end in turn.
TEST(AssemblyUndoRecord, FramedRoundTripsInBothByteOrdersAndRefusesDamage)
{
    MStlBase mesh;
    Assembly assembly(&mesh);
    Populate(assembly);
    // The cast gives both list entries the same type, which a braced list in a range-based loop
    // requires.
    for (unsigned char order : {MSwap::MACHINE_ORDER, static_cast<unsigned char>(0)}) {
        SCOPED_TRACE(int(order));
        const std::vector<unsigned char> record = UndoRecord(assembly, order);
        // At least two bytes, so that the start and end markers checked next are different bytes.
        ASSERT_GE(record.size(), 2u);
        EXPECT_EQ(record.front(), 0);
        EXPECT_EQ(record.back(), 255);
        MStlBase other;
        Assembly back(&other);
        // The target holds one component and the record two, so the old one must not survive the
        // read.
        back.GetMainComponent()->AddSubComponent()->SetName(L"stale");
        ASSERT_TRUE(ReadUndoRecord(back, record, order));
        EXPECT_EQ(DescribeTree(back), DescribeTree(assembly));
        // Recording the restored assembly again must give the same bytes, which also covers fields
        // that the text form does not show.
        EXPECT_EQ(UndoRecord(back, order), record);

        // A first byte other than 0 is refused before anything is read.
        std::vector<unsigned char> wrong = record;
        wrong[0] = 1;
        Assembly untouched(&other);
        // A mark that would be lost if the reader cleared or filled the assembly before looking at
        // the first byte.
        untouched.comments = L"kept";
        EXPECT_FALSE(ReadUndoRecord(untouched, wrong, order));
        EXPECT_EQ(untouched.comments, L"kept");
        // Cut short anywhere, or a damaged end marker: refused.
        for (size_t cut = 0; cut < record.size(); cut += 1 + record.size() / 89) {
            // A new assembly for each length, as a failed read may leave one half filled. The step
            // keeps the number of cuts small: a record of 890 bytes is cut at 0, 11, 22 and so on
            // to 880, 81 lengths in all. The first one is the empty record.
            Assembly part(&other);
            EXPECT_FALSE(ReadUndoRecord(part, std::vector<unsigned char>(record.begin(), record.begin() + long(cut)), order))
                << cut;
        }
        wrong = record;
        // Everything in front of the marker is intact here, so the refusal can come from the last
        // byte alone.
        wrong.back() = 254;
        Assembly ended(&other);
        EXPECT_FALSE(ReadUndoRecord(ended, wrong, order));
    }
}

TEST(AssemblyUndoRecord, ADifferentSubComponentCountRebuildsTheList)
{
    MStlBase mesh;
    Assembly assembly(&mesh);
    assembly.GetMainComponent()->AddSubComponent()->SetName(L"x");
    assembly.GetMainComponent()->AddSubComponent()->SetName(L"y");
    const std::vector<unsigned char> record = UndoRecord(assembly);

    MStlBase other;
    Assembly same(&other);
    // The raw pointers are compared after the read: with an equal count the components are reused,
    // so pointers held elsewhere stay valid.
    AssemblyComponent* kept0 = same.GetMainComponent()->AddSubComponent();
    AssemblyComponent* kept1 = same.GetMainComponent()->AddSubComponent();
    ASSERT_TRUE(ReadUndoRecord(same, record));
    EXPECT_EQ(same.GetMainComponent()->GetSubComponents()[0].get(), kept0) << "read into the components there";
    EXPECT_EQ(same.GetMainComponent()->GetSubComponents()[1].get(), kept1);
    EXPECT_EQ(kept1->GetName(), L"y");

    // Three components against two in the record: the list is rebuilt, and pointers into the old
    // one must not be used afterwards.
    Assembly more(&other);
    for (int i = 0; i < 3; ++i)
        more.GetMainComponent()->AddSubComponent();
    ASSERT_TRUE(ReadUndoRecord(more, record));
    // The text includes the GUIDs, so the rebuilt components must also have taken over their
    // identity from the record.
    EXPECT_EQ(DescribeTree(more), DescribeTree(assembly));
}

TEST(AssemblyUndoRecord, ACountTheRecordCannotHoldIsRefusedBeforeAnythingIsMade)
{
    MStlBase mesh;
    Assembly assembly(&mesh);
    // An assembly without sub-components, so the count to be changed is 0 in the record.
    std::vector<unsigned char> record = UndoRecord(assembly);
    // The main component's sub-component count sits after its shape record
    // (1, 0: a borrowed mesh) and the shape's flags and numbers.
    const std::vector<unsigned char> shape = {1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto at = std::search(record.begin(), record.end(), shape.begin(), shape.end());
    ASSERT_NE(at, record.end());
    // Low byte first this is 0x0FFFFFFF, or 268435455. It is positive, so a check for negative
    // counts would not catch it; it has to be measured against what the record can hold.
    at[13] = 0xFF, at[14] = 0xFF, at[15] = 0xFF, at[16] = 0x0F;
    MStlBase other;
    Assembly back(&other);
    EXPECT_FALSE(ReadUndoRecord(back, record));
    // The list must still be empty, which shows that the count was refused before components were
    // made for it.
    EXPECT_TRUE(back.GetMainComponent()->GetSubComponents().empty());
}

// The records of the items, byte by byte where their form is fixed.
TEST(AssemblyUndoRecord, ItemRecordsHaveTheirFixedForm)
{
    // Takes whatever can write an undo record, a list as well as a writer for one item. No byte
    // order is set, so the file's default applies.
    auto recordOf = [](IUndoPersistWrite& writer) {
        MFileMemory f;
        f.OPEN_WRITE(256, nullptr);
        writer.SetStream(&f);
        EXPECT_TRUE(writer.WriteUndo());
        return std::vector<unsigned char>(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    };
    // Empty lists: a count of zero and nothing else.
    const std::vector<unsigned char> empty = {0, 0, 0, 0};
    VolumeStructures structures;
    SurfaceTextures textures;
    Labels labels(nullptr);
    EXPECT_EQ(recordOf(structures), empty);
    EXPECT_EQ(recordOf(textures), empty);
    EXPECT_EQ(recordOf(labels), empty);

    // A surface texture: 0, registry id, the displacement parameters (version 2), flag, width, 255.
    SurfaceTexture texture;
    texture.parameters->forSlicingOnly = true;
    // Four different bytes, so that their order in the record can be seen: 4, 3, 2, 1, the low
    // byte first.
    texture.parameters->sliceZoneWidth = 0x01020304;
    SurfaceTextureSaxWrite textureWriter(&texture);
    const std::vector<unsigned char> t = recordOf(textureWriter);
    // The sum is 32 bytes. The flag follows the first 1 + 4 + 4 + 1 + 16 = 26 bytes and so sits at
    // index 26, with the width at 27 to 30 and the end marker at 31.
    ASSERT_EQ(t.size(), 1u + 4 + 4 + 1 + 16 + 1 + 4 + 1);
    EXPECT_EQ(t.front(), 0);
    // The texture is not linked to one of a mesh, so its registry id is 0; the version number 2
    // follows.
    EXPECT_EQ(std::vector<unsigned char>(t.begin() + 1, t.begin() + 9), (std::vector<unsigned char>{0, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(t[26], 1);
    EXPECT_EQ(std::vector<unsigned char>(t.begin() + 27, t.begin() + 31), (std::vector<unsigned char>{4, 3, 2, 1}));
    EXPECT_EQ(t.back(), 255);

    // A volume structure: flag, shape record, mode text, flag, twelve reals, three integers.
    VolumeStructure structure;
    // Without a mesh the shape record shrinks to one byte for the mesh, three flags and two
    // numbers: 12 bytes.
    structure.unitShape.SetMesh(nullptr, true);
    structure.offset[2] = -1;
    VolumeStructureSaxWrite structureWriter(&structure);
    const std::vector<unsigned char> v = recordOf(structureWriter);
    const size_t shape = 1 + 3 + 8, mode = 2 + 4; // no mesh; "Trim"
    // Adds up to 1 + 12 + 6 + 1 + 96 + 12 = 128 bytes. The text takes 2 bytes for its length and 4
    // for "Trim".
    ASSERT_EQ(v.size(), 1 + shape + mode + 1 + 12 * 8 + 3 * 4);
    EXPECT_EQ(v[0], 0);
    // The text starts behind the flag, the shape and the two length bytes, at 1 + 12 + 2 = 15.
    EXPECT_EQ(std::string(v.begin() + 1 + shape + 2, v.begin() + 1 + shape + 6), "Trim");
    EXPECT_EQ(v[1 + shape + mode], 1) << "UseUnitSize";
    // The offset's last component is the last number of the record; -1 is four bytes of 0xFF in
    // either byte order.
    EXPECT_EQ(std::vector<unsigned char>(v.end() - 4, v.end()), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));

    // Each reads back into a list that held more.
    for (unsigned char order : {MSwap::MACHINE_ORDER, static_cast<unsigned char>(0)}) {
        VolumeStructures two;
        two.items = {std::make_shared<VolumeStructure>(), std::make_shared<VolumeStructure>()};
        // The second item differs from a new one, whose mode is Trim. The check at the end thus
        // shows that the items kept their order.
        two.items[1]->modePostProcess = ModePostProcess::Intersect;
        MFileMemory out;
        out.SET_FILESWAP(order);
        out.OPEN_WRITE(256, nullptr);
        // The list writes and reads its record itself, without a separate writer object.
        two.SetStream(&out);
        ASSERT_TRUE(two.WriteUndo());
        std::vector<unsigned char> bytes(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
        // Starts with three items, so reading the record of two has to shorten the list and not
        // just fill it.
        VolumeStructures three;
        for (int i = 0; i < 3; ++i)
            three.items.push_back(std::make_shared<VolumeStructure>());
        MFileMemory in;
        in.SET_FILESWAP(order);
        in.OPEN_READ(int32_t(bytes.size()), bytes.data());
        three.SetStream(&in);
        ASSERT_TRUE(three.ReadUndo());
        ASSERT_EQ(three.items.size(), 2u);
        EXPECT_EQ(three.items[1]->modePostProcess, ModePostProcess::Intersect);
    }
}

// An undo reads the mesh back first, its textures with their old ids, and the assembly's
// records after it: reading them again, in place or into a new assembly, links the records
// to the textures read back, although the records that held the ids go in between.
TEST(AssemblyUndoRecord, RecordsLinkToTheTexturesReadBackUnderTheirIds)
{
    // In place reads into the existing assembly with the helpers above; otherwise the record goes
    // through the functions that work on the mesh.
    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace);
        MStlBase mesh;
        MStlTexture* old = mesh.GetTextureFactory().CreateTexture();
        Assembly* assembly = GetAssemblyInfo(&mesh, true);
        AssemblyComponent* main = assembly->GetMainComponent();
        // Adding the texture registers it, which gives it the id that goes into the record.
        main->surfaceTextures.Add(old)->parameters->dispWhite = 77;
        main->labels.AddLabel(old);
        const uint32_t id = main->surfaceTextures.textures[0]->texture.GetID();
        ASSERT_NE(id, 0u);

        std::vector<unsigned char> record;
        MFileMemory file;
        file.OPEN_WRITE(256, nullptr);
        if (inPlace)
            record = UndoRecord(*assembly);
        else
            ASSERT_TRUE(WriteAssemblyUndo(&mesh, file));

        // The mesh's texture is read back as a new object under its old id.
        mesh.GetTextureFactory().RemoveTexture(old);
        // Taken out of the factory first, so that the mesh does not keep a pointer to the deleted
        // texture.
        delete old;
        MStlTexture* back = mesh.GetTextureFactory().CreateTexture();
        // Must come before the records are read: they hold the id alone, and the link is made by
        // looking up the texture registered under it.
        AssignRegisteredTextureId(back, id);

        if (inPlace) {
            ASSERT_TRUE(ReadUndoRecord(*assembly, record));
        } else {
            std::vector<unsigned char> bytes(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE());
            MFileMemory in;
            in.OPEN_READ(int32_t(bytes.size()), bytes.data());
            ASSERT_TRUE(ReadAssemblyUndo(&mesh, in));
        }
        // Fetched from the mesh again, because the read may have put a new assembly in place of
        // the old one. The earlier pointers are not used from here on.
        const AssemblyComponent* now = GetAssemblyComponent(&mesh);
        ASSERT_NE(now, nullptr);
        ASSERT_EQ(now->surfaceTextures.textures.size(), 1u);
        // The link must lead to the new texture object, not merely carry the right number.
        EXPECT_EQ(now->surfaceTextures.textures[0]->texture.Get(), back);
        EXPECT_EQ(now->surfaceTextures.textures[0]->parameters->dispWhite, 77);
        ASSERT_EQ(now->labels.labels.size(), 1u);
        EXPECT_EQ(now->labels.labels[0]->GetTextureLink().Get(), back);
        // Replacing the records releases their hold on the id. The texture must still have it
        // afterwards, or the next undo record would not find it.
        EXPECT_EQ(back->GetRegisteredID(), id);
    }
}
