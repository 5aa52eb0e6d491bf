// The Divazoz Odire parameters dialog's conversions in both units and its set commands over a
// folder of sets: the default set's preference, the refused file, the platform written.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/MUserUnit.h"
#include "common/files/MFileName.h"
#include "machines/buildprep/preparation/DivazozOdireDialog.h"
#include "model/scene/core/IPreferences.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Profile.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

using namespace buildprep::divazoz;

// ToRecord multiplies a dialog length by the millimetres per unit and then by the internal units
// per millimetre. For inches 0.005 x 25.4 x 10000 gives 1270; for millimetres 0.125 x 1 x 10000
// gives 1250.
TEST(DivazozOdireValues, ANewSetInInchesIsStoredInInternalUnits)
{
    const DialogValues inches = DefaultValues(true);
    EXPECT_EQ(inches.sliceThickness, 0.005);
    const MCLPredefinedParameters r = ToRecord(inches, 25.4, 10000);
    EXPECT_EQ(r.sliceThickness, 1270);
    EXPECT_EQ(r.supportSliceThickness, 1270);
    EXPECT_EQ(r.skinThickness, 10160);
    EXPECT_EQ(r.platformSize, 0) << "always the 250 x 250 platform";
    EXPECT_EQ(ToRecord(DefaultValues(false), 1, 10000).sliceThickness, 1250);
}

TEST(DivazozOdireValues, ContourCountsFollowTheirBoxesAndSkinModesStayInRange)
{
    MCLPredefinedParameters r;
    ResetCLPredefinedParameters(r);
    r.insideContourCount = 3;
    // A skin mode beyond the dialog's choices is brought back to the highest one, so 7 shows as 2.
    r.skinMode = 7;
    DialogValues v = FromRecord(r, 1, 10000);
    EXPECT_TRUE(v.insideOn);
    EXPECT_EQ(v.insideCount, 3);
    EXPECT_FALSE(v.outsideOn);
    EXPECT_EQ(v.skinMode, 2);
    EXPECT_EQ(v.sliceThickness, 0.125);
    // Only the box is cleared. The count in the dialog stays 3, so the zero expected below has to
    // come from the box and not from the number.
    v.insideOn = false;
    v.skinMode = 1;
    const MCLPredefinedParameters back = ToRecord(v, 1, 10000);
    EXPECT_EQ(back.insideContourCount, 0) << "the box off writes no contours";
    EXPECT_EQ(back.skinMode, 1);
}

class DivazozOdireSetCommands : public ::testing::Test {
protected:
    // The unit is held by one instance for the whole process, so each test sets it afresh. LoadSet
    // and SaveSet take no unit argument, and the values used here are millimetre figures.
    void SetUp() override { MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM); }
    std::wstring Folder() const { return hvn::win::Utf8ToWide(temp.Path()) + L"/"; }
    std::wstring DefaultSet() const
    {
        // The fallback text tells a preference that was never stored from one stored as an empty
        // string.
        return CorvanCore::GetPreference<std::wstring>(kPreferencesChapter, kDefaultSetPreference, L"<none>");
    }
    void SetDefaultSet(const std::wstring& name)
    {
        ASSERT_TRUE(preferences.SetValue(kPreferencesChapter, kDefaultSetPreference, CorvanCore::PreferenceValue(name)));
    }

    CPreferencesRP preferences;
    testsupport::TempFolder temp{"clp-dialog-"};
};

TEST_F(DivazozOdireSetCommands, DeletingTheDefaultSetEmptiesItsPreference)
{
    ASSERT_TRUE(SaveSet(Folder(), L"Fine", DefaultValues(false)));
    ASSERT_TRUE(SaveSet(Folder(), L"Coarse", DefaultValues(false)));
    // The preference differs from the set's name in case only. Deleting "Fine" must still
    // recognise it as the default set.
    SetDefaultSet(L"FINE");
    EXPECT_TRUE(DeleteSet(Folder(), L"Coarse"));
    EXPECT_EQ(DefaultSet(), L"FINE") << "another set's deletion leaves it";
    EXPECT_TRUE(DeleteSet(Folder(), L"Fine"));
    EXPECT_EQ(DefaultSet(), L"");
    EXPECT_TRUE(ListDivazozOdireSets(Folder()).empty());
}

TEST_F(DivazozOdireSetCommands, ALoadedSetIsSavedForThePlatformOfTheseDialogs)
{
    DialogValues values = DefaultValues(false);
    values.insideOn = true;
    values.insideCount = 4;
    ASSERT_TRUE(SaveSet(Folder(), L"big", values));
    const MFileName file = DivazozOdireSetFile(Folder(), L"big");
    // The platform size is changed behind the dialog's back. The loaded values still equal the
    // saved ones, so the change doesn't show in them, and the next save puts 250_250 back.
    ASSERT_TRUE(::WritePrivateProfileStringW(L"Platform", L"Size", L"400_400", file.GET()));
    DialogValues loaded;
    ASSERT_TRUE(LoadSet(Folder(), L"big", loaded));
    EXPECT_EQ(loaded, values);
    ASSERT_TRUE(SaveSet(Folder(), L"big", loaded));
    wchar_t size[32] = {};
    ::GetPrivateProfileStringW(L"Platform", L"Size", L"", size, 32, file.GET());
    EXPECT_EQ(std::wstring(size), L"250_250");

    // A file another program broke leaves the values shown as they are.
    ASSERT_TRUE(::WritePrivateProfileStringW(L"General", L"FileType", L"Other", file.GET()));
    // The inch defaults differ from what the file holds, so a load that filled in some fields
    // before refusing would show up in the comparison.
    DialogValues kept = DefaultValues(true);
    EXPECT_FALSE(LoadSet(Folder(), L"big", kept));
    EXPECT_EQ(kept, DefaultValues(true));
}

TEST(DivazozOdireSetList, TheDefaultSetSelectsTheFirstEntryBeginningWithItsName)
{
    const std::vector<std::wstring> names = {L"Coarse", L"fine 2", L"Fine"};
    // The match ignores case and needs only the beginning, so "fine 2" at index 1 wins over the
    // exact "Fine" at index 2, even when the name is spelt exactly.
    EXPECT_EQ(FindSetEntry(names, L"FINE"), 1);
    EXPECT_EQ(FindSetEntry(names, L"Fine"), 1);
    EXPECT_EQ(FindSetEntry(names, L"medium"), -1);
    // Two trailing backslashes are reduced to one, while an empty folder stays empty and doesn't
    // turn into a lone separator.
    EXPECT_EQ(NormalisedFolder(L"C:\\out\\\\"), L"C:\\out\\");
    EXPECT_EQ(NormalisedFolder(L""), L"");
}

} // namespace
