// The Z compensation: the table's middle and result texts, factor lists of any length, the
// type's enabling, the settings kept on OK and the step recorded as kind 44.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModificationTestSupport.h"
#include "platform/win/window/Input.h"
#include "tools/modification/transform/ZCompensationDialog.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using Dlg = CDlgZCompensation;

TEST(ZCompensationTexts, MiddleAndResultLabels)
{
    // The number is cut to six characters, not rounded: 0.123456789 gives 0.1234, and the minus
    // sign takes a place, so -0.123456 gives -0.123. 0.1 has no exact binary form and keeps its
    // zeros, while 2 and -0.5 are exact and show none.
    const struct {
        float compensation;
        const wchar_t* middle;
    } middles[] = {{0.1f, L" x 0.1000 = "}, {0.123456789f, L" x 0.1234 = "}, {2.0f, L" x 2 = "}, {-0.5f, L" x -0.5 = "}, {-0.123456f, L" x -0.123 = "}};
    for (const auto& c : middles)
        EXPECT_EQ(Dlg::MiddleText(c.compensation), c.middle) << c.compensation;
    // A decimal comma reads like a point, so both texts give 0.1 * 0.74 = 0.074. Text that is no
    // number gives an empty result instead of a zero.
    EXPECT_EQ(Dlg::ResultText(0.1f, L"0,74"), Dlg::ResultText(0.1f, L"0.74"));
    EXPECT_EQ(Dlg::ResultText(0.1f, L"0.74"), L"0.074");
    EXPECT_EQ(Dlg::ResultText(0.1f, L"abc"), L"");
}

TEST(ZCompensationTexts, AnyFactorListBecomesSeven)
{
    // The default parameters are the source of the fill values, so the test follows them if they
    // change.
    const std::vector<float> builtIn = ZCompensation::ZCompensationParameters().angleCorrectionFactors;
    EXPECT_EQ(Dlg::SevenFactors({}), builtIn);
    // Two given factors keep places 0 and 1, and places 2 to 6 come from the built-in list at the
    // same index. A list of nine is cut to seven.
    EXPECT_EQ(Dlg::SevenFactors({0.9f, 0.8f}),
              (std::vector<float>{0.9f, 0.8f, builtIn[2], builtIn[3], builtIn[4], builtIn[5], builtIn[6]}));
    EXPECT_EQ(Dlg::SevenFactors(std::vector<float>(9, 0.5f)), std::vector<float>(7, 0.5f));
}

class ZCompensationDialog : public modtest::DialogTest {
protected:
    // The helpers take the window handle because they run inside the scripted step, where the open
    // dialog is known by its handle.
    static HWND Item(HWND d, UINT id) { return ::GetDlgItem(d, int(id)); }
    static bool Enabled(HWND d, UINT id) { return ::IsWindowEnabled(Item(d, id)) != FALSE; }
    static std::wstring Text(HWND d, UINT id)
    {
        wchar_t text[64] = {};
        ::GetWindowTextW(Item(d, id), text, 64);
        return text;
    }
    // Sets the check state and then sends the click, which BM_SETCHECK does not do. It does not
    // clear the other radio button of a group either, so that one is passed as other; 0 means
    // there is none.
    static void Click(HWND d, UINT id, bool checked, UINT other = 0)
    {
        if (other)
            ::SendMessageW(Item(d, other), BM_SETCHECK, BST_UNCHECKED, 0);
        ::SendMessageW(Item(d, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Item(d, id)));
    }
};

TEST_F(ZCompensationDialog, TypeEnablingRowsAndTheSettingsOnOk)
{
    Dlg dialog(&main);
    // The step only records what it sees while the dialog is open; the checks follow once DoModal
    // has returned.
    bool firstType[3] = {}, secondType[3] = {};
    std::wstring middle, result;
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          firstType[0] = Enabled(d, Dlg::kPreserveFeatures);
                                          firstType[1] = Enabled(d, Dlg::kRemoveSelfIntersections);
                                          // Choosing the second type swaps the two options:
                                          // preserving features goes off and removing
                                          // self-intersections comes on.
                                          Click(d, Dlg::kTypes[1], true, Dlg::kTypes[0]);
                                          secondType[0] = Enabled(d, Dlg::kPreserveFeatures);
                                          secondType[1] = Enabled(d, Dlg::kRemoveSelfIntersections);
                                          secondType[2] = Enabled(d, Dlg::kFactors[0]);
                                          ::SetWindowTextW(Item(d, Dlg::kCompensation), L"0.2");
                                          ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(Dlg::kCompensation, EN_CHANGE),
                                                         LPARAM(Item(d, Dlg::kCompensation)));
                                          middle = Text(d, Dlg::kMiddles[3]);
                                          // Row 1 multiplies its factor 0.74 by the new
                                          // compensation: 0.2 * 0.74 = 0.148.
                                          result = Text(d, Dlg::kResults[1]);
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}}});
    // The values below mean something only after OK, so another result ends the test here.
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(firstType[0]);
    EXPECT_FALSE(firstType[1]);
    EXPECT_FALSE(secondType[0]);
    EXPECT_TRUE(secondType[1]);
    EXPECT_FALSE(secondType[2]) << "the factors follow the angle correction box";
    EXPECT_EQ(middle, L" x 0.2000 = ");
    EXPECT_EQ(result, L"0.148");
    EXPECT_FLOAT_EQ(dialog.values.compensation, 0.2f);
    EXPECT_EQ(dialog.values.compensationType, 1);
    EXPECT_EQ(dialog.values.angleCorrectionFactors.size(), 7u);
    EXPECT_FLOAT_EQ(PreferenceDual<float>(Dlg::kChapter, L"z_compensation")->GetCurrent(), 0.2f);
    // The fallback 0 is the first type, so 1 shows that the choice was stored.
    EXPECT_EQ(PreferenceValue<int32_t>(Dlg::kChapter, L"zcomp_type", 0), 1);
    EXPECT_NE(dialog.values.logText.find(L"Compensation"), std::wstring::npos) << dialog.values.logText;
}

TEST_F(ZCompensationDialog, TheStepIsRecordedAsKind44AndChangesNoMesh)
{
    CorvanCore::Part* part = modtest::AddPart(db, 0, 0, 0, 10000);
    // The step runs directly with default parameters and no dialog. The tetrahedron's four
    // triangles are counted again afterwards.
    ASSERT_TRUE(RunZCompensation({part}, ZCompensation::ZCompensationParameters()));
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 44);
    EXPECT_EQ(part->GetStl()->CountTriangles(), 4u);
}

} // namespace
