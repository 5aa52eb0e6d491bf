/*
 * Enables, greys and ticks menu commands from the state of the active data set, and moves parts to
 * the machine's default position. The small predicates at the top start from ActiveSet() and are
 * combined by the update handlers further down. What is known about supports, mouse modes and
 * modules is read through State(), so the handlers work whether or not a state object has been
 * installed. MovePartToDefaultPosition writes one part's matrix directly, while the menu command
 * hands the whole selection to the composite translation.
 */
#include "document/commands/FurtherCommands.h"

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/commands/CommandReasons.h"
#include "document/commands/PlatformCommands.h"
#include "model/operations/assemblies/CompositeTranslation.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CCmdTarget.h"

using CorvanCore::DataSet;
using CorvanCore::Part;

namespace {

IDocumentToolState* g_state = nullptr;
// Stands in until a state is installed: its base class answers (-1, false, module 0) make the
// support rules below come out as "no support", so callers of State() need no null test.
const IDocumentToolState g_none;

const IDocumentToolState& State()
{
    return g_state ? *g_state : g_none;
}

// Null when there is no application or no database; the helpers below pass that null on without
// testing it.
DataSet* ActiveSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    return db ? db->GetActiveDataSet() : nullptr;
}

bool ActiveParts()
{
    return DataSet::CountParts(ActiveSet(), false) > 0;
}

bool SelectedParts()
{
    return DataSet::CountParts(ActiveSet(), true) > 0;
}

bool ActiveMachine()
{
    return MachineLayer::HasMachine(ActiveSet());
}

// Keeps the data set's item order, which matters to OnUpdateSupportTool: it judges the selection
// by the first part. Items that are not parts are passed over, and a null set gives an empty list.
std::vector<Part*> SelectedOf(DataSet* set)
{
    std::vector<Part*> parts;
    if (set)
        for (CorvanCore::IDataItem* item : set->GetItems())
            if (auto* part = dynamic_cast<Part*>(item); part && part->IsSelected())
                parts.push_back(part);
    return parts;
}

// One supported part in the selection is enough. Any type from 0 up counts here, including 13 to
// 16, which IsSupportToolStructureType rejects.
bool SupportedSelection()
{
    for (Part* part : SelectedOf(ActiveSet()))
        if (State().GetSupportStructureType(part) >= 0)
            return true;
    return false;
}

// The translate tool's kind in the undo list.
constexpr int32_t kTranslateKind = 40;

} // namespace

void InstallDocumentToolState(IDocumentToolState* state)
{
    // The pointer is kept as it is, so the object has to outlive its use here, or null be
    // installed before it goes.
    g_state = state;
}

void CCorvanDoc::MovePartToDefaultPosition(Part* part)
{
    if (!part)
        return;
    const CorvanCore::IntegerBox box = CorvanCore::GetExactPartBox(part);
    if (!box.IsNonEmpty())
        return;
    const std::array<int32_t, 3> target = MachineLayer::GetDefaultPartPosition(ActiveSet());
    // The box's minimum corner lands on the default position.
    MMTransformMatrix shift;
    // The box stores minimum and maximum in turn for x, y and z, so the minimum corner sits at
    // indices 0, 2 and 4. With that corner at (10, 20, 5) and a target of (100, 50, 0) the shift
    // is (90, 30, -5).
    shift.SetTranslation(MMPoint3d<double>(double(target[0]) - box[0], double(target[1]) - box[2],
                                           double(target[2]) - box[4]));
    // The shift is combined with the placement the part already has, so its rotation and scale
    // survive; setting the shift alone would lose them.
    MMTransformMatrix placement = part->GetTransformation();
    placement.PreMultiply(shift);
    part->SetTransformation(placement);
}

void CCorvanDoc::OnTranslateToDefaultPosition()
{
    const std::vector<Part*> parts = SelectedOf(ActiveSet());
    if (parts.empty())
        return;
    const int32_t unused[3] = {0, 0, 0};
    // Absolute, to the default position.
    const uint8_t options[4] = {0, 0, 1, 0};
    // The views are redrawn only when the translation reports success.
    if (CorvanCore::TranslateCompositeObjects(parts, unused, options, kTranslateKind))
        CorvanCore::RedrawAllViews();
}

void CCorvanDoc::OnUpdateSelectedParts(CCmdUI* ui)
{
    ui->Enable(SelectedParts());
}

void CCorvanDoc::OnUpdateActiveParts(CCmdUI* ui)
{
    ui->Enable(ActiveParts());
}

void CCorvanDoc::OnUpdateMachineAndParts(CCmdUI* ui)
{
    ui->Enable(ActiveMachine() && ActiveParts());
}

void CCorvanDoc::OnUpdateSupportedSelection(CCmdUI* ui)
{
    ui->Enable(SupportedSelection());
}

// Without a run function for this command nothing could open the window, so it is greyed with a
// reason before the part and module rules are looked at.
void CCorvanDoc::OnUpdateSupport2DEdit(CCmdUI* ui)
{
    // The window is the support editing's; the shell hands in how to show it.
    if (!DocumentHooks::GetToolPageCommand(ui->m_nID).run) {
        GreyCommand(*ui, CommandReason::Pending(L"support editing"));
        return;
    }
    EnableCommand(*ui, {{ActiveParts(), CommandReason::kNoPart},
                        {State().GetCurrentModule() == 1, L"the 2D support editor belongs to the support module"}});
    ui->SetCheck(State().IsSupport2DEditVisible() ? 1 : 0);
}

void CCorvanDoc::OnUpdateSupportTool(CCmdUI* ui)
{
    // The tool of each command: point, line, gusset.
    const int32_t tool = ui->m_nID == 38366 ? 1 : ui->m_nID == 38367 ? 2 : ui->m_nID == 38368 ? 3 : 0;
    // The placement mode that does the work is the support editing's.
    if (!DocumentHooks::GetToolPageCommand(ui->m_nID).run) {
        GreyCommand(*ui, CommandReason::Pending(L"support editing"));
        return;
    }
    const std::vector<Part*> selected = SelectedOf(ActiveSet());
    // The first selected part decides for the whole selection; -1 covers both an empty selection
    // and a part without a support structure.
    const int32_t type = selected.empty() ? -1 : State().GetSupportStructureType(selected.front());
    // A point on a triangle of no surface makes its surface: the point tool needs only a
    // support, even one without surfaces yet.
    const bool editable = IsSupportToolStructureType(type) ||
                          (tool == 1 && type < 0 && !selected.empty() && State().HasSupport(selected.front()));
    EnableCommand(*ui, {{ActiveParts(), CommandReason::kNoPart},
                        {!selected.empty(), CommandReason::kNoPartSelected},
                        {editable, L"the selected part's support has no surface these tools edit"}});
    // Ticked while mouse mode 9 runs with this very tool. With the line tool active, 38367 gets
    // the tick and 38366 does not.
    ui->SetCheck(State().GetActiveMouseModeKind() == 9 && State().GetActiveSupportTool() == tool ? 1 : 0);
}
