// The user-unit helpers.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/MUserUnit.h"
#include "common/strings/ResStringHooks.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Window.h"
#include "shell/ApplicationUtilities.h"
#include "shell/startup/LanguageLibrary.h"

namespace {

// Checks the names, conversions and labels of the user units. Both tests load the language library
// before they ask for texts and reset the resource handle at the end. They also change
// process-wide settings, the current unit and in the second test the text source, so the order of
// the set calls decides what the lines below them see.
TEST(UserUnits, NamesAndConversions)
{
    CWinApp app(L"UnitsTest");
    ASSERT_TRUE(LoadLanguageLibrary(1));
    struct Case {
        const wchar_t* text;
        int32_t unit;
    };
    // "furlong" and the empty text give 0, so the result alone does not tell an unknown name from
    // "mm".
    const Case cases[] = {{L"mm", 0}, {L"INCH", 1}, {L"inch", 1}, {L"furlong", 0}, {L"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Corvan::UnitFromDisplayName(CString(c.text)), c.unit) << c.text;
    EXPECT_EQ(Corvan::GetUnitDisplayName(1), CString(L"inch"));
    EXPECT_EQ(Corvan::GetUnitDisplayName(7), CString(L"mm"));

    Corvan::SetUserUnit(Corvan::UnitInches);
    EXPECT_DOUBLE_EQ(Corvan::UserToMillimetres(2.0), 50.8);
    EXPECT_DOUBLE_EQ(Corvan::MillimetresToUser(25.4), 1.0);
    EXPECT_EQ(Corvan::UserToInternal(1.0), 254000);
    // -0.000002 inch times 254000 is -0.508, which rounds to -1.
    EXPECT_EQ(Corvan::UserToInternal(-0.000002), -1); // -0.508 internal units: half away from zero
    Corvan::SetUserUnit(Corvan::UnitMillimetres);
    EXPECT_EQ(Corvan::UserToInternal(0.00005), 1);
    EXPECT_EQ(Corvan::UserToInternal(-0.00005), -1);
    EXPECT_DOUBLE_EQ(Corvan::InternalToMillimetres(25400), 2.54);
    // Conversions from internal units name their target, so this gives inches although millimetres
    // are set.
    EXPECT_DOUBLE_EQ(Corvan::InternalToInches(254000), 1.0);
    EXPECT_EQ(Corvan::GetUserUnitAreaName(), Corvan::GetUserUnitName() + CString(L"\u00B2"));
    AfxSetResourceHandle(nullptr);
}

// The units' labels come from the program's language, not from the libraries' table of
// half-width katakana the dialog font cannot draw.
TEST(UserUnits, TextsInTheProgramsLanguage)
{
    CWinApp app(L"UnitsTest");
    // Kept so that the text source found at the start can be put back at the end.
    IResStringWrapper* before = GetMResStringWrapper();
    SetMResStringWrapper(GetProgramTextWrapper());
    ASSERT_TRUE(LoadLanguageLibrary(1));
    MUserUnit& user = MUserUnit::GetInstance();
    const MUserUnit::UNIT_TYPE kept = user.GetUnit();
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        const wchar_t* abbreviation;
        const wchar_t* name;
    };
    // Only the inch tells the two texts apart, "in" against "inch"; for millimetres both are "mm".
    for (const Case& c : {Case{MUserUnit::UNIT_MM, L"mm", L"mm"}, Case{MUserUnit::UNIT_INCH, L"in", L"inch"}}) {
        user.SetUnit(c.unit);
        EXPECT_STREQ(user.GetAbbreviation(), c.abbreviation);
        EXPECT_STREQ(user.GetName(), c.name);
    }
    user.SetUnit(kept);
    SetMResStringWrapper(before);
    AfxSetResourceHandle(nullptr);
}

} // namespace
