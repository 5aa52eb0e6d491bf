#pragma once
// The reference plane of angulated supports: the user marks a planar region of a part with
// the plane-marking mode; OK turns the plane's normal into the two tilt angles and stores
// them, with the related values, in the active machine's angulated-support parameters as
// one undoable step. A plane steeper than the machine's support selection angle allows is
// only stored (with angles 0) when the user agrees.
#include <cstdint>

#include "kernel/geometry/MMPoint.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"

// The tilt angles in degrees of a plane with `normal` for supports selected up to
// `supportAngle` radians: false, angles untouched, when the plane is tilted by more than
// 90 degrees minus that angle. A normal of no length and a vertical plane give 0 and 0.
bool PlaneTiltAngles(const MMPoint3d<double>& normal, double supportAngle, double& first, double& second);

class CDlgSupportAngledPickReferencePlane
    : public ModelessDialogSingleton<CDlgSupportAngledPickReferencePlane, CDialogCorvan> {
public:
    static constexpr UINT kTemplate = 1661;
    static constexpr UINT kPickPlane = 7001, kDropContainer = 5610;
    static constexpr UINT kOpenCommand = 41453;
    static constexpr int kPlaneMode = 5;
    // The plane-marking mode's kind that marks a planar region.
    static constexpr int kMarkingKind = 7;
    // The undo step of the machine change: the machine item is its saved scope.
    static constexpr int32_t kUndoKind = 6;
    static constexpr UINT kWarningText = 1570, kWarningCaption = 41459, kStoreAnyway = 1648, kCancelText = 33821;

    CDlgSupportAngledPickReferencePlane();
    ~CDlgSupportAngledPickReferencePlane() override;

    // The view's command: the dialog, made without a parent window when there is none,
    // shown and updated at once.
    static CDlgSupportAngledPickReferencePlane* Open();

    bool IsPlanePicked() const { return m_planePicked; }
    // Clears the triangle marks of the selected parts of the active data set.
    static void UnmarkSelectedParts();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPickPlane();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    bool m_planePicked = false;
};

// The view's command 41453 opens the dialog. Called at start-up.
void RegisterAngledSupportPlaneDialog();
