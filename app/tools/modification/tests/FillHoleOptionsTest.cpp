// The fill-hole options over the current fix profile: the direction shown normalised with
// its axis, a zero one left alone, typing that normalises only when the first field is
// left, the axis radios and the ruled mode's enabling.
#include <gtest/gtest.h>

#include "ModificationTestSupport.h"
#include "document/DocumentHooks.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "platform/win/window/Input.h"
#include "tools/modification/repair/FillHoleOptionsDialog.h"

namespace {

using Dlg = CDlgFillHoleOptions;

class ProfileOnly : public DocumentHooks::IFixUtilities {
public:
    bool IsFixWizardRunning() const override { return false; }
    CorvanCore::Part* GetFixWizardPart() const override { return nullptr; }
    MStlBaseOperatorFixerProfile* GetCurrentFixProfile() override { return &profile; }
    int FixParts(const MStlBaseOperatorFixerProfile&, const std::vector<CorvanCore::Part*>&, int32_t) override { return 0; }
    int UnifyShells(const std::vector<CorvanCore::Part*>&, int32_t) override { return 0; }
    bool DeleteMarkedTriangles(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool SeparateMarkedTriangles(const std::vector<CorvanCore::Part*>&, bool) override { return false; }
    bool MergeParts(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool DivideInShells(const std::vector<CorvanCore::Part*>&) override { return false; }
    MStlBaseOperatorFixerProfile profile;
};

class FillHoleOptions : public modtest::DialogTest {
protected:
    FillHoleOptions() { DocumentHooks::InstallFixUtilities(&fix); }
    // The window goes first and the hook after it, while fix is still alive: members are destroyed
    // only after this body, so the hook never points to a dead object.
    ~FillHoleOptions() override
    {
        dialog.DestroyWindow();
        DocumentHooks::InstallFixUtilities(nullptr);
    }
    // May be called several times in a test. The window is created once; later calls change the
    // profile and let the dialog read it again, as creation alone would show only the first
    // values. Mode 1 uses the direction, mode 0 does not.
    void Open(double x, double y, double z, int mode = 1)
    {
        fix.profile.holes.distance[0] = x;
        fix.profile.holes.distance[1] = y;
        fix.profile.holes.distance[2] = z;
        fix.profile.holes.holesType = mode;
        if (!dialog.m_hWnd)
            ASSERT_TRUE(dialog.Create(&main));
        dialog.ReadSettings();
    }
    bool Checked(UINT id) { return dialog.IsDlgButtonChecked(int(id)) == BST_CHECKED; }
    std::wstring Text(UINT id)
    {
        wchar_t text[32] = {};
        ::GetDlgItemTextW(dialog.m_hWnd, int(id), text, 32);
        return text;
    }
    // Sends the notification of a field losing the focus, without moving the real focus.
    void Leave(UINT id)
    {
        ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), LPARAM(::GetDlgItem(dialog.m_hWnd, int(id))));
    }
    ProfileOnly fix;
    Dlg dialog{&main};
};

// (0, 0, 2) has length 2 and is shown as (0, 0, 1), which matches the Z axis. A vector of length
// zero cannot be divided by its length, so it is shown as it is and matches no axis.
TEST_F(FillHoleOptions, TheProfilesDirectionShownNormalisedWithItsAxis)
{
    Open(0, 0, 2);
    EXPECT_EQ(Text(Dlg::kDirection[2]), L"1.000");
    EXPECT_TRUE(Checked(Dlg::kAxisZ));
    Open(0, 0, 0);
    EXPECT_EQ(Text(Dlg::kDirection[0]), L"0.000");
    EXPECT_TRUE(Checked(Dlg::kCustom)) << "a zero direction stays zero and is custom";
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, int(Dlg::kDirection[0]))));
    Open(1, 0, 0, 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, int(Dlg::kDirection[0])))) << "planar: no direction";
}

// Leaving Y stores 3 beside the X of 1 and changes nothing else. Leaving X then divides by the
// length of (1, 3, 0), sqrt(10) = 3.162, which gives 0.316 and 0.949. Normalising on each field
// would alter a vector that is only half typed.
TEST_F(FillHoleOptions, OnlyLeavingTheFirstFieldNormalises)
{
    Open(1, 0, 0);
    ::SetDlgItemTextW(dialog.m_hWnd, int(Dlg::kDirection[1]), L"3");
    Leave(Dlg::kDirection[1]);
    EXPECT_DOUBLE_EQ(fix.profile.holes.distance[1], 3.0) << "stored as typed";
    // Still "3" and not "3.000", so the field was not even reformatted.
    EXPECT_EQ(Text(Dlg::kDirection[1]), L"3");
    Leave(Dlg::kDirection[0]);
    EXPECT_EQ(Text(Dlg::kDirection[0]), L"0.316");
    EXPECT_EQ(Text(Dlg::kDirection[1]), L"0.949");
    // An axis radio sets its direction in the profile at once.
    ::CheckDlgButton(dialog.m_hWnd, int(Dlg::kAxisY), BST_CHECKED);
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(Dlg::kAxisY, BN_CLICKED), LPARAM(::GetDlgItem(dialog.m_hWnd, int(Dlg::kAxisY))));
    // The typed direction is replaced as a whole: X drops to 0 as Y becomes 1, with no field being
    // left.
    EXPECT_DOUBLE_EQ(fix.profile.holes.distance[0], 0.0);
    EXPECT_DOUBLE_EQ(fix.profile.holes.distance[1], 1.0);
}

} // namespace
