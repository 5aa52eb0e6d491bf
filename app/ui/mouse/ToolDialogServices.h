#pragma once
// What the mouse modes ask of the modeless tool dialogs they pair with: the interactive
// rotate and translate dialogs. The dialogs live above this library and register here at
// start-up; until they have, the modes find none and work without them.
#include <cstdint>
#include <functional>
#include <map>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"

class ManagerInteractiveTranslate;
namespace CorvanCore {
class Part;
}

namespace ToolDialogs {

class IInteractiveRotateDialog {
public:
    // The values behind the controls (UpdateData moves them either way).
    struct Fields {
        double angles[3] = {0, 0, 0}; // about X, Y and Z, degrees
        bool snapping = false;
        double snapStep = 45.0; // degrees
        bool individualCentre = false;
        // Rotation about a picked line rather than free.
        bool aroundLine = false;
        double lineAngle = 0.0; // degrees, accumulated about the line
    };
    virtual ~IInteractiveRotateDialog() = default;
    virtual Fields& GetFields() = 0;
    // true: controls into the fields (validated), false: fields into the controls.
    virtual bool UpdateData(bool saveAndValidate) = 0;
    // Enables snapping with a selection, its step while snapping, the own-centre choice
    // with more than one part selected.
    virtual void UpdateInteractiveRotateControls() = 0;
    // The placements of the selected parts as a drag begins; every rotation of the drag
    // starts from them.
    virtual void RecordStartTransforms() = 0;
    virtual void ReplaceStartTransforms(const std::map<CorvanCore::Part*, MMTransformMatrix>& transforms) = 0;
    // Rotates the selected parts about the line of the rotate-around-line mode; a preview
    // leaves the rotation open, otherwise it is finished and the document told.
    virtual void RotateAboutLine(double degrees, bool preview) = 0;
    // Closes the dialog and ends the interactive rotation.
    virtual void OnCancel() = 0;
    // Shown while its mode is active or only covered, hidden otherwise.
    virtual void ShowDialog(bool /*shown*/) {}
};

class IInteractiveTranslateDialog {
public:
    // The values behind the controls, in the display unit.
    struct Fields {
        MMPoint3d<double> current{0, 0, 0};
        MMPoint3d<double> start{0, 0, 0};
        MMPoint3d<double> offset{0, 0, 0};
        bool snapping = false;
        double snapDistance = 1.0;
        // The handles of the active translate mode; null while none is active.
        ManagerInteractiveTranslate* manager = nullptr;
    };
    virtual ~IInteractiveTranslateDialog() = default;
    virtual Fields& GetFields() = 0;
    // The snap distance in internal fixed-point units; 0 while snapping is off.
    virtual int32_t GetInteractiveTranslateSnapStep() const = 0;
    // The active translate mode's reference position; false when no such mode is active.
    virtual bool ReadTranslatePosition(MMPoint3d<double>& position) = 0;
    // Current and start positions read again, the offset zeroed.
    virtual void ResetTranslatePositions() = 0;
    // Offset = current - start.
    virtual void UpdateTranslateOffset() = 0;
    virtual void UpdateInteractiveTranslateControls() = 0;
    virtual void OnCancel() = 0;
    // Shown while its mode is active or only covered, hidden otherwise.
    virtual void ShowDialog(bool /*shown*/) {}
};

// The dialogs, each made or found by the tool-dialog layer; empty slots answer null.
struct Services {
    std::function<IInteractiveRotateDialog*()> rotate;
    std::function<IInteractiveTranslateDialog*()> translate;
};
void SetServices(Services services);
const Services& GetServices();
// The registered dialogs; null where none is registered.
IInteractiveRotateDialog* RotateDialog();
IInteractiveTranslateDialog* TranslateDialog();

} // namespace ToolDialogs

// The interactive-translate dialog, but only while the application has a main window.
ToolDialogs::IInteractiveTranslateDialog* GetInteractiveTranslateDialog();
