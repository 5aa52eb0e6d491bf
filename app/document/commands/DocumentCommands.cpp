/*
 * Connects command identifiers to CCorvanDoc member functions, both for carrying a command out and
 * for updating its state. RegisterDocumentCommandHandlers walks kBindings and wraps each handler
 * in a functor whose trampoline finds the document from the message and calls the member on it. A
 * row that names a pending owner gets OnUpdatePendingCommand as its update handler, whatever
 * status handler the row lists. The message map further down serves identifiers that the table
 * leaves with a null handler, such as the update of 38500 or the command of 32959, and some it
 * does not list, such as 40595. The save handlers and their update handlers close the file.
 */
#include "document/commands/DocumentCommands.h"

#include "document/CorvanDoc.h"
#include "document/commands/CommandReasons.h"
#include "document/parts/PartSaving.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/operations/manager/OperationManager.h"
#include "platform/mfc/CString.h"

namespace {

using Functor = MFCA::CmdMessageFunctor;
using Call = MFCA::CmdMessageCall;

// The document the message is routed to; any other target is a binding error.
CCorvanDoc& DocumentOf(MFCA::CmdMessage& message)
{
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing std::bad_cast,
    // so the failure can be raised as the dispatcher's own exception type.
    auto* document = dynamic_cast<CCorvanDoc*>(&message.GetCmdTarget());
    if (!document)
        throw MFCA::BadHandlerCast();
    return *document;
}

// Called through the functor's invoker for a command. It resolves the document first, so a message
// for another target throws before any handler runs, then loads the member pointer from the
// functor and calls it. The type given to Load must be the one MakeFunctor stored;
// BindDocumentCommand ensures this by taking a DocumentCommandHandler.
bool CommandTrampoline(const Functor& self, const Call& call)
{
    MFCA::CmdMessage& message = call.GetMessage();
    CCorvanDoc& document = DocumentOf(message);
    (document.*self.Load<DocumentCommandHandler>())();
    // The handlers return nothing, so the outcome reported to the dispatcher comes from the
    // message traits and not from what the handler did.
    return MFCA::CmdMessageCommonTraits::DefaultResult(message);
}

// The counterpart for update requests: it also takes the CCmdUI out of the message and hands its
// address to the handler, which sets the state on it. It loads a DocumentUIStatusHandler, so it
// must be paired only with functors that store that type.
bool UIStatusTrampoline(const Functor& self, const Call& call)
{
    MFCA::CmdMessage& message = call.GetMessage();
    CCorvanDoc& document = DocumentOf(message);
    // The cast gives the null argument the type Param::CmdUI*, which a bare nullptr would lack.
    CCmdUI& ui = MFCA::CmdMessageUIStatusTraits::ParamFromMessage(message, static_cast<MFCA::Param::CmdUI*>(nullptr));
    (document.*self.Load<DocumentUIStatusHandler>())(&ui);
    return MFCA::CmdMessageUIStatusTraits::DefaultResult(message);
}

// Packs a member pointer and the trampoline that knows how to call it. The functor keeps the two
// side by side without checking that they agree, so handler type and invoker have to be chosen
// together, as the two Bind functions do.
template <class Handler>
Functor MakeFunctor(Handler handler, Functor::Invoker invoker)
{
    Functor f;
    // Handler is deduced from the argument, and that deduced type is what the trampoline must name
    // in Load. Passing a member pointer without first converting it to the handler typedef could
    // store a different type.
    f.Store(handler);
    f.invoker = invoker;
    return f;
}

// Short names for the table below, undefined again right after it. CMD and UI take the identifier
// as a template argument, so CMD(33522) and CMD(33724) are different functions.
#define CMD(id) &CCorvanDoc::OnCommandPending<id>
#define UI(id) &CCorvanDoc::OnUpdatePending<id>
#define EMPTY &CCorvanDoc::OnCommandEmpty
#define UI_EMPTY &CCorvanDoc::OnUpdateEmpty
// Leaves that side of the row unbound here. A null status in a row with a pending owner is still
// given an update handler at registration.
#define NONE nullptr
// One shared update handler for many rows; the message map uses the same one for identifiers such
// as 38482 and 40595.
#define RULE &CCorvanDoc::OnUpdateByRule

// Handlers whose work is not built yet are bound now (each its own pending instance, shared
// where several identifiers share one handler) so that the command set is complete; each
// names who does its work, and its status greys with that reason whatever its rule says (a
// command that does nothing is not offered).
const DocumentCommandBinding kBindings[] = {
    // Document commands.
    // The print label sheet, filled by the printing module.
    {32800, nullptr, &CCorvanDoc::OnToolPageCommand<32800>, &CCorvanDoc::OnUpdateToolPageCommand<32800>},
    {32775, L"Tools.Mirror", &CCorvanDoc::OnToolsMirror, RULE},
    {57642, L"Edit.SelectAll", &CCorvanDoc::OnEditSelectAll, RULE},
    {38500, L"Edit.ShowAll", &CCorvanDoc::OnEditShowAll, NONE},
    {38533, L"Edit.SelectedInvert", &CCorvanDoc::OnEditSelectedInvert, NONE},
    {38532, L"Edit.SelectedHide", &CCorvanDoc::OnEditSelectedHide, NONE},
    {38449, L"Tools.AdvancedTranslate", &CCorvanDoc::OnAdvancedTranslate, RULE},
    {41511, L"Tools.RestoreOriginalPosition", &CCorvanDoc::OnRestoreOriginalPosition, RULE},
    {32879, L"File.Part.Unload", &CCorvanDoc::OnUnloadPart, NONE},
    {32891, L"Tools.Duplicate", &CCorvanDoc::OnToolPageCommand<32891>, &CCorvanDoc::OnUpdateToolPageCommand<32891>},
    {32893, L"Tools.Extrude", &CCorvanDoc::OnToolPageCommand<32893>, &CCorvanDoc::OnUpdateToolPageCommand<32893>},
    {32897, L"Edit.Create", &CCorvanDoc::OnEditCreate, RULE},
    {32924, L"Tools.Shells.MergeParts", &CCorvanDoc::MergeSelectedParts, NONE},
    {32923, L"Tools.Shells.ToParts", &CCorvanDoc::OnShellsToParts, NONE},
    {32945, L"Edit.Units.ConversionInchMm", &CCorvanDoc::OnUnitsInchToMm, RULE},
    {32944, L"Edit.Units.ConversionMmInch", &CCorvanDoc::OnUnitsMmToInch, RULE},
    {32975, L"Tools.Offset", &CCorvanDoc::OnOffset, RULE},
    {57643, L"Edit.Undo", &CCorvanDoc::OnEditUndo, &CCorvanDoc::OnUpdateUndo},
    {57644, L"Edit.Redo", &CCorvanDoc::OnEditRedo, &CCorvanDoc::OnUpdateRedo},
    {33466, L"Tools.Smoothing", &CCorvanDoc::OnSmoothing, RULE},
    {33522, nullptr, CMD(33522), UI(33522), L"document commands"},
    {38676, L"Tools.Mark.ColorSurfaces", &CCorvanDoc::OnColorMarkedSurfaces, RULE},
    {33659, L"Tools.FilterSharpTriangles", &CCorvanDoc::OnToolPageCommand<33659>, &CCorvanDoc::OnUpdateToolPageCommand<33659>},
    {828, L"File.Email.Part", &CCorvanDoc::OnSendPartsByMail, RULE},
    {38672, L"Tools.SurfaceToSolid", EMPTY, UI(38672), L"document commands"},
    {38253, L"VudezorIri.Enter", &CCorvanDoc::OnVudezorIrisCommand, RULE},
    {38480, L"Edit.Delete.Selected.TrianglesOrMeasurements", &CCorvanDoc::OnDeleteSelected, RULE},
    {38571, nullptr, &CCorvanDoc::OnToolPageCommand<38571>, &CCorvanDoc::OnUpdateToolPageCommand<38571>},
    {38572, nullptr, &CCorvanDoc::OnUnloadPart, RULE},
    {57635, L"MultiPlatform.Edit.Cut", &CCorvanDoc::OnClipboardCut, NONE},
    {57634, L"MultiPlatform.Edit.Copy", &CCorvanDoc::OnClipboardCopy, NONE},
    {57637, L"MultiPlatform.Edit.Paste", &CCorvanDoc::OnClipboardPaste, NONE},
    {32959, L"Tools.TriangleReduction", NONE, RULE},
    // Document tool commands.
    {38694, L"Tools.WallThicknessAnalysis", &CCorvanDoc::OnToolPageCommand<38694>, &CCorvanDoc::OnUpdateToolPageCommand<38694>},
    {32834, L"Tools.ZCompensation", &CCorvanDoc::OnZCompensation, RULE},
    {32852, L"Tools.Boolean", &CCorvanDoc::OnToolPageCommand<32852>, &CCorvanDoc::OnUpdateToolPageCommand<32852>},
    {38806, L"Fluxmere.AspectRatioAnalysis", &CCorvanDoc::OnToolPageCommand<38806>, &CCorvanDoc::OnUpdateToolPageCommand<38806>},
    {33524, L"Tools.DoubleSurfaceDetection", &CCorvanDoc::OnToolPageCommand<33524>, &CCorvanDoc::OnUpdateToolPageCommand<33524>},
    {33558, L"Tools.RemoveDoubleTriangles", &CCorvanDoc::OnRemoveDoubleTriangles, RULE},
    {33560, L"Tools.AutoColor", &CCorvanDoc::OnAutoColor, RULE},
    {33669, L"Tools.Mark.Connect", &CCorvanDoc::OnMarkConnect, RULE},
    {33671, L"Edit.CreateFromBitmap", &CCorvanDoc::OnToolPageCommand<33671>, &CCorvanDoc::OnUpdateToolPageCommand<33671>},
    {33724, nullptr, CMD(33724), UI(33724), L"document tool commands"},
    {33753, L"Tools.SmallPartFilter", &CCorvanDoc::OnSmallPartFilter, RULE},
    // Part import.
    {32925, L"File.Part.Import", &CCorvanDoc::RunImportOperation, UI_EMPTY},
    {38246, L"Fluxmere.DesignLinkImport", &CCorvanDoc::OnToolPageCommand<38246>, &CCorvanDoc::OnUpdateToolPageCommand<38246>},
    {33503, nullptr, CMD(33503), UI(33503), L"part import"},
    // Native part loading.
    // File.Project.New is the application's; the document holds it back while a drag holds.
    {57600, nullptr, &CCorvanDoc::OnFileProjectNew, RULE},
    {38254, L"File.Project.Load", &CCorvanDoc::OnFileProjectLoad, RULE},
    {41532, L"MultiPlatform.LoadPlatform", CMD(41532), UI(41532), L"native part loading"},
    {38669, L"File.BatchImport", &CCorvanDoc::OnToolPageCommand<38669>, &CCorvanDoc::OnUpdateToolPageCommand<38669>},
    // Saving parts to files.
    {32865, L"File.Part.Save", &CCorvanDoc::OnPartSave, &CCorvanDoc::OnUpdatePartSave},
    {38259, L"Fluxmere.UdmExport", &CCorvanDoc::OnUdmExport, &CCorvanDoc::OnUpdateSelectedParts},
    {33504, nullptr, &CCorvanDoc::OnExportCvx, &CCorvanDoc::OnUpdateActiveParts},
    // Compressed-mesh export.
    {33611, nullptr, &CCorvanDoc::OnExportWireframeAsIges, &CCorvanDoc::OnUpdateActiveParts},
    {33622, L"File.Part.SaveAllInDirectory", &CCorvanDoc::OnSavePartsToFolder, &CCorvanDoc::OnUpdateSavePartsToFolder},
    // Tool dialog and window commands.
    {38450, L"Tools.OrientationTool", &CCorvanDoc::OnToolPageCommand<38450>, &CCorvanDoc::OnUpdateToolPageCommand<38450>},
    {32778, L"Tools.Rescale", &CCorvanDoc::OnToolsRescale, &CCorvanDoc::OnUpdateSelectedParts},
    {32866, L"Tools.BuildTimeEstimator", CMD(32866), UI(32866), L"tool dialogs and windows"},
    {32972, L"Tools.Hollow", &CCorvanDoc::OnHollow, RULE},
    {33521, L"Tools.CostEstimator", CMD(33521), UI(33521), L"tool dialogs and windows"},
    {33630, L"Vod.BaseRounder", CMD(33630), UI(33630), L"tool dialogs and windows"},
    {38448, L"Tools.AutoPlacement.3DNesting", CMD(38448), UI(38448), L"tool dialogs and windows"},
    {38047, L"Vod.Launch.RpTools", CMD(38047), UI(38047), L"tool dialogs and windows"},
    {38548, L"View.Show.History", &CCorvanDoc::OnToolPageCommand<38548>, &CCorvanDoc::OnUpdateToolPageCommand<38548>},
    {38754, L"Tools.ShrinkWrap", &CCorvanDoc::OnToolPageCommand<38754>, &CCorvanDoc::OnUpdateToolPageCommand<38754>},
    {38753, L"ZIDU.ExportPlatform", &CCorvanDoc::OnToolPageCommand<38753>, &CCorvanDoc::OnUpdateToolPageCommand<38753>},
    {38767, L"Tools.RefineAndSmoothParts", &CCorvanDoc::OnToolPageCommand<38767>, &CCorvanDoc::OnUpdateToolPageCommand<38767>},
    {32774, L"Help.TechSupportRequest", CMD(32774), UI_EMPTY, L"tool dialogs and windows"},
    {38794, L"Tools.Lattrix.Wizard", &CCorvanDoc::OnToolPageCommand<38794>, &CCorvanDoc::OnUpdateToolPageCommand<38794>},
    // Document fix actions.
    {38677, nullptr, &CCorvanDoc::OnFixHolesProfile, RULE},
    {33750, L"Tools.Shells.Unify", &CCorvanDoc::OnShellsUnify, RULE},
    {38088, L"Tools.Fix.CreateTriangle", CMD(38088), UI(38088), L"document fix actions"},
    {1800, L"Tools.Fix.DeleteTriangle", CMD(1800), UI(1800), L"document fix actions"},
    {1801, L"Tools.Fix.DetectIntersecting", CMD(1801), UI(1801), L"document fix actions"},
    {1802, L"Tools.Fix.CopyMarked", &CCorvanDoc::OnFixCopyMarked, RULE},
    {1803, L"Tools.Fix.Stitching", &CCorvanDoc::OnFixStitching, RULE},
    {38089, L"Tools.Fix.CreateBridge", CMD(38089), UI(38089), L"document fix actions"},
    {38090, L"Tools.Fix.SeparateMarked", &CCorvanDoc::OnFixSeparateMarked, RULE},
    {38091, L"Tools.Fix.FillHoleMode", CMD(38091), UI(38091), L"document fix actions"},
    // The rest of the document and project files.
    {38707, L"Tools.Translate_to_default_pos", &CCorvanDoc::OnTranslateToDefaultPosition, &CCorvanDoc::OnUpdateSelectedParts},
    {32877, L"MultiPlatform.MachineLibrary", &CCorvanDoc::OnMachineSetup, &CCorvanDoc::OnUpdateMachineSetup},
    {32953, L"Tools.AutoPlacement.BoundingBox", &CCorvanDoc::OnAutoPlacement, &CCorvanDoc::OnUpdateBoundingBoxPlacement},
    {32963, L"Tools.Slice.All", EMPTY, &CCorvanDoc::OnUpdateMachineAndParts, L"document and project files"},
    {32976, L"Tools.Slice.Selected", EMPTY, &CCorvanDoc::OnUpdateMachineAndParts, L"document and project files"},
    {33022, L"Support.File.Export", EMPTY, &CCorvanDoc::OnUpdateSupportedSelection, L"document and project files"},
    {33074, L"Support.File.Save", EMPTY, &CCorvanDoc::OnUpdateActiveParts, L"document and project files"},
    {33093, L"File.ExportPlatform", &CCorvanDoc::OnToolPageCommand<33093>, &CCorvanDoc::OnUpdateToolPageCommand<33093>},
    {38792, L"View.TestExportPlatform", &CCorvanDoc::OnToolPageCommand<38792>, &CCorvanDoc::OnUpdateToolPageCommand<38792>},
    {33094, L"Support.File.Unload", CMD(33094), &CCorvanDoc::OnUpdateSupportedSelection, L"document and project files"},
    {33005, nullptr, &CCorvanDoc::OnToolPageCommand<33005>, &CCorvanDoc::OnUpdateToolPageCommand<33005>},
    {33389, nullptr, &CCorvanDoc::OnExportPartingPlanes, NONE},
    {162, nullptr, CMD(162), &CCorvanDoc::OnUpdateMachineAndParts, L"document and project files"},
    // Tooling files.
    {33707, nullptr, &CCorvanDoc::OnSaveToolingFile, &CCorvanDoc::OnUpdateToolingFile},
    {33720, nullptr, &CCorvanDoc::OnOpenToolingFile, &CCorvanDoc::OnUpdateToolingFile},
    {33743, nullptr, CMD(33743), UI(33743), L"tooling files"},
    {38766, nullptr, CMD(38766), NONE, L"tooling files"},
    {33775, L"Support.Tools.AddToSurface", &CCorvanDoc::OnToolPageCommand<33775>, &CCorvanDoc::OnUpdateToolPageCommand<33775>},
    {33776, L"Support.Tools.NewSurface", CMD(33776), &CCorvanDoc::OnUpdateActiveParts, L"tooling files"},
    {33777, L"Support.Tools.MergeSurfaces", &CCorvanDoc::OnToolPageCommand<33777>, &CCorvanDoc::OnUpdateToolPageCommand<33777>},
    {38481, L"Support.Tools.ChangeSurfaceAngle", &CCorvanDoc::OnToolPageCommand<38481>, &CCorvanDoc::OnUpdateToolPageCommand<38481>},
    {38256, L"File.Project.Save", &CCorvanDoc::OnProjectSave, &CCorvanDoc::OnUpdateProjectSave},
    {38257, L"File.Project.SaveAs", &CCorvanDoc::OnProjectSaveAs, NONE},
    {38398, L"Support.Window.2DEdit", &CCorvanDoc::OnToolPageCommand<38398>, &CCorvanDoc::OnUpdateSupport2DEdit},
    {38245, L"VuvivOV.Slice.All", CMD(38245), &CCorvanDoc::OnUpdateMachineAndParts, L"tooling files"},
    {38247, L"VuvivOV.Slice.Selected", CMD(38245), &CCorvanDoc::OnUpdateMachineAndParts, L"tooling files"},
    // Platform commands.
    {38577, L"MultiPlatform.AddPartToPlatform", &CCorvanDoc::OnAddPartsToPlatform, &CCorvanDoc::OnUpdateAddPartsToPlatform},
    {38574, L"MultiPlatform.NewPlatform", &CCorvanDoc::OnNewPlatform, &CCorvanDoc::OnUpdateNewPlatform},
    {38579, L"MultiPlatform.CopyPlatform", &CCorvanDoc::OnCopyPlatform, &CCorvanDoc::OnUpdatePlatformNotPartList},
    {38575, L"MultiPlatform.MachineProperties", &CCorvanDoc::OnMachineProperties, &CCorvanDoc::OnUpdateMachineProperties},
    {40534, L"MultiPlatform.PlatformSave", &CCorvanDoc::OnSavePlatform, &CCorvanDoc::OnUpdatePlatformNotPartList},
    {38695, L"MultiPlatform.SelectMachine", &CCorvanDoc::OnChoosePlatformMachine, &CCorvanDoc::OnUpdatePlatformNotPartList},
    {33387, L"MultiPlatform.ChangeMachine", &CCorvanDoc::OnChoosePlatformMachine, &CCorvanDoc::OnUpdatePlatformNotPartList},
    {38570, L"MultiPlatform.UnloadPlatform", &CCorvanDoc::OnUnloadPlatform, &CCorvanDoc::OnUpdatePlatformNotPartList},
    {38693, L"MultiPlatform.CreatePlatfromFromPartlist", &CCorvanDoc::OnPlatformFromPartList, &CCorvanDoc::OnUpdatePlatformFromPartList},
    // Specified elsewhere.
    {32777, L"Tools.Translate", &CCorvanDoc::OnToolPageCommand<32777>, &CCorvanDoc::OnUpdateToolPageCommand<32777>},
    {33778, L"Support.Tools.RemoveFromSurface", EMPTY, &CCorvanDoc::OnUpdateActiveParts, L"support structures"},
    {40545, L"Tools.MetalStructures", EMPTY, UI(40545), L"support structures"},
    {41508, L"Tools.SliceBasedStructures", EMPTY, UI(41508), L"support structures"},
    // Empty command handlers.
    {33001, nullptr, EMPTY, NONE, L"support editing"},
    {33554, nullptr, EMPTY, UI_EMPTY, L"support editing"},
    {38366, L"Support.Tools.AddPointSupport", &CCorvanDoc::OnToolPageCommand<38366>, &CCorvanDoc::OnUpdateSupportTool},
    {38367, L"Support.Tools.AddLineSupport", &CCorvanDoc::OnToolPageCommand<38367>, &CCorvanDoc::OnUpdateSupportTool},
    {38368, L"Support.Tools.AddGussetSupport", &CCorvanDoc::OnToolPageCommand<38368>, &CCorvanDoc::OnUpdateSupportTool},
};

#undef CMD
#undef UI
#undef EMPTY
#undef UI_EMPTY
#undef NONE
#undef RULE

} // namespace

// Gives other code the whole table for reading. The array has static storage, so the pointer stays
// valid for the life of the program; the caller owns nothing.
const DocumentCommandBinding* GetDocumentCommandBindings(size_t& count)
{
    // Counts the rows from the array's size, so added rows are included without a separate number
    // to maintain. This works only where kBindings is visible as an array, not through the
    // returned pointer.
    count = sizeof kBindings / sizeof kBindings[0];
    return kBindings;
}

// Registers a command handler for one identifier. The parameter type turns whatever member is
// passed into a DocumentCommandHandler, the type CommandTrampoline loads again.
void BindDocumentCommand(MFCA::CmdMessageDispatcher& dispatcher, unsigned int id, DocumentCommandHandler handler)
{
    dispatcher.SetCommandHandlerFunctor(id, 0, MakeFunctor(handler, &CommandTrampoline));
}

// Does the same for an update handler, with the trampoline that passes the CCmdUI on. Commands and
// updates are registered separately, so an identifier may have one without the other.
void BindDocumentUIStatus(MFCA::CmdMessageDispatcher& dispatcher, unsigned int id, DocumentUIStatusHandler handler)
{
    dispatcher.SetUIStatusHandlerFunctor(id, MakeFunctor(handler, &UIStatusTrampoline));
}

// Null has two meanings here: the identifier is not in the table, or its row has no pending owner.
// For 33522 the answer is "document commands"; for 57643, which has working handlers, it is null.
const wchar_t* GetPendingCommandOwner(unsigned int id)
{
    for (const DocumentCommandBinding& b : kBindings)
        if (b.id == id)
            return b.pendingOwner;
    return nullptr;
}

// Registers the rows one at a time, each side on its own condition, so a row with a null command
// can still bind its update handler: 32959 binds only its status here, and its command comes from
// the message map.
void RegisterDocumentCommandHandlers(MFCA::CmdMessageDispatcher& dispatcher)
{
    for (const DocumentCommandBinding& b : kBindings) {
        if (b.command)
            BindDocumentCommand(dispatcher, b.id, b.command);
        // The owner decides before the listed status. Row 33022 lists OnUpdateSupportedSelection
        // but also names an owner, so it is greyed as pending even with a fitting selection. Once
        // such a command is built, its owner must be removed from the row, or the status handler
        // written there stays unused.
        if (b.pendingOwner)
            BindDocumentUIStatus(dispatcher, b.id, &CCorvanDoc::OnUpdatePendingCommand);
        else if (b.status)
            BindDocumentUIStatus(dispatcher, b.id, b.status);
    }
}

namespace {

// Commands that stay without work, with the sentence that tells a person why and what to do
// instead.
constexpr struct {
    // The command's identifier. Its row in kBindings must also name a pending owner, since that is
    // what routes its update request to the handler that reads this list.
    unsigned int id;
    // The identifier of the string resource that holds the sentence, loaded anew on each update
    // request.
    UINT sentence;
} kToldReasons[] = {
    {33776, 48880}, // New surface: "... mark the part's triangles and choose Add to surface."
    {33778, 48881}, // Remove from surface: "... delete the surface in the surface list ..."
};

} // namespace

// Update handler for every row with a pending owner. It prefers a sentence meant for the user and
// falls back to the internal reason, so the command ends up grey on either path.
void CCorvanDoc::OnUpdatePendingCommand(CCmdUI* ui)
{
    for (const auto& told : kToldReasons)
        if (told.id == ui->m_nID) {
            CString sentence;
            // When the string cannot be loaded the search goes on, finds no second entry for the
            // identifier and ends in the fallback. Command 33776 would then be greyed with the
            // pending reason for "tooling files".
            if (sentence.LoadString(told.sentence)) {
                GreyCommandTelling(*ui, sentence.GetString());
                return;
            }
        }
    // Looked up by the identifier in the CCmdUI, which lets one handler serve all pending rows and
    // still name the right owner for each.
    const wchar_t* owner = GetPendingCommandOwner(ui->m_nID);
    // The substitute text keeps a null pointer from being turned into a std::wstring, should the
    // handler be bound to an identifier that has no owner in the table.
    GreyCommand(*ui, CommandReason::Pending(owner ? owner : L"its owner"));
}

// ---- the message map ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCorvanDoc, CDocument)
ON_UPDATE_COMMAND_UI(38500, OnUpdateByRule)
ON_UPDATE_COMMAND_UI(38533, OnUpdateByRule)
ON_UPDATE_COMMAND_UI(38532, OnUpdateByRule)
ON_UPDATE_COMMAND_UI(32879, OnUpdateByRule)
ON_COMMAND(32959, OnTriangleReduction)
ON_UPDATE_COMMAND_UI(32924, OnUpdateByRule)
ON_UPDATE_COMMAND_UI(32923, OnUpdateByRule)
ON_COMMAND(38482, OnNoiseSelection)
ON_UPDATE_COMMAND_UI(38482, OnUpdateByRule)
ON_COMMAND(40595, OnGroupParts)
ON_COMMAND(40596, OnUngroupParts)
ON_COMMAND(40597, OnRemoveFromGroup)
ON_UPDATE_COMMAND_UI(40595, OnUpdateByRule)
ON_UPDATE_COMMAND_UI(40596, OnUpdateByRule)
ON_UPDATE_COMMAND_UI(40597, OnUpdateByRule)
ON_UPDATE_COMMAND_UI(57635, OnUpdateByRule)
ON_UPDATE_COMMAND_UI(57634, OnUpdateByRule)
ON_UPDATE_COMMAND_UI(57637, OnUpdateByRule)
ON_COMMAND_RANGE(33354, 33368, OnCommandRange)
ON_UPDATE_COMMAND_UI_RANGE(33354, 33368, OnUpdateCommandRange)
END_MESSAGE_MAP()

// ---- handlers built so far --------------------------------------------------------------------

void CCorvanDoc::OnPartSave()
{
    // Hands over the document only; which parts are meant is worked out by the saving code.
    // OnUpdatePartSave is the update handler paired with this one in the table.
    SaveSelectedParts(*this);
}

void CCorvanDoc::OnSavePartsToFolder()
{
    SavePartsToChosenFolder(*this);
}

// Enabled when the main data set holds at least one part, whether or not it is selected. Parts of
// another active data set do not count.
void CCorvanDoc::OnUpdateSavePartsToFolder(CCmdUI* ui)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    const CorvanCore::DataSetQuery<CorvanCore::Part> parts(application ? application->GetDatabase()->GetMainDataSet()
                                                                       : nullptr);
    // Comparing the first position with the end answers whether there is any part without walking
    // through them all.
    ui->Enable(parts.begin() != parts.end());
}

// Enabled when at least one part of the main data set is selected; a selection in another data set
// leaves the command grey.
void CCorvanDoc::OnUpdatePartSave(CCmdUI* ui)
{
    bool selected = false;
    // Without an application the loop is skipped and the command is greyed.
    if (CorvanCore::Application* application = CorvanCore::Application::Instance())
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(application->GetDatabase()->GetMainDataSet()))
            selected = selected || part->IsSelected();
    // Sets the state without a reason, so a caller that asks why the command is grey gets none
    // from this handler.
    ui->Enable(selected);
}

