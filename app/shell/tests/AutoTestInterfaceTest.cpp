#include <string>

#include <gtest/gtest.h>

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/tests/TempFolder.h"
#include "platform/tests/Variants.h"
#include "platform/win/files/Registry.h"
#include "shell/external/AutoTestInterface.h"

namespace {

using testsupport::I4;
using testsupport::OwnedVariant;
using testsupport::R8;

// A test driver's view of the object: created by class id, used only through IDispatch.
class Driver {
public:
    Driver()
    {
        EXPECT_TRUE(COleObjectFactory::RegisterAll());
        m_hr = CoCreateInstance(CLSID_AutoTestInterface, nullptr, CLSCTX_ALL, IID_IDispatch,
                                reinterpret_cast<void**>(&m_object));
    }
    ~Driver()
    {
        if (m_object)
            m_object->Release();
        COleObjectFactory::RevokeAll();
    }
    HRESULT Created() const { return m_hr; }
    DISPID Id(const char16_t* name)
    {
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
        m_object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        return id;
    }
    HRESULT Coordinates(VARIANT x, VARIANT y, VARIANT z, VARIANT* result)
    {
        VARIANT args[3] = {z, y, x};
        DISPPARAMS params{args, nullptr, 3, 0};
        return m_object->Invoke(Id(u"Get2dCoordinates"), IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr,
                                nullptr);
    }
    VARIANT_BOOL Visible()
    {
        OwnedVariant r;
        EXPECT_EQ(m_object->Invoke(Id(u"Visible"), IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, &r.v, nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(r.v.vt, VT_BOOL);
        return r.v.boolVal;
    }
    HRESULT SetVisible(VARIANT value)
    {
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&value, &named, 1, 1};
        return m_object->Invoke(Id(u"visible"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    }

private:
    IDispatch* m_object = nullptr;
    HRESULT m_hr = E_FAIL;
};

// The two screen coordinates of a result, checking its shape on the way.
std::pair<LONG, LONG> Pair(const VARIANT& result)
{
    EXPECT_EQ(result.vt, VT_ARRAY | VT_VARIANT);
    if (result.vt != (VT_ARRAY | VT_VARIANT))
        return {0, 0};
    EXPECT_EQ(SafeArrayGetDim(result.parray), 1u);
    LONG low = -1, high = -1;
    SafeArrayGetLBound(result.parray, 1, &low);
    SafeArrayGetUBound(result.parray, 1, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1);
    LONG values[2] = {0, 0};
    for (LONG i = 0; i < 2; ++i) {
        OwnedVariant element;
        EXPECT_EQ(SafeArrayGetElement(result.parray, &i, &element.v), S_OK);
        EXPECT_EQ(element.v.vt, VT_I4);
        values[i] = element.v.lVal;
    }
    return {values[0], values[1]};
}

TEST(AutoTestInterface, AnswersItsTwoMembersByNameAndKeepsTheProgramAlive)
{
    EXPECT_EQ(AutoTestInterface::AutoTestInterfaceFactory.GetProgID(), L"Corvan.AutoTestInterface");
    EXPECT_FALSE(AutoTestInterface::AutoTestInterfaceFactory.IsRegistered());
    const LONG locks = AfxOleGetLockCount();
    {
        Driver driver;
        ASSERT_EQ(driver.Created(), S_OK);
        EXPECT_TRUE(AutoTestInterface::AutoTestInterfaceFactory.IsRegistered());
        EXPECT_EQ(driver.Id(u"get2dcoordinates"), 1);
        EXPECT_EQ(driver.Id(u"VISIBLE"), 30);
        EXPECT_EQ(driver.Id(u"Get3dCoordinates"), DISPID_UNKNOWN);
        EXPECT_EQ(AfxOleGetLockCount(), locks + 1) << "a living object holds the program";
    }
    EXPECT_EQ(AfxOleGetLockCount(), locks);
}

TEST(AutoTestInterface, VisibleReportsTheFlagSetHereAndShowsOrHidesTheMainWindow)
{
    CWinApp app(L"AutoTest");
    CWnd main;
    ASSERT_TRUE(main.Create(nullptr, L"Main", WS_CHILD, RECT{0, 0, 50, 50}, nullptr, 1));
    app.m_pMainWnd = &main;
    main.ShowWindow(SW_SHOW);
    Driver driver;
    ASSERT_EQ(driver.Created(), S_OK);
    EXPECT_EQ(driver.Visible(), 0) << "new: 0 although the window is visible";
    struct Step {
        VARIANT value;
        VARIANT_BOOL flag;
        bool shown;
    };
    const Step steps[] = {{I4(0), 0, false}, {I4(7), VARIANT_TRUE, true}, {R8(0.0), 0, false}};
    for (const Step& s : steps) {
        EXPECT_EQ(driver.SetVisible(s.value), S_OK);
        EXPECT_EQ(driver.Visible(), s.flag);
        EXPECT_EQ(bool(main.IsWindowVisible()), s.shown);
    }
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST(AutoTestInterface, CoordinatesAreTheViewTransformOfThePointInInternalUnits)
{
    Driver driver;
    ASSERT_EQ(driver.Created(), S_OK);
    {
        OwnedVariant none;
        ASSERT_EQ(driver.Coordinates(R8(1), R8(2), R8(3), &none.v), S_OK);
        EXPECT_EQ(none.v.vt, VT_EMPTY) << "no model, no data set";
    }
    CorvanCore::Application application;
    CorvanCore::DataSet* set = application.GetDatabase()->GetActiveDataSet();
    ASSERT_NE(set, nullptr);

    struct Case {
        const char* name;
        double x, y;
        double angle;   // about z, around the centre
        double centreX; // internal units
        LONG expectedX, expectedY;
    };
    const Case cases[] = {
        {"identity view keeps fractions of a millimetre", 1.25, -2, 0, 0, 12500, -20000},
        {"half turn about a centre", 1.25, -2.00005, 180, 100000, 187500, 20000},
        {"beyond 32 bits is held at the limit", 1e300, -1e300, 0, 0, 2147483647, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        CorvanCore::ViewPoint view;
        view.SetCenter(MMPoint3d<double>(c.centreX, 0, 0));
        view.SetAngles(0, 0, c.angle);
        set->SetViewPoint(view);
        OwnedVariant result;
        ASSERT_EQ(driver.Coordinates(R8(c.x), R8(c.y), R8(0), &result.v), S_OK) << c.name;
        const auto [x, y] = Pair(result.v);
        EXPECT_EQ(x, c.expectedX) << c.name;
        EXPECT_EQ(y, c.expectedY) << c.name;
    }

    // Arguments convert to reals as automation converts them; text that is no number is refused.
    CorvanCore::ViewPoint straight;
    straight.SetAngles(0, 0, 0);
    set->SetViewPoint(straight);
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = hvn::com::AllocBstr(L"0.5");
    OwnedVariant converted;
    ASSERT_EQ(driver.Coordinates(text, I4(3), R8(0), &converted.v), S_OK);
    EXPECT_EQ(Pair(converted.v), std::make_pair(LONG(5000), LONG(30000)));
    VariantClear(&text);
    text.vt = VT_BSTR;
    text.bstrVal = hvn::com::AllocBstr(L"left");
    OwnedVariant refused;
    EXPECT_EQ(driver.Coordinates(text, I4(3), R8(0), &refused.v), DISP_E_TYPEMISMATCH);
    VariantClear(&text);
}

} // namespace
