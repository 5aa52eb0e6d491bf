/*
 * Runs CorvanApiProvider against a live Application and real files in a temporary folder: saving,
 * loading, applying outside properties, refusing damaged projects and naming data sets. Every test
 * but the naming one builds a Scene, a small platform whose two parts come from one mesh. Round
 * trips save from one Scene, let it be destroyed, then build another and look in its database for
 * what LoadProject brought in. Provider errors arrive as CorvanException; SaveError turns those of
 * saving into text, so that success and failure can be compared alike.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/CorvanException.h"
#include "model/projectmodel/Object.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/modules/Module.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "shell/external/CorvanApiProvider.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "slicing/layers/PositionMatrixProperty.h"
#include "ui/sliceviewer/ImportedSlices.h"
#include "ui/sliceviewer/ViewSettings.h"
#include "xmlpersist/MSAXWriter.h"

using CorvanCore::DataSet;
using CorvanCore::Part;

namespace {

// The offset is the last entry of the first row, so the sixteen values are a row-by-row identity
// with x in the fourth place. Tests use distinct offsets (30, -12) to tell a moved part from one
// left alone.
MMTransformMatrix Shift(double x)
{
    MMTransformMatrix matrix;
    double values[16] = {1, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    matrix.SetMatrix(values);
    return matrix;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text as UTF-16LE bytes, as the plain project XML holds it.
std::string Utf16(const std::string& text)
{
    std::string bytes;
    // Each char simply gets a zero high byte, which is right for ASCII only: "Pa" becomes 50 00 61
    // 00. No byte-order mark is added, so the result can be searched for anywhere inside a file.
    for (char c : text)
        bytes += std::string{c, '\0'};
    return bytes;
}

// A platform with a part and its virtual copy.
struct Scene {
    // The member app is constructed before this body runs, so its database is there to take the
    // new data set. The raw pointers are kept for the tests to look through; Scene itself deletes
    // none of them.
    Scene()
    {
        CorvanCore::Database& db = *app.GetDatabase();
        set = new DataSet();
        db.AddDataSet(set);
        auto* mesh = new MStlBase();
        mesh->AddTriangle(mesh->AddPoint(0, 0, 0, true), mesh->AddPoint(10, 0, 0, true), mesh->AddPoint(0, 10, 0, true));
        first = new Part(mesh);
        first->SetName(L"Hinge");
        db.MoveItemToDataSet(set, first, false);
        second = first->CreateVirtualCopy();
        // The copy gets a placement of its own, so a test can tell the two parts apart although
        // they have the same triangle.
        second->SetTransformation(Shift(30));
        db.MoveItemToDataSet(set, second, false);
    }
    // True when either part still has one of the three properties that describe placement,
    // selection or name. Saving and applying properties must both end with this false, whether
    // they succeed or throw.
    bool CarriesState() const
    {
        for (const Part* part : {first, second}) {
            const PersistentProperties& state = *part->GetObject()->GetProperties();
            if (state.Find(L"PartPosition") || state.Find(L"Selected") || state.Find(L"PartName"))
                return true;
        }
        return false;
    }
    CorvanCore::Application app;
    DataSet* set;
    Part* first;
    Part* second;
};

// An empty result means that no CorvanException was thrown. Exceptions of other types are not
// caught and fail the calling test.
std::wstring SaveError(CorvanApiProvider& provider, DataSet* set, const std::wstring& path, int level)
{
    try {
        provider.SaveProject(set, path, level);
    } catch (const CorvanException& error) {
        return error.GetMessage();
    }
    return L"";
}

} // namespace

TEST(CorvanApiProvider, ExportLevelsChooseTheFileFormAndLeaveNoStateBehind)
{
    testsupport::TempFolder temp{"corvan-api-"};
    Scene scene;
    CorvanApiProvider provider;
    struct Case {
        int level;
        const char* start; // the packed container or UTF-16 XML; null: refused
    };
    // Levels 0 and 6 lie just outside the accepted range of 1 to 5. Within it, odd levels give the
    // packed form and even levels the plain one.
    for (const Case c : {Case{0, nullptr}, Case{1, "KX"}, Case{2, "\xFF\xFE<"}, Case{3, "KX"}, Case{4, "\xFF\xFE<"},
                         Case{5, "KX"}, Case{6, nullptr}}) {
        SCOPED_TRACE(c.level);
        const std::string path = temp.File("level" + std::to_string(c.level) + ".HvnAMX");
        const std::wstring error = SaveError(provider, scene.set, hvn::win::Utf8ToWide(path), c.level);
        if (!c.start) {
            EXPECT_EQ(error, L"Invalid export level.");
            // Read gives an empty string for a file that cannot be opened, so this holds when the
            // refused level created no file at all.
            EXPECT_TRUE(Read(path).empty());
        } else {
            EXPECT_EQ(error, L"");
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test. The plain prefix is the byte-order mark and the low byte of "<"; its
            // zero high byte would end the C string and is left out.
            EXPECT_EQ(Read(path).rfind(c.start, 0), 0u);
        }
        // Checked after refused levels as well, since a throw must not leave properties on the
        // parts either.
        EXPECT_FALSE(scene.CarriesState());
    }
    // The plain forms of levels 2 and 4 are the same file.
    EXPECT_EQ(Read(temp.File("level2.HvnAMX")), Read(temp.File("level4.HvnAMX")));
    const std::string plain = Read(temp.File("level2.HvnAMX"));
    // The name is in the file while CarriesState was false after each save, so the properties
    // reach the project without staying on the live parts.
    EXPECT_NE(plain.find(Utf16("PartName")), std::string::npos) << "the part states travel in the file";
}

TEST(CorvanApiProvider, AnUnwritableTargetThrowsWithItsPath)
{
    testsupport::TempFolder temp{"corvan-api-"};
    Scene scene;
    CorvanApiProvider provider;
    // The folders "missing/sub" are never created, so the file cannot be opened. Level 1 is valid,
    // which leaves the target as the only reason to fail.
    const std::wstring path = hvn::win::Utf8ToWide(temp.File("missing/sub/out.HvnAMX"));
    EXPECT_EQ(SaveError(provider, scene.set, path, 1), L"Failed to save project to \"" + path + L"\".");
    EXPECT_FALSE(scene.CarriesState());
}

TEST(CorvanApiProvider, OutsidePropertiesMoveAndSelectPartsByIdentity)
{
    testsupport::TempFolder temp{"corvan-api-"};
    Scene scene;
    RegisterPositionMatrixProperty();
    PersistentProperties values;
    // Two of these values are to be turned into part state, placement and selection; "Order" has
    // no such meaning and must remain an ordinary property.
    values.SetTransform(L"PartPosition", Shift(-12));
    values.SetBool(L"Selected", true);
    values.SetString(L"Order", L"A-17");
    const std::string path = temp.File("properties.xml");
    {
        // The writer is closed within this block, so the file is complete before the provider
        // reads it.
        MSAXWriter writer;
        writer.SetProjectTag(L"ExternalProperties");
        writer.SetProjectNamespaceName(L"");
        ASSERT_TRUE(writer.OpenXMLBase64(hvn::win::Utf8ToWide(path).c_str()));
        writer.WriteStartTag(L"Properties");
        // The entry is tied to the part by its global GUID. Only the first part gets one; the
        // second serves as the control that must stay at 30 and unselected.
        writer.WriteAttribute(L"ID", scene.first->GetObject()->GetIDCard()->globalGuid.ToString().c_str());
        ASSERT_TRUE(PersistentPropertiesSax(&values, true).Write(writer));
        writer.WriteEndTag(L"Properties");
        ASSERT_TRUE(writer.Close());
    }
    CorvanApiProvider provider;
    provider.ApplyExternalProperties(scene.set, hvn::win::Utf8ToWide(path));

    EXPECT_TRUE(AreTransformsEqual(scene.first->GetTransformation(), Shift(-12)));
    EXPECT_TRUE(scene.first->IsSelected());
    EXPECT_TRUE(AreTransformsEqual(scene.second->GetTransformation(), Shift(30)));
    EXPECT_FALSE(scene.second->IsSelected());
    // PartPosition and Selected must have been taken off the part again once applied.
    EXPECT_FALSE(scene.CarriesState());
    // Other properties stay with the part.
    EXPECT_EQ(scene.first->GetObject()->GetProperties()->GetTyped<std::wstring>(L"Order", L""), L"A-17");

    try {
        provider.ApplyExternalProperties(scene.set, hvn::win::Utf8ToWide(temp.File("none.xml")));
        // Reached only if the call returns without throwing. It records a failure and throws
        // nothing itself, so the handler below does not run for it.
        ADD_FAILURE() << "a missing file must be reported";
    } catch (const CorvanException& error) {
        EXPECT_NE(error.GetMessage().find(L"none.xml"), std::wstring::npos);
    }
}

TEST(CorvanApiProvider, ASavedProjectLoadsBackAsItsPlatform)
{
    testsupport::TempFolder temp{"corvan-api-"};
    const struct {
        int level;
        const char* file;
    } forms[] = {{1, "packed.HvnAMX"}, {2, "plain.HvnAMX"}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.level);
        const std::wstring path = hvn::win::Utf8ToWide(temp.File(form.file));
        std::wstring name;
        {
            // This scene ends with the block, before the next one is built, so two Applications
            // never exist side by side here. LoadProject gets no data set or database from the
            // test, and its result is looked for in the application alive at that time.
            Scene saved;
            name = saved.set->GetObject()->GetName();
            CorvanApiProvider().SaveProject(saved.set, path, form.level);
        }
        Scene scene;
        // The saved platform is a new one to this scene: it is added, not replaced.
        const size_t before = scene.app.GetDatabase()->GetDataSets().size();
        CorvanApiProvider().LoadProject(nullptr, path, nullptr);
        const auto& sets = scene.app.GetDatabase()->GetDataSets();
        // An assertion that stops the test, because the code below relies on the last data set
        // being the loaded one.
        ASSERT_EQ(sets.size(), before + 1);
        std::vector<Part*> parts;
        for (Part* part : CorvanCore::DataSetQuery<Part>(sets.back()))
            parts.push_back(part);
        ASSERT_EQ(parts.size(), 2u);
        // Compares mesh pointers, not contents: the virtual copy must still share its mesh after
        // loading instead of receiving an equal one of its own.
        EXPECT_EQ(parts[0]->GetStl(), parts[1]->GetStl());
        EXPECT_EQ(parts[0]->GetStl()->CountTriangles(), 1u);
        EXPECT_TRUE(AreTransformsEqual(parts[1]->GetTransformation(), Shift(30)));
        EXPECT_EQ(parts[0]->GetName(), L"Hinge");
    }
}

TEST(CorvanApiProvider, ImportedSliceSetsTravelInTheProjectAndComeBackMovedAndRenamed)
{
    // As the program does at start-up: the project model reaches imported slice sets.
    SliceViewer::InstallImportedSlices();
    testsupport::TempFolder temp{"corvan-api-"};
    for (const char* file : {"slices packed.HvnAMX", "slices plain.HvnAMX"}) {
        SCOPED_TRACE(file);
        const bool plain = std::string(file).find("plain") != std::string::npos;
        const std::wstring path = hvn::win::Utf8ToWide(temp.File(file));
        {
            Scene saved;
            M2DSliceStack stack;
            // Negative, zero and positive heights are covered. The height also goes into the third
            // point and the attribute, so each layer has different data and a mix-up would show:
            // the third y is 300, 500 and 850.
            for (int32_t h : {-200, 0, 350}) {
                M2DSlice* layer = stack.GetOrCreateSlice(h);
                M2DSliceContoursAccess contours = layer->EditContours();
                M2DSliceContour* c = contours->AddContour();
                for (auto [x, y] : {std::pair{0, 0}, {500, 0}, {0, 500 + h}})
                    c->AddPoint(x, y);
                c->closed = true;
                c->GetVectorType().indices[2] = int16_t(7 + h);
                layer->EditVectors()->AddBlock()->push_back({1, 2, 3, 4});
            }
            SliceViewer::ImportedSlices* set = SliceViewer::AddImportedSlices(*saved.set, stack, L"/elsewhere/scan.cli");
            set->SetTransform(Shift(30));
            set->SetName(L"Moved scan");
            CorvanApiProvider().SaveProject(saved.set, path, plain ? 2 : 1);
        }
        Scene scene;
        CorvanApiProvider().LoadProject(nullptr, path, nullptr);
        std::vector<SliceViewer::ImportedSlices*> sets;
        for (auto* set : CorvanCore::DataSetQuery<SliceViewer::ImportedSlices>(scene.app.GetDatabase()->GetMainDataSet()))
            sets.push_back(set);
        ASSERT_EQ(sets.size(), 1u);
        SliceViewer::ImportedSlices& loaded = *sets[0];
        EXPECT_EQ(loaded.GetName(), L"Moved scan");
        EXPECT_TRUE(AreTransformsEqual(loaded.GetTransform(), Shift(30)));
        // The path is now that of the project the set was loaded from, not the
        // "/elsewhere/scan.cli" it was added with.
        EXPECT_EQ(loaded.GetPath(), path);
        EXPECT_FALSE(loaded.IsModified());
        EXPECT_EQ(SliceViewer::StackHeights(loaded.GetStack()), (std::vector<int32_t>{-200, 0, 350}));
        // The attribute was stored as a signed 16-bit 7 + h and is read as unsigned, so -193 from
        // the layer at -200 appears as 65343.
        EXPECT_EQ(loaded.GetAttributeValues(2), (std::set<uint16_t>{uint16_t(-193), 7, 357}));
        M2DSlice* top = loaded.GetStack().FindSlice(350);
        ASSERT_TRUE(top);
        // Contours are loaded explicitly before they are read, and so are the vectors further
        // down.
        top->LoadContours();
        const M2DSliceContour* c = top->GetContours().GetLayer().head;
        ASSERT_TRUE(c);
        EXPECT_EQ(c->pointCount, 3u);
        // Two steps from the head reach the third point, whose y is 500 + 350.
        EXPECT_EQ(M2DSliceContour::Next(M2DSliceContour::Next(c->head))->y, 850);
        top->LoadVectors();
        ASSERT_TRUE(top->GetVectors().GetLayer().head);
        EXPECT_EQ(top->GetVectors().GetLayer().head->front(), (M2DSliceVector{1, 2, 3, 4}));
    }
}

TEST(CorvanApiProvider, ProjectsWithLooseReferencesOrDamageAreRefused)
{
    testsupport::TempFolder temp{"corvan-api-"};
    const std::string good = temp.File("good.HvnAMX");
    {
        Scene saved;
        CorvanApiProvider().SaveProject(saved.set, hvn::win::Utf8ToWide(good), 2);
    }
    // The plain file is UTF-16 with a byte-order mark.
    const std::wstring text = hvn::win::Utf16LEToWide(Read(good).substr(2));
    // Writes a copy of the good project with the first occurrence of one text replaced. Every call
    // starts from the unchanged text, so each file has a single fault. If the text is not found, a
    // failure is recorded, since the file would then be undamaged.
    const auto variant = [&](const std::wstring& from, const std::wstring& to, const char* name) {
        std::wstring changed = text;
        const size_t at = changed.find(from);
        EXPECT_NE(at, std::wstring::npos) << name;
        if (at != std::wstring::npos)
            changed.replace(at, from.size(), to);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when its name is returned. The byte-order mark cut off earlier is put back.
        std::ofstream(temp.File(name), std::ios::binary) << "\xFF\xFE" << hvn::win::WideToUtf16LE(changed);
        return temp.File(name);
    };
    // In turn: an instance number changed from 0 to 9, a mesh number changed from 0 to 5 where the
    // scene has one mesh, a matrix with two numbers too many, and XML whose Database element is
    // never closed.
    const std::string files[] = {
        variant(L"<InternalID>0</InternalID>", L"<InternalID>9</InternalID>", "instance.HvnAMX"),
        variant(L"<Mesh>0</Mesh>", L"<Mesh>5</Mesh>", "mesh.HvnAMX"),
        variant(L"<MeshTransform>", L"<MeshTransform>1 2 ", "matrix.HvnAMX"),
        variant(L"</Database>", L"", "cut.HvnAMX"),
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Scene scene;
        const size_t sets = scene.app.GetDatabase()->GetDataSets().size();
        EXPECT_THROW(CorvanApiProvider().LoadProject(nullptr, hvn::win::Utf8ToWide(file), nullptr), CorvanException);
        // A refused project must not leave a partly loaded platform behind.
        EXPECT_EQ(scene.app.GetDatabase()->GetDataSets().size(), sets);
    }
}

TEST(CorvanApiProvider, DataSetsSharingAMachineNameAreNumberedAmongThemselves)
{
    AfxSetResourceHandle(LoadLibraryW(L"Corvan_English.dll"));
    CorvanCore::Application app;
    CorvanCore::Database& db = *app.GetDatabase();
    std::vector<DataSet*> sets;
    // An empty string stands for a data set that gets no machine at all. "Build" occurs twice with
    // others in between, so the numbers must follow the name and not the position in the database.
    for (const wchar_t* machineName : {L"Build", L"Solo", L"", L"Build", L""}) {
        sets.push_back(new DataSet());
        db.AddDataSet(sets.back());
        if (*machineName) {
            auto* machine = new MachineLayer::MachineRP;
            MSAXMachine definition;
            definition.SetName(machineName);
            machine->SetMachineDefinition(definition);
            MachineLayer::SetMachine(sets.back(), machine);
        }
    }
    CorvanApiProvider provider;
    EXPECT_EQ(provider.GetDataSetName(db.GetMainDataSet()), L"Main Platform");
    EXPECT_EQ(provider.GetDataSetName(sets[0]), L"Build (1)");
    // A machine name used once gets no number.
    EXPECT_EQ(provider.GetDataSetName(sets[1]), L"Solo");
    EXPECT_EQ(provider.GetDataSetName(sets[2]), L"Scene 1"); // counted among those without a machine
    EXPECT_EQ(provider.GetDataSetName(sets[3]), L"Build (2)");
    EXPECT_EQ(provider.GetDataSetName(sets[4]), L"Scene 2");
    // The resource handle is global to the process, so it is reset for the tests that run
    // afterwards.
    AfxSetResourceHandle(nullptr);
}
