#pragma once
// The Zuduv NC slicing parameters of a machine, as the slice preview edits them: the contour
// page (tool compensation, additional internal contours, shortest hatch line) and the page of
// layers and hatching (one uniform zone or three height zones). Lengths show in millimetres.
#include <string>
#include <vector>

#include "machines/process/MSlicer.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"

namespace MachineLayer {
class IMachine;
}

namespace buildprep::zuduv {

// The dialog's fields: lengths in millimetres.
struct Fields {
    double toolCompensation = 0;
    bool uniform = true;
    double uniformThickness = 0;
    double uniformInterval = 0;
    long uniformEvery = 0;
    double zoneStart[MVuvivOVParameters::kZones] = {};
    double zoneThickness[MVuvivOVParameters::kZones] = {};
    double zoneInterval[MVuvivOVParameters::kZones] = {};
    long zoneEvery[MVuvivOVParameters::kZones] = {};
    bool additionalContours = false;
    long additionalCount = 0;
    double contourOffset = 0;
    bool includeHatchings = false;
    double minHatchLength = 0;
};

// The twenty layer texts of the two lists, 0.01 to 0.20.
std::vector<std::wstring> LayerListTexts();
// Two decimals, as the lists show a value.
std::wstring LayerText(double mm);

Fields FromSlicer(const MSlicer& slicer, double scale);
// Only the fields of the dialog change; zone 0 starts at 0 and the uniform zone keeps its
// start height.
void ToSlicer(const Fields& fields, double scale, MSlicer& slicer);
// False with the reason (a text of the language resources) when the fields cannot make
// layers: a layer thickness of zero or less in a zone in use, zone starts out of order, or a
// negative count.
constexpr unsigned kThicknessText = 45357;
constexpr unsigned kZoneOrderText = 45358;
constexpr unsigned kCountText = 45359;
bool Acceptable(const Fields& fields, unsigned& reason);

// Runs the dialog on a copy of the machine's slicer (a default one without a machine) and
// stores it back on OK; true on OK.
bool EditMachineSlicer(MachineLayer::IMachine* machine, CWnd* parent);

} // namespace buildprep::zuduv

class CDlgZuduvTab : public CGradientTabDialog {
public:
    using CGradientTabDialog::CGradientTabDialog;

protected:
    // The host's buttons answer Enter and Escape, not the page.
    void OnOK() override {}
    void OnCancel() override {}
    // The host enables the fields by the page's switches.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CDlgZuduvSlicerProperties : public CDialogCorvan {
public:
    enum : UINT {
        IDD = 723,
        kContoursPage = 724,
        kSlicesPage = 725,
        IDC_TABS = 1001,
        // The contours page.
        IDC_TOOL_COMPENSATION = 1101,
        IDC_ADDITIONAL = 1102,
        IDC_ADDITIONAL_COUNT = 1103,
        IDC_CONTOUR_OFFSET = 1104,
        IDC_INCLUDE_HATCHINGS = 1105,
        IDC_MIN_HATCH = 1106,
        // The slices and hatching page.
        IDC_UNIFORM = 1110,
        IDC_ZONES = 1111,
        IDC_UNIFORM_THICKNESS = 1112,
        IDC_UNIFORM_INTERVAL = 1113,
        IDC_UNIFORM_EVERY = 1114,
        IDC_UNIFORM_FURTHER = 1115,
        IDC_ZONE_START = 1120,     // 1120 to 1122
        IDC_ZONE_THICKNESS = 1130, // 1130 to 1132
        IDC_ZONE_INTERVAL = 1140,  // 1140 to 1142
        IDC_ZONE_EVERY = 1150,     // 1150 to 1152
    };
    static constexpr UINT kNumberText = 45355;
    static constexpr UINT kToolCompensationRange = 45356;

    explicit CDlgZuduvSlicerProperties(CWnd* parent = nullptr);

    MSlicer m_slicer;

    // The pages, for whoever drives the dialog.
    CDlgZuduvTab& ContoursPage() { return m_contours; }
    CDlgZuduvTab& SlicesPage() { return m_slices; }
    CTabCtrl& Tabs() { return m_tabs; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTabChanged(NMHDR* header, LRESULT* result);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void ShowFields(const buildprep::zuduv::Fields& fields);
    bool ReadFields(buildprep::zuduv::Fields& fields);
    void EnableFields();

    CTabCtrl m_tabs;
    CDlgZuduvTab m_contours;
    CDlgZuduvTab m_slices;
};
