#include "shell/external/AutoTestInterface.h"

#include <cmath>
#include <limits>

#include "common/MInternalUnits.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "reports/automation/ApplicationCorvan.h"

const CLSID CLSID_AutoTestInterface = {0x080D85C9, 0xCDD6, 0x43D4, {0x8C, 0x59, 0x88, 0x9E, 0x41, 0x2C, 0x37, 0x28}};

IMPLEMENT_DYNCREATE(AutoTestInterface, CCmdTarget)

COleObjectFactory AutoTestInterface::AutoTestInterfaceFactory(CLSID_AutoTestInterface,
                                                              RUNTIME_CLASS(AutoTestInterface), FALSE,
                                                              L"Corvan.AutoTestInterface");

namespace {

// Screen and model coordinates leave as 32-bit integers: truncated, held at the ends of
// the range, a value that is not a number as 0.
LONG ToLong(double value)
{
    if (!std::isfinite(value))
        return value > 0 ? std::numeric_limits<LONG>::max()
                         : value < 0 ? std::numeric_limits<LONG>::min() : 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<LONG>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<LONG>::min();
    return LONG(value);
}

} // namespace

AutoTestInterface::AutoTestInterface()
{
    AfxOleLockApp();
}

AutoTestInterface::~AutoTestInterface()
{
    AfxOleUnlockApp();
}

const hvn::com::DispatchTable<AutoTestInterface>& AutoTestInterface::Table()
{
    using hvn::com::MemberKind;
    static const hvn::com::DispatchTable<AutoTestInterface> table({
        {L"Get2dCoordinates", DispidGet2dCoordinates, MemberKind::Method, {VT_R8, VT_R8, VT_R8},
         [](AutoTestInterface& self, VARIANT* a, VARIANT* result) {
             return self.Get2dCoordinates(a[0].dblVal, a[1].dblVal, a[2].dblVal, result);
         },
         nullptr},
        {L"Visible", DispidVisible, MemberKind::Property, {VT_BOOL},
         [](AutoTestInterface& self, VARIANT*, VARIANT* result) {
             result->vt = VT_BOOL;
             result->boolVal = self.GetVisible();
             return S_OK;
         },
         [](AutoTestInterface& self, const VARIANT& value) {
             self.SetVisible(value.boolVal);
             return S_OK;
         }},
    });
    return table;
}

HRESULT AutoTestInterface::Get2dCoordinates(double x, double y, double z, VARIANT* result)
{
    VariantInit(result);
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* dataSet = database ? database->GetActiveDataSet() : nullptr;
    if (!dataSet)
        return S_OK;
    // Millimetres to internal units without dropping the fraction of a millimetre.
    const double factor = StdBase::MInternalUnits::Get();
    const MMPoint3d<double> point(x * factor, y * factor, z * factor);
    MMTransformMatrix view;
    dataSet->GetViewPoint().GetViewMatrix(view);
    MMPoint3d<double> shown;
    view.Transform(shown, point, false);

    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    if (!array)
        return E_OUTOFMEMORY;
    const double coordinates[2] = {shown.x, shown.y};
    for (LONG i = 0; i < 2; ++i) {
        VARIANT element;
        VariantInit(&element);
        element.vt = VT_I4;
        element.lVal = ToLong(coordinates[i]);
        const HRESULT hr = SafeArrayPutElement(array, &i, &element);
        if (FAILED(hr)) {
            SafeArrayDestroy(array);
            return hr == DISP_E_BADINDEX ? E_INVALIDARG : hr;
        }
    }
    result->vt = VT_ARRAY | VT_VARIANT;
    result->parray = array;
    return S_OK;
}

void AutoTestInterface::SetVisible(VARIANT_BOOL visible)
{
    m_visible = visible != 0;
    if (CWnd* main = AfxGetMainWnd())
        if (main->m_hWnd)
            main->ShowWindow(m_visible ? SW_SHOW : SW_HIDE);
}

BOOL RegisterAutomationFactories()
{
    // The application object's programmatic id is served to this process's clients only.
    const BOOL application = reports::RegisterApplicationCorvan();
    return COleObjectFactory::RegisterAll() && application;
}

BOOL UpdateAutomationRegistry(BOOL registering)
{
    const BOOL registered = COleObjectFactory::RegisterAll();
    return COleObjectFactory::UpdateRegistryAll(registering) && registered;
}
