// The double-surface settings: loaded from the fix profile in the user unit, stored back
// on OK with the distance rounded into internal units, nothing stored on Cancel.
#include <gtest/gtest.h>

#include "ModificationTestSupport.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "tools/modification/repair/DoubleSurfacesDialog.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using Dlg = CDlgDoubleSurfaces;

// The profile belongs to the fixture and outlives each dialog, so what a dialog stored can be read
// after it has closed.
class DoubleSurfaces : public modtest::DialogTest {
protected:
    // The action must end the dialog with IDOK or IDCANCEL; the value returned tells which one it
    // was.
    INT_PTR Run(std::function<void(HWND)> action)
    {
        hvn::win::PromptStep step;
        step.action = std::move(action);
        hvn::win::Prompter::ScriptSteps({step});
        Dlg dialog(profile, &main);
        return dialog.DoModal();
    }
    static std::wstring Text(HWND d, UINT id)
    {
        wchar_t text[32] = {};
        ::GetDlgItemTextW(d, int(id), text, 32);
        return text;
    }
    MStlBaseOperatorFixerProfile profile;
};

TEST_F(DoubleSurfaces, OkStoresTheValuesCancelStoresNothing)
{
    profile.doubleSurfaces.tolerances.distance = 1000;
    profile.doubleSurfaces.faceToFace = true;
    // Each case starts at 1000 units, which is 0.1 mm or 1000 / 254000 = 0.0039 inch. Typing 0.25
    // mm gives 2500 units; 0.01 inch is 0.254 mm and gives 2540.
    const struct {
        MUserUnit::UNIT_TYPE unit;
        const wchar_t* shown;
        const wchar_t* typed;
        int32_t stored;
    } cases[] = {{MUserUnit::UNIT_MM, L"0.100", L"0.25", 2500}, {MUserUnit::UNIT_INCH, L"0.0039", L"0.01", 2540}};
    for (const auto& c : cases) {
        MUserUnit::GetInstance().SetUnit(c.unit);
        std::wstring shown;
        // Cancel after typing: the profile keeps its values.
        EXPECT_EQ(Run([&](HWND d) {
                      shown = Text(d, Dlg::kDistance);
                      ::SetDlgItemTextW(d, int(Dlg::kDistance), c.typed);
                      ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                  }),
                  IDCANCEL);
        EXPECT_EQ(shown, c.shown);
        // The typed text lived in the window only, so the Cancel leaves the stored distance as it
        // was.
        EXPECT_EQ(profile.doubleSurfaces.tolerances.distance, 1000);
        EXPECT_EQ(Run([&](HWND d) {
                      ::SetDlgItemTextW(d, int(Dlg::kDistance), c.typed);
                      ::SendMessageW(::GetDlgItem(d, int(Dlg::kFaceToFace)), BM_SETCHECK, BST_UNCHECKED, 0);
                      ::SendMessageW(::GetDlgItem(d, int(Dlg::kShowColour)), BM_SETCHECK, BST_CHECKED, 0);
                      ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(Dlg::kShowColour, BN_CLICKED), 0);
                      // The colour field is freed by the click notification just sent; setting the
                      // check mark alone would not reach the dialog.
                      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, int(Dlg::kColour))));
                      ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                  }),
                  IDOK);
        EXPECT_EQ(profile.doubleSurfaces.tolerances.distance, c.stored);
        EXPECT_FALSE(profile.doubleSurfaces.faceToFace);
        // The fallback is false, so a true result has to come from a stored value.
        EXPECT_TRUE(PreferenceValue<bool>(Dlg::kColourChapter, Dlg::kColourKey, false));
        // Back to the starting values, because the next case expects 1000 units to be shown in its
        // own unit and the face-to-face option to be on before it is cleared.
        profile.doubleSurfaces.tolerances.distance = 1000;
        profile.doubleSurfaces.faceToFace = true;
    }
}

} // namespace
