#pragma once
// A front-end host that makes no dialogs and answers every question with "nothing": enough
// for a state machine that a main window is built over but that never changes state.
#include <memory>
#include <string>

#include "machines/editions/states/FrontEndHost.h"
#include "machines/editions/states/GuiStateMachine.h"

namespace editions_test {

struct QuietFrontEndHost final : Corvan::Editions::IFrontEndHost {
    Corvan::Editions::EditionFacts facts;

    const Corvan::Editions::EditionFacts& Facts() const override { return facts; }
    std::unique_ptr<Corvan::Editions::IStateDialog> MakeDialog(Corvan::Editions::StateId) override { return {}; }
    std::size_t PartCount() const override { return 0; }
    bool PartVisible(std::size_t) const override { return false; }
    void SetPartSelected(std::size_t, bool) override {}
    void SuspendPartNotifications() override {}
    void ResumePartNotifications() override {}
    void RefreshViewOverlays() override {}
    void PopAllMouseModes() override {}
    void SetPreparePlatformFlag(bool) override {}
    void ClearUndoHistory() override {}
    void SetProjectObfuscationKey(std::uint32_t) override {}
    void BringMeshesIntoMemory() override {}
    void SetDisplayModePair(int, bool, bool, unsigned) override {}
    void SendFrameCommand(const wchar_t*) override {}
    bool ActiveDataSetHasMachine() const override { return true; }
    void RemoveAllDataSets() override {}
    void CreateStartDataSet(const std::wstring&, const std::wstring&) override {}
    void RebuildViewTabs() override {}
    std::wstring CommonProgramFilesFolder() const override { return {}; }
    std::wstring MachineFileExtension() const override { return {}; }
};

} // namespace editions_test
