// The attachments and drawing pages in a tool box over a document: a file attached as one
// undo step, the brush typed or chosen reaching the one selected drawing at once, as one
// undo step each, and the preferences otherwise, the selected drawing's brush and view shown, and the shape menu
// starting the drawing mode with its shape.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "../../mouse/tests/MouseTestSupport.h"
#include "ToolPagesTestSupport.h"
#include "measure/Measurements.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSetView.h"
#include "platform/win/window/Prompter.h"
#include "ui/mouse/MouseManager.h"
#include "ui/toolpages/view/ToolPageView.h"
#include "ui/toolpages/annotation/AnnotationPages.h"
#include "ui/toolpages/annotation/AnnotationSelection.h"

namespace {

using Drawing = Measure::RPMeasurement;
using Kind = Measure::MeasurementKind;

// The least a view needs here: it names its data set and ignores redraw requests.
struct AnnotationView : CorvanCore::DataSetView {
    CorvanCore::DataSet* GetDataSet() override { return set; }
    void RequestRedraw() override {}
    void RequestOverlayRedraw() override {}
    CorvanCore::DataSet* set = nullptr;
};

// Sets up a document, preferences held by the test and a tool box to show the pages in. Each test
// makes only the page it needs, so either pointer may be null at the end.
class AnnotationPages : public doctest_support::DocumentTest {
protected:
    AnnotationPages()
    {
        view.set = Db()->GetActiveDataSet();
        // The query is global and captures this fixture; the destructor resets it so that no later
        // test is handed a dead view.
        CToolPageView::SetActiveViewQuery([this] { return &view; });
    }
    ~AnnotationPages() override
    {
        // A page leaves the tool box before its object is deleted, so the box is never left with a
        // dangling page. The casts give both pointers the one type the list needs.
        for (CDockToolPage* page : {static_cast<CDockToolPage*>(drawing.get()),
                                    static_cast<CDockToolPage*>(attachments.get())})
            if (page)
                host.box.RemovePage(page, true);
        drawing.reset();
        attachments.reset();
        CToolPageView::SetActiveViewQuery(nullptr);
    }
    // Replaces the page held so far, so a test that shows a second one must first take the old one
    // out of the box.
    CToolPageDrawing& ShowDrawingPage()
    {
        drawing = std::make_unique<CToolPageDrawing>();
        host.Show(*drawing);
        EXPECT_NE(drawing->m_hWnd, nullptr);
        return *drawing;
    }
    // Size 2 is the value the tests take for an untouched brush. The corners (0, 0) and (10, 10)
    // are where the selection test aims its presses.
    Drawing* AddDrawing(bool selected, int32_t size = 2)
    {
        auto* d = new Drawing(Kind::DrawingRectangle);
        d->screenPoints = {{0, 0}, {10, 10}};
        d->selected = selected;
        d->brushSize = size;
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), d, false);
        return d;
    }
    // Sends what a control itself would send its parent: id and notification code packed in
    // wParam, the control's window in lParam.
    void Send(CWnd& page, UINT id, WORD code)
    {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), LPARAM(::GetDlgItem(page.m_hWnd, int(id))));
    }
    template <class T>
    T Preference(const wchar_t* name, T fallback)
    {
        return CorvanCore::GetPreference<T>(CToolPageDrawing::kChapter, name, fallback);
    }
    // Collects attachments as well as drawings, since both are the same measurement type.
    std::vector<Drawing*> Annotations()
    {
        std::vector<Drawing*> out;
        for (CorvanCore::IDataItem* item : Db()->GetActiveDataSet()->GetItems())
            if (auto* m = dynamic_cast<Drawing*>(item))
                out.push_back(m);
        return out;
    }

    toolpagestest::MapPreferences preferences;
    AnnotationView view;
    toolpagestest::PageHost host{L"Annotations"};
    std::unique_ptr<CToolPageDrawing> drawing;
    std::unique_ptr<CToolPageAttachments> attachments;
};

// Of two drawings the first c.selected are selected. Only with exactly one does typing change a
// drawing; with two or none both keep size 2, while the preference is written in each case.
TEST_F(AnnotationPages, ATypedBrushSizeReachesTheOneSelectedDrawingAtOnceAndThePreferenceOnLeaving)
{
    struct Case {
        int selected;
        int32_t sizeAfterTyping; // of each drawing
    } cases[] = {{1, 7}, {2, 2}, {0, 2}};
    for (const Case& c : cases) {
        // Emptied for each case, so that reading back the fallback -1 proves nothing has been
        // written yet.
        preferences.values.clear();
        std::vector<Drawing*> drawings;
        for (int i = 0; i < 2; ++i)
            drawings.push_back(AddDrawing(i < c.selected));
        CToolPageDrawing& page = ShowDrawingPage();
        // Setting the text makes the edit control report a change without any loss of focus, just
        // as typing does. The preference must therefore wait for the EN_KILLFOCUS sent below.
        page.SetDlgItemText(int(CToolPageDrawing::kBrushSize), L"7");
        EXPECT_EQ(drawings[0]->brushSize, c.sizeAfterTyping) << c.selected;
        EXPECT_EQ(drawings[1]->brushSize, 2) << c.selected;
        EXPECT_EQ(Preference<int32_t>(L"brush_size", -1), -1) << "not while typing";
        Send(page, CToolPageDrawing::kBrushSize, EN_KILLFOCUS);
        EXPECT_EQ(Preference<int32_t>(L"brush_size", -1), 7) << c.selected;
        // A size of 0 is refused on leaving: the preference keeps the 7 from before and the
        // drawing its size.
        page.SetDlgItemText(int(CToolPageDrawing::kBrushSize), L"0");
        Send(page, CToolPageDrawing::kBrushSize, EN_KILLFOCUS);
        EXPECT_EQ(Preference<int32_t>(L"brush_size", -1), 7) << "a pen needs a width";
        EXPECT_EQ(drawings[0]->brushSize, c.sizeAfterTyping);
        // Drawings and page are removed so that the next case counts only its own selection.
        for (Drawing* d : drawings)
            Db()->RemoveItem(d, false);
        host.box.RemovePage(drawing.get(), true);
        drawing.reset();
    }
}

TEST_F(AnnotationPages, AStoredBrushSizeBelowOnePixelShowsAsOne)
{
    // Stored before the page is shown, as the page takes its first brush from the preference.
    preferences.SetValue(CToolPageDrawing::kChapter, L"brush_size", int32_t(-3));
    CToolPageDrawing& page = ShowDrawingPage();
    CString shown;
    page.GetDlgItemText(int(CToolPageDrawing::kBrushSize), shown);
    EXPECT_EQ(std::wstring(shown.GetString()), L"1") << "from the preference";
    // The second source of a size: a selected drawing with 0 must also show as 1. Nothing tells
    // the page of the new selection, so the test calls ShowSelectedDrawing itself.
    AddDrawing(true, 0);
    page.ShowSelectedDrawing();
    page.GetDlgItemText(int(CToolPageDrawing::kBrushSize), shown);
    EXPECT_EQ(std::wstring(shown.GetString()), L"1") << "from the selected drawing";
}

TEST_F(AnnotationPages, AChosenColourGoesToThePreferenceAndTheOneSelectedDrawing)
{
    Drawing* other = AddDrawing(false);
    CToolPageDrawing& page = ShowDrawingPage();
    // The scripted colour has blue in the highest byte and red in the lowest: 0x33FF00 is red 0,
    // green 255 and blue 51, and 51 / 255 gives the 0.2 expected below.
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, L"0x33FF00"}});
    Send(page, CToolPageDrawing::kColour, BN_CLICKED);
    const MColor kept = Preference<MColor>(L"brush_color", MColor());
    EXPECT_EQ(kept, MColor(0.0f, 1.0f, 0.2f, 1.0f));
    EXPECT_EQ(other->brushColor, (std::array<float, 3>{1.0f, 0.0f, 0.0f})) << "none selected: the preference only";

    Drawing* selected = AddDrawing(true);
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, L"0x00FFFF"}});
    Send(page, CToolPageDrawing::kColour, BN_CLICKED);
    EXPECT_EQ(selected->brushColor, (std::array<float, 3>{1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(other->brushColor, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    hvn::win::Prompter::ScriptSteps({{IDCANCEL, nullptr, {}}});
    // Counted after the two accepted choices, so that the comparison covers the cancelled one
    // alone and later serves as the base for the two undo steps.
    const size_t steps = manager.GetUndoList().size();
    Send(page, CToolPageDrawing::kColour, BN_CLICKED);
    EXPECT_EQ(selected->brushColor, (std::array<float, 3>{1.0f, 1.0f, 0.0f})) << "a cancelled choice changes nothing";
    EXPECT_EQ(manager.GetUndoList().size(), steps) << "and adds no step";
    hvn::win::Prompter::ClearScript();

    // Each change of the selected drawing's brush is a step of its own that undo takes back
    // (the program's steps of changed measurements hold every measurement item).
    struct DrawingsInScope {
        // Widens the measurement scope to every drawing for the rest of the test and restores it
        // at the end, even if an ASSERT leaves early. Members are initialised in the order they
        // are declared and before the constructor's body, so scope must stand before kept, and
        // kept holds the old function by the time the body replaces it.
        DrawingsInScope() { scope = [](CorvanCore::IDataItem* item) { return dynamic_cast<Drawing*>(item) != nullptr; }; }
        ~DrawingsInScope() { scope = kept; }
        decltype(CorvanCore::KindScopeServices::isMeasurement)& scope = CorvanCore::GetKindScopeServices().isMeasurement;
        const decltype(CorvanCore::KindScopeServices::isMeasurement) kept = scope;
    } inScope;
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, L"0x0000FF"}});
    Send(page, CToolPageDrawing::kColour, BN_CLICKED);
    hvn::win::Prompter::ClearScript();
    page.SetDlgItemText(int(CToolPageDrawing::kBrushSize), L"11");
    EXPECT_EQ(selected->brushColor, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(selected->brushSize, 11);
    // One step for the colour and one for the size. Undo takes them back in reverse: first size 11
    // returns to 2 while the colour stays red, then red returns to yellow.
    ASSERT_EQ(manager.GetUndoList().size(), steps + 2);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(selected->brushSize, 2);
    EXPECT_EQ(selected->brushColor, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(selected->brushColor, (std::array<float, 3>{1.0f, 1.0f, 0.0f}));
}

TEST_F(AnnotationPages, TheSelectedDrawingShowsItsBrushAndTakesTheViewBackToWhereItWasDrawn)
{
    Drawing* one = AddDrawing(false, 9);
    one->brushColor = {0.0f, 0.0f, 1.0f};
    // A copy of the data set's view point with angles of its own, so the view can only show 10 and
    // 30 if the button brought them back from the drawing.
    CorvanCore::ViewPoint drawnIn = Db()->GetActiveDataSet()->GetViewPoint();
    drawnIn.SetAngles(10.0, 20.0, 30.0);
    one->viewPoint = drawnIn;
    CToolPageDrawing& page = ShowDrawingPage();
    const auto showEnabled = [&] { return page.GetDlgItem(int(CToolPageDrawing::kShowView))->IsWindowEnabled() != FALSE; };
    page.OnUpdateCmdUI();
    EXPECT_FALSE(showEnabled());

    // The flag is set directly on the item, which tells the page nothing, hence the call after it.
    one->selected = true;
    page.ShowSelectedDrawing();
    EXPECT_TRUE(showEnabled());
    EXPECT_EQ(page.GetBrushSize(), 9);
    EXPECT_EQ(page.GetDlgItemInt(int(CToolPageDrawing::kBrushSize), nullptr, FALSE), 9u);
    EXPECT_EQ(page.GetColourButton().GetColor(), RGB(0, 0, 255));
    Send(page, CToolPageDrawing::kShowView, BN_CLICKED);
    double a1 = 0, a2 = 0, a3 = 0;
    view.GetViewPoint().GetAngles(a1, a2, a3);
    EXPECT_DOUBLE_EQ(a1, 10.0);
    EXPECT_DOUBLE_EQ(a3, 30.0);

    // A second selected drawing leaves no single view to go back to, so the button is disabled
    // again.
    AddDrawing(true);
    page.OnUpdateCmdUI();
    EXPECT_FALSE(showEnabled()) << "two selected";
}

TEST_F(AnnotationPages, AChosenShapeStartsTheDrawingModeWithIt)
{
    // The tools write to this log, so it is declared outside the inner block and outlives the
    // mouse manager that owns them.
    mousetest::Log log;
    RegisterMouseMode(CToolPageDrawing::kDrawingMode, [&log](CWnd* owner) -> std::unique_ptr<MMOUSE> {
        return std::make_unique<mousetest::Tool>(owner, CToolPageDrawing::kDrawingMode, log);
    });
    {
        MMouseManager mouse;
        mouse.GetOrCreateMode(&host.frame, CToolPageDrawing::kDrawingMode);
        CToolPageDrawing& page = ShowDrawingPage();
        EXPECT_EQ(page.GetShapeButton().Items().size(), 3u);
        // The mode's submode is the item's distance from kFirstShape, so the second of the three
        // items gives 1.
        page.GetShapeButton().SET_CURRENT_ITEM(CToolPageDrawing::kFirstShape + 1);
        Send(page, CToolPageDrawing::kShape, 101);
        ASSERT_EQ(mouse.GetActiveModeIndex(), CToolPageDrawing::kDrawingMode);
        EXPECT_EQ(mouse.FindMode(CToolPageDrawing::kDrawingMode)->GetSubMode(), 1) << "the ellipse";
        EXPECT_TRUE(page.GetShapeButton().GET_CHECK());
        // The page goes while the mouse manager still exists; the manager itself ends with the
        // block, before the mode's factory is taken away.
        host.box.RemovePage(drawing.get(), true);
        drawing.reset();
    }
    RegisterMouseMode(CToolPageDrawing::kDrawingMode, {});
}

TEST_F(AnnotationPages, AttachingAFileIsOneUndoStepAndACancelledChoiceChangesNothing)
{
    attachments = std::make_unique<CToolPageAttachments>();
    host.Show(*attachments);
    ASSERT_NE(attachments->m_hWnd, nullptr);
    // The path field only displays; a file is chosen through the button.
    EXPECT_FALSE(attachments->GetDlgItem(int(CToolPageAttachments::kPath))->IsWindowEnabled());
    const std::wstring path = W(folder.File("notes.txt"));
    // The file really exists before it is picked, so the attaching works on a path that can be
    // found.
    doctest_support::WriteFile(folder.File("notes.txt"), "notes");

    hvn::win::Prompter::ScriptSteps({{IDCANCEL, nullptr, {}}});
    Send(*attachments, CToolPageAttachments::kAttach, BN_CLICKED);
    EXPECT_TRUE(Annotations().empty());
    const size_t steps = manager.GetUndoList().size();

    hvn::win::PromptStep pick;
    pick.answer = IDOK;
    pick.text = path;
    hvn::win::Prompter::ScriptSteps({pick});
    Send(*attachments, CToolPageAttachments::kAttach, BN_CLICKED);
    hvn::win::Prompter::ClearScript();
    ASSERT_EQ(Annotations().size(), 1u);
    EXPECT_TRUE(Annotations()[0]->IsAttachment());
    EXPECT_EQ(Annotations()[0]->attachmentPath, path);
    // An attachment has a single point, where a drawn rectangle has two corners.
    EXPECT_EQ(Annotations()[0]->screenPoints, (std::vector<std::array<int32_t, 2>>{{0, 24}}));
    CString shown;
    attachments->GetDlgItemText(int(CToolPageAttachments::kPath), shown);
    EXPECT_EQ(std::wstring(shown.GetString()), path);
    ASSERT_EQ(manager.GetUndoList().size(), steps + 1);
    // Undoing the one step takes the whole attachment out of the data set again.
    ASSERT_TRUE(manager.Undo());
    EXPECT_TRUE(Annotations().empty());
}

// The selection mode's picks: a press on a drawing selects it alone and the drawing page
// shows its brush, Shift toggles it and keeps the others, a press beside them deselects
// them all; a double click asks before opening an attachment and nothing for a drawing.
TEST_F(AnnotationPages, PressesPickDrawingsAndADoubleClickAsksToOpenAnAttachment)
{
    Drawing* small = AddDrawing(false, 9);
    small->brushColor = {0.0f, 0.0f, 1.0f};
    // Selected from the start, so the first plain press has to deselect it as well as pick the
    // small one.
    Drawing* big = AddDrawing(true, 3);
    big->screenPoints = {{100, 100}, {200, 200}};
    Drawing* file = Measure::MakeAttachment(300, 300, L"C:\\notes\\plan.txt");
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), file, false);
    CToolPageDrawing& page = ShowDrawingPage();
    int changes = 0;
    // The callback stands in for the owner of the selection: it counts the calls and has the page
    // show the brush.
    AnnotationSelection selection(nullptr, [&] {
        ++changes;
        page.ShowSelectedDrawing();
    });
    auto selected = [&] { return std::vector<bool>{small->selected, big->selected, file->selected}; };

    // Each case starts from the selection the one before left. Shift adds the big drawing, then
    // takes the small one out, and a miss with Shift keeps the big one; a plain miss clears
    // everything, and the last press picks the small one again for the brush checks below.
    struct Case {
        bool shift;
        POINT at;
        bool hit;
        std::vector<bool> after;
    } cases[] = {
        {false, {5, 5}, true, {true, false, false}},
        {true, {100, 150}, true, {true, true, false}}, // on its left edge: the inside misses
        {true, {5, 5}, true, {false, true, false}},
        {true, {50, 50}, false, {false, true, false}},
        {false, {50, 50}, false, {false, false, false}},
        {false, {5, 5}, true, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shift << " " << c.at.x);
        EXPECT_EQ(selection.Press(c.shift, c.at, MMTransformMatrix()), c.hit);
        EXPECT_EQ(selected(), c.after);
    }
    // One call for each press, including the miss with Shift that changed no selection.
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(page.GetBrushSize(), 9) << "the one selected drawing's brush";
    EXPECT_EQ(page.GetColourButton().GetColor(), RGB(0, 0, 255));
    selection.DeselectAll(Db()->GetActiveDataSet());
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));

    // A single scripted answer serves as the probe: it is still there after the double click on
    // the drawing and used up by the one on the attachment. Being a No, it also keeps the made-up
    // path from being opened.
    hvn::win::Prompter::Script({IDNO});
    selection.DoubleClick(Db()->GetActiveDataSet(), {5, 5}, MMTransformMatrix());
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 1u) << "a drawing opens nothing";
    selection.DoubleClick(Db()->GetActiveDataSet(), {310, 310}, MMTransformMatrix());
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u) << "the attachment asks first";
    hvn::win::Prompter::ClearScript();
}

} // namespace
