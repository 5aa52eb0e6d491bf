#pragma once
// The slice view tool page: which slices the view shows (one slice or a range by count or
// by height, moved with a scroll bar whose top is the highest slice, or all of them),
// filled or 3D display, borders only, the layer thickness parts are sliced with for
// display, the display of imported slice sets and the switch to the 2D slice view. It
// edits the slice manager of its view's data set and keeps working copies of the range.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/toolpages/PageNotifications.h"

namespace CorvanCore {
class DataSetView;
}

namespace SliceViewer {

class AdvancedViewSettingsDialog;
class PartListSlices;
class SliceManagerImpl;

class ViewToolPage : public CDockToolPage, private MListener {
public:
    enum {
        IDD = 5588,
        IDC_VIEW_SWITCH = 6574,
        IDC_SHOW_ALL = 6671,
        IDC_3D = 6573,
        IDC_FILLED = 6570,
        IDC_BORDERS_ONLY = 6571,
        IDC_DISPLAY_MENU = 6675,
        IDC_DISPLAY_MODE = 6984,
        IDC_GO_HIGHEST = 6668,
        IDC_GO_LOWEST = 6669,
        IDC_FROM = 1065,
        IDC_RANGE_HEIGHT = 6672,
        IDC_COUNT = 6569,
        IDC_SPIN = 6596,
        IDC_BY_COUNT = 6970,
        IDC_BY_HEIGHT = 6971,
        IDC_SCROLL = 6599,
        IDC_PART_THICKNESS = 6676,
        IDC_PART_DISPLAY = 6677,
        IDC_ADVANCED = 5706,
        IDC_HELP_BUTTON = 1378,
        ID_ALL_SLICES = 38840,
        ID_ALL_FRAMES = 38841,
    };
    enum RangeMode : int32_t { ByCount = 2, ByHeight = 3 };
    // What set a position: the control that was edited is not written back.
    enum class Source { None, ScrollBar, From, Count, Height };
    // The bits notifications reduce to.
    enum Bits : uint32_t { Reload = 2, MachineChanged = 4, Contents = 8, Filter = 16 };
    static constexpr wchar_t kPageName[] = L"View.Toolsheet.View.Slices";

    explicit ViewToolPage(CorvanCore::DataSetView* view);
    ~ViewToolPage() override;

    static uint32_t NotificationBits(INotification* notification);
    void HandleBits(uint32_t bits);

    // Working copies, in mesh units.
    int32_t GetFrom() const { return m_from; }
    int32_t GetRangeHeight() const { return m_rangeHeight; }
    int32_t GetCount() const { return m_count; }
    int32_t GetRangeMode() const { return m_rangeMode; }
    int32_t GetPartThickness() const { return m_partThickness; }
    int GetDisplayModeImage() const { return m_displayModeImage; }
    CToolTipCtrl& GetToolTips() { return m_toolTips; }
    AdvancedViewSettingsDialog* GetAdvancedDialog() const { return m_advanced.get(); }
    const std::shared_ptr<PartListSlices>& GetPartListSource() const { return m_partListSource; }

    void SetPosition(int64_t index, int64_t amount, Source source);
    void ApplySettings();
    void RefreshPage();
    // The distance from the height at from's index to the next height; a thousandth of a
    // millimetre (a ten-thousandth of an inch) at or past the last height.
    int32_t DefaultRangeHeight() const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Mouse messages reach the tool tips.
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void OnNotify(INotification* notification) override;
    SliceManagerImpl* Manager() const;
    std::vector<int32_t> Heights() const;
    void LoadSettings();
    // Reads the edits; a bad value is corrected.
    void ReadControls();
    void WriteLength(int id, int32_t value, int decimals);
    void WriteCount();
    void EnableModeControls();
    void EnableControls(bool on);
    // Out of memory shows the error; the page stays usable.
    void UpdateManager(SliceManagerImpl& manager);
    void KeepRangeInsideHeights();
    void SyncScrollBar();
    int64_t Amount() const;
    void OnEditChanged(int id, bool focusLost);
    void OnPartThickness();
    void OnBordersOnly();
    void UpdateBordersOnlyButton();
    void SetImportedDisplay(int32_t mode);
    void UpdateDisplayModeTexts();
    void LoadPartThickness();
    void Redraw();
    void SetText(int id, uint32_t stringId);
    // The switch's text and tip name the view it goes to.
    void UpdateViewSwitch();
    int Check(int id) const;

    CorvanCore::DataSetView* m_view;
    int32_t m_partThickness = 1250;
    int32_t m_from = 0;
    int32_t m_rangeHeight = 0;
    int32_t m_count = 1;
    int32_t m_rangeMode = ByCount;
    int m_showAll = 0;
    int m_threeD = 0;
    bool m_busy = false;
    int m_displayModeImage = 2;
    // The borders-only button as last set: the button's own cycle runs through the third
    // state, a click here only toggles between ticked and clear.
    UINT m_bordersOnlyState = 0;
    std::shared_ptr<PartListSlices> m_partListSource;
    std::unique_ptr<AdvancedViewSettingsDialog> m_advanced;
    CToolTipCtrl m_toolTips;
    PageNotifications m_notifications;
};

} // namespace SliceViewer
