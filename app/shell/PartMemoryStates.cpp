#include "shell/services/PartMemoryStates.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"
#include "shell/startup/LanguageLibrary.h"

namespace Corvan {

namespace {

const wchar_t* const kChapter = L"Import/STL";
const wchar_t* const kAsk = L"ask_mem_state_conversions";

std::wstring Text(UINT id)
{
    CString text;
    return LoadResourceString(text, id).GetString();
}

bool InState(const CorvanCore::Part* part, int32_t state)
{
    const MStlBase* mesh = part ? part->GetStl() : nullptr;
    return !mesh || int32_t(mesh->GetStorageState()) == state;
}

bool ShouldAsk(bool ask)
{
    return ask && CorvanCore::GetPreference<bool>(kChapter, kAsk, true);
}

std::vector<CorvanCore::Part*> ActiveParts(bool selectedOnly)
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    const CorvanCore::DataSet* set = app && app->GetDatabase() ? app->GetDatabase()->GetActiveDataSet() : nullptr;
    if (set) {
        if (selectedOnly)
            CorvanCore::CollectSelectedPartsOfDataSet(parts, set);
        else
            CorvanCore::CollectPartsOfDataSet(parts, set);
    }
    return parts;
}

} // namespace

const std::string& GetStlOnDiskStore()
{
    static const std::string folder = [] {
        CleanupStaleStlOnDiskFiles();
        return GetStlOnDiskFolder();
    }();
    return folder;
}

bool AskMemoryStateConversion(const std::wstring& message)
{
    hvn::win::Prompt question;
    question.kind = L"YesNoNeverAskAgain";
    question.text = message;
    question.caption = Text(36800);
    question.type = MB_YESNO | MB_ICONQUESTION;
    question.icon = MB_ICONQUESTION;
    question.buttons = MB_YESNO;
    const hvn::win::Prompt answered = hvn::win::Ask(question, IDYES);
    const bool neverAgain = answered.answerText == L"1";
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kChapter, kAsk, CorvanCore::PreferenceValue(!neverAgain));
    return answered.answer == IDYES || answered.answer == IDOK;
}

void InstallMemoryStateQuestion()
{
    CorvanCore::SetMemoryStateQuestion(&AskMemoryStateConversion);
}

bool ActivePartsHaveMemoryState(int32_t state, bool selectedOnly)
{
    for (const CorvanCore::Part* part : ActiveParts(selectedOnly))
        if (!InState(part, state))
            return false;
    return true;
}

bool EnsureActivePartsInMemory(bool selectedOnly, int32_t state, bool ask)
{
    if (ActivePartsHaveMemoryState(state, selectedOnly))
        return true;
    if (ShouldAsk(ask) && !AskMemoryStateConversion(Text(selectedOnly ? 37058 : 37054)))
        return false;
    return CorvanCore::SwitchPartsMemoryState(ActiveParts(selectedOnly), state);
}

bool EnsurePartsInMemory(const std::vector<CorvanCore::Part*>& parts, bool ask)
{
    InstallMemoryStateQuestion();
    return CorvanCore::EnsurePartsInMemory(parts, ask);
}

bool EnsurePartMemoryState(CorvanCore::Part* part, int32_t state, bool ask)
{
    if (!part || InState(part, state))
        return true;
    if (ShouldAsk(ask) &&
        !AskMemoryStateConversion(hvn::win::FormatW(Text(37059).c_str(), part->GetName().c_str())))
        return false;
    return CorvanCore::SwitchPartsMemoryState({part}, state);
}

} // namespace Corvan
