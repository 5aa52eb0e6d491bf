#pragma once
// The docked real measurements page: two large picture buttons, one that starts the
// real-life measurement of the parts and one that opens that measurement's preferences.
// Both commands belong to the main window, which the buttons only ask. One of the
// measurement pages: activated, it is the current measurement page.
#include "guicontrols/buttons/MButtonBitmap.h"
#include "measure/RealLifeMeasurementCommands.h"
#include "ui/controlkit/docking/GroupedDockPage.h"

class CToolPageRealMeasurements : public CMeasurementGroupedDockPropertyPage {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.Measure.Real";
    static constexpr UINT kTemplate = 141;
    static constexpr UINT kStartButton = 7156, kPreferencesButton = 4196;
    static constexpr UINT kStartCommand = Measure::kRealLifeMeasurementCommand;
    static constexpr UINT kPreferencesCommand = Measure::kRealLifeMeasurementPreferencesCommand;
    static constexpr UINT kStartText = 2131, kPreferencesText = 36268;
    static constexpr const wchar_t* kStrip = L"BUTTONS_FIX_WIZARD";
    // The measurement pages' controls this page does not use.
    static constexpr UINT kUnused[] = {4947, 2939, 5517, 6413, 4242, 1065, 189, 190};

    CToolPageRealMeasurements();

    BOOL OnInitDialog() override;
    // Nothing on the page follows the model.
    void OnUpdateCmdUI() override {}

    MButtonBitmap& GetStartButton() { return m_start; }
    MButtonBitmap& GetPreferencesButton() { return m_preferences; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void MakeButton(MButtonBitmap& button, int frame, UINT textId, CRect rect, UINT id);

    MButtonBitmap m_start, m_preferences;
};
