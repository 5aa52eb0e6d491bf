#pragma once
// The modeless 2D support edit window: the 2D support view (control 2950) of the current
// support surface with the buttons that choose its line tools, the view buttons (zoom
// window, fit, zoom in and out) and the editor's options, which live in the support chapter
// of the preferences and are written back as the user changes them. The dialog changes no
// support itself: the view's modes do, each edit one undoable step.
#include <memory>
#include <vector>

#include "common/MUserUnit.h"
#include "platform/mfc/CDialog.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CItemView;
class CToolButtonBitmap;
class MSupport;

// Text 34412 with the number of surfaces; a text whose one conversion is not an integer one
// gets a plain default.
CString SupportSurfacesCountText(size_t count);

class CDlgEdit2D : public CDialogCorvan, public IUserUnitDependent {
public:
    static constexpr UINT kTemplate = 339;
    static constexpr UINT kView = 2950, kApply = 2608, kAutoApply = 2609, kShowAll = 2610, kAutoZoom = 2766,
                          kAutoUnzoom = 1382, kShowSurrounding = 4196, kLineWidth = 5657, kSurfaceNumber = 2597,
                          kSurfacesText = 2897, kZoomWindow = 2600, kFit = 2601, kZoomIn = 2764, kZoomOut = 2765,
                          kCutBox = 1387, kCutPolygon = 1390, kSelectSingle = 2614, kSelectChain = 1388,
                          kFocusMainView = 2611, kFocusMainView2 = 2615,
                          kCircleSegments = 2598, kCornerLines = 2599, kCornerDistance = 2602,
                          kCircleLabel = 6054, kCornerLinesLabel = 6055, kCornerDistanceLabel = 6056,
                          kGussetToPart = 6057, kGussetToBlock = 6058;
    // Which row of extra controls shows.
    enum ExtraRow : int { kNoRow = 0, kCircleRow = 1, kCornerRow = 2, kGussetRow = 3 };
    // The line tool buttons in tool order (kinds 0 to 11).
    static constexpr UINT kLineTools[12] = {2605, 1383, 2606, 1380, 1384, 1389, 1386, 1385, 2616, 2617, 1381, 1391};

    explicit CDlgEdit2D(CWnd* parent = nullptr);
    ~CDlgEdit2D() override;

    // The live dialog, null while none exists (the document's check mark reads it).
    static CDlgEdit2D* Instance();

    // Re-reads the support and the current surface; with `zoom` the view fits as the options
    // say.
    void RefreshFromSupport(bool zoom);
    void SetOrientation(bool fromAbove);
    // After redo: the view's modes start over and the whole support fits.
    void Refresh();
    // Support editing starts over: no surface, no pending lines, number 0.
    void ResetEditor();
    MSupport* FindSupport();
    // A current surface of a type edited with walls (0 to 12).
    bool IsSurfaceEditable() const;
    CItemView* GetView() const { return m_view; }

    bool autoApply = true;
    bool showAll = false;
    bool autoZoom = false;
    bool autoUnzoom = false;
    bool showSurrounding = false;
    bool lineWidthByScale = true;
    int surfaceNumber = 0;
    int circleSegments = 32;
    int cornerLines = 3;
    // In the user's unit.
    float cornerDistance = 5.0f;
    // A new unit shows the same corner distance in it: 5 mm stays 5 mm, shown in inches.
    void OnUserUnitChanged() override;
    // The radio index of 6057: 1 gussets go to the block.
    int gussetToBlock = 0;
    ExtraRow GetExtraRow() const { return m_row; }
    const std::vector<std::unique_ptr<CToolButtonBitmap>>& GetToolButtons() const { return m_buttons; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    // The window lives as long as the frame: closing it only hides it.
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Key presses reach the frame's shortcuts first.
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void LayoutControls();
    void EnableEditing();
    void OnAutoApply();
    void Discard();
    void FocusView();
    void ShowExtraRow(ExtraRow row);
    // The corner distance in millimetres, kept exact through unit switches; set from what
    // the person types.
    double m_cornerMm = 5.0;
    void AppendUnitToLabel();

    MSupport* m_support = nullptr;
    CItemView* m_view = nullptr;
    bool m_fromAbove = true;
    CString m_surfacesText;
    ExtraRow m_row = kNoRow;
    std::vector<std::unique_ptr<CToolButtonBitmap>> m_buttons;
};

// The dialog made once for the frame: created from its template with the parent as
// parent, hidden until shown.
std::unique_ptr<CWnd> MakeSupportEdit2DWindow(CWnd* parent);
