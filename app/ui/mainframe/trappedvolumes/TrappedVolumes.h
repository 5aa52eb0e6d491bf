#pragma once
// The trapped-volume command and what its results window needs of the frame: parts shown
// see-through while the results are open (and put back afterwards), the camera zoomed onto
// found pockets, and pockets taken out of a data set. The detection and results dialogs
// live above the frame; they reach the command through the seam below.
#include <functional>
#include <vector>

#include "model/scene/items/TrappedVolumeItem.h"

class CWnd;

namespace CorvanCore {
class DataSet;
class IDataItem;
class Part;
}

namespace MFCA {
class CmdMessageDispatcher;
}

namespace TrappedVolumesDetection {

constexpr unsigned kDetectCommand = 41500;      // "Tools.DetectTrappedVolumes"
constexpr unsigned kResultsTemplate = 1607;

// The trapped-volume dialogs, filled by their module at start-up (not owned). Without them
// the command opens nothing.
class ITrappedVolumeDialogs {
public:
    virtual ~ITrappedVolumeDialogs() = default;
    // The detection settings dialog, modal; true when the user pressed OK.
    virtual bool RunDetectDialog(CWnd* parent) = 0;
    // The process-wide results window; null while none exists.
    virtual CWnd* GetResultsWindow() = 0;
    // A results controller makes the results window from template 1607, owned by `parent`.
    virtual void CreateResultsWindow(CWnd* parent) = 0;
};
void InstallTrappedVolumeDialogs(ITrappedVolumeDialogs* dialogs);

// Command 41500 and its update rule (enabled exactly when the active data set has a
// selected part), on the document's default dispatcher.
void BindTrappedVolumeCommand(MFCA::CmdMessageDispatcher& dispatcher);
// The command: the detection dialog; on OK a results window when none exists yet; a results
// window left hidden goes again.
void DetectTrappedVolumes();

// The active view shows parts see-through, or its data set's supports are see-through.
bool IsViewTransparencyModeOn();
// The view keeps the mode (off while no data set holds a part); every part's material
// takes it with the view's level; the view is redrawn.
void SetViewTransparencyMode(bool on);
// Unless `locked`: a different level is kept and given to every part's material.
void RestoreViewTransparency(float level, bool locked);
// Unless the user changed the mode meanwhile: back to `on` when the view now differs.
void RestoreViewTransparencyMode(bool on, bool changedByUser);
// The united boxes of the items (identity placement); nothing for an empty list or boxes.
void ZoomToItems(const std::vector<CorvanCore::IDataItem*>& items);

// The removal of pockets (RemoveItemsWhere, RemoveItemsOfMissingParts) is the item's own.

} // namespace TrappedVolumesDetection
