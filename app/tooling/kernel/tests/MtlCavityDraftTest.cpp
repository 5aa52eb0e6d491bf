// Drafting a cavity, judged from outside: a 100 x 60 x 40 mm box in a block 10 mm larger
// all round, parted along its top edge, so the lower cavity holds the whole box as a
// hollow with four upright walls and the upper cavity is the flat lid.
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "SolidChecks.h"
#include "common/progress/MProgress.h"
#include "common/progress/ProgressDelegateLego.h"
#include "common/progress/ProgressInfo.h"
#include "common/progress/ProgressStageOnBar.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/field2d/M2dFieldBox.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "tooling/kernel/calculation/MtlCavities.h"
#include "tooling/kernel/calculation/MtlCavityDraft.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"

namespace {

constexpr int32_t MM = 10000;

struct BoxCavities {
    MStlBase part;
    M2dField root;
    MtlNearLineTable nearLine;
    BoxCavities()
    {
        fixtures::AddBox(part, 0, 0, 0, 100 * MM, 60 * MM, 40 * MM);
        root.AttachMesh(&part, 0, 0);
        root.SetNodeSpacing(15 * MM);
        M2dFieldBox block;
        block.minX = block.minY = block.minZ = -10 * MM;
        block.maxX = 110 * MM, block.maxY = 70 * MM, block.maxZ = 50 * MM;
        ComputeBoxOutline(block);
        CalculatePartingLines(root, -1, true, true, false, block, nearLine);
        CreateCavities(root, true, true, false, false, 0, {}, &nearLine);
    }
    MStlBase& Cavity(int32_t kind) { return *root.GetChild(kind)->GetGeneratedMesh(); }
};

double Volume(MStlBase& m) { return solidchecks::SignedVolume(m) / (double(MM) * MM * MM); }

} // namespace

// The hollow's volume follows from where each wall turns: at height z its sides stand
// (pivot - z)·tan a further in.
TEST(CavityDraft, TheHollowsWallsLeanByTheAngleAboutTheirTurningHeight)
{
    const double t = std::tan(5 * M_PI / 180);
    const struct {
        const char* name;
        bool outside;
        int32_t reference;
        double hollow; // mm³
    } cases[] = {
        // Turning at the parting line (40 mm): the part loses the draft.
        {"inside", false, MtlCavityDraft::kNoReference, 240000 - 2 * t * 160 * 800 + 4 * t * t * 64000 / 3},
        // Turning at the hollow's floor (0): the part gains it.
        {"outside", true, MtlCavityDraft::kNoReference, 240000 + 2 * t * 160 * 800 + 4 * t * t * 64000 / 3},
        // Turning at 20 mm: what one half loses the other gains.
        {"reference", false, 20 * MM, 240000 + 4 * t * t * 16000 / 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCavities box;
        MStlBase& lower = box.Cavity(FIELD_KIND_LOWER);
        ASSERT_NEAR(Volume(lower), 120.0 * 80 * 50 - 240000, 1e-3);
        MtlCavityDraft draft;
        draft.angle = -5; // its size counts
        draft.outside = c.outside;
        draft.referenceHeight = c.reference;
        ASSERT_EQ(DraftCavityWalls(lower, draft), MtlDraftOutcome::Drafted);
        EXPECT_TRUE(solidchecks::IsClosed(lower));
        EXPECT_EQ(CountCrossingTriangles(lower), 0);
        EXPECT_NEAR(Volume(lower), 120.0 * 80 * 50 - c.hollow, 1) << "points rounded to whole units";
        const std::vector<double> leans = solidchecks::WallLeans(lower);
        ASSERT_FALSE(leans.empty());
        for (const double lean : leans)
            EXPECT_NEAR(lean, 5, 1e-3) << "every wall faces up by the angle";

        // Drafted walls have their draft: the same angle again leaves them as they are.
        DraftCavityWalls(lower, draft);
        EXPECT_NEAR(Volume(lower), 120.0 * 80 * 50 - c.hollow, 1) << "points rounded to whole units";
        draft.angle = 8;
        ASSERT_EQ(DraftCavityWalls(lower, draft), MtlDraftOutcome::Drafted);
        for (const double lean : solidchecks::WallLeans(lower))
            EXPECT_NEAR(lean, 8, 1e-3) << "a larger angle brings them to it";
    }
}

TEST(CavityDraft, WhatCannotBeDraftedLeavesTheCavityAsItWas)
{
    BoxCavities box;
    MtlCavityDraft draft;
    draft.angle = 5;
    draft.upper = true;
    const double lid = Volume(box.Cavity(FIELD_KIND_UPPER));
    EXPECT_EQ(DraftCavityWalls(box.Cavity(FIELD_KIND_UPPER), draft), MtlDraftOutcome::NoWalls) << "the flat lid";
    EXPECT_EQ(Volume(box.Cavity(FIELD_KIND_UPPER)), lid);

    MStlBase& lower = box.Cavity(FIELD_KIND_LOWER);
    const double before = Volume(lower);
    draft.upper = false;
    draft.angle = 0;
    EXPECT_EQ(DraftCavityWalls(lower, draft), MtlDraftOutcome::NoWalls);
    // Leant out by 40 mm · tan 60°, the hollow's rim would run past the block's side.
    draft.angle = 75;
    draft.outside = true;
    EXPECT_EQ(DraftCavityWalls(lower, draft), MtlDraftOutcome::WallsWouldCross);
    EXPECT_EQ(Volume(lower), before);
    EXPECT_TRUE(solidchecks::IsClosed(lower));

    draft.angle = 5;
    MProgress bar(0, 1);
    MProgress::SetAbortFlag(true);
    EXPECT_EQ(DraftCavityWalls(lower, draft, ProgressStageOnBar::Make(bar, 0)), MtlDraftOutcome::Cancelled);
    MProgress::ResetAbortFlag();
    EXPECT_EQ(Volume(lower), before);
}

// A round pit sampled finely on the integer grid: its wall edges, 0.01 mm long, turn by as
// much as their rounding, and the floor's rim moves 3.5 mm. Along each point's own walls'
// normals that move folded the short edges over; the pit must take its draft like the box.
TEST(CavityDraft, AFinelySampledRoundPitTakesItsDraftDespiteTheGridsRounding)
{
    MStlBase pit;
    fixtures::AddBox(pit, -20 * MM, -20 * MM, -10 * MM, 20 * MM, 20 * MM, 50 * MM);
    constexpr int kPoints = 3000;
    std::vector<MStlPoint*> rings[2];
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < kPoints; ++i) {
            const double a = 2 * M_PI * i / kPoints;
            rings[r].push_back(pit.AddPoint(int32_t(std::lround(5 * MM * std::cos(a))),
                                            int32_t(std::lround(5 * MM * std::sin(a))), r * 40 * MM, true));
        }
    MStlPoint* floor = pit.AddPoint(0, 0, 0, true);
    MStlPoint* top = pit.AddPoint(0, 0, 40 * MM, true);
    for (int i = 0; i < kPoints; ++i) {
        const size_t u = size_t(i), v = size_t((i + 1) % kPoints);
        // Faced into the hollow.
        pit.AddTriangle(rings[0][u], rings[1][v], rings[0][v]);
        pit.AddTriangle(rings[0][u], rings[1][u], rings[1][v]);
        pit.AddTriangle(floor, rings[0][u], rings[0][v]);
        pit.AddTriangle(top, rings[1][v], rings[1][u]);
    }
    pit.Update(0xffff);
    MtlCavityDraft draft;
    draft.angle = 5;
    ASSERT_EQ(DraftCavityWalls(pit, draft), MtlDraftOutcome::Drafted);
    EXPECT_TRUE(solidchecks::IsClosed(pit));
    EXPECT_EQ(CountCrossingTriangles(pit), 0);
    // Chords of a circle, on whole units.
    EXPECT_LT(solidchecks::WorstLean(pit, 5), 0.05);
}

// The drafted cavities take the draft, not the halves' own cavities: only the halves asked
// for, each mesh left closed in its slot under its name, and what cannot be drafted leaves
// every mesh as it was.
TEST(CavityDraft, TheDraftedCavitiesOfTheHalvesAskedForTakeTheDraft)
{
    const double t = std::tan(5 * M_PI / 180);
    const double drafted = 120.0 * 80 * 50 - (240000 - 2 * t * 160 * 800 + 4 * t * t * 64000 / 3);
    const struct {
        const char* name;
        double angle;
        bool outside, lower, upper, abort;
        MtlDraftOutcome outcome;
    } cases[] = {
        {"both", -5, false, true, true, false, MtlDraftOutcome::Drafted},
        {"the lower alone", 5, false, true, false, false, MtlDraftOutcome::Drafted},
        {"the flat lid alone", 5, false, false, true, false, MtlDraftOutcome::NoWalls},
        {"no angle", 0, false, true, true, false, MtlDraftOutcome::NoWalls},
        {"past the block's side", 75, true, true, true, false, MtlDraftOutcome::WallsWouldCross},
        {"cancelled", 5, false, true, true, true, MtlDraftOutcome::Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCavities box;
        ASSERT_TRUE(CreateDraftedCavity(box.root, {}, &box.nearLine));
        M2dField& lowerDrafted = *box.root.GetChild(FIELD_KIND_LOWER)->GetChild(FIELD_KIND_DRAFTED_LOWER);
        M2dField& upperDrafted = *box.root.GetChild(FIELD_KIND_UPPER)->GetChild(FIELD_KIND_DRAFTED_UPPER);
        const double before[2] = {Volume(*lowerDrafted.GetGeneratedMesh()), Volume(*upperDrafted.GetGeneratedMesh())};
        const std::wstring name = lowerDrafted.GetGeneratedMesh()->GetName();
        MProgress bar(0, 1);
        MProgress::SetAbortFlag(c.abort);
        EXPECT_EQ(ApplyDraft(box.root, c.angle, MtlCavityDraft::kNoReference, c.outside, c.lower, c.upper,
                             ProgressStageOnBar::Make(bar, 0)),
                  c.outcome);
        MProgress::ResetAbortFlag();
        MStlBase* lower = lowerDrafted.GetGeneratedMesh();
        ASSERT_NE(lower, nullptr) << "the mesh stays in its slot";
        EXPECT_EQ(lower->GetName(), name);
        EXPECT_TRUE(solidchecks::IsClosed(*lower));
        EXPECT_NEAR(Volume(*upperDrafted.GetGeneratedMesh()), before[1], 1e-9);
        if (c.outcome == MtlDraftOutcome::Drafted) {
            EXPECT_EQ(CountCrossingTriangles(*lower), 0);
            EXPECT_EQ(solidchecks::CountDuplicateFaces(*lower), 0u);
            EXPECT_NEAR(Volume(*lower), drafted, 1) << "turned at the parting line";
            for (const double lean : solidchecks::WallLeans(*lower))
                EXPECT_NEAR(lean, 5, 1e-3);
            // The mould's lower cavity part is the drafted one.
            const std::unique_ptr<MStlBase> taken = box.root.TakeGeneratedMesh(0);
            EXPECT_EQ(taken.get(), lower);
        } else {
            EXPECT_NEAR(Volume(*lower), before[0], 1e-9);
        }
    }
}

// Without drafted cavities nothing is drafted: the halves' own cavities stay as calculated.
TEST(CavityDraft, HalvesWithoutDraftedCavitiesKeepTheirOwn)
{
    BoxCavities box;
    const double before = Volume(box.Cavity(FIELD_KIND_LOWER));
    EXPECT_EQ(ApplyDraft(box.root, 5, MtlCavityDraft::kNoReference, false, true, true), MtlDraftOutcome::NoWalls);
    EXPECT_EQ(Volume(box.Cavity(FIELD_KIND_LOWER)), before);
    // A half-field asked directly drafts its own drafted cavity, whatever the halves asked.
    M2dField& half = *box.root.GetChild(FIELD_KIND_LOWER);
    ASSERT_TRUE(CreateDraftedCavity(half));
    EXPECT_EQ(ApplyDraft(half, 5, 20 * MM, false, false, false), MtlDraftOutcome::Drafted);
    for (const double lean : solidchecks::WallLeans(*half.GetChild(FIELD_KIND_DRAFTED_LOWER)->GetGeneratedMesh()))
        EXPECT_NEAR(lean, 5, 1e-3);
}

// A ring lying flat: both halves have walls to lean. Cancelled while the upper half is
// drafted, the lower one, drafted already, is left as it was too.
TEST(CavityDraft, ACancelOnTheSecondHalfLeavesTheFirstAsItWas)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        MStlBase ring;
        fixtures::AddTorus(ring, {0, 0, 20 * MM}, 30 * MM, 10 * MM, 24, 12);
        ring.Update(0xffff);
        M2dField root;
        MtlNearLineTable nearLine;
        root.AttachMesh(&ring, 0, 0);
        const M2dFieldBox block = *root.GetBox();
        CalculatePartingLines(root, -1, true, true, false, block, nearLine);
        ASSERT_TRUE(CreateCavities(root, true, true, false, false, 0, {}, &nearLine));
        ASSERT_TRUE(CreateDraftedCavity(root, {}, &nearLine));
        // Asked anew each time: a drafted mesh takes its slot in place of the old one.
        const auto drafted = [&root](int i) -> MStlBase& {
            return *(i == 0 ? root.GetChild(FIELD_KIND_LOWER)->GetChild(FIELD_KIND_DRAFTED_LOWER)
                            : root.GetChild(FIELD_KIND_UPPER)->GetChild(FIELD_KIND_DRAFTED_UPPER))
                        ->GetGeneratedMesh();
        };
        const double before[2] = {Volume(drafted(0)), Volume(drafted(1))};
        auto delegate = ProgressDelegateLego::Create();
        int drafts = 0;
        delegate->SetHandlerOnStart([&](const ProgressInfo& info) {
            if (info.GetProgressId() == "Drafting Cavities ..." && ++drafts == 2 && cancel)
                delegate->TurnCancelFlagOn();
        });
        const MtlDraftOutcome outcome = ApplyDraft(root, 20, MtlCavityDraft::kNoReference, false, true, true, delegate);
        EXPECT_EQ(drafts, 2);
        EXPECT_EQ(outcome, cancel ? MtlDraftOutcome::Cancelled : MtlDraftOutcome::Drafted);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            MStlBase& mesh = drafted(i);
            EXPECT_TRUE(solidchecks::IsClosed(mesh));
            if (cancel)
                EXPECT_EQ(Volume(mesh), before[i]);
            else
                EXPECT_NE(Volume(mesh), before[i]) << "each half's walls lean";
        }
    }
}

// A round part widest at its parting line, 10 mm below it and 30 mm above: the parting
// plane runs from the block's corners to the rim in long thin triangles. Drafted so that
// the part gains the draft, the rim moves a few millimetres out into that plane, which
// takes it once its edges are flipped; the cavities stay closed and every wall leans.
TEST(CavityDraft, ARimMovingIntoAThinlyFannedPartingPlaneIsDrafted)
{
    MStlBase part;
    constexpr int kPoints = 32;
    const double rings[3][2] = {{19, 0}, {20, 10}, {17, 40}}; // radius, height in mm
    std::vector<MStlPoint*> ring[3];
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < kPoints; ++i) {
            const double a = 2 * M_PI * i / kPoints;
            ring[r].push_back(part.AddPoint(int32_t(std::lround(rings[r][0] * MM * std::cos(a))),
                                            int32_t(std::lround(rings[r][0] * MM * std::sin(a))),
                                            int32_t(rings[r][1] * MM), true));
        }
    MStlPoint* bottom = part.AddPoint(0, 0, 0, true);
    MStlPoint* top = part.AddPoint(0, 0, 40 * MM, true);
    for (int i = 0; i < kPoints; ++i) {
        const size_t u = size_t(i), v = size_t((i + 1) % kPoints);
        for (int r = 0; r < 2; ++r) {
            part.AddTriangle(ring[r][u], ring[r][v], ring[r + 1][v]);
            part.AddTriangle(ring[r][u], ring[r + 1][v], ring[r + 1][u]);
        }
        part.AddTriangle(bottom, ring[0][v], ring[0][u]);
        part.AddTriangle(top, ring[2][u], ring[2][v]);
    }
    part.Update(0xffff);
    M2dField root;
    MtlNearLineTable nearLine;
    root.AttachMesh(&part, 0, 0);
    M2dFieldBox block;
    block.minX = block.minY = -30 * MM, block.minZ = -10 * MM;
    block.maxX = block.maxY = 30 * MM, block.maxZ = 50 * MM;
    ComputeBoxOutline(block);
    CalculatePartingLines(root, -1, true, true, false, block, nearLine);
    ASSERT_TRUE(CreateCavities(root, true, true, false, false, 0, {}, &nearLine));
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER}) {
        SCOPED_TRACE(kind);
        MStlBase& cavity = *root.GetChild(kind)->GetGeneratedMesh();
        const auto bySurface = [&cavity] {
            std::map<const MStlSurface*, size_t> count;
            cavity.ForEachTriangle([&count](MStlTriangle* t) { ++count[SurfaceOfTriangle(t)]; });
            return count;
        };
        const auto before = bySurface();
        MtlCavityDraft draft;
        draft.angle = 20;
        draft.upper = kind == FIELD_KIND_UPPER;
        draft.outside = true;
        ASSERT_EQ(DraftCavityWalls(cavity, draft), MtlDraftOutcome::Drafted);
        EXPECT_EQ(bySurface(), before) << "the flipped triangles stay in their surfaces";
        EXPECT_TRUE(solidchecks::IsClosed(cavity));
        EXPECT_GT(solidchecks::SignedVolume(cavity), 0);
        EXPECT_EQ(CountCrossingTriangles(cavity), 0);
        EXPECT_EQ(solidchecks::CountDuplicateFaces(cavity), 0u);
        // Chords of 32 points round the rim: within a fifth of a degree.
        EXPECT_LT(solidchecks::WorstLean(cavity, 20), 0.2);
    }
}
