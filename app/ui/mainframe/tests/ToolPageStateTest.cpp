// The fix tool code of the fix pages, the marking mouse modes it drives, and the measurement
// pages' state and 2D projections.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "document/DocumentHooks.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/DataSetView.h"
#include "platform/win/Format.h"
#include "ui/mainframe/commands/FixToolModes.h"
#include "ui/mainframe/windows/ToolPageState.h"
#include "ui/mainframe/windows/MainWindowHelpers.h"
#include "ui/mainframe/windows/MeasurementModes.h"
#include "platform/win/CodePage.h"
#include "ui/mainframe/tests/FixWizardSideDouble.h"

using namespace ToolPages;

namespace {

using FixKind = IFixToolPage::Kind;
using MeasureKind = IMeasurePage::Kind;

// Writes each call into one log text, so a single comparison covers which calls were made, with
// which values and in what order.
class FakeFixPage : public IFixToolPage {
public:
    FakeFixPage(Kind kind, int32_t tool) : kind(kind), tool(tool) {}
    Kind GetKind() const override { return kind; }
    int32_t GetChosenTool() const override { return tool; }
    void SetChosenTool(int32_t t) override
    {
        tool = t;
        log += hvn::win::FormatW(L"tool%d ", t);
    }
    // Only logs. The chosen tool stays as it was, even after ReadControls, so the tests judge the
    // buttons by the log.
    void SetMarkingButton(int32_t position, bool checked) override
    {
        log += hvn::win::FormatW(L"b%d%s ", position, checked ? L"+" : L"-");
    }
    void ReadControls() override { log += L"read "; }
    void ShowData() override { log += L"show"; }
    void ReloadFromProfile() override { log += L"reload"; }
    Kind kind;
    int32_t tool;
    std::wstring log;
};

// The three values differ from each other, so a value saved in the wrong place shows. TakeValue
// only logs and does not change them.
class FakeMeasurePage : public IMeasurePage {
public:
    explicit FakeMeasurePage(Kind kind) : kind(kind) {}
    Kind GetKind() const override { return kind; }
    // The index is not checked here or in GetOption, so it must be 0, 1 or 2.
    int32_t GetValue(int32_t which) const override { return values[which]; }
    bool GetOption(int32_t which) const override { return options[which]; }
    int32_t GetComboIndex() const override { return combo; }
    void TakeValue(int32_t which, int32_t value, int32_t third) override
    {
        log += hvn::win::FormatW(L"take%d=%d/%d ", which, value, third);
    }
    void RefreshControls() override { log += L"refresh "; }
    int32_t GetProjectionChoice() const override { return projection; }
    void SetProjectionChoice(int32_t choice) override { projection = choice; }
    Kind kind;
    int32_t values[3] = {5, 6, 7};
    bool options[3] = {true, false, true};
    int32_t combo = 1;
    int32_t projection = 0;
    std::wstring log;
};

// Keeps the calls as short texts in the order they come, without starting a mode; both calls that
// would return one return null.
class RecordingMouse : public CorvanCore::IMouseManager {
public:
    MMOUSE* ActivateMode(int index) override
    {
        calls.push_back(hvn::win::FormatW(L"activate %d", index));
        return nullptr;
    }
    MMOUSE* PopMode(bool again) override
    {
        calls.push_back(again ? L"pop again" : L"pop");
        return nullptr;
    }
    void SetModeSubKind(int index, int sub) override { calls.push_back(hvn::win::FormatW(L"sub %d %d", index, sub)); }
    void SetModeSwitch(int index, bool on, CorvanCore::DataSet* scene) override
    {
        // The word scene is added only for a scene that is not null, so the expected texts without
        // it also state that none was passed.
        calls.push_back(hvn::win::FormatW(L"switch %d %d%s", index, on ? 1 : 0, scene ? L" scene" : L""));
    }
    std::vector<std::wstring> calls;
};

// Only the two wizard questions have answers that a test can set; the operations on parts do
// nothing and report failure or 0.
class FakeFixUtilities : public DocumentHooks::IFixUtilities {
public:
    bool IsFixWizardRunning() const override { return wizard; }
    CorvanCore::Part* GetFixWizardPart() const override { return part; }
    MStlBaseOperatorFixerProfile* GetCurrentFixProfile() override { return nullptr; }
    int FixParts(const MStlBaseOperatorFixerProfile&, const std::vector<CorvanCore::Part*>&, int32_t) override { return 0; }
    int UnifyShells(const std::vector<CorvanCore::Part*>&, int32_t) override { return 0; }
    bool DeleteMarkedTriangles(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool SeparateMarkedTriangles(const std::vector<CorvanCore::Part*>&, bool) override { return false; }
    bool MergeParts(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool DivideInShells(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool wizard = false;
    CorvanCore::Part* part = nullptr;
};

// A view without a data set: enough for activating a mode, which needs a view, while no scene can
// come from it.
class NoDataSetView : public CorvanCore::DataSetView {
public:
    CorvanCore::DataSet* GetDataSet() override { return nullptr; }
    void RequestRedraw() override {}
    void RequestOverlayRedraw() override {}
};

class ToolPageState : public ::testing::Test {
protected:
    ~ToolPageState() override
    {
        // The access table is global and its functions hold pointers to pages on a test's stack,
        // so it is emptied before the next test can call them.
        GetToolPageAccess() = {};
        DocumentHooks::InstallFixUtilities(nullptr);
    }
    void UseFixPage(IFixToolPage* page)
    {
        GetToolPageAccess().activeFixPage = [page] { return page; };
    }
    // Answers a request for a kind with the first page of that kind, or null if the list has none.
    // The list is copied but the pages are not, so they must live as long as the table is used.
    void UseMeasurePages(std::vector<FakeMeasurePage*> pages, IMeasurePage* active = nullptr)
    {
        GetToolPageAccess().measurePage = [pages](MeasureKind kind) -> IMeasurePage* {
            for (FakeMeasurePage* p : pages)
                if (p->kind == kind)
                    return p;
            return nullptr;
        };
        GetToolPageAccess().activeMeasurePage = [active] { return active; };
    }
};

} // namespace

TEST_F(ToolPageState, FixToolCodeOfThePagesTools)
{
    // Any value that is not a tool code will do; it only has to be recognised again after the
    // call.
    int32_t code = 42;
    GetFixToolCode(code); // no active fix page: the caller's value stays
    EXPECT_EQ(code, 42);
    // The column is the chosen tool. Codes are not unique to a page: tool 3 of the triangle page
    // and tool 1 of the hole page both give 6. Code 11 stands in every row for a tool without a
    // code of its own.
    const struct {
        FixKind kind;
        int32_t codes[5]; // tools 0 to 3, then any other
    } cases[] = {
        {FixKind::Basic, {0, 3, 4, 11, 11}},
        {FixKind::Triangle, {0, 1, 2, 6, 11}},
        {FixKind::Hole, {0, 6, 9, 10, 11}},
        {FixKind::Point, {0, 8, 7, 11, 11}},
        {FixKind::Automatic, {11, 11, 11, 11, 11}},
        {FixKind::Other, {11, 11, 11, 11, 11}},
    };
    for (const auto& c : cases)
        for (int32_t tool = 0; tool < 5; ++tool) {
            // The fifth column uses tool 7 to stand for a number past the known ones.
            FakeFixPage page(c.kind, tool == 4 ? 7 : tool);
            // Each page lives for one round only, so the access is pointed at the new page before
            // the code is asked for.
            UseFixPage(&page);
            GetFixToolCode(code);
            EXPECT_EQ(code, c.codes[tool]) << int(c.kind) << " tool " << tool;
        }
}

TEST_F(ToolPageState, SetFixToolCodeActsOnlyOnItsPage)
{
    // Code 0 clears whichever page is active, with two ways to do it: the basic and hole pages
    // release their buttons and read the controls, the triangle and point pages set tool 0
    // directly. A code other than 0 works only on its own page, as code 3 does on the basic one;
    // elsewhere the log stays empty.
    const struct {
        FixKind kind;
        int32_t code;
        const wchar_t* log;
    } cases[] = {
        {FixKind::Basic, 0, L"b1- b2- read show"},
        {FixKind::Triangle, 0, L"tool0 show"},
        {FixKind::Hole, 0, L"b1- b2- b3- read show"},
        {FixKind::Point, 0, L"tool0 show"},
        {FixKind::Other, 0, L""},
        {FixKind::Triangle, 1, L"b1+ b2- read show"},
        {FixKind::Triangle, 2, L"b1- b2+ read show"},
        {FixKind::Basic, 3, L"b1+ b2- read show"},
        {FixKind::Basic, 4, L"b2+ b1- read show"},
        {FixKind::Triangle, 5, L"read show"},
        {FixKind::Hole, 6, L"b1+ b2- b3- read show"},
        {FixKind::Hole, 9, L"b2+ b1- b3- read show"},
        {FixKind::Point, 7, L"b2+ read show"},
        {FixKind::Point, 8, L"b1+ read show"},
        {FixKind::Basic, 1, L""}, // the triangle page's code on another page
        {FixKind::Hole, 10, L""},
        {FixKind::Triangle, 11, L""},
    };
    for (const auto& c : cases) {
        FakeFixPage page(c.kind, 2);
        UseFixPage(&page);
        SetFixToolCode(c.code);
        EXPECT_EQ(page.log, c.log) << int(c.kind) << " code " << c.code;
    }
    // Leaves the table without any functions, so the two calls below must manage with no page and
    // no page list at all.
    GetToolPageAccess() = {};
    SetFixToolCode(1); // no page: nothing to do
    ReloadFixPagesFromProfile();

    FakeFixPage basic(FixKind::Basic, 0), hole(FixKind::Hole, 0);
    // The null entry stands for a page that was not created. It must be skipped without ending the
    // walk, or the hole page behind it would not be reloaded.
    GetToolPageAccess().fixPages = [&] { return std::vector<IFixToolPage*>{&basic, nullptr, &hole}; };
    ReloadFixPagesFromProfile();
    EXPECT_EQ(basic.log + L"|" + hole.log, L"reload|reload");
}

TEST_F(ToolPageState, FixToolCodesDriveTheMarkingModes)
{
    RecordingMouse mouse;
    FakeFixUtilities fix;
    DocumentHooks::InstallFixUtilities(&fix);
    NoDataSetView view;
    // The tool is first turned into its code, then into calls: tool 1 of the basic page is code 3
    // and gives sub kind 1 of mode 0, tool 1 of the triangle page is code 1 and gives sub kind 2
    // of the same mode. The sub kind or switch is always set before the mode is activated.
    const struct {
        FixKind kind;
        int32_t tool;
        std::vector<std::wstring> calls;
    } cases[] = {
        {FixKind::Triangle, 1, {L"sub 0 2", L"activate 0"}},
        {FixKind::Triangle, 2, {L"sub 15 11", L"activate 15"}},
        {FixKind::Basic, 1, {L"sub 0 1", L"activate 0"}},
        {FixKind::Basic, 2, {L"sub 2 4", L"activate 2"}},
        {FixKind::Triangle, 3, {L"sub 4 10", L"activate 4"}}, // code 6, as the hole page's tool 1
        {FixKind::Hole, 1, {L"sub 4 10", L"activate 4"}},
        {FixKind::Point, 2, {L"switch 27 1", L"activate 27"}},
        {FixKind::Point, 1, {L"switch 27 0", L"activate 27"}},
        {FixKind::Hole, 2, {L"sub 4 15", L"activate 4"}},
        {FixKind::Hole, 3, {L"activate 56"}},
        {FixKind::Basic, 3, {L"pop"}}, // code 11 leaves the mode
        {FixKind::Basic, 0, {}},
    };
    // With a running wizard that has a part there is something to fix, so no selected parts are
    // needed.
    fix.wizard = true;
    fix.part = reinterpret_cast<CorvanCore::Part*>(&fix); // the wizard's part, never touched
    FixWizardSideDouble wizardSide;
    for (const auto& c : cases) {
        // Emptied for every row, so that the last one, tool 0, can show that it makes no call at
        // all.
        mouse.calls.clear();
        FakeFixPage page(c.kind, c.tool);
        UseFixPage(&page);
        ActivateMouseModeForToolPage(&view);
        EXPECT_EQ(mouse.calls, c.calls) << int(c.kind) << " tool " << c.tool;
        if (c.kind == FixKind::Triangle || c.kind == FixKind::Point) // the page's buttons are cleared
            EXPECT_EQ(page.GetChosenTool(), 0);
    }
    // The open wizard forgets its marking task at every change.
    EXPECT_EQ(wizardSide.calls, std::vector<std::string>(std::size(cases), "clear task"));

    // Nothing to fix (no wizard part, no selection) or no view: no mode.
    FakeFixPage page(FixKind::Triangle, 1);
    UseFixPage(&page);
    // Takes the conditions away one at a time: first the wizard has no part, then no wizard runs
    // and nothing is selected. After that both are restored, so only the missing view can stop the
    // last call.
    fix.part = nullptr;
    mouse.calls.clear();
    ActivateMouseModeForToolPage(&view);
    fix.wizard = false;
    ActivateMouseModeForToolPage(&view);
    fix.wizard = true;
    fix.part = reinterpret_cast<CorvanCore::Part*>(&fix);
    ActivateMouseModeForToolPage(nullptr);
    EXPECT_TRUE(mouse.calls.empty());
}

TEST_F(ToolPageState, MeasurePageStateIsSavedAndRestoredByType)
{
    // All five pages hold the same values and options, so differences between two saved states
    // come from the way each type is saved.
    FakeMeasurePage distance(MeasureKind::Distance), angle(MeasureKind::Angle), radius(MeasureKind::Radius),
        info(MeasureKind::Information), annotation(MeasureKind::Annotation);
    UseMeasurePages({&distance, &angle, &radius, &info, &annotation}, &distance);
    MeasurePageState state;
    SaveMeasurePageState(state);
    EXPECT_EQ(state.type, 0);
    EXPECT_EQ(std::vector<int32_t>(state.values, state.values + 3), (std::vector<int32_t>{5, 6, 7}));
    // Three flags are the page's options; the fourth is false for a distance page.
    EXPECT_EQ(std::vector<bool>(state.flags, state.flags + 4), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(state.comboIndex, 1);
    // The same state object is used again, so entries left from the distance page would show up in
    // the checks below.
    UseMeasurePages({&distance, &angle, &radius, &info, &annotation}, &radius);
    SaveMeasurePageState(state);
    EXPECT_EQ(state.type, 2);
    // The radius page's value 0, which is 5, goes to index 1, where the distance page had left 6.
    EXPECT_EQ(state.values[1], 5);
    EXPECT_TRUE(state.flags[3]);

    // A value in range is passed on together with the third one: 3, 4 and 9 on the distance page
    // give take0=3/9 and take1=4/9. Out of range it is left out and the page is refreshed: on the
    // angle page 32 is taken but 33 is not, on the radius page 4 is taken but 5 is not.
    const struct {
        int32_t type, values[3];
        FakeMeasurePage* page;
        const wchar_t* log;
    } cases[] = {
        {0, {3, 4, 9}, &distance, L"take0=3/9 take1=4/9 "},
        {0, {65, 4, 9}, &distance, L"refresh "}, // past the range: only a refresh
        {1, {32, 33, 2}, &angle, L"take0=32/2 refresh "},
        {2, {5, 0, 0}, &radius, L"refresh "},
        {2, {4, 0, 0}, &radius, L"take0=4/0 "},
        {3, {12, 0, 0}, &info, L"take0=12/0 "},
        {4, {1, 0, 0}, &annotation, L"refresh "},
    };
    for (const auto& c : cases) {
        // Several rows share a page, so its log must be emptied before each restore.
        c.page->log.clear();
        MeasurePageState s;
        s.type = c.type;
        std::copy(c.values, c.values + 3, s.values);
        RestoreMeasurePageState(s);
        EXPECT_EQ(c.page->log, c.log) << c.type << " " << c.values[0];
    }
    // With an empty list every request for a page gives null; the state of the radius type must
    // then be ignored.
    UseMeasurePages({}); // missing pages are skipped
    RestoreMeasurePageState(state);
}

TEST_F(ToolPageState, ProjectionChoicesSurviveTheTwoDMode)
{
    FakeMeasurePage distance(MeasureKind::Distance), angle(MeasureKind::Angle), all(MeasureKind::AllInOne);
    // The three choices differ, so a value given back to the wrong page would be noticed.
    distance.projection = 1;
    angle.projection = 2;
    all.projection = 0;
    UseMeasurePages({&distance, &angle, &all});
    CorvanCore::PropertyCollection dataSet;
    // Leaving 2D without a kept choice changes nothing.
    SaveMeasureProjection(false, dataSet);
    EXPECT_EQ(distance.projection, 1);

    // Entering 2D stores each page's choice in the collection and then sets the pages to 3. The
    // order matters, since after the change the old choice could no longer be read.
    SaveMeasureProjection(true, dataSet);
    for (const FakeMeasurePage* p : {&distance, &angle, &all})
        EXPECT_EQ(p->projection, 3);
    // The cast also checks the stored type: a property that is missing or not a 32-bit integer
    // gives null. The pointer is used again for the second entry.
    const auto* kept = dynamic_cast<CorvanCore::SimplePropertyValue<int32_t>*>(
        dataSet.GetProperty(L"2dView.Measurement.Distance"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetValue(), 1);
    // Leaving 2D gives every page back its own choice from the collection in place of the 3.
    SaveMeasureProjection(false, dataSet);
    EXPECT_EQ(distance.projection, 1);
    EXPECT_EQ(angle.projection, 2);
    EXPECT_EQ(all.projection, 0);
    // A second entry keeps the value object and changes its integer.
    distance.projection = 2;
    SaveMeasureProjection(true, dataSet);
    // Compares addresses, not values: anyone holding the property object from the first entry
    // still sees the current choice.
    EXPECT_EQ(dataSet.GetProperty(L"2dView.Measurement.Distance"), kept);
    EXPECT_EQ(kept->GetValue(), 2);
}

namespace {

// Answers only what the choice of a mode depends on, the kind and value 0; the remaining questions
// are left to the base class.
class KindPage : public ToolPages::IMeasurePage {
public:
    KindPage(Kind kind, int32_t first) : m_kind(kind), m_first(first) {}
    Kind GetKind() const override { return m_kind; }
    int32_t GetValue(int32_t which) const override { return which == 0 ? m_first : 0; }
    void RefreshControls() override {}

private:
    Kind m_kind;
    int32_t m_first;
};

TEST(MeasurementModes, ThePageKindChoosesTheMode)
{
    using Kind = ToolPages::IMeasurePage::Kind;
    // Value 0 matters for two kinds only: at 64 the distance and all-in-one pages change from mode
    // 33 to 36, while the angle page has mode 31 with the same 64.
    const struct {
        Kind kind;
        int32_t first;
        int mode;
    } cases[] = {{Kind::AllInOne, 0, 33}, {Kind::Distance, 5, 33}, {Kind::Distance, 64, 36}, {Kind::AllInOne, 64, 36},
                 {Kind::Angle, 64, 31},   {Kind::Radius, 0, 35},    {Kind::Information, 0, 34},
                 {Kind::Annotation, 0, 32}};
    for (const auto& c : cases) {
        const KindPage page(c.kind, c.first);
        EXPECT_EQ(ToolPages::MeasurementModeOfPage(page), c.mode) << int(c.kind) << " " << c.first;
        // Every mode a page can choose here lies from 31 to 36 and must be recognised as a
        // measurement mode; 30 and 37 below are the neighbours just outside.
        EXPECT_TRUE(ToolPages::IsMeasurementMode(c.mode));
    }
    EXPECT_FALSE(ToolPages::IsMeasurementMode(30));
    EXPECT_FALSE(ToolPages::IsMeasurementMode(37));
    // Without a mouse manager nothing starts or ends, and nothing breaks.
    ToolPages::StartMeasurementMode();
    ToolPages::EndMeasurementMode();
    ToolPages::RefreshMeasurementPage();
}

TEST(MainWindowHelpers, TheDocumentFolderIsItsPathWithoutTheFileName)
{
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
    } cases[] = {{L"C:\\Parts\\a.stl", L"C:\\Parts"}, {L"C:\\a.stl", L"C:\\"}, {L"/home/u/b.stl", L"/home/u"},
                 {L"/b.stl", L"/"},                   {L"b.stl", L""},          {L"", L""}};
    for (const auto& c : cases)
        EXPECT_EQ(RemoveFileSpec(c.path), c.folder) << hvn::win::WideToUtf8(c.path);
    EXPECT_EQ(GetMainWindowApiProvider(), nullptr) << "no main window";
}

} // namespace
