#pragma once
// What the simplified front end's state machine needs from the application: its dialogs,
// the parts of the active data set, the data sets, the view and the mouse modes. The shell
// fills it over the document, the main frame and the view; tests give a recording double.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "machines/editions/EditionFacts.h"

namespace Corvan::Editions {

// A state's modeless dialog as the state machine sees it.
class IStateDialog {
public:
    virtual ~IStateDialog() = default;
    virtual bool HasWindow() const = 0;
    // Creates the window modeless, as a child of the main window.
    virtual void CreateWindowModeless() = 0;
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    // Destroys the window; a dialog that deletes itself with its window is gone after it.
    virtual void DestroyWindow() = 0;
    virtual bool DeletesItselfWithWindow() const = 0;
};

enum class StateId : int {
    Main = 0,
    Tools = 1,
    PreparePlatform = 2,
    FixWizard = 3,
    RefineAndSmooth = 4,
    TriangleReduction = 5,
};
inline constexpr int kStateCount = 6;

// Display-mode pairs of the view tool page that a start sets, and the status texts shown
// while the view redraws after each.
inline constexpr unsigned kStatusFirstDisplayMode = 35992;
inline constexpr unsigned kStatusSecondDisplayMode = 35996;
inline constexpr const wchar_t* kBordersMarkedCommand = L"Tools.Mark.BordersMarked";

class IFrontEndHost {
public:
    virtual ~IFrontEndHost() = default;

    virtual const EditionFacts& Facts() const = 0;

    // The dialog of the main, tools or prepare-platform state (the edition's own main
    // dialog), without a window yet.
    virtual std::unique_ptr<IStateDialog> MakeDialog(StateId state) = 0;

    // Parts of the active data set, by index.
    virtual std::size_t PartCount() const = 0;
    virtual bool PartVisible(std::size_t part) const = 0;
    // Selecting a part shows it.
    virtual void SetPartSelected(std::size_t part, bool selected) = 0;
    virtual void SuspendPartNotifications() = 0;
    virtual void ResumePartNotifications() = 0;
    virtual void RefreshViewOverlays() = 0;

    virtual void PopAllMouseModes() = 0;
    virtual void SetPreparePlatformFlag(bool on) = 0;
    virtual void ClearUndoHistory() = 0;

    // Start-up work.
    virtual void SetProjectObfuscationKey(std::uint32_t key) = 0;
    virtual void BringMeshesIntoMemory() = 0;
    virtual void SetDisplayModePair(int pair, bool first, bool second, unsigned statusText) = 0;
    virtual void SendFrameCommand(const wchar_t* name) = 0;
    virtual bool ActiveDataSetHasMachine() const = 0;
    virtual void RemoveAllDataSets() = 0;
    // Builds and activates the start data set with the machine read from the file (or the
    // default machine when it cannot be read) and the main data set's parts as virtual
    // copies; in the jewellery line their arrival is one undoable step.
    virtual void CreateStartDataSet(const std::wstring& machineFolder, const std::wstring& machineFile) = 0;
    virtual void RebuildViewTabs() = 0;
    virtual std::wstring CommonProgramFilesFolder() const = 0;
    virtual std::wstring MachineFileExtension() const = 0;

    // The frame's triangle reduction shown with the values the user left in it (made first
    // when missing); false when the frame cannot make it.
    virtual bool ShowFrameReductionTool() { return false; }
    // The refine-and-smooth window shown (made first when missing); false when it cannot be.
    virtual bool ShowRefineAndSmoothTool() { return false; }
};

// The fixed key the jewellery line's project files are obfuscated with (not a secret:
// those files are only scrambled, never protected).
inline constexpr std::uint32_t kJewelleryProjectObfuscationKey = 0x4A57'4C31u;

} // namespace Corvan::Editions
