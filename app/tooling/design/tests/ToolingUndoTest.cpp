// The undo of tooling actions on a part's tooling field, through the operation manager and
// the tooling's own undo hooks: an action's kind decides what its undo files hold, undo and
// redo bring the field back as the archive sees it, and runs of range picks merge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/files/MFile.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/commands/OperationUndoTooling.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/TempFolder.h"
#include "tooling/design/ToolingUndo.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/kernel/archive/MtlFieldArchive.h"
#include "tooling/model/ToolingInformation.h"

namespace {

using Bytes = std::vector<char>;

class ToolingUndo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Undo files go into the run's own state folder.
        const char* old = std::getenv("CORVAN_CONFIG_DIR");
        m_oldConfig = old ? old : "";
        ::setenv("CORVAN_CONFIG_DIR", m_folder.Path().c_str(), 1);
        app = std::make_unique<CorvanCore::Application>();
        manager = std::make_unique<OperationManager>();
        part = new CorvanCore::Part(new MStlBase());
        app->GetDatabase()->MoveItemToDataSet(app->GetDatabase()->GetMainDataSet(), part, false);
        part->SetSelected(true);
        field = GetOrCreateToolingInformation(part);
        MtlPartingSurfaceList& list = field->PartingSurfaces();
        MtlPartingSurface& s = list.Append();
        for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}}) {
            MtlPartingBorderPoint* p = s.Border().AppendFreePoint(list.PointElements(), x, y);
            p->data.height = int32_t(x + y);
        }
        s.SetSelectionPosition(s.selection.start, 0, 0);
        s.SetSelectionPosition(s.selection.end, 0, 2);
        list.Append().joined = false;
        list.SelectByNumber(1);
        ToolingDesign::InstallToolingUndo();
    }
    void TearDown() override
    {
        GetToolingUndoHooks() = ToolingUndoHooks();
        manager.reset();
        app.reset();
        if (m_oldConfig.empty())
            ::unsetenv("CORVAN_CONFIG_DIR");
        else
            ::setenv("CORVAN_CONFIG_DIR", m_oldConfig.c_str(), 1);
    }

    // The field as its archive, with the current surface's number.
    Bytes State()
    {
        const std::string path = m_folder.Path() + "/state.bin";
        {
            MFile file;
            EXPECT_TRUE(file.OPEN_WRITE(MFileName(std::wstring(path.begin(), path.end()).c_str())));
            EXPECT_TRUE(WriteToolingRecord(file, *field, MtlToolingRecord::Tree).ok);
            file.CLOSE();
        }
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Act(int32_t kind, const std::function<void(M2dField&)>& change)
    {
        CorvanCore::UndoableActionScope action(kind);
        change(*field);
    }
    MtlPartingSurface& First() { return field->PartingSurfaces().Surfaces().front(); }

    testsupport::TempFolder m_folder{"corvan-tooling-undo-"};
    std::string m_oldConfig;
    std::unique_ptr<CorvanCore::Application> app;
    std::unique_ptr<OperationManager> manager;
    CorvanCore::Part* part = nullptr;
    M2dField* field = nullptr;
};

TEST_F(ToolingUndo, EachKindsStepUndoesAndRedoesTheFieldAsTheArchiveSeesIt)
{
    struct Case {
        int32_t kind;
        std::function<void(M2dField&)> change;
    };
    const Case cases[] = {
        {1007, [this](M2dField&) { First().SetSelectionPosition(First().selection.start, 0, 1); }},
        {1013, [](M2dField& f) { f.PartingSurfaces().SelectByNumber(2); }},
        {1014, [this](M2dField&) { First().Border().head->head->data.height = 99; }},
        {1016, [this](M2dField&) { First().fillType = 2; }},
        {1018,
         [this](M2dField& f) {
             First().Border().AppendFreePoint(f.PartingSurfaces().PointElements(), 5.0, 12.0);
             f.PartingSurfaces().Remove(&f.PartingSurfaces().Surfaces().back());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Bytes before = State();
        const M2dField* const held = field;
        Act(c.kind, c.change);
        const Bytes after = State();
        ASSERT_NE(after, before);
        ASSERT_FALSE(manager->GetUndoList().empty());
        EXPECT_EQ(manager->GetUndoList().back()->GetOperation()->GetKind(), c.kind);
        // Undo works on the part recorded at the action, whatever is selected now.
        part->SetSelected(false);
        EXPECT_TRUE(manager->Undo());
        EXPECT_EQ(State(), before);
        EXPECT_EQ(GetToolingInformation(part), held);
        EXPECT_TRUE(manager->Redo());
        EXPECT_EQ(State(), after);
        EXPECT_TRUE(manager->Undo());
        EXPECT_EQ(State(), before);
        manager->ClearUndoHistory();
        part->SetSelected(true);
    }
}

TEST_F(ToolingUndo, RangePicksOfOneKindMergeAndGapEditsDoNot)
{
    const Bytes before = State();
    const size_t entries = manager->GetUndoList().size();
    Act(1008, [this](M2dField&) { First().SetSelectionPosition(First().selection.end, 0, 3); });
    Act(1008, [this](M2dField&) { First().SetSelectionPosition(First().selection.end, 0, 1); });
    EXPECT_EQ(manager->GetUndoList().size(), entries + 1);
    EXPECT_TRUE(manager->Undo());
    EXPECT_EQ(State(), before);

    Act(1012, [this](M2dField&) { First().SetGap(4); });
    const Bytes once = State();
    Act(1012, [this](M2dField&) { First().SetGap(8); });
    EXPECT_EQ(manager->GetUndoList().size(), entries + 2);
    EXPECT_TRUE(manager->Undo());
    EXPECT_EQ(State(), once);
}

TEST_F(ToolingUndo, ALowerCavityStepTakesBackTheLowerDraftedFieldOnly)
{
    // No document here: the document's tooled part is this one.
    GetToolingUndoHooks().documentTooling = [this] { return part; };
    M2dField& lower = field->EnsureChild(FIELD_KIND_LOWER).EnsureChild(FIELD_KIND_DRAFTED_LOWER);
    M2dField& upper = field->EnsureChild(FIELD_KIND_UPPER).EnsureChild(FIELD_KIND_DRAFTED_UPPER);
    lower.FindOrAddPoint(1, 2, 0, 0);
    Act(1001, [&](M2dField&) {
        lower.FindOrAddPoint(3, 4, 0, 0);
        upper.FindOrAddPoint(5, 6, 0, 0);
    });
    EXPECT_TRUE(manager->Undo());
    EXPECT_EQ(lower.GetPointCount(), 1u);
    EXPECT_EQ(upper.GetPointCount(), 1u); // the upper half keeps its change
    EXPECT_TRUE(manager->Redo());
    EXPECT_EQ(lower.GetPointCount(), 2u);
}

TEST_F(ToolingUndo, WithoutATooledPartNothingIsSavedOrRestored)
{
    part->SetSelected(false);
    RemoveToolingInformation(part);
    Act(1016, [](M2dField&) {});
    ASSERT_FALSE(manager->GetUndoList().empty());
    EXPECT_FALSE(manager->Undo());
    field = GetOrCreateToolingInformation(part);
}

// The parting-planes page's range commands, run as the page's menus run them: each changes
// the current surface's range as its rule says, as one step of its kind, which undo takes
// back as the archive sees the field.
TEST_F(ToolingUndo, ThePagesRangeCommandsChangeTheRangeAndUndoTakesThemBack)
{
    MtlPartingSurfaceList& list = field->PartingSurfaces();
    MtlPartingSurface& s = list.Append();
    const int32_t heights[4] = {0, 99, 20, 30};
    int i = 0;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}}) {
        MPartingBorderPointElement* own = list.PointElements().AddDistinct(MPartingBorderPointElement::NONE,
                                                                            MPartingBorderPointElement::NONE);
        MtlPartingBorderPoint* p = s.Border().AppendPoint(MtlPartingBorder::NewPoint(own, x, y));
        MtlPartingBorderElement& d = p->data;
        d.height = heights[i++];
        d.lower[0] = -5, d.lower[1] = -3, d.upper[0] = 40, d.upper[1] = 35;
    }
    s.SetSelectionPosition(s.selection.start, 0, 0);
    s.SetSelectionPosition(s.selection.end, 0, 2);
    ToolingDesign::CToolPageMouldPartingPlanes page;
    page.State().Attach(field);
    field->SetAutoFill(false); // the fixture's surfaces have no sides to fill
    page.State().SelectNumber(s.number);
    manager->ClearUndoHistory();
    // The surface itself, which a tree read back replaces.
    const auto points = [&page] {
        std::vector<int32_t> h;
        const MtlPartingBorderContour* c = page.State().Current()->Border().head;
        const MtlPartingBorderPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = p->next)
            h.push_back(p->data.linked ? p->data.height : -p->data.height - 1000);
        return h;
    };
    struct Case {
        UINT command;
        int32_t kind;
        std::vector<int32_t> expected; // heights; an unlinked point's as -h - 1000
    };
    const Case cases[] = {
        {33299, 1017, {-5, -5, -5, 30}}, // the lower pairs' least
        {33298, 1017, {40, 40, 40, 30}}, // the upper pairs' most
        {33871, 1017, {16, 16, 16, 30}}, // (35 + -3) / 2
        {33628, 1019, {40, 40, 40, 30}},
        {33301, 1022, {0, 10, 20, 30}}, // along the length from the start's to the end's
        {33463, 1021, {-1000, -1099, -1020, 30}},
        {33300, 1018, {0, 49, 99, 59, 20, 30}}, // a point in the middle of each segment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(page.IsCommandAvailable(c.command));
        const Bytes before = State();
        page.OnPageCommand(c.command);
        EXPECT_EQ(points(), c.expected);
        ASSERT_FALSE(manager->GetUndoList().empty());
        EXPECT_EQ(manager->GetUndoList().back()->GetOperation()->GetKind(), c.kind);
        EXPECT_TRUE(manager->Undo());
        EXPECT_EQ(State(), before);
        EXPECT_EQ(points(), (std::vector<int32_t>{0, 99, 20, 30}));
        manager->ClearUndoHistory();
    }
    // Thinning and the projections run on the range too.
    for (UINT command : {33399u, 33305u, 33308u, 33385u, 33404u, 33405u})
        EXPECT_TRUE(page.IsCommandAvailable(command));
    page.State().Detach();
}

// While a field is attached the page hears the document: a surface chosen elsewhere shows as
// current, and a part deleted elsewhere takes its field along, which the page then lets go
// without reading it again.
TEST_F(ToolingUndo, ThePageFollowsTheDocumentAndLetsGoOfADeletedPartsField)
{
    MNotifier document;
    document.SetEnabled(true);
    CorvanCore::SetDocumentNotifier(&document);
    {
        ToolingDesign::CToolPageMouldPartingPlanes page;
        page.AttachField(field);
        field->SetAutoFill(false);
        EXPECT_TRUE(document.HasListener(&page));
        EXPECT_EQ(page.State().CurrentNumber(), 1);
        field->PartingSurfaces().SelectByNumber(2);
        CorvanCore::Notifications::Old::Notification changed(nullptr, CorvanCore::DocPartsChanged);
        document.Notify(&changed);
        EXPECT_EQ(page.State().CurrentNumber(), 2);
        app->GetDatabase()->DetachItem(part, false);
        part = nullptr;
        field = nullptr;
        document.Notify(&changed);
        EXPECT_FALSE(page.State().IsAttached());
        EXPECT_FALSE(document.HasListener(&page));
    }
    CorvanCore::SetDocumentNotifier(nullptr);
}

// The page's typed heights, range shapes, gap and search values, run through the page's
// own steps: each is one step of its kind, and undo and redo bring the field back as the
// archive sees it.
TEST_F(ToolingUndo, ThePagesHeightsShapesGapAndSearchAreStepsUndoTakesBack)
{
    using Planes = ToolingDesign::PartingPlanesState;
    ToolingDesign::CToolPageMouldPartingPlanes page;
    page.State().Attach(field);
    field->SetAutoFill(false); // the fixture's surfaces have no sides to fill
    page.State().SelectNumber(1);
    manager->ClearUndoHistory();
    MtlNearLineTable nearLine;
    struct Case {
        const char* what;
        int32_t kind;
        std::function<bool(Planes&)> change;
    };
    const Case cases[] = {
        {"start height", 1017, [](Planes& s) { return s.SetTypedHeight(Planes::Typed::Start, 77); }},
        {"range height", 1017, [](Planes& s) { return s.SetTypedHeight(Planes::Typed::Range, 5); }},
        {"reverse", 1011, [](Planes& s) { return s.ShapeRange(Planes::RangeShape::Reverse); }},
        {"whole contour", 1009, [](Planes& s) { return s.ShapeRange(Planes::RangeShape::WholeContour); }},
        {"single point", 1010, [](Planes& s) { return s.ShapeRange(Planes::RangeShape::SinglePoint); }},
        {"gap", 1012,
         [](Planes& s) {
             s.SetGap(6);
             return true;
         }},
        {"search", 1015,
         [&nearLine](Planes& s) {
             s.SetSearch(1, 1, 2.5f, 10.0f, nearLine);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The range as the fixture made it, for every case to change something.
        First().SetSelectionPosition(First().selection.start, 0, 0);
        First().SetSelectionPosition(First().selection.end, 0, 2);
        First().selection.wholeContour = false;
        const Bytes placed = State();
        ASSERT_TRUE(c.change(page.State()));
        const Bytes after = State();
        ASSERT_NE(after, placed);
        ASSERT_FALSE(manager->GetUndoList().empty());
        EXPECT_EQ(manager->GetUndoList().back()->GetOperation()->GetKind(), c.kind);
        EXPECT_TRUE(manager->Undo());
        EXPECT_EQ(State(), placed);
        EXPECT_TRUE(manager->Redo());
        EXPECT_EQ(State(), after);
        EXPECT_TRUE(manager->Undo());
        EXPECT_EQ(State(), placed);
        manager->ClearUndoHistory();
    }
    page.State().Detach();
}

} // namespace
