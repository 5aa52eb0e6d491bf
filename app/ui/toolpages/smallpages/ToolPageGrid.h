#pragma once
// The docked grid page: edits the active data set's grid in place (shown, axes, spacing,
// thick-line period, fixed or growing extent, height of its plane). The page keeps no copy:
// what the controls hold is read straight into the data set's settings.
#include "model/scene/core/Notifications.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/toolpages/PageNotifications.h"

namespace CorvanCore {
class GridParameters;
}

class CToolPageGrid : public CDockToolPage, public MListener {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.View.Grid";
    static constexpr UINT kTemplate = 823;
    static constexpr UINT kVisible = 4805, kAxisVisible = 4808, kAutoExtend = 1380;
    static constexpr UINT kSize = 3084, kThickLines = 3085, kExtent = 1375, kHeight = 1400;
    static constexpr UINT kSizeUnit = 5534, kExtentUnit = 5535, kHeightUnit = 5536;
    static constexpr int kMaxThickLines = 10000;

    CToolPageGrid();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnNotify(INotification* notification) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The active data set's grid into the controls; false without one.
    bool WriteControls();
    // The controls into the active data set's grid, stopping at the first refused value
    // (its message shown); what was read before it stays stored.
    bool ReadControls();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyEnableRule();
    // Read, and on success the enable rule and a redraw.
    void Commit();
    void ReadLength(CDataExchange* dx, MEditUnit& edit, UINT id, int32_t& target, bool ranged);

    MEditUnit m_size{false, true}, m_extent{false, true}, m_height{false, true};
    MStaticUnit m_sizeUnit{L"{unit}"}, m_extentUnit{L"{unit}"}, m_heightUnit{L"{unit}"};
    CorvanCore::GridParameters* m_reading = nullptr;
    bool m_committing = false;
    PageNotifications m_notifications{*this};
};
