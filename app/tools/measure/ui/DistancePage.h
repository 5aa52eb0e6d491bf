#pragma once
// The distance measurement page: the first and second feature menus (the second offers the
// axes and planes of the active coordinate system after a point), the components measured,
// and the distance mode it starts and keeps in step with its choices; the bounding box item
// starts the box measuring mode instead. Between circles, or a circle and a line, the caliper
// combo chooses centres, nearest or farthest points. Its delete button takes the selected
// measurements; its check box hides them all.
#include <cstdint>

#include "measure/ui/MeasurementPages.h"
#include "platform/mfc/AfxControls.h"

namespace Measure {

class CToolPageMeasureDistance : public CMeasurementXYZGroupedDockPropertyPage {
public:
    static constexpr const wchar_t* kName = L"View.Toolsheet.Measure.Distance";
    static constexpr int kPageMode = 33, kBoxMode = 36;
    // First menu items; the second menu's 1 to 4 are the same kinds, 8 to 10 the X, Y, Z
    // axes and 11 to 13 the planes with normal Z, Y, X, under item 7.
    // Item 8 is a point with the wall behind it as the second feature.
    enum : int32_t {
        ITEM_POINT = 1,
        ITEM_LINE = 2,
        ITEM_ARC = 3,
        ITEM_PLANE = 4,
        ITEM_CYLINDER = 5,
        ITEM_SPHERE = 6,
        ITEM_THROUGH = 8,
        ITEM_BOX = 9,
        ITEM_SYSTEM = 7
    };
    static constexpr UINT kCaliperCombo = 7032;
    static constexpr UINT kDeleteSelectedButton = 4723;
    // Checked while the document hides its measurements.
    static constexpr UINT kHideMeasurementsCheck = 6408;

    CToolPageMeasureDistance();
    ~CToolPageMeasureDistance() override;

    BOOL OnInitDialog() override;

    int32_t GetFirstKind() const override;
    int32_t GetSecondKind() const override;
    int32_t GetSecondOption() const override;
    // The caliper combo's item: 0 centres, 1 nearest points, 2 farthest (0 without the combo).
    int32_t GetCaliper() const;
    // Chosen as if by the user: the mode restarts with it.
    void ChooseCaliper(int32_t item);

    // A menu's item chosen as if by the user: the other menus follow and the mode restarts.
    void ChooseFirst(int32_t item) override;
    void ChooseSecond(int32_t item) override;

    void StartMode() override;
    BOOL OnSetActive() override;

    // A running mode's state shown without restarting it: the menus take the items that give
    // the kinds and the special code (7 through the part, 1 to 6 the active system's axes and
    // planes). A kind of 0 releases the button's pressed look; a kind no item of the menu
    // gives leaves the menu as it was.
    void TakeFirstKind(int32_t kind, int32_t special);
    void TakeSecondKind(int32_t kind, int32_t special);
    // The controls again from the page's data and the document.
    void RefreshControls();
    // As measuring starts over: the first button pressed, the second released and enabled
    // again unless the first item rules out a second choice (through the part, the box).
    void ResetPressedLooks();
    // The first and second buttons swap their pressed looks, so that the one of the feature
    // being picked shows pressed.
    void TogglePressedLooks();

    // The delete button follows the selected measurements of the active data set: the
    // selection and the deletions call it.
    static void SelectionChanged();
    // The selected measurements deleted as by the button; false when none went.
    bool DeleteSelected();
    // The document's measurements hidden or shown again as by the check box, the views'
    // overlays drawn again.
    void HideMeasurements(bool hide);

protected:
    // A page of another name offering the distance's features, with or without the box.
    CToolPageMeasureDistance(const std::wstring& name, bool offersBox);
    // The second button pressed hands the second choice to the running mode.
    void OnSecondPressed() override { ChooseSecond(GetSecondItem()); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillSecondMenu();
    // The second and components menus and the caliper combo after the first item changed.
    void FollowFirstItem();
    // Enabled only for two circles, or a circle and a line with either first.
    void UpdateCaliperCombo();
    // The check box from the document, the delete button from the selection.
    void RefreshSelectionControls();

    CComboBox m_caliper;
    CButton m_deleteSelected;
    CButton m_hide;

    bool m_offersBox = true;
};

// The page factory's maker, the distance mode in the mode factory and the measurement
// services of the mouse modes (the shown record goes to the current measurement page).
void InstallMeasurementTools(bool install);

} // namespace Measure
