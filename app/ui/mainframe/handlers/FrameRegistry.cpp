// The registry the frame services' defaults read: the actions, facts and other calls that
// their owners fill at start-up, and the names they go by in the log and in the reasons a
// greyed command gives.
#include <iterator>
#include <map>
#include <string>

#include "base/logging/MLogManager.h"
#include "ui/mainframe/handlers/FrameBinding.h"

namespace FrameHandling {

namespace {

// Indexed by the value of Fact, so a new name goes at the same position as its enumerator. A name
// in the wrong place would mislabel log lines without failing to compile.
const wchar_t* const kFactNames[] = {
    L"SelectedParts",
    L"PartsPresent",
    L"ActiveMachine",
    L"ActiveIsMainDataSet",
    L"DocumentExists",
    L"ToolingProject",
    L"ToolingStage",
    L"ToolingValid",
    L"ToolingSetUp",
    L"FrameToolingState",
    L"ToolingPageAllows",
    L"QuotationProject",
    L"QuotationChanged",
    L"QuotationLinked",
    L"QuotationAnalysis",
    L"PrintQueueModule",
    L"FirstPartSupportType",
    L"SelectedSupportSurfaceType",
    L"SupportSelectionTool",
    L"ViewSupportEditing",
    L"ViewAcceptsSupportEditing",
    L"SupportPageForSurfaceVisible",
    L"LabelToolCanStart",
    L"TetraShellCanStart",
    L"ActiveHasFixtureData",
    L"SlicePreviewVendorMode",
    L"MenuTracking",
    L"MenuCommandUnderCursor",
    L"ToolingHandOver",
    L"FirstPartSupportSurfaces",
    L"AlignmentData",
    L"DataSetsListed",
    L"SliceManagerHoldsSlices",
    L"SelectedPartDiffers",
    L"SelectedPartSliceData",
    L"SelectedItems",
    L"AlignmentState",
    L"CoordinateSystemAligns",
    L"SelectedPartMeshErrors"};
// In the order of Window. These names also reach the user: a command that waits for a window is
// greyed with "window " and the name found here.
const wchar_t* const kWindowNames[] = {
    L"LogWindow",
    L"RenderTest",
    L"BottomPlane",
    L"Cut",
    L"Perforator",
    L"TetraShell",
    L"ExclusiveTool3",
    L"ExclusiveTool4",
    L"LabelTags",
    L"PaintPart",
    L"LabelDialog",
    L"FoamCreator",
    L"TriangleAngle",
    L"UserCoordinateSystem",
    L"SlicePreview",
    L"VendorPreview",
    L"NoSupportZones",
    L"IgesPoint",
    L"ConeSupport",
    L"SupportRotate",
    L"SupportRescale",
    L"SupportTranslate",
    L"TwoDToolingEditor",
    L"Quotation",
    L"QuotationSnapshots",
    L"QuotationPricing",
    L"Alignment",
    L"ToolingPage",
    L"RefineSmooth",
    L"OriginalPosition",
    L"Structures",
    L"AdvancedMeshTools",
    L"LabelTool",
    L"InteractiveTranslate",
    L"InteractiveRotate",
    L"OrientationTool",
    L"LabelPlanning",
    L"TrappedVolumes"};
// In the order of Action, and used in the same way for commands that wait for an action, with
// "action " in front.
const wchar_t* const kActionNames[] = {
    L"ToggleShowAllSupports",
    L"RefreshSupportView",
    L"RefreshViews",
    L"Redraw",
    L"ActivateToolPageMouseMode",
    L"MouseMode",
    L"StartLabelTool",
    L"SplitByColour",
    L"MachineConfigUpdate",
    L"LoadUcsFile",
    L"EndAlignment",
    L"ShellRepair",
    L"SlicePreview",
    L"ApplyFixtureData",
    L"VendorPreview",
    L"HatchProfile",
    L"SendSelectedParts",
    L"SendPlatform",
    L"ShowIgesPoint",
    L"ImportSupports",
    L"SupportDeselectAll",
    L"SupportSelect",
    L"SupportEditingToggle",
    L"ExportProfile",
    L"ImportProfile",
    L"OpenQuotationProject",
    L"ToolingProcessList",
    L"ToolingPageCommand",
    L"QuotationTechnology",
    L"InjectionMaterials",
    L"QuotationMachines",
    L"QuotationList",
    L"QuotationClearChanged",
    L"QuotationUnlink",
    L"QuotationUpdate",
    L"QuotationAnalysisRefresh",
    L"QuotationAllAnalyses",
    L"MergeSelectedParts",
    L"VendorPreviewFinished",
    L"VendorPreviewSettings",
    L"ExportPartingPlanes",
    L"EndMeasurementMouseMode",
    L"UnitsChanged",
    L"SupportPageState",
    L"SupportTakeFirstPart",
    L"SupportClearCurrent",
    L"AfterUndoRedo",
    L"UndoAlignmentStep",
    L"AdvancedTranslate",
    L"CloseToolPageEditors",
    L"SaveSelectedPart",
    L"StartSlicingTool",
    L"MakeAlignmentWindow",
    L"AlignmentWindowAlignsSystem",
    L"PrepareAlignmentData",
    L"RemoveAlignmentData",
    L"RelinkQuotation",
    L"ResetViewInteraction",
    L"RefreshViewOverlays",
    L"PrepareFixtureData",
    L"RemoveAllFixtures",
    L"RefreshSelectedParts",
    L"UpdateAllViews",
    L"ZoomToFit",
    L"ClearUndoWithoutRecovery",
    L"NewQuotation",
    L"ShowMouldedPartWhenNoneShown",
    L"RefreshSnapshotList",
    L"ClearDatabase",
    L"MakeAnalysisWindow",
    L"ViewPartingLine",
    L"RefreshAnalysisPage",
    L"RefreshPricingPage",
    L"LoadQuotationSettings",
    L"SaveQuotationSettings",
    L"ShadeAndWire",
    L"ProgressBegin",
    L"ProgressEnd",
    L"SupportSelectTool"};

// Each check ties the table to the enumerator named in it: 39 fact names require
// SelectedPartMeshErrors to be 38. An enumerator added after that one is not noticed until the
// check names it instead, and until then its name is "?".
static_assert(std::size(kFactNames) == size_t(Fact::SelectedPartMeshErrors) + 1);
static_assert(std::size(kWindowNames) == size_t(Window::TrappedVolumes) + 1);
static_assert(std::size(kActionNames) == size_t(Action::SupportSelectTool) + 1);

// The array is taken by reference so that its length is deduced and cannot disagree with the
// table. The sign is tested before the cast, so a negative value also gives "?".
template <size_t N>
const wchar_t* NameIn(const wchar_t* const (&names)[N], int value)
{
    return value >= 0 && size_t(value) < N ? names[value] : L"?";
}


// Created on first use, so an owner that registers during static initialisation finds the map
// ready whatever the order of the source files.
std::map<Action, FrameActionRun>& Actions()
{
    static std::map<Action, FrameActionRun> actions;
    return actions;
}

std::map<Fact, FrameFactAnswer>& Facts()
{
    static std::map<Fact, FrameFactAnswer> facts;
    return facts;
}

template <class Key, class Call>
void Register(std::map<Key, Call>& registry, Key key, Call call, const wchar_t* kind, const wchar_t* name)
{
    // Registering an empty call is how an owner withdraws. It also means that no empty call is
    // ever stored, so those who find an entry can call it without a further test.
    if (!call) {
        registry.erase(key);
        return;
    }
    // Inserts a copy and leaves an existing entry alone, so the call is still whole for the
    // replacement below.
    auto [at, added] = registry.try_emplace(key, call);
    if (!added) {
        // Registering Redraw twice is quiet the first time; the second logs "action Redraw
        // registered again", and from then on the second call answers.
        LogServiceReplaced(std::wstring(kind) + L" " + name);
        at->second = std::move(call);
    }
}

} // namespace

void LogServiceReplaced(const std::wstring& what)
{
    // Without a log manager the note is dropped, and the replacement goes ahead all the same.
    if (MLogManager* log = MLogManager::GetManager())
        log->Info(nullptr, (L"Frame services: " + what + L" registered again; the later one answers").c_str());
}

const wchar_t* NameOf(Fact fact) { return NameIn(kFactNames, int(fact)); }
const wchar_t* NameOf(Window window) { return NameIn(kWindowNames, int(window)); }
const wchar_t* NameOf(Action action) { return NameIn(kActionNames, int(action)); }

// Takes effect at once for commands that need the action: the next update finds the need filled,
// or greys the command again after an empty run.
void RegisterFrameAction(Action action, FrameActionRun run)
{
    Register(Actions(), action, std::move(run), L"action", NameOf(action));
}

void RegisterFrameFact(Fact fact, FrameFactAnswer answer)
{
    Register(Facts(), fact, std::move(answer), L"fact", NameOf(fact));
}

// The pointer leads into the map. It survives the registration of other actions, but not the
// withdrawal of this one, so it should be used at once and not kept.
const FrameActionRun* RegisteredAction(Action action)
{
    const auto found = Actions().find(action);
    return found == Actions().end() ? nullptr : &found->second;
}

const FrameFactAnswer* RegisteredFact(Fact fact)
{
    const auto found = Facts().find(fact);
    return found == Facts().end() ? nullptr : &found->second;
}

// Defined here and not in a header, so it exists just for the signatures instantiated at the end
// of the file.
template <class Signature>
void ServiceSlot<Signature>::NoteSlotReplaced(const wchar_t* name)
{
    LogServiceReplaced(std::wstring(L"call ") + name);
}

// One set of slots for the whole process; owners fill it and the default services read it on each
// call.
ServiceSlots& GetServiceSlots()
{
    static ServiceSlots slots;
    return slots;
}

// Every slot's type, so that each has its note.
template class ServiceSlot<std::wstring()>;
// Slots with the same signature share one line. A slot with a new signature needs its own, or code
// elsewhere that uses its note will not link.
template class ServiceSlot<bool(Contract)>;
template class ServiceSlot<int64_t(const CorvanCore::Part&)>;
template class ServiceSlot<SnapshotEdit(MPricoraSnapshot&)>;
template class ServiceSlot<bool(const std::wstring&, int32_t)>;
template class ServiceSlot<bool(CurrencyEdit)>;
template class ServiceSlot<bool()>;
template class ServiceSlot<void(const std::wstring&)>;
template class ServiceSlot<bool(MFileTagged&)>;
template class ServiceSlot<bool(const std::wstring&)>;
template class ServiceSlot<DialogRun()>;
template class ServiceSlot<bool(double (&)[16])>;
template class ServiceSlot<void()>;

} // namespace FrameHandling
