// The helpers of the modes that move parts along a picked line: the segment drawn in the
// overlay and the interactive-translate dialog they report to.
#include <gtest/gtest.h>

#include <map>

#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSetView.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "ui/mouse/LineOverlay.h"
#include "ui/mouse/ToolDialogServices.h"

namespace {

using MMPoint = MMPoint3d<double>;

// Half a pixel per unit about (100, 50).
struct HalfScaleView : CorvanCore::DataSetView {
    CorvanCore::DataSet* GetDataSet() override { return nullptr; }
    MMTransformMatrix GetViewTransformation() const override
    {
        // Rows come first and the fourth column is the shift, so a point lands at (x / 2 + 100, y
        // / 2 + 50). Unlike a usual scene view, y is not flipped.
        const double m[16] = {0.5, 0, 0, 100, 0, 0.5, 0, 50, 0, 0, 0.5, 0, 0, 0, 0, 1};
        MMTransformMatrix t;
        t.SetMatrix(m);
        return t;
    }
    void RequestRedraw() override {}
    void RequestOverlayRedraw() override {}
};

// Answers for the one snapping colour and leaves every other name unset. The test never hands it
// to the drawing code: it takes effect just by existing.
struct SnapColour : CorvanCore::IPreferences {
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter,
                                                         const std::wstring& name) const override
    {
        if (chapter == L"Snapping" && name == L"color_snap")
            return CorvanCore::PreferenceValue(MColor(1.0f, 0.5f, 0.0f, 1.0f));
        return std::nullopt;
    }
    bool SetValue(const std::wstring&, const std::wstring&, const CorvanCore::PreferenceValue&) override
    {
        return false;
    }
};

// Does nothing of its own; the test needs only its address to see which dialog is returned.
struct Translate : ToolDialogs::IInteractiveTranslateDialog {
    Fields fields;
    Fields& GetFields() override { return fields; }
    int32_t GetInteractiveTranslateSnapStep() const override { return 0; }
    bool ReadTranslatePosition(MMPoint&) override { return false; }
    void ResetTranslatePositions() override {}
    void UpdateTranslateOffset() override {}
    void UpdateInteractiveTranslateControls() override {}
    void OnCancel() override {}
};

} // namespace

TEST(LineOverlay, SegmentInTheSnapColourAndThePenGivenBack)
{
    HDC dc = hvn::win::CreateRecordingDC(300, 300);
    CDC cdc(dc);
    HGDIOBJ before = ::GetCurrentObject(dc, OBJ_PEN);
    const HalfScaleView view;
    struct Case {
        bool preferences;
        // Without preferences the built-in colour applies. With them each channel is scaled by 255
        // and truncated, so 0.5 gives 127.
        int width;
        COLORREF colour;
    } cases[] = {{false, 3, RGB(104, 181, 255)}, {true, 1, RGB(255, 127, 0)}};
    for (const Case& c : cases) {
        // Lives for one pass, so the first case really runs with no preferences object at all.
        std::optional<SnapColour> preferences;
        if (c.preferences)
            preferences.emplace();
        // Drops the records of the previous pass, so that the count of one below belongs to this
        // call.
        hvn::win::ClearRecordedPrimitives(dc);
        DrawLineSegment(view, MMLine(MMPoint(-20, 10, 7), MMPoint(41, -60, 0)), cdc, c.width);
        const auto log = hvn::win::RecordedPrimitives(dc);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].op, "LineTo");
        ASSERT_EQ(log[0].points.size(), 2u);
        // -20 / 2 + 100 = 90 and 10 / 2 + 50 = 55. The z of 7 has no effect on the pixel.
        EXPECT_EQ(log[0].points[0].x, 90);
        EXPECT_EQ(log[0].points[0].y, 55);
        EXPECT_EQ(log[0].points[1].x, 121); // 120.5 rounds away from zero
        EXPECT_EQ(log[0].points[1].y, 20);
        EXPECT_EQ(log[0].penWidth, c.width);
        EXPECT_EQ(log[0].pen, c.colour);
        // A pen must not be deleted while it is selected, so the drawing has to put the earlier
        // one back.
        EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), before);
    }
    // A point the view cannot place draws nothing.
    hvn::win::ClearRecordedPrimitives(dc);
    // Half of 1e300 fits no pixel coordinate. The valid first end must not leave a partial line
    // either.
    DrawLineSegment(view, MMLine(MMPoint(0, 0, 0), MMPoint(1e300, 0, 0)), cdc, 1);
    EXPECT_TRUE(hvn::win::RecordedPrimitives(dc).empty());
    ::DeleteDC(dc);
}

TEST(ToolDialogServices, TranslateDialogOnlyWhileThereIsAMainWindow)
{
    CWinApp app(L"PickHelpers");
    Translate dialog;
    EXPECT_EQ(GetInteractiveTranslateDialog(), nullptr);
    ToolDialogs::SetServices({nullptr, [&] { return &dialog; }});
    // The service is registered now, but the application has no main window yet, so the answer
    // stays null.
    EXPECT_EQ(GetInteractiveTranslateDialog(), nullptr);
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    app.m_pMainWnd = &main;
    EXPECT_EQ(GetInteractiveTranslateDialog(), &dialog);
    // Before the dialogs register, none.
    ToolDialogs::SetServices({});
    // The main window is still set here, so the null comes from the missing service alone.
    EXPECT_EQ(GetInteractiveTranslateDialog(), nullptr);
    // main is destroyed before app, so the application must drop its pointer first.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}
