#pragma once
// The mould set-up: which halves are searched, the two filters that turn the part's mesh
// into its field, the block's shape and size on four tab pages, the margins and walls in
// the advanced dialog, and the moulded-part options. The dialog runs no kernel step: OK
// leaves its choices in its members and the block in `mouldBox`.
#include <array>
#include <memory>

#include "guicontrols/input/MEdit.h"
#include "guicontrols/skin/CGradientTabCtrl.h"
#include "tooling/design/setup/MouldSetupValues.h"
#include "platform/mfc/AfxGdi.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"

namespace CorvanCore {
class Part;
}

namespace ToolingDesign {

class CDlgMouldSetup;

// One shape page of the set-up's tabs: its edits show the block in the user's unit.
class CDlgMouldShapePage : public CGradientTabDialog {
public:
    // In tab order: box, box with cut corners, rounded box, cylinder.
    enum Tab { BoxTab, CutBoxTab, RoundedBoxTab, CylinderTab };
    static constexpr UINT kTemplates[4] = {439, 442, 441, 440};
    // Each page's picture of its shape (on magenta) and the control that shows it.
    static constexpr UINT kPictures[4] = {1189, 1191, 1201, 1193};
    static constexpr UINT kPictureControls[4] = {3031, 3032, 3033, 3034};

    CDlgMouldShapePage(CDlgMouldSetup& owner, Tab tab);
    Tab GetTab() const { return m_tab; }
    // The block's values onto the page, and back (the shape is the page's).
    void Push(const MouldBlock& block);
    void Pull(MouldBlock& block);
    void EnableEdits(bool enable);
    // The page's picture, null before the page is made or without its bitmap.
    HBITMAP Picture() const { return static_cast<HBITMAP>(m_pictureBitmap.GetSafeHandle()); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // The edit ids this page shows, in the order Push and Pull use.
    std::vector<UINT> EditIds() const;
    MEditUnit& Edit(UINT id);

    CDlgMouldSetup& m_owner;
    Tab m_tab;
    CTransparentImage m_picture{RGB(255, 0, 255)};
    CBitmap m_pictureBitmap;
    std::array<MEditUnit, 6> m_edits{{{true, true}, {true, true}, {true, true}, {true, true}, {true, true},
                                      {true, true}}};
};

// The six margins, the three walls and the extents they relate to, in millimetres.
class CDlgMouldSetupAdvanced : public CDialogCorvan {
public:
    enum { IDD = 477 };
    CDlgMouldSetupAdvanced(MouldBlock& block, const PartBounds& part, double units);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnEditLeft(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void Show();
    // The typed value of the edit taken: a margin moves its opposite, a wall grows the block.
    void Take(UINT id);

    MouldBlock& m_block;
    MouldBlock m_work;
    const PartBounds& m_part;
    double m_units;
    std::array<MEdit, 15> m_edits;
};

class CDlgMouldSetup : public CDialogCorvan {
public:
    enum {
        IDD = 438,
        IDC_LOWER = 3027,
        IDC_UPPER = 3026,
        IDC_UNDERCUTS = 3028,
        IDC_MOULDED = 2944,
        IDC_OPEN_MOULDED = 2945,
        IDC_OPENING = 1374,
        IDC_OPENING_LABEL = 3342,
        IDC_AUTO_PROJECTION = 4638,
        IDC_DISTANCE_FILTER = 2934,
        IDC_ANGLE_FILTER = 2935,
        IDC_TABS = 1019,
        IDC_ADVANCED = 1354,
    };
    static constexpr UINT kTabLabels[4] = {37026, 37028, 37027, 37029};
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Mold_Setup";

    explicit CDlgMouldSetup(CWnd* parent = nullptr);

    // Loads the settings, works out the block from the part (or its existing box for a
    // re-edit) and shows the dialog; IDOK or IDCANCEL.
    INT_PTR Run();
    // The block from the part and the settings without showing anything (Run's first
    // steps), for callers that check the result.
    void Prepare();
    // OK's checks and the box: 0 when the dialog may close, else the message shown.
    uint32_t Accept();

    CorvanCore::Part* part = nullptr;
    bool editExisting = false;
    // The re-edit's block cannot change (a paired list without its twin contour).
    bool blockLocked = false;
    bool allowMouldedPart = true;
    bool filtersChanged = false;
    bool showOpening = false;
    MouldBlock block;
    M2dFieldBox existingBox;
    std::unique_ptr<M2dFieldBox> mouldBox;
    float angleFilter = 1.0f;
    // In the user's length unit.
    float distanceFilter = 0.01f;
    float openingDistance = 1.0f;
    int lowerCavity = 1, upperCavity = 1, undercuts = 0, mouldedPart = 0, openMouldedPart = 0,
        automaticProjection = 0;
    PartBounds bounds;

    CDlgMouldShapePage& Page(int tab) { return *m_pages[size_t(tab)]; }
    int SelectedTab() const { return m_tab; }
    void SelectTab(int tab);
    void OpenAdvanced();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void OnTabChanged(NMHDR*, LRESULT* result);
    void OnHalvesClicked();
    void OnMouldedClicked();
    void OnFilterChanged();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateEnabling();

    std::array<std::unique_ptr<CDlgMouldShapePage>, 4> m_pages;
    CGradientTabCtrl m_tabs;
    MEditUnit m_distanceEdit{true, true};
    MEdit m_angleEdit, m_openingEdit;
    int m_tab = 0;
    bool m_exchanging = false;
};

// The tab that shows a shape, and the shape of a tab.
int TabOfShape(uint8_t shape);

} // namespace ToolingDesign
