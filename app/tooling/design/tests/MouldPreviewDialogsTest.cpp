// The preview offsets and settings dialogs made from their templates in the language
// library: what they show and enable by the tooling's step, and what OK gives the tooling.
#include <gtest/gtest.h>

#include <memory>

#include "common/MInternalUnits.h"
#include "tooling/design/tests/EnglishDialogHost.h"
#include "tooling/design/dialogs/MouldPreviewDialogs.h"
#include "tooling/model/ToolingGlobal.h"

namespace {

using ToolingDesign::CDlgMouldOffsets;
using ToolingDesign::CDlgMouldPreviewSettings;

// The fixture brings the english library and the host window that the dialogs are created on.
class PreviewDialogs : public EnglishDialogHost {
protected:
    // Cuts off the fraction. At 10000 units to the millimetre, 0.00005 would give 0 here, which is
    // why the rounding test writes its expected 1 out.
    static int32_t Mm(double mm) { return int32_t(mm * StdBase::MInternalUnits::Get()); }
};

} // namespace

TEST_F(PreviewDialogs, OffsetsShowThreeDecimalsAndKeepAValueConfirmedAsShown)
{
    ASSERT_NE(english, nullptr);
    CDlgMouldOffsets dialog(&host);
    // Set before Create, which carries the values into the edit fields.
    dialog.first = 1.23456;
    dialog.second = 2;
    ASSERT_TRUE(dialog.Create(CDlgMouldOffsets::IDD, &host));
    CString text;
    dialog.GetDlgItemText(CDlgMouldOffsets::IDC_FIRST, text);
    EXPECT_EQ(text, CString(L"1.235"));
    dialog.SetDlgItemText(CDlgMouldOffsets::IDC_SECOND, L"4.5");
    // SendMessage returns only after OK has been handled, so both values can be checked at once.
    // Only the second field was edited; the first still reads 1.235 and must not replace 1.23456.
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.first, 1.23456) << "left as shown: not rounded to the shown digits";
    EXPECT_EQ(dialog.second, 4.5);
    // OK may already have destroyed the window, so it is destroyed only if it still exists.
    if (dialog.GetSafeHwnd())
        dialog.DestroyWindow();
}

TEST_F(PreviewDialogs, OutsideTheCavitiesStepOnlyTheFirstTwoOffsetsAreEditable)
{
    ASSERT_NE(english, nullptr);
    using D = CDlgMouldPreviewSettings;
    for (const int32_t stage : {1, 4}) {
        SCOPED_TRACE(stage);
        MToolingGlobal tooling;
        tooling.SetMode(stage);
        // All three previews are available in both runs, so the stage alone decides what is
        // enabled.
        tooling.previewAvailable = {1, 1, 1};
        tooling.offsets = {Mm(1), Mm(2), Mm(3)};
        D dialog(&tooling, &host);
        ASSERT_TRUE(dialog.Create(D::IDD, &host));
        const auto enabled = [&](int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
        EXPECT_TRUE(enabled(D::IDC_OFFSET1));
        EXPECT_TRUE(enabled(D::IDC_OFFSET2));
        for (int id : {D::IDC_OFFSET3, D::IDC_SHOW_PART, D::IDC_SHOW_UPPER, D::IDC_SHOW_LOWER, D::IDC_CAVITIES,
                       D::IDC_SHOW_UNDERCUTS})
            EXPECT_EQ(enabled(id), stage == 4) << id;
        CString text;
        dialog.GetDlgItemText(D::IDC_OFFSET3, text);
        // The settings dialog shows four decimals, the offsets dialog three, and the third offset
        // is filled in even where it is disabled.
        EXPECT_EQ(text, CString(L"3.0000"));
        dialog.DestroyWindow();
    }
}

TEST_F(PreviewDialogs, SettingsApplyOffsetsAlwaysAndTheSwitchesOutsideTheDraftStep)
{
    using D = CDlgMouldPreviewSettings;
    D::Values values;
    values.offsets = {1.5, 2.25, 0.00005};
    values.switches = {1, 0, 1, 1, 0};
    for (const int32_t stage : {4, 8}) {
        SCOPED_TRACE(stage);
        MToolingGlobal tooling;
        tooling.SetMode(stage);
        // Apply needs no window: it takes the values OK would gather. Stage 8 must take over the
        // offsets but leave the switches alone.
        D::Apply(tooling, values);
        EXPECT_EQ(tooling.offsets, (std::array<int32_t, 3>{Mm(1.5), Mm(2.25), 1})) << "rounded half away from zero";
        // At stage 4 the flag comes on and the cavity preview is built with it; at stage 8 both
        // stay 0.
        EXPECT_EQ(tooling.previewSettings.flags[3], stage == 4 ? 1 : 0);
        EXPECT_EQ(tooling.cavityPreviewBuilt, stage == 4 ? 1 : 0) << "the cavities made when their switch comes on";
    }
}
