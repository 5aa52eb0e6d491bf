#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../../document/tests/DocumentFixture.h"
#include "document/project/DocumentProjects.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "document/CoordinateSystemServices.h"
#include "document/DocumentHooks.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "document/import/ConverterHolder.h"
#include "document/parts/EjectorPins.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/exchange/HvnSaxProjectWriter.h"
#include "platform/win/window/Prompter.h"
#include "platform/com/ComServer.h"
#include "platform/win/CodePage.h"
#include "platform/tests/Variants.h"
#include "reports/automation/ApplicationCorvan.h"
#include "reports/automation/ProjectFileConverter.h"

namespace {

using reports::CorvanProjectFileConverter;

class ProjectFileConverter : public doctest_support::DocumentTest {
protected:
    // The coordinate systems as the program has them: the unload's undo step takes in their
    // manager.
    ProjectFileConverter()
    {
        InstallDocumentProjectFiles();
        InstallCoordinateSystemServices(true);
    }
    ~ProjectFileConverter() override
    {
        InstallCoordinateSystemServices(false);
        SetDocumentProjectFiles({});
    }
    std::wstring Target(const std::string& base) { return W(folder.File(base)) + reports_ext; }
    bool Exists(const std::wstring& path) { return std::filesystem::exists(hvn::win::WideToUtf8(path)); }
    std::set<std::wstring> Names()
    {
        std::set<std::wstring> names;
        for (CorvanCore::Part* part : Parts())
            names.insert(part->GetName());
        return names;
    }
    const std::wstring reports_ext = GetProjectExtension();
};

// The user's parts stay as they were (selection included); only the new file holds the
// converted ones, all of them or those named.
TEST_F(ProjectFileConverter, TheSourceIsConvertedWithoutTouchingTheScene)
{
    CorvanCore::Part* keep = Import("keep.stl", 0);
    CorvanCore::Part* other = Import("other.stl", 10);
    ASSERT_TRUE(keep && other);
    keep->SetSelected(true);
    other->SetSelected(false);
    const std::set<std::wstring> scene = Names();
    // Nothing of a conversion stays in the scene: no part, nor any other item.
    const size_t items = Db()->GetMainDataSet()->GetItems().size();

    // An STL source and no names: its one part.
    const std::wstring stl = W(Stl("gear.stl", doctest_support::BinaryStl(doctest_support::Cube(0, 0, 0, 2))));
    const std::wstring single = Target("single");
    EXPECT_TRUE(CorvanProjectFileConverter(*document, stl, single, {}).Convert());
    EXPECT_TRUE(Exists(single));
    EXPECT_EQ(Names(), scene);
    EXPECT_EQ(Db()->GetMainDataSet()->GetItems().size(), items);
    EXPECT_TRUE(keep->IsSelected());
    EXPECT_FALSE(other->IsSelected());

    // A project of two parts with one name wanted: only that part is written.
    const std::wstring two = Target("two");
    ASSERT_TRUE(WritePartListProjectFile({keep, other}, two));
    // The scene's parts are renamed, so the loaded ones keep the names they had.
    const std::wstring otherName = other->GetName();
    keep->SetName(L"scene keep");
    other->SetName(L"scene other");
    const std::wstring named = Target("named");
    EXPECT_TRUE(CorvanProjectFileConverter(*document, two, named, {otherName}).Convert());
    EXPECT_EQ(Names(), (std::set<std::wstring>{L"scene keep", L"scene other"}));
    EXPECT_EQ(Db()->GetMainDataSet()->GetItems().size(), items);
    EXPECT_TRUE(keep->IsSelected());
    // No part of the source has the name: nothing is written.
    const std::wstring none = Target("none");
    EXPECT_FALSE(CorvanProjectFileConverter(*document, two, none, {L"absent"}).Convert());
    EXPECT_FALSE(Exists(none));
    EXPECT_EQ(Names().size(), 2u);

    // What the named file holds, read back.
    const size_t before = Parts().size();
    ASSERT_TRUE(document->LoadProject(named.c_str(), 0, CCorvanDoc::ImportSelectedParts, true, true, false));
    std::vector<std::wstring> added;
    for (CorvanCore::Part* part : Parts())
        if (part != keep && part != other)
            added.push_back(part->GetName());
    EXPECT_EQ(Parts().size(), before + 1);
    EXPECT_EQ(added, std::vector<std::wstring>{otherName});
}

TEST_F(ProjectFileConverter, OtherSourcesFailAndLoadNothing)
{
    Import("keep.stl", 0);
    const size_t before = Parts().size();
    for (const char* name : {"part.cvx", "part.txt", "missing.stl"}) {
        doctest_support::WriteFile(folder.File(name == std::string("missing.stl") ? "unused" : name), "x");
        EXPECT_FALSE(CorvanProjectFileConverter(*document, W(folder.File(name)), Target("out"), {}).Convert()) << name;
        EXPECT_EQ(Parts().size(), before) << name;
    }
    EXPECT_FALSE(Exists(Target("out")));
}

VARIANT NamesArray(const std::vector<VARIANT>& elements, VARTYPE type = VT_VARIANT)
{
    VARIANT names;
    VariantInit(&names);
    names.vt = VARTYPE(VT_ARRAY | type);
    names.parray = SafeArrayCreateVector(type, 0, ULONG(elements.size()));
    for (LONG i = 0; i < LONG(elements.size()); ++i)
        SafeArrayPutElement(names.parray, &i, &elements[size_t(i)]);
    return names;
}

VARIANT Text(const wchar_t* text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = hvn::com::AllocBstr(text);
    return v;
}

TEST(ProjectFileConverterNames, AnArrayOfTextsGivesTheNamesAndAnythingElseIsRefused)
{
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 7;
    VARIANT a = Text(L"gear"), b = Text(L"axle");
    std::vector<std::wstring> names;

    VARIANT empty = NamesArray({});
    EXPECT_EQ(reports::PartNamesFromVariant(empty, names), S_OK);
    EXPECT_TRUE(names.empty());
    VARIANT two = NamesArray({a, b});
    EXPECT_EQ(reports::PartNamesFromVariant(two, names), S_OK);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"gear", L"axle"}));
    VARIANT mixed = NamesArray({a, number});
    EXPECT_EQ(reports::PartNamesFromVariant(mixed, names), S_FALSE);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(reports::PartNamesFromVariant(number, names), E_INVALIDARG);
    VARIANT longs;
    VariantInit(&longs);
    longs.vt = VT_ARRAY | VT_I4;
    longs.parray = SafeArrayCreateVector(VT_I4, 0, 1);
    EXPECT_EQ(reports::PartNamesFromVariant(longs, names), E_INVALIDARG);

    for (VARIANT* v : {&a, &b, &empty, &two, &mixed, &longs})
        VariantClear(v);
}

// A client of the running program: the object made by its programmatic id and used only
// through IDispatch, arguments given first to last.
class Client {
public:
    Client()
    {
        EXPECT_TRUE(reports::RegisterApplicationCorvan());
        CLSID clsid{};
        created = CLSIDFromProgID(u"Corvan.ApplicationCorvan", &clsid);
        if (SUCCEEDED(created))
            created = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                       reinterpret_cast<void**>(&m_object));
    }
    ~Client()
    {
        if (m_object)
            m_object->Release();
        reports::CApplicationCorvan::Factory.Revoke();
    }
    DISPID Id(const char16_t* name)
    {
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
        return SUCCEEDED(m_object->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) ? id : DISPID_UNKNOWN;
    }
    HRESULT Call(const char16_t* name, std::vector<VARIANT> args, testsupport::OwnedVariant& result)
    {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
        return m_object->Invoke(Id(name), IID_NULL, 0, DISPATCH_METHOD, &params, &result.v, nullptr, nullptr);
    }
    // A member's boolean answer: -1, 0, or 1 when the call failed or gave no boolean.
    int Bool(const char16_t* name, std::vector<VARIANT> args = {})
    {
        testsupport::OwnedVariant r;
        if (FAILED(Call(name, std::move(args), r)) || r.v.vt != VT_BOOL)
            return 1;
        return r.v.boolVal;
    }
    LONG Long(const char16_t* name, std::vector<VARIANT> args = {})
    {
        testsupport::OwnedVariant r;
        EXPECT_EQ(Call(name, std::move(args), r), S_OK);
        return r.v.vt == VT_I4 ? r.v.lVal : -99;
    }
    // A member's text answer; "<null>" for a null string, "<failed>" when the call failed.
    std::wstring String(const char16_t* name, std::vector<VARIANT> args = {})
    {
        testsupport::OwnedVariant r;
        if (FAILED(Call(name, std::move(args), r)) || r.v.vt != VT_BSTR)
            return L"<failed>";
        return r.v.bstrVal ? hvn::com::BstrToWide(r.v.bstrVal) : L"<null>";
    }

    HRESULT created = E_FAIL;

private:
    IDispatch* m_object = nullptr;
};

VARIANT Bstr(const std::wstring& text)
{
    return Text(text.c_str());
}

using AutomationObject = ProjectFileConverter;

TEST_F(AutomationObject, AClientMakesItByItsIdAndWorksOnTheActiveParts)
{
    Client client;
    ASSERT_EQ(client.created, S_OK);
    testsupport::OwnedVariant version;
    ASSERT_EQ(client.Call(u"GetInterfaceVersion", {}, version), S_OK);
    ASSERT_EQ(version.v.vt, VT_BSTR);
    EXPECT_EQ(hvn::com::BstrToWide(version.v.bstrVal), L"v.1.0");

    EXPECT_EQ(client.Long(u"GetNumberOfModels"), 0);
    VARIANT stl = Bstr(W(Stl("gear.stl", doctest_support::BinaryStl(doctest_support::Cube(0, 0, 0, 2)))));
    EXPECT_EQ(client.Bool(u"LoadModelStl", {stl}), -1);
    EXPECT_EQ(client.Long(u"GetNumberOfModels"), 1);
    const struct {
        LONG model;
        int selected;
        int sliced;
    } indices[] = {{0, -1, -1}, {-1, -1, -1}, {-2, -1, -1}, {1, 0, 0}, {-3, 0, 0}};
    for (const auto& c : indices) {
        EXPECT_EQ(client.Bool(u"SelectModel", {testsupport::I4(c.model)}), c.selected) << c.model;
        EXPECT_EQ(client.Bool(u"SliceModel", {testsupport::I4(c.model), stl}), c.sliced) << c.model;
    }
    EXPECT_EQ(client.Bool(u"UnselectModel", {testsupport::I4(0)}), -1);
    EXPECT_FALSE(Parts().at(0)->IsSelected());
    EXPECT_EQ(client.Bool(u"LoadPlatform", {stl}), 0);
    EXPECT_EQ(client.Bool(u"SavePlatform", {stl}), 0);

    // The converter: a number among the names refuses the call and loads nothing; a good
    // call leaves the scene as it was.
    VARIANT number = testsupport::I4(3);
    VARIANT mixed = NamesArray({stl, number}), none = NamesArray({});
    VARIANT target = Bstr(Target("converted"));
    EXPECT_EQ(client.Bool(u"CreateCorvanFileFromSource", {stl, target, mixed}), 0);
    EXPECT_EQ(client.Long(u"GetNumberOfModels"), 1);
    EXPECT_EQ(client.Bool(u"CreateCorvanFileFromSource", {stl, target, none}), -1);
    EXPECT_TRUE(Exists(Target("converted")));
    EXPECT_EQ(client.Long(u"GetNumberOfModels"), 1);
    testsupport::OwnedVariant refused;
    EXPECT_NE(client.Call(u"CreateCorvanFileFromSource", {stl, target, number}, refused), S_OK);
    for (VARIANT* v : {&stl, &mixed, &none, &target})
        VariantClear(v);
}

// Texts handed to the object, freed with the test.
struct Texts {
    std::vector<VARIANT> made;
    VARIANT operator()(const std::wstring& text)
    {
        made.push_back(Bstr(text));
        return made.back();
    }
    ~Texts()
    {
        for (VARIANT& v : made)
            VariantClear(&v);
    }
};

TEST_F(AutomationObject, PartTagsPropertiesCursorsPinsAndFiles)
{
    Client client;
    ASSERT_EQ(client.created, S_OK);
    Texts t;
    using testsupport::I4;
    CorvanCore::Part* gear = Import("gear.stl", 0);
    CorvanCore::Part* pin = Import("pin.stl", 10);
    ASSERT_TRUE(gear && pin);
    EjectorPins::SetEjectorPinId(*pin, 7);
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_BSTR;
    null.bstrVal = nullptr;

    // Tags: the index and the label are checked before a value is asked.
    EXPECT_EQ(client.String(u"GetModelProperty", {I4(-1), t(L"StlName")}), L"Wrong model index!");
    EXPECT_EQ(client.String(u"GetModelProperty", {I4(2), t(L"StlName")}), L"Wrong model index!");
    EXPECT_EQ(client.String(u"GetModelProperty", {I4(0), t(L"StlView")}), L"Wrong label!") << "a picture tag";
    EXPECT_EQ(client.String(u"GetModelProperty", {I4(0), t(L"NoSuchTag")}), L"Wrong label!");
    EXPECT_EQ(client.String(u"GetModelProperty", {I4(1), t(L"StlName")}), pin->GetName());
    EXPECT_EQ(client.String(u"GetModelProperty", {I4(0), null}), L"<null>");
    EXPECT_EQ(client.String(u"GetPlatformProperty", {t(L"View")}), L"Wrong label!") << "a picture tag";
    EXPECT_EQ(client.String(u"GetPlatformProperty", {t(L"NoSuchTag")}), L"Wrong label!");
    EXPECT_NE(client.String(u"GetPlatformProperty", {t(L"UNIT")}), L"Wrong label!");

    // The storage mode by its exact name; the same name in lower case is a user property.
    EXPECT_EQ(client.Bool(u"SetModelProperty", {I4(0), t(L"StlStorageMode"), t(L"Disk")}), -1);
    EXPECT_EQ(gear->GetStl()->GetStorageState(), MStlStorageState::OnDisk);
    EXPECT_EQ(client.Bool(u"SetModelProperty", {I4(0), t(L"StlStorageMode"), t(L"fast")}), 0);
    EXPECT_EQ(client.Bool(u"SetModelProperty", {I4(-1), t(L"stlstoragemode"), t(L"Disk")}), -1);
    EXPECT_EQ(client.String(u"GetModelProperty", {I4(1), t(L"stlstoragemode")}), L"Disk");
    EXPECT_EQ(pin->GetStl()->GetStorageState(), MStlStorageState::Standard);
    EXPECT_EQ(client.Bool(u"SetModelProperty", {I4(5), t(L"Colour"), t(L"red")}), 0);

    // The part cursor runs off the end once with -2, then answers -1.
    EXPECT_EQ(client.Long(u"FirstPart"), 0);
    EXPECT_EQ(client.Long(u"NextPart"), 0);
    EXPECT_EQ(client.Long(u"NextPart"), -2);
    EXPECT_EQ(client.Long(u"NextPart"), -1);

    // Ejector pins: the part with the identifier, found by the cursor and by the identifier.
    EXPECT_EQ(client.Long(u"GetEjectorPinsCount"), 1);
    EXPECT_EQ(client.String(u"GetEjectorPinInfoById", {I4(7), I4(2)}), pin->GetName());
    EXPECT_EQ(client.String(u"GetEjectorPinInfoById", {I4(8), I4(2)}), L"");
    EXPECT_EQ(client.Bool(u"FirstEjectorPin"), -1);
    EXPECT_EQ(client.String(u"GetEjectorPinInfo", {I4(1)}), L"7");
    EXPECT_EQ(client.String(u"GetEjectorPinInfo", {I4(3)}).substr(0, 5), L"4.000") << "the cube's height";
    EXPECT_EQ(client.String(u"GetEjectorPinInfo", {I4(9)}), L"");
    EXPECT_EQ(client.Bool(u"NextEjectorPin"), 0);
    EXPECT_EQ(client.String(u"GetEjectorPinInfo", {I4(1)}), L"") << "off the list";

    // Pictures: a size below 1 or a quality beyond 100 refuses the call before anything is
    // drawn; quality 0 is a quality; a direction above 7 is none.
    const struct {
        const wchar_t* options;
        const char* file;
        int answer;
    } pictures[] = {
        {L"Width=0,Height=48", "zero.jpg", 0},
        {L"Width=64,Height=48,Quality=101", "high.jpg", 0},
        {L"Width=64,height=abc", "word.jpg", 0},
        {L"Width=64,,Height=48,Quality=0,Top,Shade", "low.jpg", -1},
    };
    for (const auto& p : pictures) {
        const std::wstring file = W(folder.File(p.file));
        EXPECT_EQ(client.Bool(u"CreateImageJPeg", {I4(0), t(file), t(p.options)}), p.answer) << p.file;
        EXPECT_EQ(Exists(file), p.answer == -1) << p.file;
    }
    EXPECT_EQ(client.Bool(u"CreateImageJPeg", {I4(4), t(W(folder.File("none.jpg"))), t(L"Width=64,Height=48")}), 0);
    VARIANT no;
    VariantInit(&no);
    no.vt = VT_BOOL;
    no.boolVal = VARIANT_FALSE;
    const std::wstring platform = W(folder.File("platform.jpg"));
    EXPECT_EQ(client.Bool(u"CreateJPEG", {t(platform), no, I4(64), I4(48), I4(80), I4(0xFFFFFF), I4(8)}), 0);
    EXPECT_FALSE(Exists(platform));
    EXPECT_EQ(client.Bool(u"CreateJPEG", {t(platform), no, I4(64), I4(48), I4(80), I4(0xFFFFFF), I4(7)}), -1);
    EXPECT_TRUE(Exists(platform));

    // Files: one part as STL (several would share the path), the parts as a project.
    const std::wstring stl = W(folder.File("saved.stl"));
    EXPECT_EQ(client.Bool(u"SaveModelStl", {I4(0), t(stl)}), -1);
    EXPECT_TRUE(Exists(stl));
    EXPECT_EQ(client.Bool(u"SaveModelStl", {I4(-1), t(W(folder.File("both.stl")))}), 0);
    EXPECT_FALSE(Exists(W(folder.File("both.stl"))));
    EXPECT_EQ(client.Bool(u"SaveModelCorvan", {I4(-1), t(Target("both"))}), -1);
    EXPECT_EQ(client.Bool(u"SaveModelCorvan", {I4(0), null}), 0);
    EXPECT_EQ(client.Bool(u"SaveProject", {t(Target("whole"))}), -1);
    EXPECT_TRUE(Exists(Target("both")) && Exists(Target("whole")));

    // A part container with a password: written for one part, read back as a new part; no
    // dialog asks.
    const std::wstring cvx = W(folder.File("gear.cvx"));
    EXPECT_EQ(client.Bool(u"SaveModelCvx", {I4(9), t(cvx), t(L"pw")}), 0);
    EXPECT_EQ(client.Bool(u"SaveModelCvx", {I4(0), t(cvx), t(L"pw")}), -1);
    EXPECT_EQ(client.Bool(u"LoadCVX", {t(cvx), t(L"pw")}), -1);
    EXPECT_EQ(client.Long(u"GetNumberOfModels"), 3);
    EXPECT_EQ(client.Bool(u"UnloadModel", {I4(2)}), -1);
    EXPECT_EQ(client.Long(u"GetNumberOfModels"), 2);
    const std::string stls = folder.File("stls");
    std::filesystem::create_directories(stls);
    VARIANT yes;
    VariantInit(&yes);
    yes.vt = VT_BOOL;
    yes.boolVal = VARIANT_TRUE;
    EXPECT_EQ(client.Bool(u"SaveParts", {yes, t(W(stls)), null}), -1);
    EXPECT_TRUE(Exists(W(stls + "/")  + gear->GetName() + L".stl"));

    // The names a file holds, without loading it; a file of another kind gives nothing.
    const auto names = [&](const std::wstring& path) {
        testsupport::OwnedVariant r;
        EXPECT_EQ(client.Call(u"GetCorvanFilePartNames", {t(path)}, r), S_OK);
        std::vector<std::wstring> out;
        if (r.v.vt == VT_EMPTY)
            out.push_back(L"<empty>");
        else if (reports::PartNamesFromVariant(r.v, out) != S_OK)
            out.push_back(L"<not texts>");
        return out;
    };
    EXPECT_EQ(names(Target("whole")), (std::vector<std::wstring>{gear->GetName(), pin->GetName()}));
    EXPECT_EQ(names(stl), std::vector<std::wstring>{L"saved"});
    EXPECT_EQ(names(W(folder.File("absent.stl"))), std::vector<std::wstring>{L"<empty>"});
    EXPECT_EQ(names(W(folder.File("gear.txt"))), std::vector<std::wstring>{L"<empty>"});

    // Unloading one part leaves the other with its selection, and the step can be undone.
    pin->SetSelected(true);
    gear->SetSelected(false);
    EXPECT_EQ(client.Bool(u"UnloadModel", {I4(0)}), -1);
    EXPECT_EQ(Names(), std::set<std::wstring>{pin->GetName()});
    EXPECT_TRUE(pin->IsSelected());
    EXPECT_EQ(client.Bool(u"UnloadModel", {I4(3)}), 0);
    // The cursor's list held the unloaded part: it is never reached again.
    EXPECT_EQ(client.Bool(u"FirstEjectorPin"), -1);

    // The whole project back by its loader: both parts again.
    EXPECT_EQ(client.Bool(u"LoadProject", {t(Target("whole"))}), -1);
    EXPECT_EQ(client.Long(u"GetNumberOfModels"), 2);
    EXPECT_EQ(client.Bool(u"LoadProject", {t(Target("absent"))}), 0);
}

// The fix runner as the program's repair module serves it: the run recorded, nothing done.
struct RecordingFixes : DocumentHooks::IFixUtilities {
    struct Run {
        bool holes, stitch;
        size_t parts;
        int32_t kind;
    };
    bool IsFixWizardRunning() const override { return false; }
    CorvanCore::Part* GetFixWizardPart() const override { return nullptr; }
    MStlBaseOperatorFixerProfile* GetCurrentFixProfile() override { return &user; }
    int FixParts(const MStlBaseOperatorFixerProfile& profile, const std::vector<CorvanCore::Part*>& parts,
                 int32_t kind) override
    {
        runs.push_back({profile.automatic.holes, profile.automatic.stitch, parts.size(), kind});
        return 0;
    }
    int UnifyShells(const std::vector<CorvanCore::Part*>&, int32_t) override { return 0; }
    bool DeleteMarkedTriangles(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool SeparateMarkedTriangles(const std::vector<CorvanCore::Part*>&, bool) override { return false; }
    bool MergeParts(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool DivideInShells(const std::vector<CorvanCore::Part*>&) override { return false; }

    MStlBaseOperatorFixerProfile user;
    std::vector<Run> runs;
};

// The repair runs with the automatic steps on, while the user's own profile keeps its choices.
TEST_F(AutomationObject, AutomaticFixingRepairsWithACopyOfTheUsersProfile)
{
    Client client;
    ASSERT_EQ(client.created, S_OK);
    RecordingFixes fixes;
    fixes.user.automatic.holes = fixes.user.automatic.stitch = false;
    DocumentHooks::InstallFixUtilities(&fixes);
    CorvanCore::Part* part = Import("worn.stl", 0);
    ASSERT_NE(part, nullptr);
    part->SetSelected(true);
    EXPECT_EQ(client.Bool(u"AutomaticFixing"), -1);
    DocumentHooks::InstallFixUtilities(nullptr);
    ASSERT_EQ(fixes.runs.size(), 1u);
    EXPECT_TRUE(fixes.runs[0].holes && fixes.runs[0].stitch);
    EXPECT_EQ(fixes.runs[0].parts, 1u);
    EXPECT_EQ(fixes.runs[0].kind, 95);
    EXPECT_FALSE(fixes.user.automatic.holes || fixes.user.automatic.stitch) << "the user's profile stays";
}


// A CAD file through the converter's stand-in, with its default batch options and no dialog:
// its bodies become uniquely named parts of the active data set. Without a converter, or for a
// file the converter does not know, nothing comes, nobody is asked, and the answer is false.
TEST_F(AutomationObject, ACadFileComesInThroughTheConverterWithoutADialog)
{
    const std::string script = folder.File("script");
    std::filesystem::create_directories(script);
    setenv("CORVAN_STANDIN_DIR", script.c_str(), 1);
    std::unique_ptr<MStlBase> a(doctest_support::CubeMesh(10)), b(doctest_support::CubeMesh(20, 30));
    a->SetName(L"Body");
    b->SetName(L"Body");
    HvnSaxProjectWriter writer;
    writer.AddMesh(a.get());
    writer.AddMesh(b.get());
    ASSERT_TRUE(writer.Write(W(script + "/batch-convert.result").c_str(), false));
    doctest_support::WriteFile(script + "/batch-convert.answer", "<log><message type=\"info\">read</message></log>");
    doctest_support::WriteFile(folder.File("plate.igs"), "S      1\n");
    Client client;
    ASSERT_EQ(client.created, S_OK);
    Texts t;
    const VARIANT cad = t(W(folder.File("plate.igs")));
    hvn::win::Prompter::ClearLog();
    {
        ConverterHolder none{std::wstring()};
        EXPECT_EQ(client.Bool(u"ImportModelCAD", {cad}), 0);
    }
    doctest_support::WriteFile(script + "/get-file-format.answer", "<answer><format></format></answer>");
    {
        ConverterHolder holder(W(CORVAN_CONVERTER_STANDIN));
        EXPECT_EQ(client.Bool(u"ImportModelCAD", {cad}), 0) << "a file the converter does not know";
        doctest_support::WriteFile(script + "/get-file-format.answer", "<answer><format>iges</format></answer>");
        EXPECT_EQ(client.Bool(u"ImportModelCAD", {cad}), -1);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(holder.GetConverter()->WorkFolder() + L"/result.qvkn")));
    }
    EXPECT_TRUE(hvn::win::Prompter::Log().empty()) << "no dialog for another program";
    const std::vector<CorvanCore::Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NE(parts[0]->GetName(), parts[1]->GetName());
    unsetenv("CORVAN_STANDIN_DIR");
}

} // namespace
