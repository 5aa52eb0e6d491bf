/*
 * Drives the label manager against a part of two triangles and a renderer that records what it is
 * given. Draw does more than paint: it brings the manager's jobs into line with the labels on the
 * mesh, traces outlines, takes over finished previews and starts the next build. That is why many
 * tests draw and ignore the result. Preview meshes are built on a worker thread, so tests wait for
 * the builder before they look at results, and replace the real text builder with one that records
 * its input.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <memory>
#include <vector>

#include "../../../model/scene/render/tests/RecordingRenderer.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/textures/MStlTextureOperatorCreateLabelStl.h"
#include "machines/buildprep/labels/LabelPlacer.h"
#include "machines/buildprep/labels/LabelPlanningManager.h"
#include "model/projectmodel/assembly/Label.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"

namespace {

using LabelPlanning::Point2;

// Holds one part in a data set, together with the manager and the recording renderer. The members
// are destroyed in reverse order, so the manager goes before the part whose labels it points to.
class LabelPlanningDrawing : public ::testing::Test {
protected:
    LabelPlanningDrawing()
    {
        auto* mesh = new MStlBase;
        const int32_t a[3] = {0, 0, 0}, b[3] = {20, 0, 0}, c[3] = {20, 20, 0}, d[3] = {0, 20, 0};
        // The square is cut along y = x. A label has to be placed with the triangle that holds one
        // of its corners, so tests pass lower for areas below the diagonal and upper for those
        // above.
        lower = mesh->AddTriangle(a, b, c);
        upper = mesh->AddTriangle(a, c, d);
        part = std::make_unique<CorvanCore::Part>(mesh);
        set.AddItem(part.get());
        context.renderer = backEnd.renderer;
    }
    // The part is destroyed before the set, being declared after it, so it is taken out first;
    // otherwise the set would be left with a pointer to a dead part.
    ~LabelPlanningDrawing() override { set.RemoveItem(part.get(), false); }

    MStlBase& Mesh() { return *part->GetStl(); }
    // A label over mesh x0..x1, y0..y1, placed as from a view looking down.
    HvnAM::Label* Place(double x0, double y0, double x1, double y1, MStlTriangle* hit)
    {
        MMTransformMatrix toWindow;
        // Mesh y points up and window y points down, hence the sign change here and in the corners
        // below.
        toWindow.SetScale(1, -1, 1);
        const LabelPlanning::WindowRectangle r{{Point2(x0, -y1), Point2(x1, -y1), Point2(x1, -y0), Point2(x0, -y0)}};
        return LabelPlanning::CreateLabel(Mesh(), LabelPlanning::PrepareLabel(Mesh(), hit, r, toWindow, 1, nullptr));
    }
    // The line vertices drawn, and the colour of the first.
    std::vector<scenetest::Vertex> DrawnLines()
    {
        // Clears what earlier draws recorded, so the returned vertices come from this one alone.
        backEnd.log.Clear();
        manager.Draw(&context, &set);
        std::vector<scenetest::Vertex> lines;
        for (const scenetest::Batch& batch : backEnd.log.batches)
            if (batch.kind == 'l')
                lines.insert(lines.end(), batch.vertices.begin(), batch.vertices.end());
        return lines;
    }

    CorvanCore::DataSet set;
    std::unique_ptr<CorvanCore::Part> part;
    MStlTriangle* lower = nullptr;
    MStlTriangle* upper = nullptr;
    scenetest::RecordingBackEnd backEnd;
    CorvanCore::FixedRenderingContext context;
    // Keeps its state across the draws of a test, including selection, jobs and previews.
    LabelPlanning::LabelPlanningManager manager;
};

void ExpectColour(const scenetest::Vertex& v, uint8_t r, uint8_t g, uint8_t b)
{
    EXPECT_EQ(v.colour[0], r);
    EXPECT_EQ(v.colour[1], g);
    EXPECT_EQ(v.colour[2], b);
    EXPECT_EQ(v.colour[3], 255);
}

} // namespace

TEST_F(LabelPlanningDrawing, OutlinesShowInPlaceOfTheTexturesAndFollowTheSelection)
{
    HvnAM::Label* label = Place(12, 2, 16, 6, lower);
    ASSERT_NE(label, nullptr);
    // Switched on by hand so that the later check proves the drawing turned it off.
    label->GetTexture()->m_visible = true;

    std::vector<scenetest::Vertex> lines = DrawnLines();
    // Three sides of the square inside one triangle: three segments.
    ASSERT_EQ(lines.size(), 6u);
    // The trace starts at the label's top-left corner, which is (12, 6) for this rectangle.
    EXPECT_EQ(lines[0].position[0], 12.f);
    EXPECT_EQ(lines[0].position[1], 6.f);
    ExpectColour(lines[0], 255, 128, 0);
    EXPECT_FALSE(label->GetTexture()->m_visible) << "the label is shown by its outline";

    // With false the label replaces the current selection; with true it is added to it.
    manager.SelectLabel(label, false);
    EXPECT_EQ(manager.GetSelectedLabels(), std::vector<HvnAM::Label*>{label});
    lines = DrawnLines();
    ASSERT_FALSE(lines.empty());
    ExpectColour(lines[0], 171, 66, 171);

    // A section plane hides every outline.
    CorvanCore::GetOrCreateSectionData(set)->sections[2].Enable = true;
    EXPECT_TRUE(DrawnLines().empty());
    // Switching the plane off brings the outlines back, so hiding them must not discard the jobs
    // for good.
    CorvanCore::GetOrCreateSectionData(set)->sections[2].Enable = false;
    EXPECT_FALSE(DrawnLines().empty());
}

TEST_F(LabelPlanningDrawing, AnUntraceableLabelIsHiddenNotDeletedAndKeptJobsSurviveChanges)
{
    HvnAM::Label* good = Place(12, 2, 16, 6, lower);
    HvnAM::Label* other = Place(2, 10, 6, 14, upper);
    ASSERT_TRUE(good && other);
    // A label whose texture does not reach the square's top-left corner.
    MStlTexture* texture = Mesh().GetTextureFactory().CreateTexture();
    // Three u values followed by three v values, giving the corners (2, 2), (3, 2) and (3, 3). All
    // lie outside the unit square, so the top-left corner (0, 1) is on no triangle and the trace
    // cannot start.
    const float uv[6] = {2, 3, 3, 2, 2, 3};
    texture->AddTriangle(upper, uv, true);
    HvnAM::Labels* labels = LabelPlanning::GetMeshLabels(&Mesh());
    HvnAM::Label* broken = labels->AddLabel(texture);

    DrawnLines();
    // This pointer is used again after the next draw, so the manager has to update the job list in
    // place and not move it elsewhere.
    const std::vector<LabelPlanning::LabelJob>* jobs = manager.FindJobs(&Mesh());
    ASSERT_NE(jobs, nullptr);
    ASSERT_EQ(jobs->size(), 3u);
    // Jobs stand in the order of the labels on the mesh: good, other, broken.
    EXPECT_TRUE((*jobs)[0].traced && (*jobs)[1].traced);
    EXPECT_TRUE((*jobs)[2].broken);
    EXPECT_EQ((*jobs)[2].label, broken);
    EXPECT_EQ(labels->labels.size(), 3u) << "the model keeps it";

    manager.SelectLabel(good, false);
    manager.SelectLabel(other, true);
    EXPECT_EQ(manager.GetSelectedLabels(), (std::vector<HvnAM::Label*>{good, other}));
    manager.SelectLabel(other, false);
    EXPECT_EQ(manager.GetSelectedLabels(), std::vector<HvnAM::Label*>{other});

    // The first label goes from the model: the others keep their jobs and selection.
    labels->labels.erase(labels->labels.begin());
    DrawnLines();
    ASSERT_EQ(jobs->size(), 2u);
    // Every remaining job has moved down one place, from 1 to 0 and from 2 to 1. State such as the
    // selection must therefore follow the label and not the index.
    EXPECT_EQ((*jobs)[0].label, other);
    EXPECT_TRUE((*jobs)[0].selected);
    EXPECT_TRUE((*jobs)[1].broken);
}

TEST_F(LabelPlanningDrawing, ConfirmedParametersKeepUnsharedValuesAndDeleteTakesTheSelectedLabels)
{
    HvnAM::Label* first = Place(12, 2, 16, 6, lower);
    HvnAM::Label* second = Place(2, 10, 6, 14, upper);
    ASSERT_TRUE(first && second);
    first->GetParameters().templateText = L"one";
    first->GetParameters().height = 7000;
    first->GetParameters().mode3D = HvnAM::LabelMode3D::Solid;
    second->GetParameters().templateText = L"two";
    second->GetParameters().height = 9000;
    DrawnLines();
    manager.SelectLabel(first, false);
    manager.SelectLabel(second, true);

    // Stands for the dialog's contents, taken from the first label. Its height is thus 7000, which
    // must not reach the second label, whose height is 9000.
    HvnAM::LabelParameters typed;
    typed.CopyFrom(first->GetParameters());
    typed.templateText = L"typed";
    typed.mode3D = HvnAM::LabelMode3D::Engraved;
    typed.z1 = -4000;
    // The text was typed; the heights were not; the depth was.
    ASSERT_TRUE(manager.CommitParameters(typed, true, false, true));
    for (HvnAM::Label* label : {first, second}) {
        EXPECT_EQ(label->GetParameters().templateText, L"typed");
        EXPECT_EQ(label->GetParameters().z1, -4000);
        EXPECT_EQ(label->GetParameters().mode3D, HvnAM::LabelMode3D::Engraved) << "a solid label becomes engraved";
    }
    EXPECT_EQ(first->GetParameters().height, 7000);
    EXPECT_EQ(second->GetParameters().height, 9000);
    EXPECT_FALSE(manager.CommitParameters(typed, true, false, true)) << "nothing changes a second time";

    manager.SelectLabel(first, false);
    // Remembered to show that deleting the first label leaves the texture of the second alone.
    MStlTexture* kept = second->GetTexture();
    manager.DeleteSelectedLabels();
    EXPECT_TRUE(manager.GetSelectedLabels().empty());
    const HvnAM::Labels* labels = LabelPlanning::GetMeshLabels(&Mesh());
    ASSERT_EQ(labels->labels.size(), 1u);
    EXPECT_EQ(labels->labels[0].get(), second);
    EXPECT_EQ(second->GetTexture(), kept);
    DrawnLines();
    EXPECT_EQ(manager.FindJobs(&Mesh())->size(), 1u);
}

namespace {

// A text builder that holds its first run until released and records what each run got.
struct GatedTextBuilder {
    // Guards the flags and the recorded runs, which the worker thread and the test both touch.
    std::mutex lock;
    std::condition_variable changed;
    bool held = true;
    bool started = false;
    std::vector<MStlTextureOperatorCreateLabelStl> runs;

    GatedTextBuilder()
    {
        MStlTextureOperatorCreateLabelStl::SetRunner([this](MStlTextureOperatorCreateLabelStl& op) {
            std::unique_lock<std::mutex> guard(lock);
            // Recorded before the wait, so a run that is still held already counts.
            runs.push_back(op);
            started = true;
            changed.notify_all();
            // Waiting gives up the lock, which lets the test call AwaitStart and Hold meanwhile.
            // The condition is tested again at each wake-up, as a notification may concern the
            // other flag.
            changed.wait(guard, [this] { return !held; });
            const int32_t a[3] = {0, 0, 0}, b[3] = {5, 0, 0}, c[3] = {5, 5, 0};
            op.mesh->AddTriangle(a, b, c);
            return true;
        });
    }
    // The runner is shared by all operators and captures this object, so it has to be cleared
    // before the object goes.
    ~GatedTextBuilder() { MStlTextureOperatorCreateLabelStl::SetRunner({}); }
    void AwaitStart()
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return started; });
    }
    // Also forgets the last start, so that the next AwaitStart waits for a new run and does not
    // return for an old one.
    void Hold(bool on)
    {
        std::lock_guard<std::mutex> guard(lock);
        held = on;
        started = false;
        changed.notify_all();
    }
};

} // namespace

TEST_F(LabelPlanningDrawing, ABurstOfEditsEndsInOnePreviewOfTheLastValuesAndACancelLeavesNone)
{
    HvnAM::Label* label = Place(12, 2, 16, 6, lower);
    ASSERT_TRUE(label);
    DrawnLines();
    // The drawing's build of the label's own values (nothing without a text builder) ends.
    manager.PreviewBuilder().Wait();
    manager.SelectLabel(label, false);
    GatedTextBuilder builder;
    int notices = 0;
    // The notice may come from the worker thread, so the counter has its own lock.
    std::mutex noticeLock;
    auto notice = [&] {
        std::lock_guard<std::mutex> guard(noticeLock);
        ++notices;
    };
    HvnAM::LabelParameters values;
    values.CopyFrom(label->GetParameters());
    values.height = 8009;
    values.mode3D = HvnAM::LabelMode3D::Raised;
    values.z1 = -3000;
    // Set only to show that it does not reach the text builder, which is expected to get false.
    values.strikeout = true;
    for (const wchar_t* text : {L"a", L"ab", L"abc"}) {
        values.templateText = text;
        manager.PreviewParameters(values, true, true, true, notice);
        // Makes sure that the first text is being built before the next arrives. Otherwise it
        // could be replaced while still waiting, and the number of runs would depend on timing.
        // The second text is then overtaken by the third, which leaves runs for "a" and "abc".
        if (std::wstring(text) == L"a")
            builder.AwaitStart();
    }
    builder.Hold(false);
    manager.PreviewBuilder().Wait();
    ASSERT_EQ(builder.runs.size(), 2u) << "the running build ends, the burst's last values are built once";
    EXPECT_EQ(builder.runs[1].text, L"abc");
    EXPECT_EQ(notices, 1) << "the superseded build's meshes are discarded";
    const MStlTextureOperatorCreateLabelStl& op = builder.runs[1];
    EXPECT_EQ(op.extentLow, -values.z2) << "raised text reaches into the part as the made mesh does";
    EXPECT_EQ(op.extentHigh, 3000);
    EXPECT_EQ(op.maxEdge, 800);
    EXPECT_TRUE(op.scaleEdge);
    EXPECT_FALSE(op.strikeout);
    EXPECT_NE(op.mesh, &Mesh()) << "the worker writes into a mesh of its own";
    EXPECT_NE(op.texture, label->GetTexture()) << "and reads a copy of the label's surface";
    EXPECT_EQ(label->GetParameters().templateText, L"") << "the model is not changed";

    EXPECT_EQ(manager.FindPreview(label), nullptr) << "nothing shows before the interface thread takes it";
    // Hands the finished meshes over to the thread that draws; it returns true when there was
    // something to take.
    ASSERT_TRUE(manager.AdoptPreviews());
    ASSERT_NE(manager.FindPreview(label), nullptr);
    backEnd.log.Clear();
    manager.Draw(&context, &set);
    size_t previewVertices = 0;
    for (const scenetest::Batch& batch : backEnd.log.batches)
        if (batch.kind == 't')
            for (const scenetest::Vertex& v : batch.vertices) {
                ExpectColour(v, 51, 115, 217);
                ++previewVertices;
            }
    // One triangle from the text builder makes three vertices, so exactly one preview was drawn.
    EXPECT_EQ(previewVertices, 3u);

    // A build cancelled while it runs leaves nothing behind.
    builder.Hold(true);
    values.templateText = L"x";
    manager.PreviewParameters(values, true, true, true, notice);
    builder.AwaitStart();
    manager.DropPreviews();
    builder.Hold(false);
    manager.PreviewBuilder().Wait();
    // The cancelled run still completes and returns its triangle, but its result is thrown away
    // and no notice is sent.
    EXPECT_FALSE(manager.AdoptPreviews());
    EXPECT_EQ(manager.FindPreview(label), nullptr);
    EXPECT_EQ(notices, 1);
}

namespace {

// A text builder that records each run and makes one triangle.
struct RecordingTextBuilder {
    // Builds run on the worker thread, so the list of runs is locked both when written and when
    // copied.
    std::mutex lock;
    std::vector<MStlTextureOperatorCreateLabelStl> runs;

    RecordingTextBuilder()
    {
        MStlTextureOperatorCreateLabelStl::SetRunner([this](MStlTextureOperatorCreateLabelStl& op) {
            std::lock_guard<std::mutex> guard(lock);
            runs.push_back(op);
            const int32_t a[3] = {0, 0, 0}, b[3] = {5, 0, 0}, c[3] = {5, 5, 0};
            op.mesh->AddTriangle(a, b, c);
            return true;
        });
    }
    ~RecordingTextBuilder() { MStlTextureOperatorCreateLabelStl::SetRunner({}); }
    std::vector<std::wstring> Texts()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::wstring> texts;
        for (const MStlTextureOperatorCreateLabelStl& op : runs)
            texts.push_back(op.text);
        return texts;
    }
};

} // namespace

TEST_F(LabelPlanningDrawing, EveryLabelIsPreviewedInTurnWithItsOwnValuesUntilTheDialogEditsIt)
{
    HvnAM::Label* raised = Place(12, 2, 16, 6, lower);
    HvnAM::Label* engraved = Place(2, 10, 6, 14, upper);
    ASSERT_TRUE(raised && engraved);
    raised->GetParameters().templateText = L"one";
    raised->GetParameters().mode3D = HvnAM::LabelMode3D::Raised;
    raised->GetParameters().z1 = -3000;
    engraved->GetParameters().templateText = L"two";
    engraved->GetParameters().mode3D = HvnAM::LabelMode3D::Engraved;
    engraved->GetParameters().z1 = -2000;
    RecordingTextBuilder builder;
    std::mutex noticeLock;
    int notices = 0;
    manager.previewsBuilt = [&] {
        std::lock_guard<std::mutex> guard(noticeLock);
        ++notices;
    };
    // One step of the cycle: the drawing adopts what the last build made and starts the next, then
    // the wait lets that one end. A preview is therefore seen one step after its build.
    const auto drawAndWait = [&] {
        DrawnLines();
        manager.PreviewBuilder().Wait();
    };

    // Step 1 builds "one", step 2 shows it and builds "two", step 3 shows that, and step 4 finds
    // nothing to do.
    drawAndWait();
    EXPECT_EQ(builder.Texts(), std::vector<std::wstring>{L"one"}) << "one build at a time";
    EXPECT_EQ(manager.FindPreview(raised), nullptr) << "shown by the drawing after the notice";
    drawAndWait();
    EXPECT_NE(manager.FindPreview(raised), nullptr);
    drawAndWait();
    EXPECT_NE(manager.FindPreview(engraved), nullptr);
    drawAndWait();
    ASSERT_EQ(builder.Texts(), (std::vector<std::wstring>{L"one", L"two"})) << "nothing built again while unchanged";
    EXPECT_EQ(notices, 2);
    // Raised text stands out of the surface as high as its depth, engraved text goes as deep
    // into it; each passes the surface by Z2 on the other side, as the made mesh does.
    EXPECT_EQ(builder.runs[0].extentLow, -raised->GetParameters().z2);
    EXPECT_EQ(builder.runs[0].extentHigh, 3000);
    EXPECT_EQ(builder.runs[1].extentLow, -2000);
    EXPECT_EQ(builder.runs[1].extentHigh, engraved->GetParameters().z2);

    // The dialog's values take the edited label's place until the dialog lets them go.
    manager.SelectLabel(raised, false);
    HvnAM::LabelParameters values;
    values.CopyFrom(raised->GetParameters());
    values.templateText = L"edit";
    manager.PreviewParameters(values, true, true, true, [] {});
    drawAndWait();
    drawAndWait();
    EXPECT_EQ(builder.Texts().back(), L"edit");
    // Three runs in all: the label's own text is not built again while the dialog's values stand
    // in for it.
    EXPECT_EQ(builder.Texts().size(), 3u);
    manager.DropPreviews();
    EXPECT_EQ(manager.FindPreview(raised), nullptr);
    EXPECT_NE(manager.FindPreview(engraved), nullptr) << "the others stay";
    // With the dialog's values gone, the first step builds the label's own text again and the
    // second shows it.
    drawAndWait();
    drawAndWait();
    EXPECT_EQ(builder.Texts().back(), L"one");
    EXPECT_NE(manager.FindPreview(raised), nullptr);

    // A changed label is built again; a deleted one takes its preview along.
    engraved->GetParameters().templateText = L"three";
    drawAndWait();
    drawAndWait();
    EXPECT_EQ(builder.Texts().back(), L"three");
    manager.SelectLabel(engraved, false);
    manager.DeleteSelectedLabels();
    // Checked without a draw in between, so the deletion itself must drop the preview.
    EXPECT_EQ(manager.FindPreview(engraved), nullptr);
    // The callback refers to locals of this test while the manager lives on in the fixture, so it
    // is cleared before they go out of scope.
    manager.previewsBuilt = nullptr;
}
