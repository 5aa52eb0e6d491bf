#include "reports/automation/ApplicationCorvan.h"

#include <utility>
#include <vector>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "model/operations/parts/PartCollection.h"
#include "reports/chain/LoopParserFactory.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/com/ComServer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "reports/automation/ProjectFileConverter.h"

const CLSID CLSID_ApplicationCorvan = {0x5B6E2C41, 0x9A3D, 0x4F18, {0xB7, 0x2E, 0x61, 0xC4, 0x0D, 0x93, 0xA8, 0x15}};
const IID IID_IApplicationCorvan = {0x5B6E2C42, 0x9A3D, 0x4F18, {0xB7, 0x2E, 0x61, 0xC4, 0x0D, 0x93, 0xA8, 0x15}};

namespace reports {

IMPLEMENT_DYNCREATE(CApplicationCorvan, CCmdTarget)

COleObjectFactory CApplicationCorvan::Factory(CLSID_ApplicationCorvan, RUNTIME_CLASS(CApplicationCorvan), FALSE,
                                              L"Corvan.ApplicationCorvan");

namespace {

constexpr int32_t kShownNotification = 33;

std::vector<CorvanCore::Part*> AppParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, ReportDataSet());
    return parts;
}

// The parts an index names: one, all, or the selected ones; false for any other index.
bool AppChosenParts(LONG model, std::vector<CorvanCore::Part*>& chosen)
{
    const std::vector<CorvanCore::Part*> parts = AppParts();
    chosen.clear();
    if (model == CApplicationCorvan::kAllModels) {
        chosen = parts;
    } else if (model == CApplicationCorvan::kAllSelectedModels) {
        for (CorvanCore::Part* part : parts)
            if (part->IsSelected())
                chosen.push_back(part);
    } else if (model >= 0 && size_t(model) < parts.size()) {
        chosen.push_back(parts[size_t(model)]);
    } else {
        return false;
    }
    return true;
}

HRESULT AppBool(VARIANT* result, bool value)
{
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT AppLong(VARIANT* result, LONG value)
{
    result->vt = VT_I4;
    result->lVal = value;
    return S_OK;
}

std::wstring AppText(const VARIANT& v)
{
    return v.bstrVal ? hvn::com::BstrToWide(v.bstrVal) : std::wstring();
}

HWND AppMainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

} // namespace

CApplicationCorvan::CApplicationCorvan()
{
    AfxOleLockApp();
}

CApplicationCorvan::~CApplicationCorvan()
{
    AfxOleUnlockApp();
}

const hvn::com::DispatchTable<CApplicationCorvan>& CApplicationCorvan::Table()
{
    using hvn::com::MemberKind;
    using Self = CApplicationCorvan;
    auto load = [](Self& self, VARIANT* a, VARIANT* r) { return AppBool(r, self.LoadModelStl(AppText(a[0]))); };
    static const hvn::com::DispatchTable<Self> table({
        {L"Visible", 30, MemberKind::Property, {VT_BOOL},
         [](Self& self, VARIANT*, VARIANT* r) { return AppBool(r, self.Visible()); },
         [](Self& self, const VARIANT& value) {
             self.SetVisible(value.boolVal != VARIANT_FALSE);
             return S_OK;
         }},
        {L"GetInterfaceVersion", 1, MemberKind::Method, {},
         [](Self&, VARIANT*, VARIANT* r) {
             r->vt = VT_BSTR;
             r->bstrVal = hvn::com::AllocBstr(L"v.1.0");
             return S_OK;
         },
         nullptr},
        {L"LoadModelStl", 3, MemberKind::Method, {VT_BSTR}, load, nullptr},
        {L"LoadPlatform", 8, MemberKind::Method, {VT_BSTR}, [](Self&, VARIANT*, VARIANT* r) { return AppBool(r, false); },
         nullptr},
        {L"SavePlatform", 9, MemberKind::Method, {VT_BSTR}, [](Self&, VARIANT*, VARIANT* r) { return AppBool(r, false); },
         nullptr},
        {L"SelectModel", 10, MemberKind::Method, {VT_I4},
         [](Self& self, VARIANT* a, VARIANT* r) { return AppBool(r, self.SelectModel(a[0].lVal, true)); }, nullptr},
        {L"UnselectModel", 11, MemberKind::Method, {VT_I4},
         [](Self& self, VARIANT* a, VARIANT* r) { return AppBool(r, self.SelectModel(a[0].lVal, false)); }, nullptr},
        {L"GetNumberOfModels", 12, MemberKind::Method, {},
         [](Self& self, VARIANT*, VARIANT* r) { return AppLong(r, self.GetNumberOfModels()); }, nullptr},
        {L"SliceModel", 19, MemberKind::Method, {VT_I4, VT_BSTR},
         [](Self& self, VARIANT* a, VARIANT* r) { return AppBool(r, self.SliceModel(a[0].lVal)); }, nullptr},
        {L"LoadSTLPart", 57, MemberKind::Method, {VT_BSTR}, load, nullptr},
        {L"CreateCorvanFileFromSource", 112, MemberKind::Method, {VT_BSTR, VT_BSTR, VT_VARIANT},
         [](Self& self, VARIANT* a, VARIANT* r) {
             bool converted = false;
             const HRESULT hr = self.CreateCorvanFileFromSource(AppText(a[0]), AppText(a[1]), a[2], converted);
             return FAILED(hr) ? hr : AppBool(r, converted);
         },
         nullptr},
        {L"SetForegroundWindow", 113, MemberKind::Method, {},
         [](Self&, VARIANT*, VARIANT*) {
             if (HWND main = AppMainWindow())
                 ::SetForegroundWindow(main);
             return S_OK;
         },
         nullptr},
        {L"GetThreadId", 114, MemberKind::Method, {},
         [](Self&, VARIANT*, VARIANT* r) {
             HWND main = AppMainWindow();
             return AppLong(r, main ? LONG(::GetWindowThreadProcessId(main, nullptr)) : 0);
         },
         nullptr},
    });
    return table;
}

void CApplicationCorvan::SetVisible(bool visible)
{
    m_visible = visible;
    if (HWND main = AppMainWindow()) {
        ::ShowWindow(main, visible ? SW_SHOW : SW_HIDE);
        if (visible)
            PostCurrentDocumentNotification(kShownNotification, nullptr);
    }
}

bool CApplicationCorvan::LoadModelStl(const std::wstring& fileName)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!document || fileName.empty())
        return false;
    CorvanCore::Part* part = nullptr;
    return document->IMPORT_STL_EX(fileName, false, true, part, -1, true, true, nullptr, 1, nullptr) && part;
}

bool CApplicationCorvan::SelectModel(LONG model, bool selected)
{
    std::vector<CorvanCore::Part*> chosen;
    if (!AppChosenParts(model, chosen))
        return false;
    for (CorvanCore::Part* part : chosen)
        part->SetSelected(selected);
    return true;
}

LONG CApplicationCorvan::GetNumberOfModels() const
{
    return LONG(AppParts().size());
}

bool CApplicationCorvan::SliceModel(LONG model) const
{
    std::vector<CorvanCore::Part*> chosen;
    return AppChosenParts(model, chosen);
}

HRESULT CApplicationCorvan::CreateCorvanFileFromSource(const std::wstring& source, const std::wstring& target,
                                                       const VARIANT& names, bool& converted)
{
    converted = false;
    std::vector<std::wstring> wanted;
    const HRESULT hr = PartNamesFromVariant(names, wanted);
    if (hr != S_OK)
        return FAILED(hr) ? hr : S_OK;
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!document)
        return S_OK;
    converted = CorvanProjectFileConverter(*document, source, target, std::move(wanted)).Convert();
    return S_OK;
}

BOOL RegisterApplicationCorvan()
{
    hvn::com::RegisterProcessProgId(CApplicationCorvan::Factory.GetProgID(), CApplicationCorvan::Factory.GetClassID());
    return CApplicationCorvan::Factory.Register();
}

} // namespace reports
