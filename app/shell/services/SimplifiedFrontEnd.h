#pragma once
// The simplified front end of the light, Meridex and Kyvern products and the jewellery
// line, joined to the application: the edition facts from the product definition and the
// registry, the state machine's services over the document, the model, the frame and the
// view, and the frame's state commands and the fix wizard's end.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "machines/editions/states/GuiStateMachine.h"
#include "model/scene/core/Notifications.h"

class MProductDefinition;

namespace Corvan {

// The facts of the product: edition, line, the edition's default platform name as read
// by `readRegistryText` (the value name in, false when there is none).
Editions::EditionFacts ReadEditionFacts(const MProductDefinition& definition,
    const std::function<bool(const wchar_t* value, std::wstring& text)>& readRegistryText);

// The registry value the edition's default platform name is read from.
const wchar_t* EditionDefaultPlatformValue(Editions::Edition edition);
// The name in such a value: the light value is the default platform list ("name:count;"),
// whose first name counts; the others hold the name alone.
std::wstring EditionDefaultPlatformName(Editions::Edition edition, const std::wstring& text);

class ShellFrontEndHost final : public Editions::IFrontEndHost {
public:
    explicit ShellFrontEndHost(Editions::EditionFacts facts) : m_facts(std::move(facts)) {}

    Editions::EditionFacts& MutableFacts() { return m_facts; }
    const Editions::EditionFacts& Facts() const override { return m_facts; }

    // The states' dialogs come with the pages that fill them; without a factory a state
    // runs without one.
    using DialogFactory = std::function<std::unique_ptr<Editions::IStateDialog>(Editions::StateId)>;
    void SetDialogFactory(DialogFactory factory) { m_dialogs = std::move(factory); }
    std::unique_ptr<Editions::IStateDialog> MakeDialog(Editions::StateId state) override;

    std::size_t PartCount() const override;
    bool PartVisible(std::size_t part) const override;
    void SetPartSelected(std::size_t part, bool selected) override;
    void SuspendPartNotifications() override;
    void ResumePartNotifications() override;
    void RefreshViewOverlays() override;

    void PopAllMouseModes() override;
    void SetPreparePlatformFlag(bool on) override;
    void ClearUndoHistory() override;

    void SetProjectObfuscationKey(std::uint32_t key) override;
    void BringMeshesIntoMemory() override;
    void SetDisplayModePair(int pair, bool first, bool second, unsigned statusText) override;
    void SendFrameCommand(const wchar_t* name) override;
    bool ActiveDataSetHasMachine() const override;
    void RemoveAllDataSets() override;
    void CreateStartDataSet(const std::wstring& machineFolder, const std::wstring& machineFile) override;
    void RebuildViewTabs() override;
    std::wstring CommonProgramFilesFolder() const override;
    std::wstring MachineFileExtension() const override;
    bool ShowFrameReductionTool() override;
    bool ShowRefineAndSmoothTool() override;

private:
    Editions::EditionFacts m_facts;
    DialogFactory m_dialogs;
    std::optional<ScopedNotificationSuspend> m_suspend;
};

// Start-up, once the main window and the first document exist: in a simplified edition
// makes the machine, starts it, gives the frame's state commands (modules 1 and 2) and the
// fix wizard's end to it and restarts it with each new document of the Kyvern edition.
// Null in every other edition.
struct SimplifiedFrontEnd {
    std::unique_ptr<ShellFrontEndHost> host;
    std::unique_ptr<Editions::GuiStateMachine> machine;
};
std::unique_ptr<SimplifiedFrontEnd> StartSimplifiedFrontEnd(Editions::EditionFacts facts);
// Exit: the hooks are emptied before the machine and its dialogs go.
void StopSimplifiedFrontEnd(std::unique_ptr<SimplifiedFrontEnd>& frontEnd);

// The frame's repair command enters the fix wizard's state before the wizard runs, and the
// wizard's end returns from it (when another state has come in front meanwhile, nothing
// returns to the wizard's any more); both do nothing while no simplified front end runs.
void EnterFrontEndFixWizardState();
void ReturnFromFrontEndFixWizardState();
// The frame's reduction panel enters the front end's reduction state as it shows; nothing
// while no simplified front end runs.
void EnterFrontEndReductionState();

} // namespace Corvan
