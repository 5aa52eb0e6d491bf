/*
 * Translates between what the frame stores and what the fix and measurement pages show, reaching
 * the pages only through the callbacks held in one shared access object. The fix half maps a page
 * kind and tool number to a single code, and turns a code back into button settings on the active
 * page. The measurement half copies the active page into a state record, then later hands that
 * record to a page looked up by the stored type, whether or not that page is active. The
 * projection part parks each page's choice in a property collection and puts it back. An unset
 * callback or a null page ends the work quietly.
 */
#include "ui/mainframe/windows/ToolPageState.h"

#include <iterator>

#include "model/scene/core/PropertyCollection.h"

namespace ToolPages {

namespace {

using Kind = IFixToolPage::Kind;
using MeasureKind = IMeasurePage::Kind;

IFixToolPage* ActiveFixPage()
{
    // Calling an empty std::function throws, so the callback is tested first; unset and "no page"
    // both come out as null.
    const auto& access = GetToolPageAccess().activeFixPage;
    return access ? access() : nullptr;
}

IMeasurePage* MeasurePage(MeasureKind kind)
{
    const auto& access = GetToolPageAccess().measurePage;
    return access ? access(kind) : nullptr;
}

// The page's tools 0 to 3 by code; any other tool is 11.
int32_t CodeOf(Kind kind, int32_t tool)
{
    // Rows follow the declaration order of Kind and columns the tool number, so reordering the
    // enum would break the lookup. A hole page with tool 2 reads codes[2][2], which is 9.
    static const int32_t codes[4][4] = {
        {0, 3, 4, 11},  // basic
        {0, 1, 2, 6},   // triangle
        {0, 6, 9, 10},  // hole
        {0, 8, 7, 11},  // point
    };
    // Automatic and Other have no row in the table, so they must be turned away before the kind is
    // used as an index.
    if (kind == Kind::Automatic || kind == Kind::Other || tool < 0 || tool > 3)
        return 11;
    return codes[int(kind)][tool];
}

struct Button {
    int32_t position; // 1 to 3; 0 ends the list
    bool checked;
};

// The page's marking buttons set in order, then its data read from them.
void SetButtons(IFixToolPage& page, const Button (&buttons)[3])
{
    // Entries left zero-initialised have position 0 and are skipped, so a shorter list needs no
    // count.
    for (const Button& b : buttons)
        if (b.position != 0)
            page.SetMarkingButton(b.position, b.checked);
    // The data is read only after the last button is set, so it reflects the final combination and
    // not one in between.
    page.ReadControls();
}

void Unset(IFixToolPage& page)
{
    switch (page.GetKind()) {
    case Kind::Basic:
        SetButtons(page, {{1, false}, {2, false}});
        break;
    case Kind::Hole:
        SetButtons(page, {{1, false}, {2, false}, {3, false}});
        break;
    case Kind::Triangle:
    case Kind::Point:
        page.SetChosenTool(0);
        break;
    case Kind::Automatic:
    case Kind::Other:
        // These kinds have nothing to unset, so they also skip the ShowData below.
        return;
    }
    page.ShowData();
}

constexpr const wchar_t* kProjectionNames[] = {L"2dView.Measurement.Distance", L"2dView.Measurement.Angle",
                                               L"2dView.Measurement.AllInOnePage"};
constexpr MeasureKind kProjectionPages[] = {MeasureKind::Distance, MeasureKind::Angle, MeasureKind::AllInOne};
// The view plane's own projection, the one a 2D view measures in.
constexpr int32_t kViewPlaneProjection = 3;

} // namespace

ToolPageAccess& GetToolPageAccess()
{
    // Built on the first call, so code that runs during start-up can fill it whatever the
    // initialisation order.
    static ToolPageAccess access;
    return access;
}

void GetFixToolCode(int32_t& code)
{
    if (const IFixToolPage* page = ActiveFixPage())
        code = CodeOf(page->GetKind(), page->GetChosenTool());
}

void SetFixToolCode(int32_t code)
{
    IFixToolPage* page = ActiveFixPage();
    if (!page)
        return;
    if (code == 0) {
        Unset(*page);
        return;
    }
    struct Step {
        int32_t code;
        Kind kind;
        Button buttons[3];
    };
    // Code 5 has no buttons, so it only makes the triangle page read its controls and show its
    // data again. Codes without a row, such as 10 and 11, fall through the search and change
    // nothing.
    static const Step steps[] = {
        {1, Kind::Triangle, {{1, true}, {2, false}}},
        {2, Kind::Triangle, {{1, false}, {2, true}}},
        {3, Kind::Basic, {{1, true}, {2, false}}},
        {4, Kind::Basic, {{2, true}, {1, false}}},
        {5, Kind::Triangle, {}},
        {6, Kind::Hole, {{1, true}, {2, false}, {3, false}}},
        {9, Kind::Hole, {{2, true}, {1, false}, {3, false}}},
        {7, Kind::Point, {{2, true}}},
        {8, Kind::Point, {{1, true}}},
    };
    for (const Step& step : steps)
        if (step.code == code) {
            // The code never switches pages: 6 while the basic page is active leaves everything as
            // it was.
            if (page->GetKind() != step.kind)
                return;
            SetButtons(*page, step.buttons);
            page->ShowData();
            return;
        }
}

void ReloadFixPagesFromProfile()
{
    if (const auto& pages = GetToolPageAccess().fixPages)
        for (IFixToolPage* page : pages())
            if (page)
                page->ReloadFromProfile();
}

void SaveMeasurePageState(MeasurePageState& state)
{
    const auto& access = GetToolPageAccess().activeMeasurePage;
    const IMeasurePage* page = access ? access() : nullptr;
    if (!page)
        return;
    const auto values = [&](int32_t a, int32_t b, int32_t c) {
        state.values[0] = a;
        state.values[1] = b;
        state.values[2] = c;
    };
    const auto options = [&] {
        for (int32_t i = 0; i < 3; ++i)
            state.flags[i] = page->GetOption(i);
    };
    switch (page->GetKind()) {
    case MeasureKind::AllInOne:
        state.type = 0;
        values(page->GetValue(0), page->GetValue(1), page->GetValue(2));
        // The options are not read from this page; all three count as on, and comboIndex keeps its
        // earlier value.
        state.flags[0] = state.flags[1] = state.flags[2] = true;
        break;
    case MeasureKind::Distance:
        state.type = 0;
        values(page->GetValue(0), page->GetValue(1), page->GetValue(2));
        options();
        state.comboIndex = page->GetComboIndex();
        break;
    case MeasureKind::Radius:
        state.type = 2;
        // The single selection fills both slots and the third value is written back unchanged:
        // selection 2 over a stored {0, 1, 5} gives {2, 2, 5}.
        values(page->GetValue(0), page->GetValue(0), state.values[2]);
        state.flags[3] = page->GetComboIndex() == 1;
        break;
    case MeasureKind::Angle:
        state.type = 1;
        values(page->GetValue(0), page->GetValue(1), page->GetValue(2));
        options();
        break;
    case MeasureKind::Information:
        state.type = 3;
        // The other values, the flags and the combo index stay as the caller passed them in.
        state.values[0] = page->GetValue(0);
        break;
    case MeasureKind::Annotation:
        state.type = 4;
        state.values[0] = 1;
        break;
    }
}

void RestoreMeasurePageState(const MeasurePageState& state)
{
    const int32_t first = state.values[0], second = state.values[1], third = state.values[2];
    // A value past the page's range refreshes the page instead of being taken.
    const auto takeOrRefresh = [third](IMeasurePage& page, int32_t which, int32_t value, int32_t last) {
        if (value > last)
            page.RefreshControls();
        else
            page.TakeValue(which, value, third);
    };
    switch (state.type) {
    case 0:
        // Type 0 is saved by both the all-in-one and the distance page, but it is restored to the
        // distance page.
        if (IMeasurePage* page = MeasurePage(MeasureKind::Distance)) {
            // Checked before either value is handed over, so a first value of 65 refreshes the
            // page and neither selection is taken.
            if (first > 64) {
                page->RefreshControls();
                break;
            }
            page->TakeValue(0, first, third);
            page->TakeValue(1, second, third);
        }
        break;
    case 1:
        if (IMeasurePage* page = MeasurePage(MeasureKind::Angle)) {
            // The two selections are judged separately: with 40 and 10 the first only refreshes
            // the page and the second is still taken.
            takeOrRefresh(*page, 0, first, 32);
            takeOrRefresh(*page, 1, second, 32);
        }
        break;
    case 2:
        if (IMeasurePage* page = MeasurePage(MeasureKind::Radius))
            takeOrRefresh(*page, 0, first, 4);
        break;
    case 3:
        if (IMeasurePage* page = MeasurePage(MeasureKind::Information))
            takeOrRefresh(*page, 0, first, 32);
        break;
    case 4:
        if (IMeasurePage* page = MeasurePage(MeasureKind::Annotation))
            page->RefreshControls();
        break;
    default:
        break;
    }
}

void SaveMeasureProjection(bool save, CorvanCore::PropertyCollection& viewItem)
{
    // The names and page kinds are paired by index, so both arrays must keep the same order and
    // length.
    for (size_t i = 0; i < std::size(kProjectionNames); ++i) {
        IMeasurePage* page = MeasurePage(kProjectionPages[i]);
        if (!page)
            continue;
        if (save) {
            // The choice must be stored before the next line overwrites it, or the view plane's 3
            // would be kept in its place.
            CorvanCore::SetIntProperty(viewItem, kProjectionNames[i], page->GetProjectionChoice());
            page->SetProjectionChoice(kViewPlaneProjection);
        } else if (const auto* kept = dynamic_cast<const CorvanCore::SimplePropertyValue<int32_t>*>(
                       viewItem.GetProperty(kProjectionNames[i]))) {
            // Reached only when an int32_t property exists under the name; otherwise the cast
            // gives null and the page keeps its present choice.
            page->SetProjectionChoice(kept->GetValue());
        }
    }
}

} // namespace ToolPages
