// The automation object in the started program: another part of the process makes it by its
// programmatic id, asks its interface version and converts an STL file into a project file
// while the parts on the screen stay as they were. The part is small enough to look drawn in
// inches: no question about its units waits for a person, and nothing of it stays behind.
// Without a CAD converter a CAD file brings nothing, and no message box waits either.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include <string>
#include <typeinfo>
#include <vector>

#include "AppScreenHarness.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/com/ComServer.h"
#include "platform/tests/Variants.h"
#include "platform/win/CodePage.h"

namespace {

using app_screen::AppScreenHarness;

HRESULT Invoke(IDispatch* object, const char16_t* name, std::vector<VARIANT> args, VARIANT* result)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    if (HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id); FAILED(hr))
        return hr;
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
    return object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

VARIANT Text(const std::string& text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = hvn::com::AllocBstr(hvn::win::Utf8ToWide(text));
    return v;
}

} // namespace

TEST(AutomationScreenTest, AClientOfTheRunningProgramConvertsAFileAndTheSceneStays)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_NE(run, nullptr) << failure;
    AppScreenHarness& harness = *run;
    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    ASSERT_TRUE(harness.PumpUntil([&] { return !db->GetMainDataSet()->GetItems().empty(); }));

    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Corvan.ApplicationCorvan", &clsid), S_OK);
    IDispatch* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object)),
              S_OK);
    testsupport::OwnedVariant version, count, converted, after;
    EXPECT_EQ(Invoke(object, u"GetInterfaceVersion", {}, &version.v), S_OK);
    ASSERT_EQ(version.v.vt, VT_BSTR);
    EXPECT_EQ(hvn::com::BstrToWide(version.v.bstrVal), L"v.1.0");
    ASSERT_EQ(Invoke(object, u"GetNumberOfModels", {}, &count.v), S_OK);

    const std::string source = harness.Folder() + "/converted-source.stl";
    const std::string target = harness.Folder() + "/converted.corvan";
    AppScreenHarness::WriteBoxes(source, {{0, 0, 0, 5, 5, 5}});
    const auto itemNames = [&] {
        std::vector<std::string> names;
        for (CorvanCore::IDataItem* item : db->GetMainDataSet()->GetItems())
            names.push_back(item ? typeid(*item).name() : "null");
        return names;
    };
    const std::vector<std::string> itemsBefore = itemNames();
    VARIANT names;
    VariantInit(&names);
    names.vt = VT_ARRAY | VT_VARIANT;
    names.parray = SafeArrayCreateVector(VT_VARIANT, 0, 0);
    VARIANT from = Text(source), to = Text(target);
    EXPECT_EQ(Invoke(object, u"CreateCorvanFileFromSource", {from, to, names}, &converted.v), S_OK);
    EXPECT_EQ(converted.v.vt, VT_BOOL);
    EXPECT_EQ(converted.v.boolVal, VARIANT_TRUE);
    harness.PumpOnce();
    struct stat st {};
    EXPECT_EQ(::stat(target.c_str(), &st), 0);
    ASSERT_EQ(Invoke(object, u"GetNumberOfModels", {}, &after.v), S_OK);
    EXPECT_EQ(after.v.lVal, count.v.lVal);
    EXPECT_EQ(itemNames(), itemsBefore);

    // The program runs without a CAD converter: a CAD file brings nothing, and no message
    // box waits for a person the calling program does not have.
    const std::string cadPath = harness.Folder() + "/bracket.igs";
    std::FILE* cadFile = std::fopen(cadPath.c_str(), "w");
    ASSERT_NE(cadFile, nullptr);
    std::fputs("S      1\n", cadFile);
    std::fclose(cadFile);
    testsupport::OwnedVariant cad;
    VARIANT cadName = Text(cadPath);
    EXPECT_EQ(Invoke(object, u"ImportModelCAD", {cadName}, &cad.v), S_OK);
    EXPECT_EQ(cad.v.vt, VT_BOOL);
    EXPECT_EQ(cad.v.boolVal, VARIANT_FALSE);
    harness.PumpOnce();
    EXPECT_EQ(itemNames(), itemsBefore);
    for (VARIANT* v : {&names, &from, &to, &cadName})
        VariantClear(v);
    object->Release();
}
