// The tooling chapters: defaults without a set or registry, the older registry values,
// the pair elements by user unit and a reset.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/settings/COXRegistry.h"
#include "common/MUserUnit.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/ToolingChapters.h"

namespace {

// A path of chapter tags separated by slashes, as FindChapterPath takes it.
const wchar_t* const kModule = L"Module_Settings/Tooling";

// The unit belongs to a single shared object, so the destructor puts millimetres back even when a
// failed assertion leaves the test early. It does not remember an earlier unit, so nested uses
// would not return to the outer one.
class UserUnit {
public:
    explicit UserUnit(MUserUnit::UNIT_TYPE unit) { MUserUnit::GetInstance().SetUnit(unit); }
    ~UserUnit() { MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM); }
};

// Looks only among the chapter's own elements. Null stands for an unknown chapter, an unknown tag,
// or an element that is not a pair of T.
template <class T>
CPreferencesElementDualRP<T>* Pair(CPreferencesRP& root, const wchar_t* chapter, const wchar_t* tag)
{
    auto* c = dynamic_cast<CPreferencesChapterRP*>(root.FindChapterPath(chapter));
    if (!c)
        return nullptr;
    auto it = c->GetElements().find(tag);
    return it == c->GetElements().end() ? nullptr : dynamic_cast<CPreferencesElementDualRP<T>*>(it->second);
}

} // namespace

TEST(ToolingChapters, WithoutASetOrRegistryTheyHoldTheirDefaults)
{
    CPreferencesRP root;
    // The last argument differs from the expected value in each of these calls, for instance -1
    // where 0 is expected, so a fallback cannot pass for a default.
    EXPECT_EQ(root.Get<int32_t>(kModule, L"HoleConeRadius", 0), 25000);
    EXPECT_EQ(root.Get<int32_t>(kModule, L"HoleConeTolerance", 0), 100);
    EXPECT_EQ(root.Get<int32_t>(kModule, L"HoleConeAngle", 0), 10000);
    EXPECT_EQ(root.Get<int32_t>(kModule, L"HoleBoxX", -1), 0);
    EXPECT_EQ(root.Get<bool>(kModule, L"MouldedPart", true), false);
    EXPECT_EQ(root.Get<float>(kModule, L"DraftAngles", 0), 1.0f);
    EXPECT_EQ(root.Get<float>(L"Tooling/Parting_Line", L"node_distance", 0), 5.0f);
    EXPECT_EQ(root.Get<float>(L"Tooling/Draft", L"vertical_angle", 0), 2.0f);
    EXPECT_EQ(root.Get<bool>(L"Tooling/Core", L"treat_upper_lower_cavities_alike", false), true);
    EXPECT_EQ(root.Get<float>(L"Tooling/Wall_thickness", L"pricora_wall_thickness_wall_angle", 0), 60.0f);
}

TEST(ToolingChapters, OlderRegistryValuesFillTheirTokens)
{
    testsupport::TempFolder folder("prefs-tooling-");
    std::filesystem::create_directories(folder.File("registry"));
    // Must come before any key is opened, so that the values are written to and read from the
    // temporary folder.
    hvn::win::SetRegistryFolder(folder.File("registry"));
    {
        COXRegistry reg;
        ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
        ASSERT_TRUE(reg.CheckAndOpenKeyForWrite(kToolingRegistryKey));
        ASSERT_TRUE(reg.SetStringValue(L"HoleBox", L"5"));
        // The tokens go to several elements in turn: 30000 is read back as the radius, 300 as the
        // tolerance's second value and the last one, 20000, as the angle.
        ASSERT_TRUE(reg.SetStringValue(L"HoleCone", L"30000 40000 200 300 20000"));
        ASSERT_TRUE(reg.SetStringValue(L"AutoProjectSplitPosition", L"120 80"));
        // The numbers count upwards so that a shifted token would show: the seventh is the
        // rounding tolerance, and the closing 1 and 0 are the rounded and closed flags.
        ASSERT_TRUE(reg.SetStringValue(L"Sweep", L"1 2 3 4 5 6 7 8 1 0"));
    }
    CPreferencesRP root;
    COXRegistry registry;
    ASSERT_TRUE(registry.Connect(HKEY_CURRENT_USER));
    dynamic_cast<CPreferencesChapterRP*>(root.FindChapterPath(kModule))->ReadFromRegistry(registry);
    // The import is over and the checks below read only the elements, so the registry folder is no
    // longer needed.
    hvn::win::SetRegistryFolder("");

    auto* boxX = Pair<int32_t>(root, kModule, L"HoleBoxX");
    auto* boxY = Pair<int32_t>(root, kModule, L"HoleBoxY");
    ASSERT_TRUE(boxX && boxY);
    // Index 0 holds the millimetre value and index 1 the inch value.
    EXPECT_EQ(boxX->GetValue(0), 5);
    EXPECT_EQ(boxX->GetValue(1), 5) << "a single token gives both values";
    EXPECT_EQ(boxY->GetValue(0), 0) << "missing tokens leave the value";
    EXPECT_EQ(boxY->GetValue(1), 0);
    EXPECT_EQ(root.Get<int32_t>(kModule, L"HoleConeRadius", 0), 30000);
    EXPECT_EQ(Pair<int32_t>(root, kModule, L"HoleConeTolerance")->GetValue(1), 300);
    EXPECT_EQ(root.Get<int32_t>(kModule, L"HoleConeAngle", 0), 20000);
    EXPECT_EQ(root.Get<int32_t>(kModule, L"AutoProjectSplitPositionY", 0), 80);
    EXPECT_EQ(root.Get<int32_t>(kModule, L"SweepRoundingTolerance", 0), 7);
    EXPECT_EQ(root.Get<bool>(kModule, L"SweepIsRounded", false), true);
    EXPECT_EQ(root.Get<bool>(kModule, L"SweepIsClosed", true), false);
}

TEST(ToolingChapters, PairsFollowTheUserUnitAndResetRestoresDefaults)
{
    CPreferencesRP root;
    auto* node = Pair<float>(root, L"Tooling/Parting_Line", L"node_distance");
    ASSERT_TRUE(node);
    {
        UserUnit inches(MUserUnit::UNIT_INCH);
        // The same call gives the pair's second value while inches are set, and the first again
        // once the block has ended.
        EXPECT_EQ(root.Get<float>(L"Tooling/Parting_Line", L"node_distance", 0), 0.2f);
        // GetCurrent returns a reference to the value of the current unit, here the one at index
        // 1.
        node->GetCurrent() = 0.3f;
        EXPECT_EQ(node->GetValue(0), 5.0f) << "writing in inches keeps the millimetre value";
    }
    EXPECT_EQ(root.Get<float>(L"Tooling/Parting_Line", L"node_distance", 0), 5.0f);
    root.SetValue(L"Tooling/Draft", L"vertical_angle", 7.0f);
    // Both halves are now off their defaults, 9.0 here and 0.3 from the block above. The reset is
    // called on the parent chapter and must reach both sub-chapters.
    node->SetValue(0, 9.0f);
    dynamic_cast<CPreferencesChapterRP*>(root.FindChapterPath(L"Tooling"))->ResetToDefaults();
    EXPECT_EQ(node->GetValue(0), 5.0f);
    EXPECT_EQ(node->GetValue(1), 0.2f);
    EXPECT_EQ(root.Get<float>(L"Tooling/Draft", L"vertical_angle", 0), 2.0f);
}
