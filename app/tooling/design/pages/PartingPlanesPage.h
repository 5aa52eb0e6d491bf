#pragma once
// The docked parting-planes page: steps through the parting surfaces of the tooled part's
// field, shows which one is current and how many there are, chooses the current surface by
// number and its fill type, and what the view shows of surfaces and borders.
#include "platform/mfc/AfxControls.h"
#include "tooling/design/pages/PartingPlanesState.h"
#include "ui/controlkit/docking/CDockToolBox.h"

namespace ToolingDesign {

class CToolPageMouldPartingPlanes : public CDockToolPage {
public:
    enum {
        IDD = 433,
        IDC_FIRST = 2938,
        IDC_PREVIOUS = 2939,
        IDC_NEXT = 1378,
        IDC_LAST = 2940,
        IDC_NUMBER = 3190,
        IDC_COUNT = 3191,
        IDC_FILL_TYPE = 3079,
        IDC_BORDER_DISPLAY = 3073,
        IDC_SURFACE_DISPLAY = 3071,
        IDC_START_HEIGHT = 2958,
        IDC_END_HEIGHT = 2959,
        IDC_RANGE_HEIGHT = 2960,
    };
    static constexpr UINT kSheetCommand = 38294;
    static constexpr UINT kStatusWithWidth = 36592, kStatusWithoutWidth = 36593, kFillFailed = 34297,
                          kNoWidth = 36461, kFillNotHere = 34298, kMixedHeights = 34285;
    // What the height edits show for a surface whose sides are not joined.
    static constexpr const wchar_t* kNoHeights = L"#######";

    CToolPageMouldPartingPlanes();
    ~CToolPageMouldPartingPlanes() override;

    // The page that exists, or null.
    static CToolPageMouldPartingPlanes* Instance();

    void AttachField(M2dField* field);
    void DetachField();
    PartingPlanesState& State() { return m_state; }
    // The current surface's number, width and gap in the status bar.
    void ShowSurfaceStatus();
    bool IsToolpageAvailable() const override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnStep(UINT id);
    void OnFillType();
    void OnSurfaceDisplay();
    void OnBorderDisplay();
    DECLARE_MESSAGE_MAP()

private:
    void ShowValues();
    // The range's heights, "#######" for an unjoined surface, 34285 for mixed heights.
    void ShowHeights();
    void Redraw();

    CComboBox& Combo(int id);

    PartingPlanesState m_state;
    CComboBox m_fillType, m_borderDisplay, m_surfaceDisplay;
};

} // namespace ToolingDesign
