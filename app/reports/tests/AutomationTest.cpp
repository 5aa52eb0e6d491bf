#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../../document/tests/DocumentFixture.h"
#include "document/project/DocumentProjects.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "platform/com/ComServer.h"
#include "platform/win/CodePage.h"
#include "platform/tests/Variants.h"
#include "reports/automation/ApplicationCorvan.h"
#include "reports/automation/ProjectFileConverter.h"

namespace {

using reports::CorvanProjectFileConverter;

class ProjectFileConverter : public doctest_support::DocumentTest {
protected:
    ProjectFileConverter() { InstallDocumentProjectFiles(); }
    ~ProjectFileConverter() override { SetDocumentProjectFiles({}); }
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

    // An STL source and no names: its one part.
    const std::wstring stl = W(Stl("gear.stl", doctest_support::BinaryStl(doctest_support::Cube(0, 0, 0, 2))));
    const std::wstring single = Target("single");
    EXPECT_TRUE(CorvanProjectFileConverter(*document, stl, single, {}).Convert());
    EXPECT_TRUE(Exists(single));
    EXPECT_EQ(Names(), scene);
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
    LONG Long(const char16_t* name)
    {
        testsupport::OwnedVariant r;
        EXPECT_EQ(Call(name, {}, r), S_OK);
        return r.v.vt == VT_I4 ? r.v.lVal : -99;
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

} // namespace
