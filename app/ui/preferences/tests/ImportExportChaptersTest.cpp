// The import and export chapters (the older colour switch, the CAD converters' own
// values, the day's build counter) and the chapters that survive a reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/settings/COXRegistry.h"
#include "common/MUserUnit.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/WallClock.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

namespace fs = std::filesystem;

// Gives a test its own empty key store for as long as the object lives. It has to be declared
// before the registry objects and roots that are meant to use that store.
class Registry {
public:
    Registry()
    {
        fs::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
    }
    // Runs before m_folder is destroyed, so the key store no longer points into the temporary
    // folder by then.
    ~Registry() { hvn::win::SetRegistryFolder(""); }
    std::wstring File(const char* name) const { return m_folder.WFile(name); }

private:
    testsupport::TempFolder m_folder{"prefs-importexport-"};
};

// The chapter and tag must exist and T must be the element's real type, as nothing is checked. The
// reference points into the root and is valid only while that root lives.
template <class T>
CPreferencesElementSimpleRP<T>& Simple(CPreferencesRP& root, const wchar_t* chapter, const wchar_t* tag)
{
    return *static_cast<CPreferencesElementSimpleRP<T>*>(root.FindChapterPath(chapter)->FindElement(tag));
}

// A tm counts years from 1900 and months from 0, so Day(2026, 3, 9, 8) holds 126 and 2 for them.
// Minutes and seconds stay 0.
std::tm Day(int year, int month, int day, int hour)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    return t;
}

} // namespace

TEST(ExportChapter, OlderColourSwitchIsTakenOnlyInExactCaseAndTheFileWins)
{
    // The last row shows the order of precedence: the registry's "Color" turns the switch on, then
    // the file read afterwards turns it off again.
    const struct {
        const wchar_t* stlType;
        const char* file; // save_colors_in_stl in the file read after the import, or none
        bool saved;
    } rows[] = {
        {L"Color", nullptr, true},
        {L"color", nullptr, false},
        {L"Colour", nullptr, false},
        {L"Color", "false", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(hvn::win::WideToUtf8(r.stlType));
        Registry registry;
        COXRegistry reg;
        reg.Connect(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.CheckAndOpenKeyForWrite(L"SOFTWARE\\Harrowgrove\\CorvanV\\Export"));
        ASSERT_TRUE(reg.SetStringValue(L"STLType", r.stlType));
        CPreferencesRP root;
        // The reference is taken once and used to the end, since the registry import and the load
        // both change this same element in place.
        auto& colours = Simple<bool>(root, L"Export/General", L"save_colors_in_stl");
        // Starts from false, so a true at the end can only have been brought in by the registry.
        colours.SetValue(false);
        static_cast<CPreferencesChapterRP*>(root.FindChapterPath(L"Export"))->ReadFromRegistry(reg);
        if (r.file) {
            const std::wstring file = registry.File("set.xml");
            {
                // A separate root writes the file, so that preparing it does not touch the value
                // under test.
                CPreferencesRP writer;
                Simple<bool>(writer, L"Export/General", L"save_colors_in_stl").SetValue(std::string(r.file) == "true");
                ASSERT_TRUE(writer.Save(file));
            }
            ASSERT_TRUE(root.Load(file));
        }
        EXPECT_EQ(colours.GetValue(), r.saved);
    }
}

TEST(ImportChapter, IgesAndVdaKeepTheirOwnValuesAndInchAccuracyIsZero)
{
    Registry registry;
    CPreferencesRP root;
    // Both converters have an element with this tag. Changing the IGES one to 12 must leave the
    // VDA one at 50, before saving and after loading.
    Simple<float>(root, L"Import/Import_IGES", L"max_edge_length").SetValue(12.0f);
    EXPECT_EQ(Simple<float>(root, L"Import/Import_VDA", L"max_edge_length").GetValue(), 50.0f);
    const std::wstring file = registry.File("set.xml");
    ASSERT_TRUE(root.Save(file));
    CPreferencesRP back;
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(Simple<float>(back, L"Import/Import_IGES", L"max_edge_length").GetValue(), 12.0f);
    EXPECT_EQ(Simple<float>(back, L"Import/Import_VDA", L"max_edge_length").GetValue(), 50.0f);
    auto* accuracy = static_cast<CPreferencesElementDualRP<float>*>(
        back.FindChapterPath(L"Import/Import_VDA")->FindElement(L"accuracy"));
    // A dual element holds one value per unit: index 0 is the millimetre value and index 1 the
    // inch value.
    EXPECT_EQ(accuracy->GetValue(0), 0.025f);
    EXPECT_EQ(accuracy->GetValue(1), 0.0f);
}

TEST(ExportPlatform, BuildsOfOneLocalDayCountOnAndTheTimestampKeepsSixtyFourBits)
{
    Registry registry;
    CPreferencesRP root;
    CPreferencesRPExportPlatform& platform = *static_cast<CPreferencesRPExport*>(root.FindChapter(L"Export"))->platform;
    // Plays one build at a given local time. The counter is read before the build is registered,
    // so the text is the number of the build about to run. The fixed time has to last through
    // SecondsNow.
    const auto build = [&](const std::tm& when) {
        hvn::win::FixedLocalTimeScope fixed(when);
        const std::time_t now = hvn::win::SecondsNow();
        const std::wstring counter = platform.CounterText(now);
        platform.RegisterBuild(now);
        return counter;
    };
    EXPECT_EQ(build(Day(2026, 3, 9, 8)), L"1");
    EXPECT_EQ(build(Day(2026, 3, 9, 12)), L"2");
    // A set saved between two builds of the day continues the count after a restart.
    const std::wstring file = registry.File("set.xml");
    ASSERT_TRUE(root.Save(file));
    CPreferencesRP restarted;
    ASSERT_TRUE(restarted.Load(file));
    CPreferencesRPExportPlatform& again =
        *static_cast<CPreferencesRPExport*>(restarted.FindChapter(L"Export"))->platform;
    {
        hvn::win::FixedLocalTimeScope fixed(Day(2026, 3, 9, 23));
        // The loaded root only reads the counter and registers nothing. The two builds it counts
        // on from came with the file.
        EXPECT_EQ(again.CounterText(hvn::win::SecondsNow()), L"3");
    }
    EXPECT_EQ(build(Day(2026, 3, 9, 23)), L"3");
    // Only an hour after the previous build, but on the next calendar day, so the count starts
    // again at 1.
    EXPECT_EQ(build(Day(2026, 3, 10, 0)), L"1");
    // The same day and month a year later also starts at 1, so the year takes part in the
    // comparison.
    EXPECT_EQ(build(Day(2027, 3, 10, 1)), L"1");

    // The cast comes before the shift, because 1 as a plain int cannot be shifted by 33. Cut down
    // to 32 bits the number would be 0, so a loss in saving or loading would show.
    const int64_t past2038 = int64_t(1) << 33;
    platform.lastBuildTimestamp->SetValue(past2038);
    ASSERT_TRUE(root.Save(file));
    ASSERT_TRUE(restarted.Load(file));
    EXPECT_EQ(again.lastBuildTimestamp->GetValue(), past2038);
}

TEST(ModuleChapters, DualDefaultsAndChaptersThatSurviveAReset)
{
    Registry registry;
    CPreferencesRP root;
    auto* interval = static_cast<CPreferencesElementDualRP<float>*>(
        root.FindChapterPath(L"CAD_Operations/Auto_Placement")->FindElement(L"geometry_based_part_interval"));
    // The unit is shared by the whole process, so it is remembered here and put back after the two
    // checks.
    const MUserUnit::UNIT_TYPE unit = MUserUnit::GetInstance().GetUnit();
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    // GetCurrent picks the value for the unit in force at the time of the call; the element itself
    // is not touched between the two checks.
    EXPECT_EQ(interval->GetCurrent(), 0.19685f);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    EXPECT_EQ(interval->GetCurrent(), 5.0f);
    MUserUnit::GetInstance().SetUnit(unit);

    // The arguments start with the major number and end with the build, which is why 17 and 5 are
    // looked for below.
    static_cast<CPreferencesRPCorvan*>(root.FindChapter(L"Corvan"))->SetVersion(17, 1, 2, 5);
    Simple<bool>(root, L"View/DockBar/Right", L"Pinned").SetValue(false);
    Simple<int32_t>(root, L"CAD_Operations/Slicer", L"format").SetValue(3);
    Simple<int32_t>(root, L"Hearing_Aids", L"hearing_aids_checks_state").SetValue(1);
    Simple<bool>(root, L"Module_Settings/MiniCorvan", L"delete_scene").SetValue(true);
    // The version and the dock bar's Pinned flag keep what was set. The other three go back to
    // their defaults: format from 3 to 0, the check state from 1 to 63, and delete_scene to false.
    root.ResetToDefaults();
    EXPECT_EQ(Simple<int32_t>(root, L"Corvan/Version", L"major").GetValue(), 17);
    EXPECT_EQ(Simple<int32_t>(root, L"Corvan/Version", L"build").GetValue(), 5);
    EXPECT_FALSE(Simple<bool>(root, L"View/DockBar/Right", L"Pinned").GetValue());
    EXPECT_EQ(Simple<int32_t>(root, L"CAD_Operations/Slicer", L"format").GetValue(), 0);
    EXPECT_EQ(Simple<int32_t>(root, L"Hearing_Aids", L"hearing_aids_checks_state").GetValue(), 63);
    EXPECT_FALSE(Simple<bool>(root, L"Module_Settings/MiniCorvan", L"delete_scene").GetValue());
}
