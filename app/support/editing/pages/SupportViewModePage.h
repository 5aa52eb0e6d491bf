#pragma once
// The docked page of how supports show in the 3D view: check boxes and a shading button that
// mirror the active data set's support view parameters and write every change back at once.
// The page keeps nothing of its own; it follows the data set's activation and the document's
// notification of changed support display flags (code 35).
#include <cstdint>

#include "model/scene/core/Notifications.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/toolpages/PageNotifications.h"

class CToolPageSupportViewMode : public CDockToolPage, public MListener {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.View.Support";
    static constexpr UINT kTemplate = 1177;
    static constexpr UINT kAutoSelection = 2841, kShowSurface = 2836, kSurfaceOutline = 2837,
                          kProjectedSupport = 2838, kPerforations = 4676, kHighlight = 2840, kShading = 5533;
    // The shading commands the button's menu sends to the page, and the transparency toggle.
    static constexpr UINT kShade = 32783, kShadeTriangles = 32784, kHide = 38436, kShow = 38437,
                          kTransparent = 33512;
    // The document's notification of changed support display flags.
    static constexpr int32_t kFlagsChangedCode = 35;
    // The button's image: 0 shaded, 3 with triangle edges, 6 hidden (or neither shaded).
    static int ButtonImage(uint32_t flags);

    CToolPageSupportViewMode();
    ~CToolPageSupportViewMode() override;

    BOOL OnInitDialog() override;
    void OnNotify(INotification* notification) override;
    // The active data set's view parameters into the controls.
    void RefreshFromViewParameters();
    int GetButtonImage() const { return m_image; }
    // A shading command: the flags' bits set and cleared as one display step (no undo).
    void RunShadingCommand(UINT command);
    void ToggleTransparency();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnCheckBox(UINT id);
    void ShowShadingMenu();
    void UpdateShadingButton();

    int m_image = -1;
    PageNotifications m_notifications{*this};
};
