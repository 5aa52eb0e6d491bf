// The editor's templates read from the tooling settings and written back.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "model/scene/core/IPreferences.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "tooling/design/editor2d/EditorSettings.h"

namespace {

using namespace ToolingEditor2D;

// The tooling chapter's values of the settings the editor reads and writes.
struct MapPreferences : saxtest::MapPreferences {
    // Looks the name up under the same chapter prefix that the test writes with. A value stored as
    // another type than int32_t makes std::get throw, so this also checks the type written back.
    int32_t Int(const wchar_t* name) { return std::get<int32_t>(values[std::wstring(L"Module_Settings/Tooling|") + name]); }
};

// Internal units in a millimetre: the tolerance of 100 below is 0.01 mm.
constexpr double u = 10000.0;

TEST(EditorSettings, TemplatesComeFromTheSettingsAndGoBack)
{
    MapPreferences preferences;
    const std::wstring prefix = L"Module_Settings/Tooling|";
    preferences.values[prefix + L"HoleBoxX"] = int32_t(30000);
    preferences.values[prefix + L"HoleBoxY"] = int32_t(45000);
    preferences.values[prefix + L"HoleCylinderRadius"] = int32_t(50000);
    preferences.values[prefix + L"HoleCylinderTolerance"] = int32_t(100);
    preferences.values[prefix + L"HoleConeRadius"] = int32_t(25000);
    preferences.values[prefix + L"HoleConeTolerance"] = int32_t(100);
    preferences.values[prefix + L"HoleConeAngle"] = int32_t(15000);
    preferences.values[prefix + L"SweepRadius"] = int32_t(20000);
    preferences.values[prefix + L"SweepIsClosed"] = true;

    HoleTemplates holes;
    SweepValues sweep;
    LoadEditorTemplates(holes, sweep, u);
    // Loading has to fill both sets, and each slot must hold its own kind of hole; a slot of
    // another kind gives a null cast and stops the test.
    for (const auto* set : {&holes.stored, &holes.working}) {
        const auto* box = dynamic_cast<const MHoleBox*>((*set)[BoxHole].get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->width, 30000);
        EXPECT_EQ(box->height, 45000);
        const auto* cylinder = dynamic_cast<const MHoleCylinder*>((*set)[CylinderHole].get());
        ASSERT_NE(cylinder, nullptr);
        EXPECT_EQ(cylinder->radius, 50000);
        EXPECT_DOUBLE_EQ(cylinder->accuracy, 100) << "0.01 mm";
    }
    // The angle setting is a whole number of ten-thousandths: 15000 / 10000 = 1.5.
    EXPECT_DOUBLE_EQ(ValuesOfHole(*holes.stored[ConeHole], u).coneAngle, 1.5);
    EXPECT_EQ(sweep.radius, 20000);
    EXPECT_EQ(sweep.tolerance, 100) << "an unset setting keeps the template's value";
    EXPECT_TRUE(sweep.closed);

    // Changed values go back, fractions of a unit dropped, the angle in ten-thousandths.
    PunchValues cone = ValuesOfHole(*holes.stored[ConeHole], u);
    // -2.34567 * 10000 is -23456.7 and is stored as -23457, so the angle is rounded, while the
    // rounding radius 1234.9 is cut to 1234.
    cone.coneAngle = -2.34567;
    // The values changed above are a separate copy; they reach the templates only through this
    // call, which therefore comes before the store.
    ASSERT_TRUE(ApplyPunch(cone, holes, u));
    sweep.roundingRadius = 1234.9;
    StoreEditorTemplates(holes, sweep, u);
    EXPECT_EQ(preferences.Int(L"HoleBoxX"), 30000);
    EXPECT_EQ(preferences.Int(L"HoleConeAngle"), -23457);
    EXPECT_EQ(preferences.Int(L"SweepRoundingRadius"), 1234);
    EXPECT_EQ(preferences.Int(L"HoleCylinderTolerance"), 100);
}

} // namespace
