/*
 * Answers the automation calls that scripts make on the program over COM. A call reaches an entry
 * of the dispatch table, which unpacks the VARIANT arguments, calls a method of the class and
 * wraps its result; a command that cannot be done mostly answers false rather than an error code.
 * Parts are collected afresh from the report data set at each call, so a model index is a position
 * in the present order and may name another part after a load or unload. The part and ejector pin
 * walks share one cursor, which the First calls set and the Next calls move.
 */
#include "reports/automation/ApplicationCorvan.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/system/SystemInfo.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/parts/CvxExport.h"
#include "document/parts/EjectorPins.h"
#include "document/parts/OperationImport.h"
#include "document/parts/PartContainer.h"
#include "document/parts/PartSaving.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CString.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/SystemFacts.h"
#include "reports/chain/LoopParserFactory.h"
#include "reports/pictures/SnapshotRenderer.h"
#include "reports/tags/DocumentTags.h"
#include "reports/tags/PartTags.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/com/ComServer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "reports/automation/ProjectFileConverter.h"

// Clients find the class and its interface by these values, so changing either cuts off programs
// already built against them.
const CLSID CLSID_ApplicationCorvan = {0x5B6E2C41, 0x9A3D, 0x4F18, {0xB7, 0x2E, 0x61, 0xC4, 0x0D, 0x93, 0xA8, 0x15}};
const IID IID_IApplicationCorvan = {0x5B6E2C42, 0x9A3D, 0x4F18, {0xB7, 0x2E, 0x61, 0xC4, 0x0D, 0x93, 0xA8, 0x15}};

namespace reports {

// The factory below creates its objects through this runtime class. The FALSE it passes lets one
// running program serve several objects.
IMPLEMENT_DYNCREATE(CApplicationCorvan, CCmdTarget)

COleObjectFactory CApplicationCorvan::Factory(CLSID_ApplicationCorvan, RUNTIME_CLASS(CApplicationCorvan), FALSE,
                                              L"Corvan.ApplicationCorvan");

namespace {

constexpr int32_t kShownNotification = 33;

// The order of this list gives the model index its meaning, here and in the callers that index it
// themselves.
std::vector<CorvanCore::Part*> AppParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, ReportDataSet());
    return parts;
}

// The parts an index names: one, all, or the selected ones; false for any other index.
bool AppChosenParts(LONG model, std::vector<CorvanCore::Part*>& chosen)
{
    // Taken before anything is chosen, so the selection and the index are judged on one and the
    // same list.
    const std::vector<CorvanCore::Part*> parts = AppParts();
    chosen.clear();
    // The two special values are tested before the range, so they are not taken for positions.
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
    // True tells that the index made sense, not that there are parts: with nothing selected,
    // kAllSelectedModels gives true and an empty list. Callers that need a part test for that
    // themselves.
    return true;
}

// The outcome travels in the value while the call itself succeeds, so a script sees false and no
// exception.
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

// Reads the string member without looking at the type, so the table entry must declare the
// argument VT_BSTR. A null string becomes an empty text; AppIsNull is what tells the two apart.
std::wstring AppText(const VARIANT& v)
{
    return v.bstrVal ? hvn::com::BstrToWide(v.bstrVal) : std::wstring();
}

// Must be asked of the VARIANT itself, since after AppText a null string looks like an empty one.
bool AppIsNull(const VARIANT& v)
{
    return v.vt == VT_BSTR && !v.bstrVal;
}

// The string is allocated here and passes to the caller with the result.
HRESULT AppString(VARIANT* result, const std::wstring& text)
{
    result->vt = VT_BSTR;
    result->bstrVal = hvn::com::AllocBstr(text);
    return S_OK;
}

// A string answer, or a null string when there is none.
HRESULT AppNullableString(VARIANT* result, bool has, const std::wstring& text)
{
    result->vt = VT_BSTR;
    // The type stays VT_BSTR either way, so a script gets a null string, not an empty VARIANT,
    // when there is no answer.
    result->bstrVal = has ? hvn::com::AllocBstr(text) : nullptr;
    return S_OK;
}

// Handed back as the property's value with a true result, so a script tells this from a real value
// by comparing the text.
constexpr wchar_t kWrongModelIndex[] = L"Wrong model index!";
constexpr int32_t kAutomaticFixRun = 95;
constexpr wchar_t kWrongLabel[] = L"Wrong label!";
// Scripts pass these numbers as the kind of information wanted, so the values must stay as they
// are.
enum : LONG { kEjectorPinId = 1, kEjectorPinName = 2, kEjectorPinLength = 3 };

// An unknown kind gives an empty text. Numbers come back as text too, so that one string answer
// serves the three kinds.
std::wstring AppEjectorPinInfo(const CorvanCore::Part& part, LONG infoType)
{
    CString text;
    switch (infoType) {
    case kEjectorPinId:
        // Printed as a signed number, the same form in which a script passes an id to
        // GetEjectorPinInfoById.
        text.Format(L"%i", int(EjectorPins::GetEjectorPinId(part)));
        return text.GetString();
    case kEjectorPinName:
        return part.GetName();
    case kEjectorPinLength: {
        // The length is the height of the mesh's bounding box along Z, so it depends on how the
        // part stands. Without a mesh it is 0.
        MStlBase* mesh = const_cast<CorvanCore::Part&>(part).GetStl();
        const double extent = mesh ? mesh->GetBoundingBoxMaxZ() - mesh->GetBoundingBoxMinZ() : 0.0;
        // From mesh units to millimetres and then to the user's unit: the number in the text
        // changes with the unit setting, and no unit is written beside it.
        text.Format(L"%f", MUserUnit::GetInstance().ConvertFromMmToUI(MUnit::ConvertFromStlUnitsToMmDbl(extent)));
        return text.GetString();
    }
    default:
        return std::wstring();
    }
}

// A one-dimensional array of texts, each in a VARIANT; a failing array call is the answer.
HRESULT AppNamesVariant(const std::vector<std::wstring>& names, VARIANT* result)
{
    // With no names this makes an array of length 0, which a script can tell from the empty
    // VARIANT given for an unreadable file.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(names.size()));
    if (!array)
        return E_OUTOFMEMORY;
    for (LONG i = 0; i < LONG(names.size()); ++i) {
        VARIANT name;
        VariantInit(&name);
        name.vt = VT_BSTR;
        name.bstrVal = hvn::com::AllocBstr(names[size_t(i)]);
        const HRESULT hr = SafeArrayPutElement(array, &i, &name);
        // The array has taken its own copy of the element, string included, so the local one is
        // released on each pass, whether or not the call succeeded.
        VariantClear(&name);
        if (FAILED(hr)) {
            // Destroying the array also frees the names already put in. The result has not been
            // touched yet, so it holds no dangling array.
            SafeArrayDestroy(array);
            return hr;
        }
    }
    // From here the array belongs to the result.
    result->vt = VT_ARRAY | VT_VARIANT;
    result->parray = array;
    return S_OK;
}

// A text tag's value; a tag the parser does not know, or a picture, is refused by name.
bool AppTagValue(IDocGenPlainParser& parser, const std::wstring& label, std::wstring& value)
{
    bool picture = false;
    // A wrong label still returns true: the refusal is the value. False is left for a known tag
    // whose value the parser cannot give.
    if (!parser.FindTag(label, picture) || picture) {
        value = kWrongLabel;
        return true;
    }
    // The parser wants picture parameters for text tags as well; pictures have been turned away
    // above, so the defaults do.
    MSViewParams parameters = DefaultViewParams();
    return parser.GetTagValue(label, value, parameters);
}

// Null while there is no main window, which callers must test before using the handle.
HWND AppMainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

} // namespace

CApplicationCorvan::CApplicationCorvan()
{
    // Each living object holds a lock on the program, so the server does not end while a client
    // still uses one. The destructor gives it back.
    AfxOleLockApp();
}

CApplicationCorvan::~CApplicationCorvan()
{
    AfxOleUnlockApp();
}

// Built once, at the first call, and shared by all objects: entries keep no object and get it as
// their first argument. Each entry gives a name, a number, a kind, the argument types, the call
// and a setter for properties.
const hvn::com::DispatchTable<CApplicationCorvan>& CApplicationCorvan::Table()
{
    using hvn::com::MemberKind;
    using Self = CApplicationCorvan;
    // Shared by the two names under which an STL can be loaded. A null name turns into an empty
    // one, which LoadModelStl refuses.
    auto load = [](Self& self, VARIANT* a, VARIANT* r) { return AppBool(r, self.LoadModelStl(AppText(a[0]))); };
    // Clients may keep the number instead of the name, so an entry can be added under a free
    // number but not renumbered.
    static const hvn::com::DispatchTable<Self> table({
        {L"Visible", 30, MemberKind::Property, {VT_BOOL},
         [](Self& self, VARIANT*, VARIANT* r) { return AppBool(r, self.Visible()); },
         [](Self& self, const VARIANT& value) {
             // Compared with VARIANT_FALSE because a client may send a true value other than
             // VARIANT_TRUE, which is -1.
             self.SetVisible(value.boolVal != VARIANT_FALSE);
             return S_OK;
         }},
        {L"GetInterfaceVersion", 1, MemberKind::Method, {},
         [](Self&, VARIANT*, VARIANT* r) {
             r->vt = VT_BSTR;
             // The version of this interface, a fixed text, apart from the program's version that
             // GetCorvanVersion reads.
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
             // The outcome comes back apart from the HRESULT, so a bad list of names can fail the
             // call while a conversion that did not work is a plain false.
             bool converted = false;
             const HRESULT hr = self.CreateCorvanFileFromSource(AppText(a[0]), AppText(a[1]), a[2], converted);
             return FAILED(hr) ? hr : AppBool(r, converted);
         },
         nullptr},
        {L"GetCorvanVersion", 2, MemberKind::Method, {},
         [](Self&, VARIANT*, VARIANT* r) { return AppString(r, Self::GetCorvanVersion()); }, nullptr},
        {L"SaveModelStl", 5, MemberKind::Method, {VT_I4, VT_BSTR},
         [](Self& self, VARIANT* a, VARIANT* r) {
             return AppBool(r, !AppIsNull(a[1]) && self.SaveModelStl(a[0].lVal, AppText(a[1])));
         },
         nullptr},
        {L"SaveModelCorvan", 25, MemberKind::Method, {VT_I4, VT_BSTR},
         [](Self& self, VARIANT* a, VARIANT* r) {
             return AppBool(r, !AppIsNull(a[1]) && self.SaveModelCorvan(a[0].lVal, AppText(a[1])));
         },
         nullptr},
        {L"UnloadModel", 7, MemberKind::Method, {VT_I4},
         [](Self& self, VARIANT* a, VARIANT* r) { return AppBool(r, self.UnloadModel(a[0].lVal)); }, nullptr},
        {L"GetModelProperty", 13, MemberKind::Method, {VT_I4, VT_BSTR},
         [](Self&, VARIANT* a, VARIANT* r) {
             std::wstring value;
             // A null label gives a null string without asking the parser, whereas an empty label
             // is looked up like any other.
             const bool has = !AppIsNull(a[1]) && Self::GetModelProperty(a[0].lVal, AppText(a[1]), value);
             return AppNullableString(r, has, value);
         },
         nullptr},
        {L"GetPlatformProperty", 14, MemberKind::Method, {VT_BSTR},
         [](Self&, VARIANT* a, VARIANT* r) {
             std::wstring value;
             const bool has = !AppIsNull(a[0]) && Self::GetPlatformProperty(AppText(a[0]), value);
             return AppNullableString(r, has, value);
         },
         nullptr},
        {L"SetModelProperty", 15, MemberKind::Method, {VT_I4, VT_BSTR, VT_BSTR},
         [](Self& self, VARIANT* a, VARIANT* r) {
             // Only the name must be there; a null value is passed on as an empty text.
             return AppBool(r, !AppIsNull(a[1]) && self.SetModelProperty(a[0].lVal, AppText(a[1]), AppText(a[2])));
         },
         nullptr},
        {L"LoadModelCvx", 4, MemberKind::Method, {VT_BSTR},
         [](Self&, VARIANT* a, VARIANT* r) { return AppBool(r, !AppIsNull(a[0]) && Self::LoadCvx(AppText(a[0]), L"")); },
         nullptr},
        {L"LoadCVX", 58, MemberKind::Method, {VT_BSTR, VT_BSTR},
         [](Self&, VARIANT* a, VARIANT* r) {
             // A null password becomes an empty one, which is what LoadModelCvx passes for a
             // container without a password.
             return AppBool(r, !AppIsNull(a[0]) && Self::LoadCvx(AppText(a[0]), AppText(a[1])));
         },
         nullptr},
        {L"SaveModelCvx", 6, MemberKind::Method, {VT_I4, VT_BSTR, VT_BSTR},
         [](Self&, VARIANT* a, VARIANT* r) {
             return AppBool(r, !AppIsNull(a[1]) && Self::SaveModelCvx(a[0].lVal, AppText(a[1]), AppText(a[2])));
         },
         nullptr},
        {L"SaveParts", 59, MemberKind::Method, {VT_BOOL, VT_BSTR, VT_BSTR},
         [](Self&, VARIANT* a, VARIANT* r) {
             return AppBool(r, !AppIsNull(a[1]) &&
                                   Self::SaveParts(a[0].boolVal != VARIANT_FALSE, AppText(a[1]), AppText(a[2])));
         },
         nullptr},
        {L"LoadProject", 17, MemberKind::Method, {VT_BSTR},
         [](Self& self, VARIANT* a, VARIANT* r) {
             return AppBool(r, !AppIsNull(a[0]) && self.LoadProject(AppText(a[0])));
         },
         nullptr},
        {L"SaveProject", 18, MemberKind::Method, {VT_BSTR},
         [](Self& self, VARIANT* a, VARIANT* r) {
             return AppBool(r, !AppIsNull(a[0]) && self.SaveProject(AppText(a[0])));
         },
         nullptr},
        {L"FirstPart", 53, MemberKind::Method, {},
         [](Self& self, VARIANT*, VARIANT* r) { return AppLong(r, self.FirstPart()); }, nullptr},
        {L"NextPart", 54, MemberKind::Method, {},
         [](Self& self, VARIANT*, VARIANT* r) { return AppLong(r, self.NextPart()); }, nullptr},
        {L"GetEjectorPinsCount", 100, MemberKind::Method, {},
         [](Self& self, VARIANT*, VARIANT* r) { return AppLong(r, self.GetEjectorPinsCount()); }, nullptr},
        {L"GetEjectorPinInfoById", 101, MemberKind::Method, {VT_I4, VT_I4},
         [](Self& self, VARIANT* a, VARIANT* r) {
             return AppString(r, self.GetEjectorPinInfoById(a[0].lVal, a[1].lVal));
         },
         nullptr},
        {L"FirstEjectorPin", 102, MemberKind::Method, {},
         [](Self& self, VARIANT*, VARIANT* r) { return AppBool(r, self.FirstEjectorPin()); }, nullptr},
        {L"NextEjectorPin", 103, MemberKind::Method, {},
         [](Self& self, VARIANT*, VARIANT* r) { return AppBool(r, self.NextEjectorPin()); }, nullptr},
        {L"GetEjectorPinInfo", 104, MemberKind::Method, {VT_I4},
         [](Self& self, VARIANT* a, VARIANT* r) { return AppString(r, self.GetEjectorPinInfo(a[0].lVal)); }, nullptr},
        {L"CreateImageJPeg", 16, MemberKind::Method, {VT_I4, VT_BSTR, VT_BSTR},
         [](Self&, VARIANT* a, VARIANT* r) {
             // Null options turn into an empty text, which leaves the picture at its default size
             // and quality.
             return AppBool(r, Self::CreateImageJPeg(a[0].lVal, AppText(a[1]), AppText(a[2])));
         },
         nullptr},
        {L"CreateJPEG", 56, MemberKind::Method, {VT_BSTR, VT_BOOL, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4},
         [](Self&, VARIANT* a, VARIANT* r) {
             return AppBool(r, Self::CreateJPEG(AppText(a[0]), a[1].boolVal != VARIANT_FALSE, a[2].lVal, a[3].lVal,
                                                a[4].lVal, a[5].lVal, a[6].lVal));
         },
         nullptr},
        {L"ImportModelCAD", 60, MemberKind::Method, {VT_BSTR},
         [](Self&, VARIANT* a, VARIANT* r) {
             return AppBool(r, !AppIsNull(a[0]) && Self::ImportModelCad(AppText(a[0])));
         },
         nullptr},
        {L"AutomaticFixing", 61, MemberKind::Method, {},
         [](Self&, VARIANT*, VARIANT* r) { return AppBool(r, Self::AutomaticFixing()); }, nullptr},
        {L"GetCorvanFilePartNames", 111, MemberKind::Method, {VT_BSTR},
         [](Self&, VARIANT* a, VARIANT* r) {
             std::vector<std::wstring> names;
             if (AppIsNull(a[0]) || !Self::FilePartNames(AppText(a[0]), names))
                 return S_OK; // an empty VARIANT
             return AppNamesVariant(names, r);
         },
         nullptr},
        {L"SetForegroundWindow", 113, MemberKind::Method, {},
         [](Self&, VARIANT*, VARIANT*) {
             // The leading :: picks the Windows function over the automation name. Windows may
             // decline to bring the window forward, and the call succeeds all the same.
             if (HWND main = AppMainWindow())
                 ::SetForegroundWindow(main);
             return S_OK;
         },
         nullptr},
        {L"GetThreadId", 114, MemberKind::Method, {},
         [](Self&, VARIANT*, VARIANT* r) {
             HWND main = AppMainWindow();
             // The thread that made the main window, or 0 without a window.
             return AppLong(r, main ? LONG(::GetWindowThreadProcessId(main, nullptr)) : 0);
         },
         nullptr},
    });
    return table;
}

void CApplicationCorvan::SetVisible(bool visible)
{
    // Kept even when there is no window yet, so that Visible reads back what was set.
    m_visible = visible;
    if (HWND main = AppMainWindow()) {
        ::ShowWindow(main, visible ? SW_SHOW : SW_HIDE);
        // Sent once the window has been shown, and not at all when hiding.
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
    // Both are needed: the import must report success and must have handed back a part.
    return document->IMPORT_STL_EX(fileName, false, true, part, -1, true, true, nullptr, 1, nullptr) && part;
}

// The parts are gathered before the first one changes, so unselecting the selected ones does not
// disturb the walk. An empty choice is a success.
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
    // Stays false on each early return, so the caller can read it whatever the HRESULT.
    converted = false;
    std::vector<std::wstring> wanted;
    const HRESULT hr = PartNamesFromVariant(names, wanted);
    // A failure code goes on to the script. A success code other than S_OK ends the call without
    // an error, with converted still false.
    if (hr != S_OK)
        return FAILED(hr) ? hr : S_OK;
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!document)
        return S_OK;
    // The names are moved into the converter, so wanted must not be read after this.
    converted = CorvanProjectFileConverter(*document, source, target, std::move(wanted)).Convert();
    return S_OK;
}

std::wstring CApplicationCorvan::GetCorvanVersion()
{
    MVersionInfo info;
    // Without version information the answer is an empty text.
    if (!info.GET_MODULE_VERSION_INFO(nullptr))
        return std::wstring();
    const VS_FIXEDFILEINFO& fixed = info.GetFixedInfo();
    CString text;
    // Each of the two numbers packs two parts, high word first: 0x00050002 and 0x0001000A give
    // V5.2.1.10.
    text.Format(L"V%d.%d.%d.%d", int(HIWORD(fixed.dwFileVersionMS)), int(LOWORD(fixed.dwFileVersionMS)),
                int(HIWORD(fixed.dwFileVersionLS)), int(LOWORD(fixed.dwFileVersionLS)));
    return text.GetString();
}

bool CApplicationCorvan::UnloadModel(LONG model)
{
    std::vector<CorvanCore::Part*> chosen;
    if (!AppChosenParts(model, chosen))
        return false;
    // Nothing to unload counts as done, and the operation is not run with an empty selection.
    if (chosen.empty())
        return true;
    // The unload takes the selected parts: only the chosen ones are, for its run; the others
    // get their selection back.
    const std::unordered_set<CorvanCore::Part*> leaving(chosen.begin(), chosen.end());
    std::vector<std::pair<CorvanCore::Part*, bool>> staying;
    for (CorvanCore::Part* part : AppParts()) {
        // The selection is noted before the next statement overwrites it. With A selected and B to
        // be unloaded, A is noted as selected and then unselected, B is selected, and A is
        // selected again at the end.
        if (!leaving.count(part))
            staying.emplace_back(part, part->IsSelected());
        part->SetSelected(leaving.count(part) != 0);
    }
    // Held by its own type first, since the parameters are reached through it; then it moves into
    // the interface pointer that ExecuteOperation takes.
    auto unload = std::make_unique<OperationUnloadPart>();
    // A program asks: no question about unsaved parts or supports waits for a person.
    unload->GetParameters().skipPartQuestions = true;
    unload->GetParameters().skipSupportQuestions = true;
    std::unique_ptr<CorvanCore::IOperation> operation = std::move(unload);
    ExecuteOperation(operation);
    // Just the parts that stayed are touched here: the chosen ones may be gone, and their pointers
    // must not be used after the run.
    for (const auto& [part, selected] : staying)
        part->SetSelected(selected);
    return true;
}

// An index for all or for the selected parts is accepted too, as long as it comes down to a single
// part.
bool CApplicationCorvan::SaveModelStl(LONG model, const std::wstring& path)
{
    std::vector<CorvanCore::Part*> chosen;
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    // Several parts written one after the other to one path would leave only the last.
    if (!document || path.empty() || !AppChosenParts(model, chosen) || chosen.size() != 1)
        return false;
    return SavePartAsStl(*chosen.front(), path, *document);
}

// Unlike an STL, a project file can hold several parts, so any choice that is not empty will do.
bool CApplicationCorvan::SaveModelCorvan(LONG model, const std::wstring& path)
{
    std::vector<CorvanCore::Part*> chosen;
    if (path.empty() || !AppChosenParts(model, chosen) || chosen.empty())
        return false;
    return WritePartListProjectFile(chosen, path);
}

bool CApplicationCorvan::LoadProject(const std::wstring& path)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!document || path.empty())
        return false;
    // The user's own import preference decides the memory state of the loaded parts, with 0 when
    // it was never set.
    const int memoryState = CorvanCore::GetPreference<int32_t>(L"Import/STL", L"memory_state_project", 0);
    return document->LoadProject(path.c_str(), memoryState, CCorvanDoc::OpenProject, true, true, false);
}

bool CApplicationCorvan::LoadCvx(const std::wstring& path, const std::wstring& password)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!document || path.empty())
        return false;
    return LoadPartContainer(nullptr, CString(password.c_str()), document, MFileName(path.c_str()), -1, true, true,
                             true, true);
}

bool CApplicationCorvan::ImportModelCad(const std::wstring& path)
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    CorvanCore::Database* db = app ? app->GetDatabase() : nullptr;
    // Zero from the import counts as failure. It runs synchronously, so the script has its answer
    // when the import is over, and the parts can be indexed by the next call.
    if (!db || path.empty() || ImportCadSynchronously(path, *db) == 0)
        return false;
    // The import goes into the database, so it works without a document; the views are refreshed
    // only if there is one.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->UpdateAllViews(nullptr);
    return true;
}

bool CApplicationCorvan::SaveModelCvx(LONG model, const std::wstring& path, const std::wstring& password)
{
    std::vector<CorvanCore::Part*> chosen;
    // The list serves to check the index. The save below is given the index itself, not these
    // parts.
    if (path.empty() || !AppChosenParts(model, chosen) || chosen.empty())
        return false;
    return SaveCvxScripted(false, path, CString(password.c_str()), CCorvanDoc::GetCurrent(), int(model));
}

bool CApplicationCorvan::SaveParts(bool separateStls, const std::wstring& path, const std::wstring& password)
{
    if (path.empty())
        return false;
    // Here -1 stands in the place where SaveModelCvx gives its model index.
    return SaveCvxScripted(separateStls, path, CString(password.c_str()), CCorvanDoc::GetCurrent(), -1);
}

bool CApplicationCorvan::SaveProject(const std::wstring& path)
{
    if (path.empty())
        return false;
    CorvanSAXProjectFile file;
    return SaveProjectFile(file, path);
}

bool CApplicationCorvan::GetModelProperty(LONG model, const std::wstring& label, std::wstring& value)
{
    std::vector<CorvanCore::Part*> parts = AppParts();
    // Just plain positions are taken: kAllModels and kAllSelectedModels are not looked for, as one
    // answer can describe one part only. The size is tested before the list is moved away below.
    if (model < 0 || size_t(model) >= parts.size()) {
        value = kWrongModelIndex;
        return true;
    }
    MDocGenStlLoopParser parser(nullptr, std::move(parts), {}, ReportDataSet(), 0);
    // The parser starts at the first part, so index 0 needs no step and index 2 needs two.
    for (LONG i = 0; i < model; ++i)
        parser.Advance();
    return AppTagValue(parser, label, value);
}

bool CApplicationCorvan::GetPlatformProperty(const std::wstring& label, std::wstring& value)
{
    // This parser stands for the document and its data set, so the labels it knows are not those
    // of a part.
    MDocGen parser(nullptr, CCorvanDoc::GetCurrent(), ReportDataSet(), 0);
    return AppTagValue(parser, label, value);
}

bool CApplicationCorvan::SetModelProperty(LONG model, const std::wstring& name, const std::wstring& value)
{
    std::vector<CorvanCore::Part*> chosen;
    if (!AppChosenParts(model, chosen))
        return false;
    bool all = true;
    for (CorvanCore::Part* part : chosen)
        all = SetPartProperty(part, name, value) && all;
    return all;
}

// The cursor list holds undo references, not pointers, so a part removed between two calls is
// simply not found, and the answer is null.
CorvanCore::Part* CApplicationCorvan::CursorPart() const
{
    if (m_cursor < 0 || size_t(m_cursor) >= m_cursorList.size())
        return nullptr;
    for (CorvanCore::Part* part : AppParts())
        if (part->GetUndoReference() == m_cursorList[size_t(m_cursor)])
            return part;
    return nullptr;
}

// Takes a fresh list of the parts, on which later steps run: parts loaded afterwards are not
// visited until the walk starts again. Returns 0, or -1 without parts.
LONG CApplicationCorvan::FirstPart()
{
    m_cursorList.clear();
    for (CorvanCore::Part* part : AppParts())
        m_cursorList.push_back(part->GetUndoReference());
    m_cursor = m_cursorList.empty() ? -1 : 0;
    return m_cursor;
}

LONG CApplicationCorvan::NextPart()
{
    // Without a started walk, or after its end, the answer is -1 and the cursor stays unset.
    if (m_cursor < 0 || size_t(m_cursor) >= m_cursorList.size()) {
        m_cursor = -1;
        return -1;
    }
    // The answer 0 means that there is a part here; it is not the position. With two parts the
    // calls give 0 from FirstPart, then 0, then -2 on passing the end, then -1.
    if (size_t(++m_cursor) < m_cursorList.size())
        return 0;
    m_cursor = -1;
    return -2;
}

LONG CApplicationCorvan::GetEjectorPinsCount() const
{
    LONG count = 0;
    for (CorvanCore::Part* part : AppParts())
        count += EjectorPins::HasEjectorPinId(*part) ? 1 : 0;
    return count;
}

// If several parts carry the same id, the first in the part order answers. The id is compared as
// unsigned, so a negative argument stands for a large id.
std::wstring CApplicationCorvan::GetEjectorPinInfoById(LONG id, LONG infoType) const
{
    for (CorvanCore::Part* part : AppParts())
        if (EjectorPins::HasEjectorPinId(*part) && EjectorPins::GetEjectorPinId(*part) == uint32_t(id))
            return AppEjectorPinInfo(*part, infoType);
    return std::wstring();
}

// Searches the cursor list from the given position for the next part that still exists and has an
// ejector pin id. When there is none the cursor is unset, so a following NextEjectorPin or
// NextPart does not go on.
bool CApplicationCorvan::MoveToEjectorPin(size_t from)
{
    // Collected once for the whole search, since the parts do not change during it.
    const std::vector<CorvanCore::Part*> parts = AppParts();
    for (size_t i = from; i < m_cursorList.size(); ++i)
        for (CorvanCore::Part* part : parts)
            if (part->GetUndoReference() == m_cursorList[i] && EjectorPins::HasEjectorPinId(*part)) {
                m_cursor = int32_t(i);
                return true;
            }
    m_cursor = -1;
    return false;
}

bool CApplicationCorvan::FirstEjectorPin()
{
    // Run for the fresh cursor list; the position it sets is replaced by the search.
    FirstPart();
    return MoveToEjectorPin(0);
}

bool CApplicationCorvan::NextEjectorPin()
{
    // The test comes first because an unset cursor, -1, turned into size_t and raised by one wraps
    // to 0 and would start the walk over.
    return m_cursor >= 0 && MoveToEjectorPin(size_t(m_cursor) + 1);
}

std::wstring CApplicationCorvan::GetEjectorPinInfo(LONG infoType) const
{
    const CorvanCore::Part* part = CursorPart();
    return part ? AppEjectorPinInfo(*part, infoType) : std::wstring();
}

// The options are pairs separated by commas. Width, Height and Quality are read here, and the rest
// goes to ReadPictureOptions. "Width=800,X=1,Quality=90" sets 800 and 90 and leaves "X=1".
bool CApplicationCorvan::CreateImageJPeg(LONG model, const std::wstring& path, const std::wstring& options)
{
    std::vector<CorvanCore::Part*> chosen;
    CorvanCore::DataSet* set = ReportDataSet();
    if (!set || !AppChosenParts(model, chosen))
        return false;
    MSViewParams view = DefaultViewParams();
    // The size of the main screen, unless the options say otherwise.
    view.width = ::GetSystemMetrics(SM_CXSCREEN);
    view.height = ::GetSystemMetrics(SM_CYSCREEN);
    view.renderMode = 0;
    view.viewDirection = 0;
    view.background = GetDefaultPictureBackground();
    view.unzoom = false;
    int32_t quality = 100;
    std::wstring rest;
    size_t start = 0;
    // The comparison includes the end so that an empty options text passes once, finds an empty
    // piece and stops with start at 1.
    while (start <= options.size()) {
        // Without a further comma find gives npos, which the minimum turns into the end of the
        // text.
        const size_t comma = std::min(options.find(L',', start), options.size());
        const std::wstring piece = options.substr(start, comma - start);
        start = comma + 1;
        if (piece.empty())
            continue;
        const size_t equals = piece.find(L'=');
        // A piece without an equals sign gets an empty key, matches none of the three names and is
        // passed on as it is.
        const std::wstring key = equals == std::wstring::npos ? std::wstring() : piece.substr(0, equals);
        int32_t* target = tags::EqualNoCase(key, L"Width")     ? &view.width
                          : tags::EqualNoCase(key, L"Height")  ? &view.height
                          : tags::EqualNoCase(key, L"Quality") ? &quality
                                                               : nullptr;
        if (!target) {
            // The pieces are joined with commas again, in their order, since each was cut out
            // without its comma.
            rest += (rest.empty() ? L"" : L",") + piece;
            continue;
        }
        // A target was found, so there is an equals sign and its position is valid.
        const std::wstring number = piece.substr(equals + 1);
        wchar_t* end = nullptr;
        const long value = std::wcstol(number.c_str(), &end, 10);
        // A value that is no number is no size either.
        if (number.empty() || (end && *end) || value < INT32_MIN || value > INT32_MAX)
            return false;
        *target = int32_t(value);
        // Tested after each value, so the first one out of range ends the call: sizes start at 1,
        // and quality runs from 0 to 100.
        if (view.width < 1 || view.height < 1 || quality < 0 || quality > 100)
            return false;
    }
    // The remaining options are handed over behind a colon. They are read last, after the size has
    // been settled.
    if (!rest.empty())
        ReadPictureOptions(view, L":" + rest);
    // The picture call takes the index itself; the list of parts above was needed to check it.
    return CreatePictureFiles(*set, int32_t(model), path, false, PictureParameters(view, quality));
}

bool CApplicationCorvan::CreateJPEG(const std::wstring& path, bool onePerPart, LONG width, LONG height, LONG quality,
                                    LONG background, LONG direction)
{
    CorvanCore::DataSet* set = ReportDataSet();
    // As an unsigned number a negative direction is huge, -1 being 4294967295, so one comparison
    // keeps the direction within 0 to 7.
    if (!set || uint32_t(direction) > 7)
        return false;
    MSViewParams view = DefaultViewParams();
    view.width = width;
    view.height = height;
    view.renderMode = 0;
    view.viewDirection = direction;
    // The LONG carries the 32 bits of the colour; a negative number is a colour with its top bit
    // set.
    view.background = uint32_t(background);
    view.unzoom = true;
    return CreatePictureFiles(*set, -1, path, onePerPart, PictureParameters(view, quality));
}

bool CApplicationCorvan::AutomaticFixing()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    const MStlBaseOperatorFixerProfile* current = DocumentHooks::GetFixUtilities().GetCurrentFixProfile();
    // Nothing to fix, or no profile to fix with, is answered like a finished run.
    if (!document || !current)
        return true;
    // The steps are switched on in a copy, so the user's current profile keeps its settings.
    MStlBaseOperatorFixerProfile profile;
    CopyFixProfile(*current, profile);
    FixProfileAutomatic& steps = profile.automatic;
    // These steps are forced on; the rest of the profile stays as the user has it.
    steps.normals = steps.stitch = steps.holes = steps.unify = steps.sharpTriangles = true;
    steps.removeNoiseShellsBeforeHoles = steps.removeNoiseShellsAfterFilter = true;
    document->RunFixOnParts(profile, kAutomaticFixRun);
    return true;
}

bool CApplicationCorvan::FilePartNames(const std::wstring& path, std::vector<std::wstring>& names)
{
    names.clear();
    // For an STL the name comes from the path. The file must exist, but its content is not read.
    if (HasExtensionNoCase(path, L".stl")) {
        std::error_code error;
        // The form with an error code is used so that a bad path gives false instead of throwing.
        if (!std::filesystem::is_regular_file(hvn::win::ToFsPath(path), error))
            return false;
        // The part an import makes is named after the file.
        const size_t slash = path.find_last_of(L"\\/");
        const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
        // The extension was matched above, so the last four characters are ".stl" in some case:
        // "parts\gear.stl" gives "gear".
        names.push_back(file.substr(0, file.size() - 4));
        return true;
    }
    // Any file that is neither an STL nor a project is refused.
    if (!HasExtensionNoCase(path, GetProjectExtension()))
        return false;
    Corvan::ProjectFileInformation information;
    if (!information.Scan(path))
        return false;
    for (const ProjectSAXHandler::Entry& entry : information.GetHandler().entries)
        names.push_back(entry.label);
    return true;
}

BOOL RegisterApplicationCorvan()
{
    // The name is made known before the class is registered; the answer is that of the class
    // registration alone.
    hvn::com::RegisterProcessProgId(CApplicationCorvan::Factory.GetProgID(), CApplicationCorvan::Factory.GetClassID());
    return CApplicationCorvan::Factory.Register();
}

} // namespace reports
