/*
 * Keeps the single wizard object together with the function that makes it and the handler told
 * when it closes. OpenFixWizard checks the selection, then creates the object and its window as
 * needed. Other code reaches the wizard through free functions, most of which do nothing or give a
 * neutral value unless its window exists. Closing goes through OnFixWizardWindowGone, which
 * empties the record before the handler runs.
 */
#include "ui/fix/FixWizardRecord.h"

#include <algorithm>
#include <vector>

#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "ui/fix/FixRunner.h"

namespace Corvan::Fix {

namespace {

// Only the wizard comes and goes; the creator and the closed handler stay set across openings
// until replaced.
struct Record {
    FixWizardCreator creator;
    std::function<void()> closed;
    std::unique_ptr<IFixWizardWindow> wizard;
};

IFixWizardWindow* RunningWizard()
{
    return IsFixWizardRunning() ? GetFixWizard() : nullptr;
}

Record& TheRecord()
{
    // Built on first use, so a creator can be registered during static initialisation without
    // depending on the order of source files.
    static Record record;
    return record;
}

} // namespace

void SetFixWizardCreator(FixWizardCreator creator)
{
    TheRecord().creator = std::move(creator);
}

IFixWizardWindow* GetFixWizard()
{
    return TheRecord().wizard.get();
}

bool IsFixWizardRunning()
{
    const IFixWizardWindow* wizard = GetFixWizard();
    return wizard && wizard->HasWindow();
}

CorvanCore::Part* GetFixWizardPart()
{
    if (!IsFixWizardRunning())
        return nullptr;
    CorvanCore::Part* chosen = GetFixWizard()->GetChosenPart();
    std::vector<CorvanCore::Part*> parts;
    GetSelectedPartsForFix(parts);
    return chosen && std::find(parts.begin(), parts.end(), chosen) != parts.end() ? chosen : nullptr;
}

void ClearFixWizardMarkingTask()
{
    if (IFixWizardWindow* wizard = GetFixWizard())
        wizard->ClearMarkingTask();
}

int GetFixWizardMarkingTask()
{
    return IsFixWizardRunning() ? GetFixWizard()->GetMarkingTask() : 0;
}

void DestroyFixWizard()
{
    // The record is empty before the wizard's destructor runs, so nothing it calls on the
    // way out finds a half-destroyed wizard.
    std::unique_ptr<IFixWizardWindow> gone = std::move(TheRecord().wizard);
}

void SetFixWizardClosedHandler(std::function<void()> handler)
{
    TheRecord().closed = std::move(handler);
}

void OnFixWizardWindowGone()
{
    // This deletes the wizard, so a wizard that calls this function must not touch its own members
    // afterwards. The handler then finds no recorded wizard.
    DestroyFixWizard();
    // A copy: the handler may install another.
    if (const std::function<void()> closed = TheRecord().closed)
        closed();
}

void RefreshFixWizardPage(int key)
{
    if (IFixWizardWindow* wizard = RunningWizard())
        wizard->RefreshPage(key);
}

void ActivateFixWizardPage(int key)
{
    if (IFixWizardWindow* wizard = RunningWizard())
        wizard->ActivatePage(key);
}

void BroadcastFixWizardUnitChanged()
{
    if (IFixWizardWindow* wizard = RunningWizard())
        wizard->BroadcastUnitChanged();
}

bool HasPartsForFixWizard()
{
    return CorvanCore::Database::CountActiveParts(GetFixProfileProductCode() != kProductCodeAllParts) > 0;
}

void OpenFixWizard()
{
    if (!HasPartsForFixWizard())
        return;
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!frame)
        return;
    std::vector<CorvanCore::Part*> parts;
    if (!GetSelectedPartsForFix(parts))
        return;
    CorvanCore::OperationContract contract;
    CorvanCore::CreateOperationContract(contract);
    CorvanCore::SetContractRequiresStdMode(contract, true);
    // The checks come before creation, so a refused command leaves no new wizard object behind.
    // front() relies on GetSelectedPartsForFix returning true only with at least one part.
    if (!CorvanCore::ValidateOperationContract(contract, {parts.front()}))
        return;
    Record& record = TheRecord();
    if (!record.wizard) {
        if (!record.creator)
            return;
        record.wizard = record.creator();
        if (!record.wizard)
            return;
    }
    // If the window can't be made, the object stays recorded and the next command tries again with
    // it.
    if (!record.wizard->HasWindow() && record.wizard->CreateWizardWindow(*frame))
        record.wizard->ShowWizardWindow();
}

void RunFixWizardCommand()
{
    OperationFixWizard operation;
    OpenFixWizard();
}

} // namespace Corvan::Fix
