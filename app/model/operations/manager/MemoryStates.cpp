/*
 * Moves part meshes between storage states as an undoable operation. AddPart collects undo
 * references together with the state each mesh had, and SwitchAll walks that list forwards for
 * execute and redo or back to the stored states for undo. SwitchPartsMemoryState builds the
 * operation and runs it through the global manager; EnsurePartsInMemory puts a check and an
 * optional question before it. Parts have to be added before execution, because later steps work
 * from the recorded list alone.
 */
#include "model/operations/manager/MemoryStates.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "common/progress/MProgress.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"

namespace CorvanCore {

namespace {

// Execute records only operations whose kind is not zero, so this value is what gives the switch
// its undo entry.
constexpr int32_t kMemoryStateKind = 2001;
constexpr int32_t kStorageChangedNotification = 32;
constexpr uint32_t kStorageNotChanged = 41371;
constexpr uint32_t kMemoryStateCaption = 41370;

Part* FindPart(UndoReference reference)
{
    // The operation keeps references instead of pointers and looks them up on every run. The
    // result is null without an application or when the reference no longer leads to a part.
    Application* app = Application::Instance();
    return app ? dynamic_cast<Part*>(app->GetDatabase()->GetUndoPersistItems()->Find(reference)) : nullptr;
}

std::function<bool(const std::wstring&)>& Question()
{
    static std::function<bool(const std::wstring&)> question;
    return question;
}

} // namespace

void SetMemoryStateQuestion(std::function<bool(const std::wstring& message)> question)
{
    // Passing an empty function brings the plain yes/no box back.
    Question() = std::move(question);
}

bool AskMemoryStateConversion(const std::wstring& message)
{
    if (Question())
        return Question()(message);
    return MessageBoxW(nullptr, message.c_str(), LoadResourceText(36800).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

OperationMemoryStateSwitch::OperationMemoryStateSwitch(int32_t targetState)
    : Operation<IUndoProviderImpl<1>, ParametersDummy>(kMemoryStateKind), m_targetState(targetState)
{
}

void OperationMemoryStateSwitch::AddPart(Part* part)
{
    // The mesh is switched once for all its parts: the entry names the main data set's part
    // that shows it.
    Application* app = Application::Instance();
    if (Part* main = part && app ? Database::FindMainPart(part, app->GetDatabase()) : nullptr)
        part = main;
    // A part without a mesh, or one already in the target state, gets no entry, so undo has
    // nothing to reverse for it.
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh || int32_t(mesh->GetStorageState()) == m_targetState)
        return;
    // Several parts showing one mesh resolve to the same main part above; this test keeps them
    // from adding it twice.
    for (const auto& entry : m_parts)
        if (entry.first == part->GetUndoReference())
            return;
    // The state stored here is what undo returns to, so it has to be read before anything is
    // switched.
    m_parts.emplace_back(part->GetUndoReference(), int32_t(mesh->GetStorageState()));
}

void OperationMemoryStateSwitch::GetName(std::wstring& name)
{
    LoadResourceText(name, kMemoryStateCaption);
    if (name.empty())
        GetOperationKindCaption(m_kind, name);
}

bool OperationMemoryStateSwitch::SwitchAll(bool back)
{
    // Kept parallel to m_parts, with null for a part that cannot be found, so that index i means
    // the same entry in both lists.
    std::vector<std::pair<MStlBase*, Part*>> meshes;
    double triangles = 0;
    for (const auto& entry : m_parts) {
        Part* part = FindPart(entry.first);
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        meshes.emplace_back(mesh, part);
        if (mesh)
            triangles += double(mesh->GetHybrid().GetTriangleCount());
    }
    MProgress progress(0, triangles);
    bool ok = true;
    for (size_t i = 0; i < m_parts.size() && ok; ++i) {
        auto [mesh, part] = meshes[i];
        if (!mesh)
            continue;
        // Read before the switch, so that the increments add up to the total the progress was
        // opened with.
        const double count = double(mesh->GetHybrid().GetTriangleCount());
        const int32_t state = back ? m_parts[i].second : m_targetState;
        // Skipping meshes already in the wanted state makes undo work after a partial run. If the
        // second of three meshes refuses, the first is switched and the third untouched; undo then
        // moves only the first back.
        if (int32_t(mesh->GetStorageState()) != state) {
            // Marks name triangles of the standard mesh; they mean nothing once it is packed.
            if (state != 0)
                if (StlMarking* marking = part->GetMarking())
                    marking->UnmarkAll();
            mesh->GetHybrid().SetStorageState(state);
            // A mesh that did not go over stops the walk: the meshes before it keep their
            // new state, and undo can still bring them back.
            ok = int32_t(mesh->GetStorageState()) == state;
            if (!ok)
                MessageBoxW(nullptr, hvn::win::FormatW(LoadResourceText(kStorageNotChanged).c_str(), part->GetName().c_str()).c_str(),
                            LoadResourceText(36800).c_str(), MB_OK | MB_ICONERROR);
        }
        progress.Increment(count);
    }
    // Sent after a stopped walk too, because meshes before the failing one have changed.
    PostDocumentNotification(kStorageChangedNotification, nullptr);
    RedrawAllViews();
    return ok;
}

bool OperationMemoryStateSwitch::_DoOperation()
{
    // Even when a mesh refused its new state the step stays recorded, so that undo brings
    // back the meshes that did switch.
    SwitchAll(false);
    return true;
}

bool OperationMemoryStateSwitch::RestoreStateBefore()
{
    return SwitchAll(true);
}

bool OperationMemoryStateSwitch::RestoreStateAfter()
{
    return SwitchAll(false);
}

bool SwitchPartsMemoryState(const std::vector<Part*>& parts, int32_t state)
{
    // AddPart belongs to the concrete type, so the parts are added before ownership moves to the
    // interface pointer ExecuteOperation takes.
    auto op = std::make_unique<OperationMemoryStateSwitch>(state);
    for (Part* p : parts)
        op->AddPart(p);
    std::unique_ptr<IOperation> owned(std::move(op));
    return ExecuteOperation(owned);
}

bool EnsurePartsInMemory(const std::vector<Part*>& parts, bool ask)
{
    // Null parts and parts without a mesh do not count against the list.
    bool allStandard = true;
    for (Part* p : parts)
        if (p && p->GetStl() && p->GetStl()->GetStorageState() != MStlStorageState::Standard)
            allStandard = false;
    if (allStandard)
        return true;
    // The question appears only if both the caller and the user's preference want it; otherwise
    // the switch goes ahead unasked.
    if (ask && GetPreference<bool>(L"Import/STL", L"ask_mem_state_conversions", true)) {
        const std::wstring message =
            parts.size() == 1 ? hvn::win::FormatW(LoadResourceText(37059).c_str(), parts.front()->GetName().c_str())
                              : LoadResourceText(37058);
        if (!AskMemoryStateConversion(message))
            return false;
    }
    return SwitchPartsMemoryState(parts, int32_t(MStlStorageState::Standard));
}

} // namespace CorvanCore
