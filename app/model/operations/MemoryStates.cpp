#include "model/operations/manager/MemoryStates.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"

namespace CorvanCore {

namespace {

constexpr int32_t kMemoryStateKind = 2001;

Part* FindPart(UndoReference reference)
{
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
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (mesh && int32_t(mesh->GetStorageState()) != m_targetState)
        m_parts.emplace_back(part->GetUndoReference(), int32_t(mesh->GetStorageState()));
}

void OperationMemoryStateSwitch::GetName(std::wstring& name)
{
    GetOperationKindCaption(m_kind, name);
}

bool OperationMemoryStateSwitch::SwitchAll(bool back)
{
    bool ok = true;
    for (const auto& [reference, former] : m_parts) {
        Part* part = FindPart(reference);
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        const int32_t state = back ? former : m_targetState;
        mesh->GetHybrid().SetStorageState(state);
        ok = ok && int32_t(mesh->GetStorageState()) == state;
    }
    return ok;
}

bool OperationMemoryStateSwitch::_DoOperation()
{
    return SwitchAll(false);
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
    auto op = std::make_unique<OperationMemoryStateSwitch>(state);
    for (Part* p : parts)
        op->AddPart(p);
    std::unique_ptr<IOperation> owned(std::move(op));
    return ExecuteOperation(owned);
}

bool EnsurePartsInMemory(const std::vector<Part*>& parts, bool ask)
{
    bool allStandard = true;
    for (Part* p : parts)
        if (p && p->GetStl() && p->GetStl()->GetStorageState() != MStlStorageState::Standard)
            allStandard = false;
    if (allStandard)
        return true;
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
