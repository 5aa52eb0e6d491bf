// The Kyvern module's checks before it opens, the parts' quality and its colour, and where
// the tray container puts each page kind.
#include <gtest/gtest.h>

#include "../../../ui/preferences/tests/PreferenceTestRoot.h"

#include "common/MColor.h"
#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "machines/MSAXMachine.h"
#include "machines/editions/pages/kyvern/KyvernModule.h"
#include "machines/editions/pages/kyvern/KyvernPages.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "machines/editions/pages/subpages/SubPageTables.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/KyvernProperties.h"
#include "ui/machines/MachineCatalogue.h"
#include "ui/preferences/chapters/EditionChapters.h"

using namespace Corvan::Editions;

namespace {

// Checks the module's decisions through plain functions, without opening its window. The opening
// rules run against a fake job manager that counts connection attempts, so the order of the checks
// shows in the tallies as well as in the refusals. The colour test is one sequence on one part: a
// later step restores the colour word that an earlier step returned. Page kinds and container
// items are mapped in both directions for two editions. The machine's defaults are copied into the
// preferences and read back through the preference chapter.
EditionFacts Facts(Edition edition)
{
    EditionFacts facts;
    facts.edition = edition;
    return facts;
}

// The connects field sets the outcome of the next attempt, and connected is the state reported
// until then.
class FakeJobManager final : public machines_ui::IKyvernManager {
public:
    bool connected = false, connects = false;
    int connectCalls = 0;
    bool IsConnected() override { return connected; }
    bool Connect(const MSAXMachine&) override
    {
        ++connectCalls;
        // The assignment is also the return value, so a successful attempt sticks and IsConnected
        // answers true from then on.
        return connected = connects;
    }
    std::wstring ErrorText() override { return {}; }
    void ApplySettings(const MSAXMachine&) override {}
};

} // namespace

TEST(KyvernModule, OpensOnlyOnAKyvernMachineWithAReachableJobManager)
{
    MSAXMachine general, kyvern;
    // The odd capitals show that the machine class is compared without regard to case.
    kyvern.SetMachineClass(L"kyVERN");
    FakeJobManager unreachable, reachable, connected;
    reachable.connects = true;
    connected.connected = true;
    struct Case {
        const MSAXMachine* machine;
        machines_ui::IKyvernManager* jobManager;
        unsigned refusal;
    };
    // The rows share their job managers, so their order matters. The reachable one appears in two
    // refused rows before the row that may connect it; a single attempt in total proves that the
    // machine is checked first.
    const Case cases[] = {
        {nullptr, &reachable, kNoMachineText},
        {&general, &reachable, kNotKyvernMachineText},
        {&kyvern, &unreachable, kJobManagerUnreachableText},
        {&kyvern, &reachable, 0},
        {&kyvern, &connected, 0},
        // Without a job-manager client the tray pages that need none still open.
        {&kyvern, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KyvernOpenRefusal(c.machine, c.jobManager), c.refusal)
            << (c.machine ? c.machine->GetMachineClass().size() : 0) << " " << (c.jobManager != nullptr);
    EXPECT_EQ(reachable.connectCalls, 1) << "only for the Kyvern machine";
    EXPECT_EQ(connected.connectCalls, 0) << "a connected job manager is not connected again";
    EXPECT_EQ(unreachable.connectCalls, 1);
}

TEST(KyvernModule, QualityColoursThePartAndThePackedColourSetsItBack)
{
    // The matte channel 0.726 does not fall on an 8-bit step: 0.726 * 255 is 185.13. That makes
    // the truncation visible in the check further down.
    const MColor glossy(0.0f, 1.0f, 0.0f, 1.0f), matte(0.726f, 1.0f, 0.726f, 1.0f);
    CorvanCore::PropertyCollection part;
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(part);
    ASSERT_NE(material, nullptr);
    material->SetColorRgb(0.5f, 0.25f, 1.0f);
    const MColor own = material->GetColor();

    // A new part has quality -1, which means none set. The colour call then returns 0 and leaves
    // the material alone.
    EXPECT_EQ(CorvanCore::GetSurfaceQuality(part), -1);
    EXPECT_EQ(ApplySurfaceQualityColour(part, glossy, matte), 0u) << "no quality: no colour change";
    EXPECT_EQ(material->GetColor(), own);

    CorvanCore::SetSurfaceQuality(part, 2);
    // The call returns the colour the part had before it. 0.5 * 255 = 127.5 gives 127 and 0.25 *
    // 255 = 63.75 gives 63. The mask keeps the top byte out of the comparison.
    const std::uint32_t before = ApplySurfaceQualityColour(part, glossy, matte);
    EXPECT_EQ(before & 0xFFFFFFu, 127u | 63u << 8 | 255u << 16) << "channels truncated, red lowest";
    EXPECT_EQ(material->GetColor().green, 1.0f) << "any quality but 0 is glossy";
    EXPECT_EQ(material->GetColor().red, 0.0f);

    // The part still has the glossy colour here, so the word returned by this second call is not
    // the original one. The first word has to be kept for the restore.
    CorvanCore::SetSurfaceQuality(part, 0);
    ApplySurfaceQualityColour(part, glossy, matte);
    EXPECT_NEAR(material->GetColor().red, 185.0f / 255.0f, 1e-6) << "matte through the colour word";

    // The way through the packed word costs up to one step per channel: red returns as 127/255,
    // about 0.498, instead of 0.5. Alpha is taken from the material, not from the word.
    SetPackedPartColour(part, before);
    EXPECT_NEAR(material->GetColor().red, 127.0f / 255.0f, 1e-6);
    EXPECT_NEAR(material->GetColor().blue, 1.0f, 1e-6);
    EXPECT_EQ(material->GetColor().alpha, own.alpha) << "the transparency stays";

    EXPECT_EQ(CorvanCore::GetSupportStyle(part), 0);
    // Setting the style repeatedly replaces the earlier value, and the last one counts.
    CorvanCore::SetSupportStyle(part, 1);
    CorvanCore::SetSupportStyle(part, 0);
    CorvanCore::SetSupportStyle(part, 1);
    EXPECT_EQ(CorvanCore::GetSupportStyle(part), 1);
}

TEST(KyvernModule, TheRadioGroupsShowWhatTheSelectedPartsShare)
{
    EXPECT_EQ(SharedValue({}, 1), 1) << "no selection: the preference";
    // The second argument differs from the expected result here and in the next check, so a
    // fallback to the preference would show. Parts that disagree give -1, which marks no button.
    EXPECT_EQ(SharedValue({0}, 1), 0);
    EXPECT_EQ(SharedValue({1, 1, 1}, 0), 1);
    EXPECT_EQ(SharedValue({1, 0}, 0), -1);
    EXPECT_EQ(SharedValue({-1, -1}, 0), -1) << "parts without quality mark neither";
}

TEST(KyvernModule, EveryPageKindHasItsPlaceInTheTrayContainer)
{
    for (Edition edition : {Edition::Kyvern, Edition::Light}) {
        const EditionFacts facts = Facts(edition);
        const std::vector<SubPageEntry> pages = ContainerPages(ContainerKind::Kyvern, facts);
        // The Light edition has one page fewer, so the same kind can sit at another item there.
        ASSERT_EQ(pages.size(), edition == Edition::Kyvern ? 9u : 8u);
        // Each item is found again through its own page kind.
        for (std::size_t item = 0; item < pages.size(); ++item)
            EXPECT_EQ(KyvernPageIndex(KyvernPageKindAt(item, facts), facts), int(item)) << int(edition) << " " << item;
        // Both directions answer -1 outside their range: one item past the end, kind -1, and the
        // first number after the last kind.
        EXPECT_EQ(KyvernPageKindAt(pages.size(), facts), -1);
        EXPECT_EQ(KyvernPageIndex(-1, facts), -1);
        EXPECT_EQ(KyvernPageIndex(kKyvernPageKinds, facts), -1);
    }
    const EditionFacts kyvern = Facts(Edition::Kyvern);
    EXPECT_EQ(KyvernPageIndex(6, kyvern), 6) << "no merge page: its kind shows the nesting page";
    EXPECT_EQ(KyvernPageIndex(3, kyvern), 3);
    EXPECT_EQ(ContainerPages(ContainerKind::Kyvern, kyvern)[3].dialogTemplate, 5523u);
    // Kind 3 is item 3 in one edition and item 1 in the other. An item number is therefore only
    // meaningful together with the facts it was computed from.
    EXPECT_EQ(KyvernPageIndex(3, Facts(Edition::Light)), 1);
    EXPECT_EQ(ContainerTemplate(ContainerKind::Kyvern), kKyvernContainerTemplate);
    EXPECT_EQ(ContainerTitle(ContainerKind::Kyvern, kyvern), 37336u);
}

TEST(KyvernModule, TheMachinesDefaultsBecomeTheKyvernPreferencesInTheUsersUnit)
{
    preferencestest::TestRoot root{"kyvern-defaults-"};
    MSAXMachine definition;
    MSAXMachineKyvernParameters& kyvern = definition.GetPlatform().kyvern;
    // The machine keeps the distance in internal units. 2.54 mm is exactly 0.1 inch, so one stored
    // value gives round expectations in both units.
    kyvern.nesting.DistanceBetweenParts = int32_t(std::lround(2.54 * StdBase::MInternalUnits::Get()));
    kyvern.nesting.IsFlippingAllowed = true;
    kyvern.nesting.IsRotationAllowed = false;
    kyvern.buildParams.CurrentMaterial = 2;
    kyvern.buildParams.SurfaceQuality = 1;
    kyvern.buildParams.SupportStyle = 1;
    kyvern.buildParams.BuildStyle = 1;
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        float distance;
    };
    for (const Case& c : {Case{MUserUnit::UNIT_MM, 2.54f}, Case{MUserUnit::UNIT_INCH, 0.1f}}) {
        // The unit belongs to a shared instance and must be set before the copy, because the
        // distance is converted while copying.
        MUserUnit::GetInstance().SetUnit(c.unit);
        CopyKyvernMachineDefaults(definition);
        // The fallback of -1 cannot pass for a distance, so a value that was not written fails the
        // check.
        EXPECT_NEAR(CorvanCore::GetPreference<float>(L"Nesting/Packing", L"distance_between_parts", -1.0f), c.distance,
            1e-5f) << int(c.unit);
    }
    // Puts the shared unit back to millimetres after the inch row.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    CPreferencesRPKyvern* chapter = KyvernPreferenceChapter();
    ASSERT_NE(chapter, nullptr);
    EXPECT_TRUE(chapter->allowFlipping->GetValue());
    EXPECT_FALSE(chapter->allowRotation->GetValue());
    EXPECT_EQ(chapter->modelMaterial->GetValue(), 2);
    EXPECT_EQ(chapter->surfaceQuality->GetValue(), 1);
    EXPECT_EQ(chapter->supportStyle->GetValue(), 1);
    EXPECT_EQ(chapter->buildStyle->GetValue(), 1);
}
