#pragma once
// The modeless windows of the parting-planes page, kept hidden by the main frame while the
// tooling runs: the height of a horizontal plane, the projection direction of a plane in
// the XY plane, and the split points and cuts of the automatic projection. While the first
// two are shown the page is disabled; their OK and Cancel hand the value back to it.
#include <array>
#include <cstdint>
#include <optional>

#include "guicontrols/input/MEdit.h"
#include "platform/mfc/CDialog.h"
#include "tooling/model/draft/ToolingAngle.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"

class CMainFrame;
class MtlPartingSurface;
class MtlProjectionSplit;

namespace ToolingDesign {

// Whether a mouse mode of that number is registered (the view picks through it).
bool HasMouseMode(int mode);

class CDlgMouldPartingPlanesHorizontal : public CDialog, public ToolingPages::IHorizontalPlanesDialog {
public:
    enum { IDD = 475, IDC_HEIGHT = 1374, IDC_PICK = 1349, IDC_SPREAD = 3201, IDC_UNIT = 1055, IDC_REASON = 1056 };
    static constexpr UINT kNoPickMode = 34346;
    explicit CDlgMouldPartingPlanesHorizontal(CMainFrame* frame);

    // Millimetres.
    float height = 0, previousHeight = 0;
    bool changed = false, picking = false, spread = false;

    void ShowLength(double millimetres) override;
    void KeepShownValue() override;
    bool IsEditing() const override { return picking; }
    void ClearEditing() override { picking = false; }
    bool GetOption() const override { return spread; }
    void CancelEdit() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPick();
    void OnSpread();
    DECLARE_MESSAGE_MAP()

private:
    void StopPicking();
    // The edit's value into height; false (and 455) when it does not read.
    bool ReadHeight();
    // Hidden, the page enabled and given the height (or told to take back its fill type).
    void Finish(bool apply, float millimetres);
    CMainFrame* m_frame;
    MEdit m_height;
};

class CDlgMouldPartingPlanesProjectionAngle : public CDialog, public ToolingPages::IProjectionAngleDialog {
public:
    enum {
        IDD = 500,
        IDC_X = 1069,
        IDC_Y = 1070,
        IDC_ANGLE = 2414,
        IDC_MINUS_X = 3348,
        IDC_PLUS_X = 3346,
        IDC_MINUS_Y = 1378,
        IDC_PLUS_Y = 3347,
        IDC_RESTORE = 1380,
        IDC_INTERACTIVE = 3,
    };
    explicit CDlgMouldPartingPlanesProjectionAngle(CMainFrame* frame);

    double x = 0, y = 1, angle = 90;
    bool interactive = false;
    MToolingAngle direction;

    bool GetFlag() const override { return interactive; }
    // The plane's projection direction; its angle is the one Reset returns to.
    void SetPlaneValues(const std::array<double, 2>& values) override;
    std::array<double, 3> GetValues() const override { return {x, y, angle}; }
    // Shown from the view's angle mode: x, y with 3 decimals, the angle with 1.
    void SetValues(const std::array<double, 3>& values) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnVectorChange();
    void OnAngleChange();
    void OnDirection(UINT id);
    void OnRestore();
    void OnInteractive();
    DECLARE_MESSAGE_MAP()

private:
    void ShowAll(LONG vectorDecimals);
    void SendToFrame();
    void EndViewPick();
    // Hidden, and the views drawn anew: while the window showed, the direction's indicator
    // was part of their 3D picture, which a repaint of the overlays alone would keep.
    void Hide();
    CMainFrame* m_frame;
    MEdit m_edits[3];
    bool m_updating = false;
    double m_openedAngle = 90;
};

// The split points' check as the window shows it on every frame: run again only when the
// tooling data (their change count), the surface it is asked for or a split point changed.
class SplitPointsCheck {
public:
    bool Passes(MtlProjectionSplit& split, const MtlPartingSurface* surface, uint64_t dataGeneration);
    // How often the check itself ran.
    uint64_t Runs() const { return m_runs; }

private:
    struct Key {
        const MtlPartingSurface* surface = nullptr;
        const MtlPartingSurface* splitSurface = nullptr;
        uint64_t generation = 0;
        const void* points[4] = {};
        bool operator==(const Key&) const = default;
    };
    Key m_key;
    bool m_known = false, m_passes = false;
    uint64_t m_runs = 0;
};

// What OK of the automatic projection says, in the order it checks: the split points, a
// corner without a cut, another surface chosen meanwhile (0: the split may run).
UINT AutomaticProjectionRefusal(bool splitPointsPass, const std::array<uint8_t, 8>& cuts, bool sameSurface);

class CDlgPartingPlaneAutomaticProjection : public CDialog, public ToolingPages::IAutomaticProjectionWindow {
public:
    enum { IDD = 695, IDC_REASON = 1056 };
    static constexpr UINT kBadPoints = 34330, kNoCut = 34334, kOtherSurface = 34335,
                          kSplitFailed = 34337;
    // The pick buttons of corners 0 to 3 and the two cut checks of each corner.
    static constexpr UINT kPick[4] = {4166, 1386, 4165, 4164};
    static constexpr UINT kCuts[8] = {1383, 1384, 1385, 1387, 1381, 1382, 4167, 1380};
    explicit CDlgPartingPlaneAutomaticProjection(CMainFrame* frame);

    std::array<uint8_t, 8> cuts{1, 1, 1, 1, 1, 1, 1, 1};
    // The surface the window was filled for.
    const void* surface = nullptr;
    // The corner whose pick runs (-1: none).
    int picking = -1;

    void FillFromField() override;
    // OK enabled exactly when the split points pass (never, while the split is missing); the
    // cut checks read. Cheap enough for every frame: the points are checked again only
    // after a change.
    void Validate();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPick(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void ReadCuts();
    void End();
    CMainFrame* m_frame;
    SplitPointsCheck m_check;
    // What OK and the reason show now: -1 passing, else the split's code.
    std::optional<int32_t> m_shown;
};

// The three windows made hidden in their frame slots.
void InstallPartingPlaneWindows();

} // namespace ToolingDesign
