#pragma once
// The main frame's rotate dialog: the selected parts of the active data set turned by three
// angles about a typed centre or the centre of their common box (point page), or by an angle
// about a line picked on a part (line page), in place or as turned copies, optionally set
// back to their lowest point, as one undoable step. One instance for the whole run; closing
// hides it.
#include <cstdint>

#include "guicontrols/skin/CGradientTabCtrl.h"
#include "model/scene/items/ItemInterfaces.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"
#include "ui/tooldialogs/transform/RotationAroundLinePages.h"

class CDlgRotation : public ModelessDialogSingleton<CDlgRotation, CDialogCorvan>, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 157;
    static constexpr UINT kOpenCommand = 32776;
    static constexpr UINT kTabs = 6668, kApply = 1026, kKeepZ = 1348, kUseCentre = 1171, kCentreGroup = 5920,
                          kPicture = 5274, kDropContainer = 6674;
    static constexpr UINT kCentreEdits[3] = {1072, 1073, 1074};
    static constexpr UINT kUnitNames[3] = {1242, 1243, 1244};
    static constexpr UINT kCentreLabels[3] = {5285, 5286, 5287};
    // "Cancel" before an apply, "Close" after one; the title's mark outside the main data set.
    static constexpr UINT kCancelText = 33853, kCloseText = 34544, kOtherDataSetText = 37269;
    static constexpr int kPointTab = 0, kLineTab = 1;
    static constexpr const wchar_t* kChapter = CDlgRotationAroundLine::kChapter;

    CDlgRotation();
    ~CDlgRotation() override;

    // The command: made once with the main window as its parent; the active view's angles,
    // each truncated to one decimal, become the point page's view angles; then shown.
    static CDlgRotation* Open();

    // Settings loaded, the selection's box and centre computed, the saved page selected, an
    // apply pending; then the window shown.
    void Show();
    void SelectTab(int index);
    int GetTab() const { return m_tab; }
    bool IsApplyPending() const { return m_applyPending; }
    CDlgRotationAroundPoint& GetPointPage() { return m_point; }
    CDlgRotationAroundLine& GetLinePage() { return m_line; }
    // The centre edits' values, in the user unit.
    const float* GetCentre() const { return m_centre; }
    // The selected parts' common box (corner approximation), internal units.
    const CorvanCore::IntegerBox& GetSelectionBox() const { return m_box; }
    // The values the centre edits accept on the axis, in the user unit.
    void GetCentreRange(int axis, float& lo, float& hi) const;

    void OnOK() override;
    void OnCancel() override;
    void LoadSettings() override;
    void SaveSettings() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void WriteLog() override;
    void OnApply();
    void OnUseCentreClicked();
    void OnTabChanged(NMHDR* header, LRESULT* result);
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    // The box and centre of the selected parts; with use-centre on, the centre goes to the
    // centre edits.
    void ComputeSelection();
    void EnableCentreGroup();
    // The rotation of the active page as one operation; false when nothing was run or the
    // run failed.
    bool Run();
    void Hide();
    void Refresh();
    void SetCancelText(UINT id);

    CGradientTabCtrl m_tabs;
    CDlgRotationAroundPoint m_point;
    CDlgRotationAroundLine m_line;
    CTransparentImage m_picture;
    MEditUnit m_centreEdits[3];
    MStaticUnit m_unitNames[3];
    CorvanCore::IntegerBox m_box;
    float m_boxCentre[3] = {0, 0, 0};
    float m_centre[3] = {0, 0, 0};
    int m_tab = kPointTab;
    int m_keepZ = 0;
    int m_useCentre = 1;
    bool m_applyPending = true;
};

// The view's rotate command (32776) opens the dialog. Called at start-up.
void RegisterRotationDialog();
