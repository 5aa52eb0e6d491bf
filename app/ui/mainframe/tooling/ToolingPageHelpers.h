#pragma once
// The frame functions the mould-tooling pages and windows call: the parting-plane mouse
// modes, the plane split, the automatic-projection dialog's place, the plane count's name
// and the tooling field's minimum gap. The tooling kernel, its page and its plane modes
// are reached through the hooks below, which that subsystem installs (tests install
// recording doubles); without them the functions do nothing.
#include <cstdint>
#include <string>

#include "platform/win/Geometry.h"

class CMainFrame;

namespace ToolingPages {

// Registered numbers of the tooling's mouse modes.
constexpr int kPlaneMode = 47;
constexpr int kSweepMode = 48;
constexpr int kInformationMode = 45;
constexpr int kKindMode = 37;
// The plane mode's flags that end it instead of starting it.
constexpr uint32_t kLeavePlaneMode = 256;

// The mould-tooling kernel's field, as far as the frame sets it.
class IToolingField {
public:
    virtual ~IToolingField() = default;
    virtual void SetMinimumGap(int32_t gap) = 0;
};

// The first two values of a piece a plane split made.
struct PlanePiece {
    int32_t first = 0, second = 0;
};

// The kernel's parting-plane list.
class IPartingPlaneList {
public:
    virtual ~IPartingPlaneList() = default;
    virtual int32_t GetCount() const = 0;
    // The current plane's surface split at the point; false when nothing is found there.
    virtual bool SplitSurface(const double (&point)[3], double tolerance, bool option, PlanePiece& piece) = 0;
    // The list split at the point; false when nothing is found there.
    virtual bool SplitList(const double (&point)[3], double tolerance, PlanePiece& piece) = 0;
    // The new piece merged with its nearest neighbour, the farther into the nearer; false
    // without a neighbour.
    virtual bool MergeWithNeighbour() = 0;
};

// The parting-planes tool page.
class IPartingPlanesPage {
public:
    virtual ~IPartingPlanesPage() = default;
    // 1 splits the current plane's surface, 2 the plane list.
    virtual int32_t GetSplitSwitch() const = 0;
    virtual double GetScale() const = 0;
    // Sets and shows the page's name text.
    virtual void ShowNameText(const std::wstring& text) = 0;
};

// The tooling's plane mouse modes, as far as the frame sets them.
class IPlaneModes {
public:
    virtual ~IPlaneModes() = default;
    // The plane mode takes the current plane and the flags.
    virtual void UpdatePlaneMode(uint32_t flags) = 0;
    virtual void ClearPlaneModePending() = 0;
};

// The automatic-projection dialog, a frame tool window.
class IAutomaticProjectionWindow {
public:
    virtual ~IAutomaticProjectionWindow() = default;
    // Filled from the tooling field.
    virtual void FillFromField() = 0;
};

struct Hooks {
    IToolingField* field = nullptr;
    IPartingPlaneList* planes = nullptr;
    IPartingPlanesPage* page = nullptr;
    IPlaneModes* modes = nullptr;
};
// Installing replaces the previous hooks; empty ones restore the quiet defaults.
void InstallHooks(const Hooks& hooks);
const Hooks& GetHooks();

// A tenth of a millimetre in internal units (truncated): the smallest gap the field takes.
int32_t SmallestGap();
// The gap, raised to the smallest one.
void SetMinimumGap(IToolingField& field, int32_t gap);

// Flags other than kLeavePlaneMode start the plane mode on the current plane; that one
// ends it when it is on top and clears its pending value in any case.
void SetPlaneMode(CMainFrame& frame, uint32_t flags);

// Splits by the page's split switch inside one undoable action; bit 3 of the flags is the
// surface split's option, bit 2 merges the piece with its neighbour. The last piece's
// values are kept (LastSplitPiece).
void SplitPlaneAt(CMainFrame& frame, const double (&point)[3], uint32_t flags);
PlanePiece LastSplitPiece();

// Where a dialog of the size stored at `stored` goes on the frame (screen rectangle): x is 0
// when negative or right of the frame, y when negative or when the frame's bottom lies
// above the dialog's height.
POINT FitStoredPosition(POINT stored, const RECT& frame, SIZE dialog);
// The dialog at its stored position, each axis 0 when it would lie outside the frame.
void ShowAutomaticProjectionDialog(CMainFrame& frame);
// Ends the kind mode, names the page after the plane count ("# 12") and keeps the
// dialog's position for its next showing.
void NamePlaneCount(CMainFrame& frame);

} // namespace ToolingPages
