// The view's commands of the tools: the marking parameters, deleting marks or measurements,
// the section and cut reset, the measuring, collision and propagation starters, colour,
// rotation, reports and help. Where a tool's own dialog or page does the work, the command
// goes to the tool through the view's delegated commands.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/MInternalUnits.h"
#include "document/CorvanDoc.h"
#include "document/commands/CommandReasons.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/files/Paths.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/Shell.h"
#include "ui/view/ViewCommandSupport.h"

namespace {

using namespace viewcommands;
namespace Modes = CorvanCore::MouseModes;

constexpr wchar_t kMarking[] = L"Marking";
constexpr UINT kWhatsNewName = 1464;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr int kPolylinePointsMin = 2, kPolylinePointsMax = 255;
constexpr wchar_t kStandardTemplate[] = L"start_here.xlt";
constexpr UINT kChooseTemplateTitle = 35022, kNoSpreadsheetProgram = 35023, kOtherTemplateTitle = 35024;
constexpr UINT kTemplateFilter = 35727, kOtherTemplateFilter = 35728;

// Whether the view's data set holds at least `count` parts.
bool PartsAtLeast(CCorvanView& view, uint32_t count)
{
    CorvanCore::DataSet* set = view.GetDataSet();
    return set && CorvanCore::DataSet::CountParts(set, false) >= count;
}

bool HookSays(const std::function<bool()>& hook) { return hook && hook(); }

void Enabled(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    Enable(ui, true);
}

// Selecting supports acts on the support module's structures: elsewhere it would do nothing
// when clicked.
void InSupportModule(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    EnableCommand(ui, ApplicationMode() == 1, CommandReason::kNotInModule);
}

// Stepping from support surface to support surface and deleting the selected ones belong to
// the support editing, which answers through the delegated update; without it they stay
// greyed rather than clickable and silent.
void SupportSelection(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    if (const auto& update = CCorvanView::Hooks().delegatedUpdate)
        update(ui);
    else
        GreyCommand(ui, CommandReason::Pending(L"support selection"));
}

// Deleting a range of supports asks no range anywhere: greyed in every module with the way
// a person deletes surfaces instead.
constexpr UINT kNoSupportRange = 48871; // "... select them in the surface list ..."
void SupportRange(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    CString sentence;
    sentence.LoadString(kNoSupportRange);
    GreyCommandTelling(ui, sentence.GetString());
}

// Regenerating the supports belongs to the support editing, which answers through the
// delegated update.
void SupportRegeneration(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    if (const auto& update = CCorvanView::Hooks().delegatedUpdate)
        update(ui);
    else
        GreyCommand(ui, CommandReason::Pending(L"support regeneration"));
}

// "Tools.Mark" parameters: the tolerances of the preferences in the marking tools' units.
void MarkingParameters(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    ViewMarkingParameters parameters;
    parameters.angleTolerance = CorvanCore::GetPreference<double>(kMarking, L"angle", 30.0) * kDegreesToRadians;
    const bool inch = StdBase::MInternalUnits::GetInstance().GetConversionFactor() > 1.0;
    parameters.distanceTolerance = StdBase::MInternalUnits::Get() *
                                   CorvanCore::GetPreference<double>(kMarking, inch ? L"distance_inch" : L"distance_mm", 0.1);
    if (ModeActive(Modes::MarkPolyline)) {
        CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
        const int32_t stored = CorvanCore::GetPreference<int32_t>(kMarking, L"polyline_points", kPolylinePointsMax);
        const int32_t points = std::clamp(stored, kPolylinePointsMin, kPolylinePointsMax);
        if (preferences && points != stored)
            preferences->SetValue(kMarking, L"polyline_points", points);
        Mouse()->SetPolylinePointLimit(points);
        view.RequestOverlayRedraw();
    }
    if (const auto& apply = CCorvanView::Hooks().applyMarkingParameters)
        apply(parameters);
}

// Delete: the selected measurements, else the marked triangles.
void Delete(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    view.RequestOverlayRedraw();
    if (const auto& measurements = CCorvanView::Hooks().deleteSelectedMeasurements;
        measurements && measurements(view.GetDataSet()))
        return;
    if (auto* document = dynamic_cast<CCorvanDoc*>(view.GetDocument()))
        document->DeleteMarkedTriangles();
}

void ClearCuttingLine(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    Delegate(32942);
    view.RequestOverlayRedraw();
}
void UpdateClearCuttingLine(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    Enable(ui, !HookSays(CCorvanView::Hooks().cutPreviewShown));
}

// The frame's reset of the section and cut marking.
void ResetSectionAndCut(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    CorvanCore::IMouseManager* mouse = Mouse();
    if (mouse) {
        // The section marking keeps a picked plane over a first reset.
        mouse->ResetMode(Modes::MarkSection);
        mouse->ResetMode(Modes::MarkSection);
    }
    if (const auto& reset = CCorvanView::Hooks().resetCutTool)
        reset();
    view.RequestOverlayRedraw();
    if (mouse)
        mouse->ResetMode(Modes::CutContour);
}

template <int Kind>
void MeasureDistance(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    CorvanCore::DistanceModeSetUp setUp;
    setUp.values[2] = Kind;
    if (const auto& snapping = CCorvanView::Hooks().distanceSnapping)
        if (const std::optional<std::array<bool, 3>> switches = snapping())
            std::copy(switches->begin(), switches->end(), setUp.snapping);
    if (const auto& page = CCorvanView::Hooks().showMeasurementPage)
        page(Kind);
    if (auto* document = dynamic_cast<CCorvanDoc*>(view.GetDocument()))
        setUp.measurements = &document->GetMeasurementsManager();
    if (CorvanCore::IMouseManager* mouse = Mouse()) {
        mouse->ActivateMode(Modes::Distance);
        mouse->SetUpDistanceMode(setUp);
    }
}
// A report is made of the view's parts: with none there is nothing to report on.
void UpdateReport(CCmdTarget& target, CCmdUI& ui)
{
    EnableCommand(ui, HasParts(ViewOf(target).GetDataSet()), CommandReason::kNoPart);
}

void UpdateWithActiveParts(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    Enable(ui, CorvanCore::Database::CountActiveParts(false) > 0);
}

template <UINT Id>
void DelegatedThenRedraw(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    Delegate(Id);
    view.RequestRedraw();
}

template <uint32_t Parts>
void UpdateCollision(CCmdTarget& target, CCmdUI& ui)
{
    Enable(ui, PartsAtLeast(ViewOf(target), Parts) && !HookSays(CCorvanView::Hooks().collisionResultsShown));
}

// Propagation: only for items the operation contracts allow.
void Propagation(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    if (HookSays(CCorvanView::Hooks().modelessToolDialogOpen))
        return;
    std::vector<CorvanCore::IDataItem*> items;
    if (CorvanCore::DataSet* set = view.GetDataSet())
        for (CorvanCore::IDataItem* item : CorvanCore::DataSetQuery<CorvanCore::IDataItem>(set))
            items.push_back(item);
    if (!CorvanCore::ValidateOperationContract(CorvanCore::OperationContract(), items))
        return;
    Delegate(38821);
}
void UpdatePropagation(CCmdTarget& target, CCmdUI& ui)
{
    CCorvanView& view = ViewOf(target);
    const CorvanViewHooks& hooks = CCorvanView::Hooks();
    EnableAndTick(ui, PartsAtLeast(view, 1) && !HookSays(hooks.modelessToolDialogOpen),
                  HookSays(hooks.propagationDialogShown));
}

void UpdateRotation(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    Enable(ui, CorvanCore::Database::CountActiveParts(true) > 0);
}

// The running program's file, however long its path.
std::wstring ProgramPath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

// "Help.WhatsNew": the document beside the program.
void OpenManual(CCmdTarget& target)
{
    ViewOf(target);
    if (const auto& open = CCorvanView::Hooks().openManual)
        open();
}

void WhatsNew(CCmdTarget& target)
{
    ViewOf(target);
    std::wstring path = ProgramPath();
    const size_t slash = path.find_last_of(L"/\\");
    path = (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash)) + L"/help/Corvan_whatsnew.pdf";
    if (const auto& open = CCorvanView::Hooks().openDocument) {
        open(path, kWhatsNewName);
        return;
    }
    if (reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        AfxMessageBox(kWhatsNewName, MB_OK | MB_ICONERROR);
}

// A tooling-quotation spreadsheet from a template, made by the report behind `make`; the
// report tells its own failure.
void MakeQuotationSpreadsheet(
    const std::function<std::optional<ViewReportFailure>(const std::wstring&)> CorvanViewHooks::*make,
    const std::wstring& templatePath)
{
    const CorvanViewHooks& hooks = CCorvanView::Hooks();
    if (!HookSays(hooks.spreadsheetAvailable) || !(hooks.*make)) {
        AfxMessageBox(kNoSpreadsheetProgram, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (const std::optional<ViewReportFailure> failure = (hooks.*make)(templatePath))
        AfxMessageBox(failure->Text().c_str(), MB_OK | MB_ICONERROR);
}

std::wstring ReportTemplateFolder()
{
    return CorvanCore::GetPreference<std::wstring>(L"General/Working_Folders", L"doc_gen_folder", std::wstring());
}

// An existing template chosen in the report-template folder; empty when cancelled.
std::wstring ChooseTemplate(CCorvanView& view, UINT title, UINT filter, bool keepCurrentFolder)
{
    const std::wstring folder = ReportTemplateFolder();
    CString titleText, filterText;
    titleText.LoadString(title);
    filterText.LoadString(filter);
    DWORD flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    if (keepCurrentFolder)
        flags |= OFN_NOCHANGEDIR;
    CFileDialog dialog(TRUE, L"xlt", nullptr, flags, filterText, &view);
    dialog.m_ofn.lpstrTitle = titleText;
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    return dialog.DoModal() == IDOK ? std::wstring(dialog.GetPathName().GetString()) : std::wstring();
}

// The quotation spreadsheets belong to an open tooling quotation (the quotation module holds
// the document's quotation data while it runs).
bool QuotationOpen(CCorvanView& view)
{
    auto* document = dynamic_cast<CCorvanDoc*>(view.GetDocument());
    return document && document->HasQuotationData();
}

void StandardTemplateSpreadsheet(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    if (!QuotationOpen(view))
        return;
    std::wstring path = ReportTemplateFolder() + L"\\" + kStandardTemplate;
    std::error_code error;
    if (!std::filesystem::is_regular_file(hvn::win::ToFsPath(path), error))
        path = ChooseTemplate(view, kChooseTemplateTitle, kTemplateFilter, false);
    if (!path.empty())
        MakeQuotationSpreadsheet(&CorvanViewHooks::makeQuotationSpreadsheet, path);
}

// The chosen template lists the tags of the tooling comparison.
void ChosenTemplateSpreadsheet(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    if (!QuotationOpen(view))
        return;
    const std::wstring path = ChooseTemplate(view, kOtherTemplateTitle, kOtherTemplateFilter, true);
    if (!path.empty())
        MakeQuotationSpreadsheet(&CorvanViewHooks::makeToolingComparison, path);
}

void UpdateQuotationSpreadsheet(CCmdTarget& target, CCmdUI& ui)
{
    EnableCommand(ui, QuotationOpen(ViewOf(target)), CommandReason::kNoQuotation);
}

void UpdateAllSupports(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    // Ticked by the preference the frame's toggle inverts and the support drawing reads.
    EnableAndTick(ui, true, Preference(L"Module_Settings/Support", L"ShowViewAllSupports", false));
}

} // namespace

bool CCorvanView::HasMarkedTriangles()
{
    CorvanCore::DataSet* set = GetDataSet();
    if (!set)
        return false;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
        if (CorvanCore::StlMarking* marking = part->GetMarking();
            part->IsSelected() && marking && marking->CountMarkedTriangles() > 0)
            return true;
    return false;
}

void CCorvanView::RandomisePartColours()
{
    if (CorvanCore::DataSet* set = GetDataSet())
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
            MStlColor colour = 0;
            MakeRandomPartColor(colour);
            if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part))
                material->SetColorRgb(float(colour & 0xFFu) / 255.0f, float((colour >> 8) & 0xFFu) / 255.0f,
                                      float((colour >> 16) & 0xFFu) / 255.0f);
        }
    RequestRedraw();
}

void CCorvanView::RegisterToolCommands(MFCA::CmdMessageDispatcher& commands)
{
    Registrar r{commands};
    r.Both(32914, &MarkingParameters, &Enabled);
    r.Command(32809, &Delete);
    r.Forwarded(32905);
    r.Both(32942, &ClearCuttingLine, &UpdateClearCuttingLine);
    r.Command(33346, &ResetSectionAndCut);
    r.Both(38093, &MeasureDistance<0>, &UpdateWithActiveParts);
    r.Both(38092, &MeasureDistance<7>, &UpdateWithActiveParts);
    r.Both(32895, &DelegatedThenRedraw<32895>, &UpdateCollision<2>);
    r.Both(38842, &DelegatedThenRedraw<38842>, &UpdateCollision<1>);
    r.Both(38821, &Propagation, &UpdatePropagation);
    r.Both(33563, &DelegatedThenRedraw<33563>, &Enabled);
    r.Forwarded(33553);
    r.Update(33553, &Enabled);
    r.Both(32776, &DelegatedThenRedraw<32776>, &UpdateRotation);
    r.Forwarded(33677);
    r.Update(33677, &Enabled);
    r.Forwarded(33636);
    r.Update(33636, &UpdateReport);
    // Outside a quotation the standard spreadsheet would do nothing when clicked: both are
    // greyed there.
    r.Both(33801, &StandardTemplateSpreadsheet, &UpdateQuotationSpreadsheet);
    r.Both(33802, &ChosenTemplateSpreadsheet, &UpdateQuotationSpreadsheet);
    r.Forwarded(33803);
    r.Update(33803, &UpdateQuotationSpreadsheet);
    r.Command(38827, &WhatsNew);
    r.Command(38828, &OpenManual);
    r.Forwarded(33011);
    r.Update(33011, &UpdateAllSupports);
    for (UINT id : {33008u, 33009u})
        r.Update(id, &InSupportModule);
    for (UINT id : {32991u, 32992u, 33010u})
        r.Update(id, &SupportSelection);
    r.Update(33025, &SupportRange);
    r.Update(33115, &SupportRegeneration);
    for (UINT id : {33008u, 33009u, 33010u, 33025u, 33115u})
        r.Forwarded(id);
}
