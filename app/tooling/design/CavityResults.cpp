#include "tooling/design/CavityResults.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/progress/MProgress.h"
#include "common/progress/ProgressStageOnBar.h"
#include "common/strings/LoadResourceText.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/field2d/M2dField.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/Operation.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "tooling/model/ToolingModelHost.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "tooling/design/SceneRecord.h"
#include "tooling/design/pages/FeaturesPage.h"
#include "tooling/kernel/calculation/MtlCavities.h"
#include "tooling/kernel/calculation/MtlOutputMeshBuilder.h"
#include "kernel/mesh/core/MStlBase.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingInformation.h"

namespace ToolingDesign {

namespace {

constexpr uint32_t kProgressText = 35452;
constexpr uint32_t kStepName = 34792;
constexpr uint32_t kNoPartingSurface = 34796;
constexpr uint32_t kNotASolid = 34797;
// Held in memory: the scene's structure and the tooling's slots before and after.
constexpr int32_t kStepKind = 1023;
// Slots 1 and 2 of the tooling: the lower and upper cavity, the editor's operands.
constexpr int kCavitySlots[] = {1, 2};

M2dField* CalculatedField(const MToolingGlobal& tooling)
{
    CorvanCore::Part* moulded = tooling.GetMainPart();
    M2dField* field = moulded ? GetToolingInformation(moulded) : nullptr;
    if (!field || (!field->GetChild(FIELD_KIND_LOWER) && !field->GetChild(FIELD_KIND_UPPER)))
        return nullptr;
    return field;
}

// The build under the progress window with its cancel button; false when cancelled, also
// when the cancel came after the last stage (the abort flag stays for the caller).
bool UnderProgressWindow(const std::function<bool(const boost::shared_ptr<IProgressDelegate>&)>& build)
{
    MProgressController window(LoadResourceText(kProgressText).c_str(), false, false, true, true, nullptr, false);
    MProgress bar(0, 1);
    bar.SetText(L"");
    const bool done = build(ProgressStageOnBar::Make(bar, 0));
    return done && !MProgress::GetAbortFlag();
}

// What the step changes of the tooling besides the scene.
struct ResultSlots {
    std::array<CorvanCore::UndoReference, 4> parts{};
    size_t operands = 0;
    CorvanCore::Part* mouldedOperandPart = nullptr;
    std::wstring mouldedOperandName;
    uint8_t mouldedOperandLocked = 0, mouldedOperandTarget = 1;
    bool mouldedShown = true, mouldedSelected = false;
};

ResultSlots TakeSlots(const MToolingGlobal& tooling)
{
    ResultSlots s;
    for (int i = 0; i < 4; ++i)
        s.parts[size_t(i)] = ReferenceOf(tooling.GetPart(i + 1));
    s.operands = tooling.meshOperands.size();
    s.mouldedOperandPart = tooling.mouldedPartOperand.part;
    s.mouldedOperandName = tooling.mouldedPartOperand.name;
    s.mouldedOperandLocked = tooling.mouldedPartOperand.locked;
    s.mouldedOperandTarget = tooling.mouldedPartOperand.isTarget;
    if (const CorvanCore::Part* moulded = tooling.GetMainPart()) {
        s.mouldedShown = moulded->IsVisible();
        s.mouldedSelected = moulded->IsSelected();
    }
    return s;
}

void RefillFeaturesPage(MToolingGlobal& tooling)
{
    if (CToolPageMouldFeatures* page = CToolPageMouldFeatures::Instance(); page && page->Tooling() == &tooling)
        page->FillOperandList();
}

// The cavities' operands after the parts were made. The moulded part's operand is locked
// out of the features' operations: what the mould's features cut goes into the cavities,
// never into the part the mould is made for.
void AddCavityOperands(MToolingGlobal& tooling)
{
    if (CorvanCore::Part* moulded = tooling.GetMainPart()) {
        tooling.mouldedPartOperand.part = moulded;
        tooling.mouldedPartOperand.SetName(moulded->GetName());
        tooling.mouldedPartOperand.isTarget = 0;
        tooling.mouldedPartOperand.locked = 1;
    }
    for (const int slot : kCavitySlots)
        if (CorvanCore::Part* part = tooling.GetPart(slot)) {
            auto operand = std::make_unique<MToolingStlData>();
            operand->part = part;
            operand->SetName(part->GetName());
            tooling.meshOperands.push_back(std::move(operand));
        }
}

class OperationCreateCavities : public CorvanCore::IOperation {
public:
    OperationCreateCavities(MToolingGlobal& tooling, M2dField& field, const MtlNearLineTable* nearLine)
        : m_tooling(tooling), m_field(field), m_nearLine(nearLine)
    {
    }
    int32_t GetKind() override { return kStepKind; }
    void GetName(std::wstring& name) override { name = LoadResourceText(kStepName); }
    CorvanCore::IUndoProvider* GetUndoProvider() override { return &m_provider; }
    bool SaveStateBefore() override
    {
        m_sceneBefore = SceneStructure();
        m_before = TakeSlots(m_tooling);
        return true;
    }
    bool _DoOperation() override
    {
        const MToolingGlobal::SetupChoices& asked = m_tooling.setup;
        MtlBuildFault fault = MtlBuildFault::None;
        const bool done = UnderProgressWindow([&](const boost::shared_ptr<IProgressDelegate>& progress) {
            return CreateCavities(m_field, asked.searchA, asked.searchB, asked.searchC, asked.further, asked.length,
                                  progress, m_nearLine, &fault);
        });
        if (!done) {
            ForgetGeneratedMeshes(m_field);
            // A cancel needs no word; a mesh that is no solid is never given out unsaid.
            if (fault == MtlBuildFault::NotManifold)
                AfxMessageBox(kNotASolid, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        for (int index = 0; index < 4; ++index)
            m_tooling.CreateOutputPart(index);
        ForgetGeneratedMeshes(m_field);
        bool made = false;
        for (int slot = 1; slot <= 4; ++slot)
            made = made || ReferenceOf(m_tooling.GetPart(slot)) != m_before.parts[size_t(slot - 1)];
        if (!made)
            return false;
        AddCavityOperands(m_tooling);
        m_tooling.ShowToolingResult();
        Changed();
        return true;
    }
    bool SaveStateAfter() override
    {
        m_sceneAfter = SceneStructure();
        m_after = TakeSlots(m_tooling);
        return true;
    }
    bool RestoreStateBefore() override { return Restore(m_sceneBefore, m_before); }
    bool RestoreStateAfter() override { return Restore(m_sceneAfter, m_after); }

private:
    bool Restore(const std::vector<unsigned char>& scene, const ResultSlots& slots)
    {
        const bool ok = RestoreSceneStructure(scene);
        for (int i = 0; i < 4; ++i)
            m_tooling.SetPart(i + 1, LivePart(slots.parts[size_t(i)]));
        // The operands the step added wait here while it is undone.
        while (m_tooling.meshOperands.size() > slots.operands) {
            m_kept.insert(m_kept.begin(), std::move(m_tooling.meshOperands.back()));
            m_tooling.meshOperands.pop_back();
        }
        while (m_tooling.meshOperands.size() < slots.operands && !m_kept.empty()) {
            m_tooling.meshOperands.push_back(std::move(m_kept.front()));
            m_kept.erase(m_kept.begin());
        }
        m_tooling.mouldedPartOperand.part = slots.mouldedOperandPart;
        m_tooling.mouldedPartOperand.SetName(slots.mouldedOperandName);
        m_tooling.mouldedPartOperand.locked = slots.mouldedOperandLocked;
        m_tooling.mouldedPartOperand.isTarget = slots.mouldedOperandTarget;
        if (CorvanCore::Part* moulded = m_tooling.GetMainPart()) {
            moulded->SetVisible(slots.mouldedShown);
            moulded->SetSelected(slots.mouldedSelected);
        }
        Changed();
        return ok;
    }
    void Changed()
    {
        RefillFeaturesPage(m_tooling);
        CorvanCore::PostDocumentNotification(CorvanCore::DocPartsChanged, nullptr);
    }

    MToolingGlobal& m_tooling;
    M2dField& m_field;
    const MtlNearLineTable* m_nearLine;
    std::vector<unsigned char> m_sceneBefore, m_sceneAfter;
    ResultSlots m_before, m_after;
    std::vector<std::unique_ptr<MToolingStlData>> m_kept;
    CorvanCore::IUndoProviderImpl<1> m_provider;
};

} // namespace

bool HasCavityResults(const MToolingGlobal& tooling)
{
    for (int slot = 1; slot <= 4; ++slot)
        if (tooling.GetPart(slot))
            return true;
    return false;
}

void ForgetGeneratedMeshes(M2dField& root)
{
    root.SetGeneratedMesh(nullptr, false);
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER, FIELD_KIND_UNDERCUT}) {
        M2dField* child = root.GetChild(kind);
        if (!child)
            continue;
        child->SetGeneratedMesh(nullptr, false);
        for (const int32_t drafted : {FIELD_KIND_DRAFTED_LOWER, FIELD_KIND_DRAFTED_UPPER})
            if (kind != FIELD_KIND_UNDERCUT)
                if (M2dField* d = child->GetChild(drafted))
                    d->SetGeneratedMesh(nullptr, false);
    }
}

bool CreateCavityResults(MToolingGlobal& tooling, const MtlNearLineTable* nearLine)
{
    M2dField* field = CalculatedField(tooling);
    if (!field)
        return false;
    // Without a parting line the cavities would be open sheets, not cavities: said, none made.
    if (!HasCavityPartingSurfaces(*field)) {
        AfxMessageBox(kNoPartingSurface, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    std::unique_ptr<CorvanCore::IOperation> operation =
        std::make_unique<OperationCreateCavities>(tooling, *field, nearLine);
    bool made;
    if (!GetGlobalOperationManager()) {
        // Without a manager the step still runs, without its undo.
        operation->SaveStateBefore();
        made = operation->_DoOperation();
    } else {
        made = ExecuteOperation(operation);
    }
    // The cavities stand far outside the moulded part the view was fitted to: shown whole.
    if (made) {
        GetToolingModelHost().FitViewPointToActiveDataSet();
        GetToolingModelHost().RedrawAllViews();
    }
    return made;
}

namespace {

// Out of the scene (kept for nothing: the history is gone) or deleted.
void RemovePart(CorvanCore::Part* part)
{
    CorvanCore::DataSet* set = part->GetDataSet();
    if (CorvanCore::Database* db = set ? set->GetDatabase() : nullptr)
        db->RemoveItem(part, true);
    else
        delete part;
}

constexpr int kFieldPartSlot = 4;

} // namespace

bool BuildCavityPreview(MToolingGlobal& tooling)
{
    tooling.cavityPreviewBuilt = 1;
    M2dField* field = CalculatedField(tooling);
    if (!field)
        return false;
    const bool done = UnderProgressWindow(
        [field](const boost::shared_ptr<IProgressDelegate>& progress) { return CreateFieldPart(*field, progress); });
    // Not a step of the manager's, which would clear it.
    MProgress::ResetAbortFlag();
    if (!done) {
        ForgetGeneratedMeshes(*field);
        return false;
    }
    // The steps recorded so far may hold the part the preview replaces.
    if (OperationManager* manager = GetGlobalOperationManager())
        manager->ClearUndoHistory();
    if (CorvanCore::Part* old = tooling.GetPart(kFieldPartSlot)) {
        tooling.SetPart(kFieldPartSlot, nullptr);
        RemovePart(old);
    }
    tooling.CreateOutputPart(kFieldPartSlot - 1);
    ForgetGeneratedMeshes(*field);
    tooling.fieldPartState = 0;
    CorvanCore::PostDocumentNotification(CorvanCore::DocPartsChanged, nullptr);
    return tooling.GetPart(kFieldPartSlot) != nullptr;
}

void EndCavityPreview(MToolingGlobal& tooling)
{
    tooling.cavityPreviewBuilt = 0;
    tooling.fieldPartState = 0;
    if (CorvanCore::Part* part = tooling.GetPart(kFieldPartSlot))
        part->SetVisible(false);
}

CorvanCore::Part* ExportPartingPlanesToPart(MToolingGlobal& tooling)
{
    M2dField* field = CalculatedField(tooling);
    CorvanCore::DataSet* home = field ? tooling.GetMainPart()->GetDataSet() : nullptr;
    CorvanCore::Database* db = home ? home->GetDatabase() : nullptr;
    // A part no database holds would be nobody's, never shown and never freed.
    if (!db || !db->GetActiveDataSet())
        return nullptr;
    auto mesh = std::make_unique<MStlBase>();
    MtlOutputMeshBuilder builder(*field, *mesh, field->GetRebuildOption());
    builder.BuildFieldOutput();
    mesh->Update(1);
    auto* part = new CorvanCore::Part(mesh.release());
    part->SetName(L"PartingPlanesExport");
    db->MoveItemToDataSet(db->GetActiveDataSet(), part, true);
    CorvanCore::PostDocumentNotification(CorvanCore::DocPartsChanged, nullptr);
    return part;
}

namespace {

// The result slots emptied, the operands of their parts gone and before them whatever
// still points at them; the parts that were there.
std::vector<CorvanCore::Part*> TakeResultParts(MToolingGlobal& tooling)
{
    std::vector<CorvanCore::Part*> parts;
    for (int slot = 1; slot <= 4; ++slot)
        if (CorvanCore::Part* part = tooling.GetPart(slot)) {
            parts.push_back(part);
            tooling.SetPart(slot, nullptr);
        }
    std::erase_if(tooling.operations, [&](const std::unique_ptr<MToolingOperation>& op) {
        return op && op->target && std::find(parts.begin(), parts.end(), op->target->part) != parts.end();
    });
    std::erase_if(tooling.meshOperands, [&](const std::unique_ptr<MToolingStlData>& operand) {
        return operand && std::find(parts.begin(), parts.end(), operand->part) != parts.end();
    });
    return parts;
}

} // namespace

void ForgetVanishedParts(MToolingGlobal& tooling, bool mouldedPart)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    if (!db)
        return;
    // Compared by address only: a vanished part must not be touched.
    std::unordered_set<const CorvanCore::Part*> held;
    for (CorvanCore::DataSet* set : CorvanCore::AllDataSets(*db))
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
            held.insert(part);
    const auto gone = [&held](const CorvanCore::Part* part) { return part && !held.count(part); };
    for (int slot = mouldedPart ? 0 : 1; slot <= 4; ++slot)
        if (gone(tooling.GetPart(slot)))
            tooling.SetPart(slot, nullptr);
    std::erase_if(tooling.operations, [&](const std::unique_ptr<MToolingOperation>& op) {
        return op && op->target && gone(op->target->part);
    });
    std::erase_if(tooling.meshOperands,
                  [&](const std::unique_ptr<MToolingStlData>& operand) { return operand && gone(operand->part); });
    if (gone(tooling.mouldedPartOperand.part))
        tooling.mouldedPartOperand.part = nullptr;
}

namespace {

// The moulded part's operand as it was before any cavities step.
void ReleaseMouldedOperand(MToolingGlobal& tooling)
{
    tooling.mouldedPartOperand.part = nullptr;
    tooling.mouldedPartOperand.isTarget = 1;
    tooling.mouldedPartOperand.locked = 0;
}

} // namespace

void ForgetCavityResults(MToolingGlobal& tooling)
{
    // The results hid the moulded part and the previews hid results; once the parts are no
    // longer the tooling's nothing would show them again.
    for (CorvanCore::Part* part : TakeResultParts(tooling))
        part->SetVisible(true);
    if (CorvanCore::Part* moulded = tooling.GetMainPart())
        moulded->SetVisible(true);
    ReleaseMouldedOperand(tooling);
    RefillFeaturesPage(tooling);
}

void RemoveCavityResults(MToolingGlobal& tooling)
{
    const std::vector<CorvanCore::Part*> parts = TakeResultParts(tooling);
    ReleaseMouldedOperand(tooling);
    for (CorvanCore::Part* part : parts)
        RemovePart(part);
    if (CorvanCore::Part* moulded = tooling.GetMainPart())
        moulded->SetVisible(true);
    RefillFeaturesPage(tooling);
    if (!parts.empty())
        CorvanCore::PostDocumentNotification(CorvanCore::DocPartsChanged, nullptr);
}

} // namespace ToolingDesign
