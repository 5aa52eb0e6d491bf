#pragma once
// The docked section page: one axis-aligned plane cuts the active data set; it is moved by
// slider, spin, typed position, steps or a picked point, and four buttons choose how the
// cut parts show. The page edits the data set's section data; the view draws from it.
#include <memory>

#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/FrameRelays.h"
#include "ui/toolpages/PageNotifications.h"

namespace CorvanCore {
class SectionData;
class SectionParameters;
} // namespace CorvanCore

class CToolPageSection : public CDockToolPage, public MListener, public ISectionPlaneListener {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.View.Section";
    static constexpr UINT kTemplate = 140;
    // Display modes by code: whole, front hidden and flipped, front hidden, contours only.
    static constexpr UINT kWholeButton = 5815, kHideFlipButton = 5816, kHideButton = 5817, kContoursButton = 5818;
    static constexpr UINT kPlacementButton = 1266;
    static constexpr UINT kOffButton = 1003, kXButton = 1000, kYButton = 1001, kZButton = 1002;
    static constexpr UINT kPositionEdit = 1015, kSpin = 5905, kSlider = 1013;
    static constexpr UINT kRefreshStatusText = 35996;
    static constexpr int32_t kSectionsChangedCode = 31;
    // The buttons' picture strip: cells this wide, magenta transparent.
    static constexpr UINT kButtonPictures = 1081;
    static constexpr int kPictureWidth = 31;

    // Presses of the left button run the page's display mode at once, not on release.
    class CCheckButtonBitmap : public CWnd {
    public:
        CCheckButtonBitmap(int code, CToolPageSection& page) : m_code(code), m_page(page) {}

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    private:
        int m_code;
        CToolPageSection& m_page;
    };

    CToolPageSection();
    ~CToolPageSection() override;

    BOOL OnInitDialog() override;
    void OnUpdateCmdUI() override;
    void OnNotify(INotification* notification) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    CToolTipCtrl& GetToolTips() { return m_tips; }

    // From the frame's commands and the section mouse mode.
    void StepSectionBackward();
    void StepSectionForward();
    void SetSectionThroughPoint(float x, float y, float z);

    // ISectionPlaneListener
    void OnSectionPlaneChanged(double a, double b, double c) override;
    void OnSectionUpdateRequest() override;

    void SwitchOff();
    void SelectAxis(int axis);
    void ApplyDisplayMode(int code);
    void RecomputeSectionRanges();
    void ApplyTypedPosition();
    // Position into the slider and the edit (only with an active axis section and a range).
    void UpdateSliderAndEdit();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CorvanCore::SectionData* Data() const;
    void OnSlider();
    void OnSpin(int delta);
    // After the active plane moved: controls, cached contours, views.
    void AfterMove();
    void Unregister();
    void LoadButtonPictures();

    std::unique_ptr<CCheckButtonBitmap> m_modeButtons[4];
    CToolTipCtrl m_tips;
    // The buttons' pictures, one cell of the strip each, owned here.
    CBitmap m_pictures[5];
    PageNotifications m_notifications{*this};
};
