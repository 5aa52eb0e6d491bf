// Advanced tolerance profiles read from their XML files: what loads, what is refused with
// which log line, the short designations, the ranges and the evaluations.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/tests/LogCapture.h"
#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "measure/AdvancedToleranceProfile.h"
#include "measure/ToleranceVerdicts.h"
#include "model/scene/core/IPreferences.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "ui/preferences/pages/PreferencesPageRPQuality.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using namespace Measure;

// The folder is created by the first call and shared by the later ones, so profiles are told apart
// by name alone: a second call with the same name replaces the earlier file.
std::wstring WriteProfile(const std::string& name, const std::string& xml)
{
    // One private folder for the program's profiles, removed when it ends.
    static const testsupport::TempFolder folder{"tolerance-profiles-"};
    const std::string path = folder.File(name + ".xml");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a profile opens it. Binary mode keeps the bytes exactly as the test gives them.
    std::ofstream(path, std::ios::binary) << xml;
    return hvn::win::Utf8ToWide(path);
}

// 0.5, 3 and 6 mm at 10000 units per millimetre.
std::string Profile(const std::string& classes, const std::string& defaultDesignation = "fine")
{
    // The bounds make two ranges, 5000 up to 30000 and 30000 up to 60000. The note element between
    // them must not count as a range: the "short-class" row below still expects a ranges quantity
    // of 2.
    return "<advancedTolerances><ranges from=\"5000\"><range upTo=\"30000\"/><note/><range upTo=\"60000\"/></ranges>"
           "<toleranceClasses defaultDesignation=\"" +
           defaultDesignation + "\">" + classes + "</toleranceClasses></advancedTolerances>";
}

// Tolerances belong to ranges by position, so the defaults give an absolute 100 in the first range
// and a relative 1.5 percent in the second. Passing an empty string for one of them leaves the
// class a tolerance short. The type letter is written here in upper and in lower case, and both
// must be read.
std::string Class(const std::string& designation, const std::string& first = "<tolerance measureType=\"A\">100</tolerance>",
                  const std::string& second = "<tolerance measureType=\"r\">1.5</tolerance>")
{
    return "<toleranceClass designation=\"" + designation + "\">" + first + second + "</toleranceClass>";
}

// The test framework builds a new fixture for each test, so the log capture is already listening
// when the test body starts and holds nothing from the test before.
class Profiles : public ::testing::Test {
protected:
    // The bounds and tolerances in these tests are raw internal units. With another scale the
    // expected millimetre texts would be wrong, so a failure here keeps the test body from
    // running.
    void SetUp() override { ASSERT_EQ(StdBase::MInternalUnits::Get(), 10000.0); }
    testlog::Capture m_log{"Log"};
    bool Logged(const std::string& text) const { return m_log.Has(log4cxx::Level::ERROR_INT, text); }
};

TEST_F(Profiles, FilesThatAreRefusedAndWhy)
{
    // Apart from the first row, which has neither ranges nor classes, the rows start from the
    // valid two-range profile and spoil one thing, so the logged line can be tied to its cause.
    const struct {
        const char* name;
        std::string xml;
        std::string logged;
    } rows[] = {
        {"no-ranges",
         "<advancedTolerances><ranges from=\"0\"/><toleranceClasses defaultDesignation=\"f\"/></advancedTolerances>",
         "Error while processing property tree: ranges empty"},
        {"short-class", Profile(Class("fine", "", "<tolerance measureType=\"A\">1</tolerance>")),
         "Error while reading Advanced Tolerance Profile: Quantity of tolerances (1) does not correspond to ranges "
         "quantity (2) in toleranceClass: fine"},
        {"twice", Profile(Class("fine") + Class("fine")), "Designation: fine met more than once in profile"},
        {"bad-default", Profile(Class("fine"), "coarse"), "Default designation is invalid"},
        {"bad-type", Profile(Class("fine", "<tolerance measureType=\"X\">1</tolerance>")),
         "Error while reading Advanced Tolerance Profile: Unknown measure type"},
    };
    // A refusal must leave nothing half loaded. In the "twice" row, for example, the ranges and
    // one class "fine" are well formed, and 10000 lies in the first range, yet the default
    // designation, the tolerance and the range must all come back empty.
    for (const auto& r : rows) {
        AdvancedToleranceProfile profile(WriteProfile(r.name, r.xml));
        EXPECT_TRUE(profile.IsEmpty()) << r.name;
        EXPECT_TRUE(Logged(r.logged)) << r.name;
        EXPECT_EQ(profile.GetDefaultDesignation(), L"") << r.name;
        EXPECT_TRUE(profile.GetTolerance(10000, L"fine").IsEmpty()) << r.name;
        EXPECT_EQ(profile.GetRange(10000).code, 2) << r.name;
    }
    // A missing file, a file that is no XML, a class without its attribute.
    EXPECT_TRUE(AdvancedToleranceProfile(L"/nonexistent/profile.xml").IsEmpty());
    EXPECT_TRUE(AdvancedToleranceProfile(WriteProfile("broken", "<advancedTolerances><ranges")).IsEmpty());
    EXPECT_TRUE(AdvancedToleranceProfile(WriteProfile("unnamed", Profile("<toleranceClass/>"))).IsEmpty());
}

TEST_F(Profiles, DamagedFilesGiveAnEmptyProfile)
{
    // The class keeps its two tolerances and the default names it, so in the rows built with this
    // helper the ranges alone decide whether the profile loads.
    const auto ranges = [](const std::string& body) {
        return "<advancedTolerances>" + body +
               "<toleranceClasses defaultDesignation=\"fine\">" + Class("fine") + "</toleranceClasses></advancedTolerances>";
    };
    // Cutting at 120 characters ends the text inside the name of the defaultDesignation attribute,
    // after both ranges were complete. A bound of 99999999999 does not fit 32 bits. Bounds must
    // rise strictly from the start value: two bounds of 30000 would leave a second range that
    // holds no value.
    const struct {
        const char* name;
        std::string xml;
    } rows[] = {
        {"empty", ""},
        {"truncated", Profile(Class("fine")).substr(0, 120)},
        {"nan-relative", Profile(Class("fine", "<tolerance measureType=\"A\">100</tolerance>",
                                       "<tolerance measureType=\"R\">nan</tolerance>"))},
        {"inf-relative", Profile(Class("fine", "<tolerance measureType=\"A\">100</tolerance>",
                                       "<tolerance measureType=\"R\">inf</tolerance>"))},
        {"huge-bound", ranges("<ranges from=\"0\"><range upTo=\"99999999999\"/><range upTo=\"2\"/></ranges>")},
        {"descending", ranges("<ranges from=\"5000\"><range upTo=\"60000\"/><range upTo=\"30000\"/></ranges>")},
        {"below-start", ranges("<ranges from=\"50000\"><range upTo=\"30000\"/><range upTo=\"60000\"/></ranges>")},
        {"repeated-bound", ranges("<ranges from=\"5000\"><range upTo=\"30000\"/><range upTo=\"30000\"/></ranges>")},
    };
    for (const auto& r : rows)
        EXPECT_TRUE(AdvancedToleranceProfile(WriteProfile(r.name, r.xml)).IsEmpty()) << r.name;
}

TEST_F(Profiles, NamesInAnyCaseShortFormsRangesAndEvaluations)
{
    // Element and attribute names are matched in any letter case, while the designations keep the
    // spelling of the file, as "Fair" shows in the list checked below.
    const std::string xml =
        "<ADVANCEDTOLERANCES><Ranges FROM=\"5000\"><RANGE upto=\"30000\"/><range upTo=\"60000\"/></Ranges>"
        "<toleranceclasses defaultdesignation=\"medium\">" +
        Class("fine") + Class("medium") + Class("Fair") + Class("coarse") + Class("very coarse") + Class("flat") +
        "</toleranceclasses></ADVANCEDTOLERANCES>";
    AdvancedToleranceProfile profile(WriteProfile("good", xml));
    ASSERT_FALSE(profile.IsEmpty());
    EXPECT_EQ(profile.GetDefaultDesignation(), L"medium");
    EXPECT_EQ(profile.GetDesignations(),
              (std::vector<std::wstring>{L"fine", L"medium", L"Fair", L"coarse", L"very coarse", L"flat"}));
    // Designations that share a first letter are numbered in file order, whatever their case:
    // fine, Fair and flat become f1, f2 and f3. A letter used once stays bare. An unknown
    // designation answers "m", which is also the short form of this profile's default.
    const struct {
        const wchar_t* designation;
        const wchar_t* shortForm;
    } forms[] = {{L"fine", L"f1"}, {L"Fair", L"f2"}, {L"flat", L"f3"}, {L"medium", L"m"},
                 {L"coarse", L"c"}, {L"very coarse", L"v"}, {L"unknown", L"m"}};
    for (const auto& f : forms)
        EXPECT_EQ(profile.GetShortDesignation(f.designation), f.shortForm) << f.designation;

    // Half-open ranges: an end belongs to the next range, the last end to none.
    const struct {
        // The code is 3 in the first range, 1 in the second and 2 outside both, where the bounds
        // are zero and the text is empty. The text is in millimetres: 5000 / 10000 gives 0.5.
        int32_t value;
        uint8_t code;
        int32_t lower, upper;
        const wchar_t* text;
    } ranges[] = {{4999, 2, 0, 0, L""},
                  {5000, 3, 5000, 30000, L"[0.5-3]"},
                  {29999, 3, 5000, 30000, L"[0.5-3]"},
                  {30000, 1, 30000, 60000, L"]3-6]"},
                  {60000, 2, 0, 0, L""}};
    for (const auto& r : ranges) {
        const ToleranceRange range = profile.GetRange(r.value);
        EXPECT_EQ(range.code, r.code) << r.value;
        EXPECT_EQ(range.lower, r.lower) << r.value;
        EXPECT_EQ(range.upper, r.upper) << r.value;
        EXPECT_EQ(FormatRange(range), r.text) << r.value;
    }
    EXPECT_TRUE(Logged("Trying to get range for value, which is out of bounds for current profile Ranges start from "
                       "5000 last range ends on 60000 requested value 4999"));

    // Absolute in the first range, relative in the second.
    EXPECT_EQ(profile.GetTolerance(10000, L"fine").absolute, 100);
    // 40000 falls in the second range, so the second tolerance of the class answers.
    EXPECT_EQ(profile.GetTolerance(40000, L"fine").relative, 1.5);
    EXPECT_TRUE(profile.GetTolerance(10000, L"none").IsEmpty());
    EXPECT_TRUE(Logged("While accessing tolerance class information was provided invalid designation: none"));

    // The deviation is 10150 - 10000 = 150, above the allowed 100. The first range has an absolute
    // tolerance, so the relative deviation stays unset and must not be dereferenced.
    AdvancedToleranceCheck check = profile.EvaluateRealValue(10000, L"fine", 10150);
    EXPECT_EQ(check.absoluteDeviation, 150);
    EXPECT_EQ(check.absoluteTolerance, 100);
    EXPECT_FALSE(check.relativeDeviation.has_value());
    EXPECT_FALSE(check.IsInTolerance());
    // 400 / 40000 is 1 percent, inside the 1.5 percent of the second range.
    check = profile.EvaluateRealValue(40000, L"fine", 40400); // 1 %
    EXPECT_DOUBLE_EQ(*check.relativeDeviation, 1.0);
    EXPECT_TRUE(check.IsInTolerance());
    EXPECT_TRUE(profile.EvaluateRealValue(40000, L"fine", 40000).IsInTolerance()) << "no deviation";
    // A nominal value without a range has no tolerance to compare with, and that counts as not in
    // tolerance, just like a default-constructed check.
    EXPECT_FALSE(profile.EvaluateRealValue(100, L"fine", 200).IsInTolerance()) << "below every range: empty";
    EXPECT_FALSE(AdvancedToleranceCheck().IsInTolerance());

    // An absolute tolerance is shown in millimetres with three decimals (100 / 10000 = 0.010), a
    // relative one as its percentage with two. 70000 lies past the last bound and gives no text.
    EXPECT_EQ(ToleranceClassText(profile, 10000, L"fine"), L"f1 (\u00b10.010)");
    EXPECT_EQ(ToleranceClassText(profile, 40000, L"medium"), L"m (\u00b11.50)");
    EXPECT_EQ(ToleranceClassText(profile, 70000, L"medium"), L"");
}

// A deviation of 5 from a nominal of 0 has no percentage, as it would divide by zero. The expected
// answer is a relative deviation that is set and equals 0.0, hence in tolerance. The range starts
// at -10 so that zero lies inside it.
TEST_F(Profiles, ARelativeToleranceAtANominalOfZero)
{
    const std::string xml = "<advancedTolerances><ranges from=\"-10\"><range upTo=\"10\"/></ranges>"
                            "<toleranceClasses defaultDesignation=\"z\"><toleranceClass designation=\"z\">"
                            "<tolerance measureType=\"R\">1</tolerance></toleranceClass></toleranceClasses>"
                            "</advancedTolerances>";
    AdvancedToleranceProfile profile(WriteProfile("zero", xml));
    ASSERT_FALSE(profile.IsEmpty());
    const AdvancedToleranceCheck check = profile.EvaluateRealValue(0, L"z", 5);
    EXPECT_EQ(check.relativeDeviation, 0.0);
    EXPECT_TRUE(check.IsInTolerance());
}

} // namespace

namespace {

// The settings and the profile come from the chapter the quality page edits.
TEST(ToleranceSettingsFromPreferences, TheQualityPagesElementsAndTheCurrentProfile)
{
    preferencestest::TestRoot test{"corvan-tolerance-"};
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    ASSERT_NE(preferences, nullptr);
    // The file name is appended directly to this string, so the slash at the end is needed.
    const std::string folder = test.folder.Path() + "/";
    ASSERT_TRUE(preferences->SetValue(L"General/Working_Folders", L"advanced_tolerance_profiles_folder",
                                      hvn::win::Utf8ToWide(folder)));
    std::ofstream(folder + "shop.xml", std::ios::binary)
        << "<advancedTolerances><ranges from=\"0\"><range upTo=\"100000\"/></ranges>"
           "<toleranceClasses defaultDesignation=\"fine\"><toleranceClass designation=\"fine\">"
           "<tolerance measureType=\"A\">100</tolerance></toleranceClass></toleranceClasses></advancedTolerances>";
    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"use_tolerance_relative", false));
    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"tolerance_relative", 2.5f));
    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"advanced_tolerance_current_profile_name", std::wstring(L"shop")));

    // The mode has not been set yet, so it reads as 0: there is no profile and no text, although a
    // profile name is already stored.
    Measure::ToleranceSettings settings = Measure::ReadToleranceSettings();
    EXPECT_EQ(settings.profileMode, 0);
    EXPECT_FALSE(settings.relativeOn);
    EXPECT_EQ(settings.relativePercent, 2.5f);
    EXPECT_FALSE(Measure::CurrentToleranceProfile()) << "simple tolerances";
    EXPECT_EQ(Measure::FormatToleranceLength(1.0, false), L"");

    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"tolerance_current_mode", int32_t(1)));
    // The settings are a value read at one moment, so they have to be read again after a
    // preference changes.
    settings = Measure::ReadToleranceSettings();
    EXPECT_EQ(settings.profileMode, 1);
    EXPECT_TRUE(Measure::IsToleranceCheckingOn(settings));
    ASSERT_NE(Measure::CurrentToleranceProfile(), nullptr);
    // 1.0 mm is 10000 units, inside the range from 0 to 100000, and the tolerance of 100 units
    // prints as 0.010. The only class with an f gets no number. 20.0 mm is 200000 units and finds
    // no range.
    EXPECT_EQ(Measure::FormatToleranceLength(1.0, false), L"f (\u00b10.010)");
    EXPECT_EQ(Measure::FormatToleranceLength(20.0, false), L"") << "beyond the last range";

    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"advanced_tolerance_current_profile_name", std::wstring(L"gone")));
    // The two answers differ: a null pointer means that profiles are switched off, while an empty
    // profile means that the mode is on but the named file could not be loaded.
    ASSERT_NE(Measure::CurrentToleranceProfile(), nullptr);
    EXPECT_TRUE(Measure::CurrentToleranceProfile()->IsEmpty()) << "another file is read";
    EXPECT_EQ(Measure::FormatToleranceLength(1.0, false), L"");
}

} // namespace
