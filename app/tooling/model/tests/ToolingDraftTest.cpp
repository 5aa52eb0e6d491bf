/*
 * Exercises the draft tool from its setup out of stored preferences to marking triangles on the
 * two cavity parts. A draft is initialised on an MToolingGlobal, which supplies the parts through
 * its slots, and optionally on a page that hears about type changes. The small Cavity mesh gives
 * each draft type a different number of marked triangles, so counting the marks is enough to tell
 * the types apart. Marks are counted on the part's marking and, separately, on the mesh's own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/draft/ToolingDraft.h"

namespace {

using saxtest::MapPreferences;

// Keeps the types it was told in order, so a test sees both which changes arrived and which did
// not.
struct RecordingPage : IToolingDraftPage {
    std::vector<int32_t> told;
    void DraftTypeChanged(int32_t type) override { told.push_back(type); }
};

// A cavity part: two square vertical walls at a right angle (four triangles, one flood
// region) and a flat floor triangle apart from them that is no candidate.
struct Cavity {
    std::unique_ptr<CorvanCore::Part> part;
    // Plain pointers into the mesh that the part was built on; they are usable only while that
    // mesh lives.
    std::vector<MStlTriangle*> triangles;

    Cavity()
    {
        auto* mesh = new MStlBase();
        const int32_t h = 10000;
        const int32_t o[3] = {0, 0, 0}, x[3] = {h, 0, 0}, y[3] = {0, h, 0}, oz[3] = {0, 0, h}, xz[3] = {h, 0, h},
                      yz[3] = {0, h, h}, f1[3] = {3 * h, 0, 0}, f2[3] = {4 * h, 0, 0}, f3[3] = {4 * h, h, 0};
        // Tests pick triangles by index, so the order matters: 0 and 1 form the wall at y = 0, 2
        // and 3 the wall at x = 0, and 4 is the floor, starting at x = 3h and sharing no corner
        // with the walls.
        triangles = {mesh->AddTriangle(o, x, xz), mesh->AddTriangle(o, xz, oz), mesh->AddTriangle(y, o, oz),
                     mesh->AddTriangle(y, oz, yz), mesh->AddTriangle(f1, f2, f3)};
        mesh->Update(0xffff);
        part = std::make_unique<CorvanCore::Part>(mesh);
    }
    CorvanCore::Part* operator->() const { return part.get(); }
    uint32_t Marked() const { return part->GetMarking()->CountMarkedTriangles(); }
    uint32_t MarkedOnMesh() const
    {
        // Asks the mesh's own marking, which is separate from the part's marking counted by
        // Marked().
        uint32_t n = 0;
        for (MStlTriangle* t : triangles)
            n += part->GetStl()->GetMarking().IsMarked(t) ? 1 : 0;
        return n;
    }
};

} // namespace

TEST(ToolingDraft, AnglesComeFromThePreferencesAndGoBack)
{
    MapPreferences preferences;
    preferences.values[L"Module_Settings/Tooling|DraftAngles"] = 2.5f;
    preferences.values[L"Module_Settings/Tooling|VerticalAngles"] = 4.0f;
    MToolingGlobal tooling;
    {
        // The inner scope destroys the draft before the preferences are looked at again, so the
        // last two expectations see what is stored after its destructor has run.
        MToolingDraft draft;
        EXPECT_EQ(draft.InitDraft(&tooling, nullptr, 7), 1);
        EXPECT_FLOAT_EQ(draft.draftAngle, 2.5f);
        // The 4 degrees become a band of sines symmetric about zero, roughly -0.0698 to 0.0698.
        EXPECT_FLOAT_EQ(draft.Marker().GetSinHigh(), float(std::sin(4 * M_PI / 180)));
        EXPECT_FLOAT_EQ(draft.Marker().GetSinLow(), -float(std::sin(4 * M_PI / 180)));
        EXPECT_EQ(draft.doUpper + draft.doLower, 0) << "neither cavity part exists";
        draft.draftAngle = 3;
        draft.SetMarkRange(6);
    }
    EXPECT_EQ(std::get<float>(preferences.values[L"Module_Settings/Tooling|DraftAngles"]), 3.0f);
    EXPECT_EQ(std::get<float>(preferences.values[L"Module_Settings/Tooling|VerticalAngles"]), 6.0f);
}

TEST(ToolingDraft, TheCurrentTypeIsNoChangeAndThePageHearsOnlyOthersChoices)
{
    RecordingPage page;
    MToolingGlobal tooling;
    MToolingDraft draft;
    draft.InitDraft(&tooling, &page, 0);
    // InitDraft was given type 0, so choosing 0 again changes nothing and returns false.
    EXPECT_FALSE(draft.SetDraftType(0, nullptr));
    EXPECT_TRUE(draft.SetDraftType(4, nullptr));
    EXPECT_TRUE(draft.SetDraftType(2, &page));
    EXPECT_FALSE(draft.SetDraftType(2, nullptr));
    // The second argument of SetDraftType names the page a choice came from. Type 4 came from
    // elsewhere and is told; type 2 came from the page itself and is not, and the repeated 2 is no
    // change.
    EXPECT_EQ(page.told, std::vector<int32_t>{4});
    EXPECT_EQ(draft.draftType, 2);
}

TEST(ToolingDraft, ClicksMarkByTheDraftTypeOnTakenCavitiesOnly)
{
    MToolingGlobal tooling;
    Cavity lower, upper;
    tooling.SetPart(1, lower.part.get());
    tooling.SetPart(2, upper.part.get());
    MToolingDraft draft;
    draft.InitDraft(&tooling, nullptr, 0);
    ASSERT_EQ(draft.doUpper + draft.doLower, 2);

    // The smooth flood stops at the walls' right angle; the flood does not.
    struct Case {
        int32_t type;
        uint32_t marked;
    };
    // Clicking triangle 0 marks nothing for type 0, the triangle alone for 1, its wall of two for
    // 3, both walls for 4 and nothing for 5.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{3, 2}, Case{4, 4}, Case{5, 0}}) {
        // Each case starts from no marks, otherwise the count would include those of the case
        // before.
        lower->GetMarking()->UnmarkAll();
        draft.draftType = c.type;
        draft.MarkFromTriangle(lower.part.get(), lower.triangles[0]);
        EXPECT_EQ(lower.Marked(), c.marked) << "type " << c.type;
        EXPECT_EQ(lower.MarkedOnMesh(), 0u) << "the marks live on the part";
    }
    draft.draftType = 4;
    draft.MarkFromTriangle(lower.part.get(), lower.triangles[4]);
    EXPECT_EQ(lower.Marked(), 0u) << "the floor is no candidate";
    draft.MarkFromTriangle(lower.part.get(), lower.triangles[2]);
    EXPECT_EQ(lower.Marked(), 4u);

    // With doUpper off, a click on the upper part is ignored, and the reported 4 are the lower
    // part's marks from the click before.
    draft.doUpper = 0;
    draft.MarkFromTriangle(upper.part.get(), upper.triangles[0]);
    EXPECT_EQ(upper.Marked(), 0u);
    EXPECT_EQ(draft.ReportMarkedCount(), 4u) << "the upper part is not taken";

    draft.doUpper = 1;
    // Toggling turns the lower part's four marks off and the upper part's four on, so the total
    // stays 4 although the marks have changed parts.
    draft.MarkAllOfKind();
    EXPECT_EQ(upper.Marked(), 4u);
    EXPECT_EQ(lower.Marked(), 0u) << "every candidate toggled";
    EXPECT_EQ(draft.ReportMarkedCount(), 4u);
    draft.UnmarkCavities();
    EXPECT_EQ(draft.ReportMarkedCount(), 0u);
}
