#include "document/commands/CommandStatus.h"

#include <vector>

#include "document/ClipboardManager.h"
#include "document/DocumentHooks.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"

namespace {

enum class Rule {
    ActiveHasPart,
    PartSelected,
    TwoPartsSelected,
    Boolean,
    ZCompensation,
    ItemSelected,
    DuplicateOnPlatform,
    MainHasPart,
    MarkedSelection,
    BasePlate,
    Always,
    Machine,
    DeleteTrianglesOrMeasurements,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Group,
    Ungroup,
    RemoveFromGroup,
};

struct RuleEntry {
    unsigned int id;
    Rule rule;
};

const RuleEntry kRules[] = {
    // Edit.ShowAll, Edit.SelectedInvert, Edit.SelectedHide, Edit.SelectAll,
    // Tools.Shells.ToParts, Tools.Extrude, Tools.AutoColor, Tools.SmallPartFilter, 33522,
    // File.Email.Part
    {38500, Rule::ActiveHasPart},
    {38533, Rule::ActiveHasPart},
    {38532, Rule::ActiveHasPart},
    {57642, Rule::ActiveHasPart},
    {32923, Rule::ActiveHasPart},
    {32893, Rule::ActiveHasPart},
    {33560, Rule::ActiveHasPart},
    {33753, Rule::ActiveHasPart},
    {33522, Rule::ActiveHasPart},
    {828, Rule::ActiveHasPart},
    // Tools.Mirror, Tools.WallThicknessAnalysis, Tools.TriangleReduction, Tools.Offset,
    // Tools.Smoothing, Tools.DoubleSurfaceDetection, Tools.RemoveDoubleTriangles,
    // Tools.FilterSharpTriangles, Tools.SurfaceToSolid, Tools.Shells.NoiseSelection,
    // Tools.RestoreOriginalPosition, Tools.Duplicate, the two unit conversions,
    // Tools.AdvancedTranslate
    {32775, Rule::PartSelected},
    {38694, Rule::PartSelected},
    {32959, Rule::PartSelected},
    {32975, Rule::PartSelected},
    {33466, Rule::PartSelected},
    {33524, Rule::PartSelected},
    {33558, Rule::PartSelected},
    {33659, Rule::PartSelected},
    {38672, Rule::PartSelected},
    {38482, Rule::PartSelected},
    {41511, Rule::PartSelected},
    {32891, Rule::PartSelected},
    {32945, Rule::PartSelected},
    {32944, Rule::PartSelected},
    {38449, Rule::PartSelected},
    {32924, Rule::TwoPartsSelected}, // Tools.Shells.MergeParts
    {32852, Rule::Boolean},
    {32834, Rule::ZCompensation},
    {32879, Rule::ItemSelected}, // File.Part.Unload
    {38571, Rule::DuplicateOnPlatform},
    {38572, Rule::DuplicateOnPlatform},
    {38806, Rule::MainHasPart}, // Fluxmere.AspectRatioAnalysis
    {33669, Rule::MarkedSelection}, // Tools.Mark.Connect
    {33724, Rule::BasePlate},
    {32897, Rule::Always},
    {33671, Rule::Always}, // Edit.Create, Edit.CreateFromBitmap
    {38253, Rule::Machine}, // VudezorIri.Enter
    {38480, Rule::DeleteTrianglesOrMeasurements},
    {57643, Rule::Undo},
    {57644, Rule::Redo},
    {57635, Rule::Cut},
    {57634, Rule::Copy},
    {57637, Rule::Paste},
    {40595, Rule::Group},
    {40596, Rule::Ungroup},
    {40597, Rule::RemoveFromGroup},
};

bool Evaluate(Rule rule, const CommandFacts& f)
{
    switch (rule) {
    case Rule::ActiveHasPart:
        return f.activeParts > 0;
    case Rule::PartSelected:
        return f.selectedParts > 0;
    case Rule::TwoPartsSelected:
        return f.selectedParts >= 2;
    case Rule::Boolean:
        return f.selectedParts >= 2 && !f.advancedToolWindowVisible;
    case Rule::ZCompensation:
        return f.activeParts > 0 && !f.structuresOrTetraShellVisible;
    case Rule::ItemSelected:
        return f.selectedItems > 0;
    case Rule::DuplicateOnPlatform:
        return !f.activeIsMain && f.selectedParts > 0 && !f.structuresOrTetraShellVisible;
    case Rule::MainHasPart:
        return f.mainParts > 0;
    case Rule::MarkedSelection:
        return f.selectedPartHasMarks;
    case Rule::BasePlate:
        return f.activeParts > 0 && f.activeHasBasePlate;
    case Rule::Always:
        return true;
    case Rule::Machine:
        return f.activeHasMachine;
    case Rule::DeleteTrianglesOrMeasurements:
        return f.selectedParts > 0 || (f.defaultMouseModeActive && f.selectedMeasurements);
    case Rule::Undo:
        return f.hasUndo && f.undoPreference && f.applicationMode != 3 && !f.structuresOrTetraShellVisible;
    case Rule::Redo:
        return f.hasRedo && f.undoPreference && !f.structuresOrTetraShellVisible;
    case Rule::Cut:
        return f.canCut;
    case Rule::Copy:
        return f.canCopy;
    case Rule::Paste:
        return f.canPaste;
    case Rule::Group:
        return !f.activeIsMain && f.canGroupSelection;
    case Rule::Ungroup:
        return !f.activeIsMain && f.selectionHasGroupedPart;
    // The part list's selected rows are not known here: the list page is not built.
    case Rule::RemoveFromGroup:
        return false;
    }
    return false;
}

} // namespace

std::optional<bool> IsDocumentCommandEnabled(unsigned int id, const CommandFacts& facts)
{
    for (const RuleEntry& e : kRules)
        if (e.id == id)
            return Evaluate(e.rule, facts);
    return std::nullopt;
}

CommandFacts GatherCommandFacts()
{
    using namespace CorvanCore;
    CommandFacts f;
    DocumentHooks::ICommandHost& host = DocumentHooks::GetCommandHost();
    f.applicationMode = host.GetApplicationMode();
    f.structuresOrTetraShellVisible = host.IsToolWindowVisible(DocumentHooks::ToolWindow::Structures) ||
                                      host.IsToolWindowVisible(DocumentHooks::ToolWindow::TetraShell);
    f.advancedToolWindowVisible = host.IsToolWindowVisible(DocumentHooks::ToolWindow::AdvancedMeshTools);
    const ClipboardManager& clipboard = ClipboardManager::Instance();
    f.canCut = clipboard.CanCut();
    f.canCopy = clipboard.CanCopy();
    f.canPaste = clipboard.CanPaste();
    f.defaultMouseModeActive = DocumentHooks::GetApplicationHost().GetTopMouseMode() == 11;
    if (OperationManager* manager = GetGlobalOperationManager()) {
        f.hasUndo = !manager->GetUndoList().empty();
        f.hasRedo = !manager->GetRedoList().empty();
    }
    f.undoPreference = GetPreference<bool>(L"General/Undo_Recovery", L"enable_undo", true);

    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    if (!db)
        return f;
    DataSet* active = db->GetActiveDataSet();
    f.activeIsMain = active == db->GetMainDataSet();
    f.mainParts = DataSet::CountParts(db->GetMainDataSet(), false);
    f.activeHasMachine = MachineLayer::HasMachine(active);
    if (!active)
        return f;
    std::vector<Part*> selected;
    for (IDataItem* item : active->GetItems()) {
        auto* part = dynamic_cast<Part*>(item);
        auto* selectable = dynamic_cast<ISelectable*>(item);
        f.selectedItems += selectable && selectable->IsSelected();
        if (!part)
            continue;
        ++f.activeParts;
        if (part->IsSelected())
            selected.push_back(part);
    }
    f.selectedParts = uint32_t(selected.size());
    for (Part* p : selected) {
        if (p->GetMarking() && p->GetMarking()->CountMarkedTriangles() > 0)
            f.selectedPartHasMarks = true;
        if (p->GetGroup())
            f.selectionHasGroupedPart = true;
    }
    if (selected.size() >= 2) {
        const auto& firstGroup = selected.front()->GetGroup();
        f.canGroupSelection = !firstGroup;
        for (size_t i = 1; i < selected.size() && !f.canGroupSelection; ++i)
            f.canGroupSelection = selected[i]->GetGroup() != firstGroup;
    }
    return f;
}
