// A slice file as an item: what it takes from its stack (layers, box, thickness, attribute
// values), how it draws (display modes, frame override, the window, colours by type), its
// selection and visibility rules, its undo record and the importer's road from a path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "common/files/MFileMemory.h"
#include "model/scene/database/Database.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/tests/RecordingRenderer.h"
#include "model/scene/tests/SceneTestSupport.h"
#include "platform/tests/TempFolder.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "ui/sliceviewer/ImportedSlices.h"
#include "ui/sliceviewer/PreferencesColors.h"
#include "ui/sliceviewer/tests/ImportedSetMaker.h"
#include "ui/sliceviewer/tests/SliceViewerFakes.h"
#include "ui/mouse/PickingContext.h"

namespace {

using namespace SliceViewer;

// Whichever test first reaches the preferences makes the tree with the viewer's chapter.
const bool kInstalled = (InstallPreferencesColors(), true);

// Adds one closed square, 0 to 1000 in x and y, with the given vector type. Attribute 2 is held in
// a signed 16-bit index; the default -1 has the bits 0xFFFF and stands for no value, so such a
// contour adds nothing to the item's attribute values.
void AddSquare(M2DSlice& slice, int32_t type, int16_t attribute2 = -1, uint8_t flags = 0)
{
    M2DSliceContoursAccess contours = slice.EditContours();
    M2DSliceContour* c = contours->AddContour();
    for (auto [x, y] : {std::pair{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}})
        c->AddPoint(x, y);
    c->closed = true;
    c->GetVectorType().type = type;
    c->GetVectorType().flags = flags;
    c->GetVectorType().indices[2] = attribute2;
}

using Manager = slicetest::FakeSliceManager;

// Builds an item of three layers at 10000, 10100 and 20000, of types 1, 3 and 8. The steps between
// them are 100 and 9900, so the thickness tests have a clear smallest step. The constructor
// empties the stack it is given, so a stack cannot serve for a second item.
std::unique_ptr<ImportedSlices> TwoLayers()
{
    M2DSliceStack stack;
    AddSquare(*stack.GetOrCreateSlice(10000), 1, 7);
    AddSquare(*stack.GetOrCreateSlice(10100), 3, -1);
    // 40000 does not fit in int16_t and is stored as 40000 - 65536 = -25536. Reading the values as
    // uint16_t brings 40000 back, which the attribute test relies on.
    AddSquare(*stack.GetOrCreateSlice(20000), 8, int16_t(40000));
    auto item = std::make_unique<ImportedSlices>(stack);
    EXPECT_EQ(stack.GetSliceCount(), 0u) << "the item takes the layers over";
    return item;
}

TEST(ImportedSlices, TakesBoxThicknessAndAttributeValuesFromItsLayers)
{
    auto item = TwoLayers();
    EXPECT_EQ(item->GetBox(), CorvanCore::IntegerBox(0, 1000, 0, 1000, 10000, 20000));
    EXPECT_EQ(item->GetStack().GetSliceThickness(), 100) << "the thinnest step";
    EXPECT_TRUE(item->HasSkinVectors());
    EXPECT_EQ(item->GetAttributeValues(2), (std::set<uint16_t>{7, 40000})) << "0xFFFF adds nothing";
    EXPECT_TRUE(item->GetAttributeValues(0).empty());
    EXPECT_EQ(item->GetDisplayMode(), ImportedSlices::FrameDisplay);

    // With a single layer there is no step to measure, so the thickness is 0 and the box is flat:
    // its entries 4 and 5, the lower and upper z, are both -300.
    M2DSliceStack one;
    AddSquare(*one.GetOrCreateSlice(-300), 1);
    ImportedSlices single(one);
    EXPECT_EQ(single.GetStack().GetSliceThickness(), 0);
    EXPECT_EQ(single.GetBox()[4], -300);
    EXPECT_EQ(single.GetBox()[5], -300);
    // A one-layer set still picks its layer.
    SliceViewSettings all;
    all.ShowAllHeights = true;
    EXPECT_TRUE(single.CreatePicker(all));

    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(0, 0, 50));
    // The flag is cleared first, so that the check below can be met by SetTransform alone. The box
    // follows the transform: -300 + 50 = -250.
    single.SetModified(false);
    single.SetTransform(shift);
    EXPECT_TRUE(single.IsModified());
    EXPECT_EQ(single.GetBox()[4], -250);
}

TEST(ImportedSlices, DrawsOnlyInSliceDisplayInsideTheWindowInTypeColours)
{
    scenetest::RecordingBackEnd backEnd;
    CorvanCore::FixedRenderingContext context;
    context.renderer = backEnd.renderer;
    auto item = TwoLayers();
    Manager manager;
    manager.heights = item->CollectHeights(manager.settings, false);
    ASSERT_EQ(manager.heights, (std::vector<int32_t>{10000, 10100, 20000}));
    // The lower bound is chosen so that the bare height 10000 would fall outside. The layer is
    // shown because the window is compared with the placed height, 10000 + 50, and because a
    // height equal to the lower bound counts as inside.
    manager.settings.ShownFromHeight = 10050;
    manager.settings.ShownToHeight = 20000;
    manager.settings.ShowAdditionalBorders = true;

    item->Render(context, manager);
    EXPECT_TRUE(backEnd.log.batches.empty()) << "frame display draws no slices";
    item->SetDisplayMode(ImportedSlices::SliceDisplay);
    item->SetFrameOverride(2);
    item->Render(context, manager);
    EXPECT_TRUE(backEnd.log.batches.empty()) << "the frame in place of the slices";

    item->SetFrameOverride(0);
    item->Render(context, manager);
    // Offset 50 (the default machine places layers at their middle, thickness 100):
    // 10000 lies at 10050 (shown), 10100 at 10150 (shown), 20000 at 20050 (not).
    EXPECT_EQ(item->GetDrawnHeights(), (std::vector<int32_t>{10050, 10150}))
        << "with an offset every pass draws ascending";
    ASSERT_FALSE(backEnd.log.batches.empty());
    const scenetest::Batch& lines = backEnd.log.batches.front();
    ASSERT_EQ(lines.kind, 'l');
    // Two squares of four edges, with two vertices to an edge, give 16. Vertices 0 to 7 belong to
    // the layer placed at 10050 and those from 8 on to the one at 10150, which is why the checks
    // below look at 0 and 8.
    ASSERT_EQ(lines.vertices.size(), 16u);
    const PreferencesColors defaults;
    // Colours are floats from 0 to 1 in the preferences and bytes in the recorded vertices. Adding
    // 0.5 before the cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    auto byte = [](float c) { return uint8_t(c * 255 + 0.5f); };
    EXPECT_EQ(lines.vertices[0].position[2], 10050.f);
    EXPECT_EQ(lines.vertices[0].colour[0], byte(defaults.Get(PreferencesColors::Borders).red));
    EXPECT_EQ(lines.vertices[8].position[2], 10150.f);
    EXPECT_EQ(lines.vertices[8].colour[2], byte(defaults.Get(PreferencesColors::Upfacing).blue));
}

TEST(ImportedSlices, WithBothFormsAskedOnlyThe3DFormIsBuilt)
{
    scenetest::RecordingBackEnd backEnd;
    CorvanCore::FixedRenderingContext context;
    context.renderer = backEnd.renderer;
    auto item = TwoLayers();
    item->SetDisplayMode(ImportedSlices::SliceDisplay);
    Manager manager;
    manager.settings.ShowAllHeights = true;
    manager.heights = item->CollectHeights(manager.settings, false);
    // The item has to know its heights before Prepare, which builds the forms for the layers among
    // them that are shown.
    item->SetHeights(manager.heights);
    manager.settings.ShowSolid = true;
    manager.settings.Show3D = true;
    item->Prepare(manager.settings);
    item->Render(context, manager);
    ASSERT_FALSE(backEnd.log.batches.empty()) << "the 3D form is drawn";
    // The solid form was never triangulated: drawn without a new Prepare it has no faces.
    backEnd.log.batches.clear();
    // Switching the flag without a new Prepare shows that Render does not triangulate by itself:
    // it draws the forms it finds. Line batches are allowed in the loop below, but a triangle
    // batch with vertices means that the earlier Prepare had built the solid form too.
    manager.settings.Show3D = false;
    item->Render(context, manager);
    for (const scenetest::Batch& b : backEnd.log.batches)
        EXPECT_TRUE(b.kind != 't' || b.vertices.empty());
    backEnd.log.batches.clear();
    item->Prepare(manager.settings);
    item->Render(context, manager);
    bool triangles = false;
    for (const scenetest::Batch& b : backEnd.log.batches)
        triangles = triangles || (b.kind == 't' && !b.vertices.empty());
    EXPECT_TRUE(triangles) << "prepared for solid, it draws filled";
}

TEST(ImportedSlices, PreparedLayersFollowTheShownWindow)
{
    // Ten layers 0..900; the default machine draws a layer at its middle (offset 50).
    std::unique_ptr<ImportedSlices> item(slicetest::MakeImportedSet({0, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
    Manager manager;
    item->SetHeights(item->CollectHeights(manager.settings, false));
    // Lists the stack heights whose layers are built in the given form, so a step can compare both
    // forms with what it expects.
    auto prepared = [&](const SliceRepresentation& form) { return slicetest::PreparedHeights(form, item->GetStack()); };
    struct Step {
        int32_t from, to;
        bool all, solid, slabs;
        std::vector<int32_t> solidHeights, slabHeights;
    };
    // The steps run on one item and each starts from what the last one left, so their order
    // matters. In the first, the layers at 200, 300 and 400 are placed at 250, 350 and 450, inside
    // 200 to 500, while 500 is placed at 550 and falls out. The step with the window below zero
    // empties both forms, and the last one shows that layers come back after that.
    const Step steps[] = {
        {200, 500, false, true, false, {200, 300, 400}, {}},
        // Moving on gives the old layers back and builds the new ones.
        {600, 800, false, true, false, {600, 700}, {}},
        // The form not drawn keeps only what lies in the window.
        {0, 100, false, false, true, {}, {0}},
        {0, 0, true, false, true, {}, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900}},
        // The half-open window: 850 + 50 lies outside [0, 900).
        {0, 900, false, false, true, {}, {0, 100, 200, 300, 400, 500, 600, 700, 800}},
        {-1000, -500, false, false, false, {}, {}},
        {600, 800, false, true, false, {600, 700}, {}},
    };
    for (const Step& step : steps) {
        manager.settings.ShownFromHeight = step.from;
        manager.settings.ShownToHeight = step.to;
        manager.settings.ShowAllHeights = step.all;
        manager.settings.ShowSolid = step.solid;
        manager.settings.Show3D = step.slabs;
        item->Prepare(manager.settings);
        EXPECT_EQ(prepared(item->GetSolid()), step.solidHeights) << step.from << ".." << step.to;
        EXPECT_EQ(prepared(item->Get3D()), step.slabHeights) << step.from << ".." << step.to;
    }
    // The last step left two layers in the solid form, so its memory count cannot be zero.
    EXPECT_GT(item->GetSolid().MemoryBytes(), 0u);
}

TEST(ImportedSlices, HidingDeselectsSelectingShowsAndUndoKeepsItsOrder)
{
    CorvanCore::Database db;
    CorvanCore::DataSet* set = db.GetMainDataSet();
    auto owned = TwoLayers();
    // The unique_ptr lets go before the item enters the data set, and the test does not delete it
    // afterwards. The raw pointer is kept for the calls below.
    ImportedSlices* item = owned.release();
    item->SetName(L"layers");
    db.MoveItemToDataSet(set, item, false);
    // The recorder is made after the item has been moved in, so adding it leaves no entry in the
    // list checked below.
    scenetest::Recorder heard(db);

    item->SetSelected(true);
    item->SetVisible(false);
    EXPECT_FALSE(item->IsSelected());
    item->SetSelected(true);
    EXPECT_TRUE(item->IsVisible());
    // Read in order: the first selection, then hiding, which deselects before it reports the
    // visibility, then selecting the hidden item, which shows it before it reports the selection.
    EXPECT_EQ(heard.Take(), (std::vector<std::wstring>{L"selected:layers", L"selected:layers", L"visible:layers",
                                                       L"visible:layers", L"selected:layers"}));

    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(5, 0, 0));
    CorvanCore::UndoStateInfo infos;
    // The flags choose which properties go into the record. The state saved is the name "layers",
    // no transform, selected and visible; each of these is changed before the record is read back.
    infos.Add(std::make_shared<UndoStateInfoSlices>(UndoSlices::Name | UndoSlices::Transformation |
                                                    UndoSlices::Selection | UndoSlices::Visibility));
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(1024, nullptr));
    CorvanCore::UndoStreamOut out(&file);
    item->SaveUndoState(out, infos);
    file.FLUSH();

    item->SetName(L"renamed");
    item->SetTransform(shift);
    // Hiding also deselects the item, so loading has both the visibility and the selection to
    // bring back.
    item->SetVisible(false);
    // Take also empties the recorder. The changes just made are thrown away here, so the later
    // check sees only what loading itself sends.
    heard.Take();
    ASSERT_TRUE(file.OPEN_READ(0, nullptr));
    CorvanCore::UndoStreamIn in(&file);
    item->SetModified(false);
    item->LoadUndoState(in, infos);
    EXPECT_TRUE(in.IsOk());
    // Nothing may be left over: loading has to read the same fields in the same order as saving
    // wrote them, or whatever follows in an undo stream would be read from the wrong place.
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(item->GetName(), L"layers");
    EXPECT_TRUE(item->IsModified());
    EXPECT_TRUE(item->GetTransform().IsIdentity());
    EXPECT_TRUE(item->IsSelected());
    EXPECT_TRUE(item->IsVisible());
    EXPECT_TRUE(heard.Take().empty()) << "notifications held back while restoring";

    // Without its record nothing is written.
    MFileMemory empty;
    ASSERT_TRUE(empty.OPEN_WRITE(64, nullptr));
    CorvanCore::UndoStreamOut none(&empty);
    // An info list without a slices record must give 0 bytes, since a reader without that record
    // would not know to skip them.
    item->SaveUndoState(none, CorvanCore::UndoStateInfo{});
    empty.FLUSH();
    EXPECT_EQ(empty.SIZE(), 0u);
}

TEST(ImportedSlices, FramesOfVisibleSetsInFrameDisplayOrWithAnOverride)
{
    scenetest::RecordingBackEnd backEnd;
    CorvanCore::FixedRenderingContext context;
    context.renderer = backEnd.renderer;
    CorvanCore::Database db;
    ImportedSlices* item = TwoLayers().release();
    db.MoveItemToDataSet(db.GetMainDataSet(), item, false);
    // Counts the drawn line segments, two vertices each, and clears the log, so each call reports
    // what was drawn since the last one. The frame of a box has 12 edges, the number expected
    // wherever a frame appears.
    auto edges = [&] {
        size_t n = 0;
        for (const scenetest::Batch& b : backEnd.log.batches)
            n += b.kind == 'l' ? b.vertices.size() / 2 : 0;
        backEnd.log.Clear();
        return n;
    };
    struct Case {
        int32_t mode, override;
        bool hasSlices, visible;
        size_t edges;
    };
    // Mode 5 draws the frame and mode 6 does not, unless an override asks for it or there are no
    // slices to show in its place. A hidden set draws no frame even in mode 5.
    const Case cases[] = {{5, 0, true, true, 12}, {6, 0, true, true, 0}, {6, 1, true, true, 12},
                          {6, 0, false, true, 12}, {5, 0, true, false, 0}};
    for (const Case& c : cases) {
        item->SetDisplayMode(c.mode);
        item->SetFrameOverride(c.override);
        item->SetVisible(c.visible);
        RenderImportedFrames(context, *db.GetMainDataSet(), c.hasSlices);
        EXPECT_EQ(edges(), c.edges) << c.mode << " " << c.override << " " << c.hasSlices << " " << c.visible;
    }
    // The handles' states are the frame's: a set in slice display is theirs to move, its
    // frame shown while they are up.
    item->SetDisplayMode(ImportedSlices::SliceDisplay);
    item->SetVisible(true);
    CorvanCore::IInteractiveSliceStack& stack = *item;
    EXPECT_EQ(stack.GetSliceStackKind(), CorvanCore::IInteractiveSliceStack::kShownKind);
    // This state has the effect of a frame override: the display mode stays on slices, yet the 12
    // edges appear until the state goes back to Normal.
    stack.SetInteractiveState(CorvanCore::IInteractiveSliceStack::ShownWithHandles);
    RenderImportedFrames(context, *db.GetMainDataSet(), true);
    EXPECT_EQ(edges(), 12u);
    stack.SetInteractiveState(CorvanCore::IInteractiveSliceStack::Normal);
    RenderImportedFrames(context, *db.GetMainDataSet(), true);
    EXPECT_EQ(edges(), 0u);
}

TEST(SliceImporter, FormatCodesAndFailedReadsLeaveNothingBehind)
{
    // Extensions are given without the dot and compared without regard to case, as "SLC" shows. An
    // unknown or an empty one gives -1, which cannot be mistaken for a format because 0 is a valid
    // code.
    EXPECT_EQ(FormatCodeFromExtension(L"cli"), 0);
    EXPECT_EQ(FormatCodeFromExtension(L"SLC"), 4);
    EXPECT_EQ(FormatCodeFromExtension(L"zuv"), 42);
    EXPECT_EQ(FormatCodeFromExtension(L"stl"), -1);
    EXPECT_EQ(FormatCodeFromExtension(L""), -1);

    testsupport::TempFolder folder("slice_import");
    CorvanCore::Database db;
    Importer importer;
    EXPECT_EQ(ImportSliceFile(importer, *db.GetMainDataSet(), L"/nowhere/missing.cli"), nullptr);
    EXPECT_TRUE(importer.GetBaseName().empty());

    const std::string damaged = folder.File("damaged.cli");
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // its text is on disk before the importer opens it. The text breaks off in the middle of a
    // polyline command.
    std::ofstream(damaged) << "$$HEADERSTART\n$$ASCII\n$$HEADEREND\n$$GEOMETRYSTART\n$$LAYER/1.0\n$$POLYLINE/";
    const std::wstring path(damaged.begin(), damaged.end());
    ImportSliceFile(importer, *db.GetMainDataSet(), path);
    // The base name, without folder and extension, is set once the file could be opened, even if
    // reading it then fails. The missing file above left it empty.
    EXPECT_EQ(importer.GetBaseName(), L"damaged");
    // Whatever the failed read left, the next read starts from an empty stack.
    EXPECT_EQ(ImportSliceFile(importer, *db.GetMainDataSet(), L"/nowhere/missing.cli"), nullptr);
    EXPECT_EQ(importer.GetStack().GetSliceCount(), 0u);
}

TEST(SliceImporter, DamagedFilesOfEveryFormatAreRefusedWithoutACrash)
{
    testsupport::TempFolder folder("slice_damaged");
    CorvanCore::Database db;
    Importer importer;
    // 64 bytes with all bits set: an integer field read from them is -1 if signed and the largest
    // value if unsigned, so a reader that trusts a count would try to read or allocate far too
    // much.
    std::string huge(64, '\xff');
    const struct {
        const char* name;
        std::string bytes;
    } contents[] = {
        {"empty", ""},
        {"one-byte", "$"},
        {"huge-counts", huge},
        {"text", "not a slice file at all\n"},
        {"nan", "$$HEADERSTART\n$$ASCII\n$$UNITS/nan\n$$HEADEREND\n$$GEOMETRYSTART\n$$LAYER/nan\n"},
    };
    // One importer takes all 30 files, six extensions with five contents each, so anything a
    // refused file left behind would meet the next one.
    for (const char* extension : {"cli", "sli", "slc", "ssl", "cls", "zuv"})
        for (const auto& c : contents) {
            const std::string file = folder.File(std::string(c.name) + "." + extension);
            // Binary mode keeps the bytes as given; in text mode Windows would turn each line feed
            // into two characters.
            std::ofstream(file, std::ios::binary) << c.bytes;
            const std::wstring path(file.begin(), file.end());
            ImportedSlices* item = ImportSliceFile(importer, *db.GetMainDataSet(), path);
            EXPECT_EQ(item, nullptr) << c.name << "." << extension;
        }
}

} // namespace
