// The grid layout: the layout pass, window placement in one batch, the weight operations and
// the layout file.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dyndialog/layout/GridLayout.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Window.h"

namespace {

// A frameless popup at the screen origin, so that screen and client coordinates agree.
struct Host {
    Host() { hwnd = CreateWindowExW(0, WC_STATICW, L"", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr); }
    // The children are destroyed one by one while their parent still exists, then the parent.
    ~Host()
    {
        for (HWND child : children)
            DestroyWindow(child);
        DestroyWindow(hwnd);
    }
    // Creates a child at the origin with the given size and notes it for the destructor, so
    // callers never destroy it themselves. The size matters, because a window that is not
    // stretched keeps it when it is placed.
    HWND Child(int width, int height, const wchar_t* cls = WC_STATICW, DWORD style = 0)
    {
        HWND child = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, hwnd, nullptr,
                                     nullptr, nullptr);
        children.push_back(child);
        return child;
    }
    HWND hwnd = nullptr;
    std::vector<HWND> children;
};

CRect WindowRect(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// Writes the layout to a temporary stream and returns its bytes. The write position right after
// Save is the length, so it must be read before the rewind.
std::vector<unsigned char> Saved(CGridLayout& layout)
{
    FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(layout.Save(f));
    std::vector<unsigned char> bytes(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    return bytes;
}

// Puts the bytes into a temporary stream and loads from its start. The handle map is passed by
// reference, so a test can see which entries Load has used up.
bool LoadBytes(CGridLayout& layout, const std::vector<unsigned char>& bytes, std::map<HWND, HWND>& handles)
{
    FILE* f = std::tmpfile();
    // The data pointer of an empty vector may be null, so nothing is written and Load meets the
    // end of the stream at once.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    const bool ok = layout.Load(f, handles);
    std::fclose(f);
    return ok;
}

// Makes a handle value that stands for no window. The tests that use it save, load, copy or search
// but never call Resize, which would try to move such a window.
HWND H(uintptr_t value)
{
    return reinterpret_cast<HWND>(value);
}

// fuzz/corpus/gridlayout/negative-weight.bin.
std::vector<unsigned char> FuzzedNegativeWeight()
{
    static const char hex[] =
        "01000000000000000000000000000000002c010000c80000000000000000000000010000000003000000011400000000"
        "0000d100000000000000000000000000000000020000000200000001010000000100000000f009000000000000000000"
        "0000000001000000000000c8420000000000000000000001000000340000000000000000000000000000000000000000"
        "0000010000000002000000001e0001003334054200000000000000000000000000000000000000000000000001010000"
        "0002000000000000000000000000010000";
    std::vector<unsigned char> bytes;
    // Takes two hex digits per byte and stops at the terminating zero, also when it would fall in
    // the middle of a pair.
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

TEST(GridLayout, FixedRowsAroundAWeightedOneTakeTheirSizesAndTheRestGoesToTheWeight)
{
    CGridLayout layout;
    // A null parent means the root of the layout.
    CGridItem* top = layout.AddRow(nullptr, 20, 0);
    CGridItem* middle = layout.AddRow(nullptr, 0, 100);
    CGridItem* bottom = layout.AddRow(nullptr, 20, 0);
    CRect area(0, 0, 300, 100);
    EXPECT_TRUE(layout.Resize(area));
    EXPECT_EQ(top->m_rect, CRect(0, 0, 300, 20));
    // The fixed rows take 20 + 20 of the 100 pixels. The remaining 60 go to the one weighted row,
    // from 20 to 80.
    EXPECT_EQ(middle->m_rect, CRect(0, 20, 300, 80));
    EXPECT_EQ(bottom->m_rect, CRect(0, 80, 300, 100));
}

TEST(GridLayout, EdgesAreTruncatedExceptTheLastWhichIsRounded)
{
    struct Case {
        float weights[3];
        int width;
        int edges[3];
    };
    // Weights are percentages of the space, and edges come from running sums, so rounding errors
    // do not pile up. For width 7 the sums are 3.5, 5.25 and 7, cut to 3, 5 and 7.
    const Case cases[] = {
        {{33.3f, 33.3f, 33.4f}, 100, {33, 66, 100}},
        {{33.3f, 33.3f, 33.3f}, 100, {33, 66, 100}}, // 99.9 rounds up at the far edge only
        {{50.0f, 25.0f, 25.0f}, 7, {3, 5, 7}},
    };
    for (const Case& c : cases) {
        CGridLayout layout;
        CGridItem* items[3];
        for (int i = 0; i < 3; ++i)
            items[i] = layout.AddColumn(nullptr, 0, c.weights[i]);
        CRect area(0, 0, c.width, 10);
        layout.Resize(area);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(items[i]->m_rect.right, c.edges[i]) << "column " << i << " of width " << c.width;
            // Each column starts exactly where the one before it ends, so no pixel is lost or
            // covered twice.
            EXPECT_EQ(items[i]->m_rect.left, i == 0 ? 0 : c.edges[i - 1]);
        }
    }
}

TEST(GridLayout, AHiddenChildKeepsItsRectangleAndTakesNoSpace)
{
    CGridLayout layout;
    CGridItem* a = layout.AddRow(nullptr, 30, 0);
    CGridItem* b = layout.AddRow(nullptr, 30, 0);
    CGridItem* c = layout.AddRow(nullptr, 30, 0);
    CRect area(0, 0, 100, 200);
    layout.Resize(area);
    const CRect before = b->m_rect;
    b->ShowItem(false);
    layout.Resize(area);
    // The hidden row keeps its old place from 30 to 60 although the third row now lies there too.
    // The rectangle of a hidden item therefore says nothing about the present layout.
    EXPECT_EQ(b->m_rect, before);
    EXPECT_EQ(a->m_rect, CRect(0, 0, 100, 30));
    EXPECT_EQ(c->m_rect, CRect(0, 30, 100, 60));
    // The fixed size of 30 stays stored but does not count while the item is hidden.
    EXPECT_EQ(b->GetMinimumHeight(), 0);
}

TEST(GridLayout, FixedSizesBeyondTheRectangleRunPastIt)
{
    CGridLayout layout;
    CGridItem* a = layout.AddColumn(nullptr, 80, 50);
    CGridItem* b = layout.AddColumn(nullptr, 80, 50);
    CRect area(10, 0, 110, 50);
    layout.Resize(area);
    // The area runs from 10 to 110 and the two fixed sizes need 160 pixels. Nothing is left for
    // the weights, and the columns are neither shrunk nor cut: the second ends at 170.
    EXPECT_EQ(a->m_rect, CRect(10, 0, 90, 50));
    EXPECT_EQ(b->m_rect, CRect(90, 0, 170, 50));
}

// Programs may build what no file may hold; the pass still keeps every edge, splitter line and
// window within 2^24 pixels of the origin and inside the 32-bit range.
TEST(GridLayout, ExtremeSizesAndWeightsStayWithinTheCoordinateRange)
{
    constexpr LONG bound = 1 << 24;
    Host host;
    HWND window = host.Child(10, 10);
    CGridLayout layout;
    // The weight is far below zero, and the margin is as large as it can be one way and as small
    // as it can be the other.
    CGridItem* negative = layout.AddRow(nullptr, 20, -3.4e10f, CSize(INT32_MAX, INT32_MIN));
    negative->AddControl(window);
    CGridItem* huge = layout.AddRow(nullptr, LONG_MAX / 2, 3.0e38f);
    CGridItem* last = layout.AddRow(nullptr, 0, 100);
    // The width and height of this area do not fit into a signed 32-bit number, so the pass cannot
    // simply subtract the edges.
    CRect area(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    layout.Resize(area);
    for (CGridItem* item : {negative, huge, last}) {
        EXPECT_GE(item->m_rect.top, -bound);
        EXPECT_LE(item->m_rect.bottom, bound);
    }
    // The first row is held at the lower bound and the second reaches the upper one, so the third
    // has no room left.
    EXPECT_EQ(negative->m_rect.bottom, -bound);
    EXPECT_EQ(huge->m_rect.bottom, bound);
    std::vector<CGridIntersection> lines;
    // The second argument is how far a line reaches to each side of its edge. Adding INT32_MAX to
    // an edge at 2^24 would overflow, so the result has to stop at INT32_MAX.
    layout.GetRoot()->GetIntersection(lines, INT32_MAX);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].m_rect.bottom, INT32_MAX);
    // The weight of 3.0e38 is close to the largest float, so multiplying it by a pixel count in
    // single precision would give infinity.
    EXPECT_TRUE(std::isfinite(huge->GetRelativeInPixels()));
}

TEST(GridLayout, UseMinimumMeasuresNestedFixedSizes)
{
    for (bool useMinimum : {true, false}) {
        CGridLayout layout(useMinimum);
        CGridItem* outer = layout.AddRow(nullptr, 10, 0);
        CGridItem* rest = layout.AddRow(nullptr, 0, 100);
        // The column stands between the rows because the children of one item share one direction;
        // rows inside a row need a column around them.
        CGridItem* column = layout.AddColumn(outer, 0, 100);
        layout.AddRow(column, 30, 50);
        layout.AddRow(column, 30, 50);
        // The nested rows need 30 + 30 = 60 pixels. The measured minimum is the same under both
        // settings; the constructor's flag decides whether the layout pass uses it.
        EXPECT_EQ(outer->GetMinimumHeight(), 60);
        CRect area(0, 0, 100, 100);
        layout.Resize(area);
        // With the flag the row grows from its own 10 to the measured 60, and the weighted row
        // below gets 40. Without it the row stays at 10 and its contents run past it.
        EXPECT_EQ(outer->m_rect.Height(), useMinimum ? 60 : 10) << useMinimum;
        EXPECT_EQ(rest->m_rect.bottom, 100);
        EXPECT_EQ(layout.GetMinimum(), useMinimum ? 60 : 10);
    }
}

TEST(GridLayout, ParentsOutsideTheLayoutAreRefusedAndTheFirstChildSetsTheRootsDirection)
{
    CGridLayout a, b;
    CGridItem* foreign = b.AddRow(nullptr, 10, 100);
    // A parent from another layout gives null, and neither tree is changed. Callers must be ready
    // for a null result.
    EXPECT_EQ(a.AddRow(foreign, 10, 0), nullptr);
    EXPECT_EQ(a.AddColumn(foreign, 10, 0), nullptr);
    EXPECT_TRUE(a.GetRoot()->m_children.empty());
    EXPECT_TRUE(b.GetRoot()->m_row);

    CGridLayout columns;
    ASSERT_NE(columns.AddColumn(nullptr, 0, 100), nullptr);
    EXPECT_FALSE(columns.GetRoot()->m_row);
    columns.AddRow(nullptr, 0, 0); // only the first child decides
    EXPECT_FALSE(columns.GetRoot()->m_row);

    CGridItem* first = columns.GetRoot()->m_children.front();
    // The last argument names the sibling to insert before, so the new column becomes the first
    // child.
    CGridItem* inserted = columns.AddColumn(nullptr, 5, 0, CSize(1, 2), first);
    EXPECT_EQ(columns.GetRoot()->m_children.front(), inserted);
    EXPECT_EQ(inserted->m_margin, CSize(1, 2));
    EXPECT_EQ(inserted->m_parent, columns.GetRoot());
}

TEST(GridLayout, WindowsArePlacedByTheirFlagsInOneBatchOfTheirExactNumber)
{
    Host host;
    HWND fill = host.Child(10, 10);
    HWND corner = host.Child(20, 10);
    HWND centred = host.Child(21, 11);
    HWND combo = host.Child(50, 24, WC_COMBOBOXW, CBS_DROPDOWNLIST);
    // A drop-down list's window is its closed field, whatever height it was created with.
    const long comboHeight = WindowRect(combo).Height();
    HWND nothing = host.Child(30, 30);
    CGridLayout layout;
    // The margin of 2 and 3 pixels is taken off each side of the cell, and windows are placed
    // inside what is left.
    CGridItem* top = layout.AddRow(nullptr, 0, 50, CSize(2, 3));
    CGridItem* bottom = layout.AddRow(nullptr, 0, 50);
    top->AddControl(fill, GP_HFILL | GP_VFILL);
    top->AddControl(corner, GP_RIGHT | GP_BOTTOM, CPoint(4, 5));
    bottom->AddControl(centred, GP_HCENTER | GP_VCENTER);
    bottom->AddControl(combo, GP_HFILL | GP_VFILL);
    bottom->AddControl(nothing, static_cast<EGridPosition>(0));
    // The record of batches is shared by the whole program, so whatever earlier layouts left there
    // is removed first.
    hvn::win::ClearDeferredBatches();
    CRect area(0, 0, 200, 100);
    ASSERT_TRUE(layout.Resize(area));
    const auto batches = hvn::win::DeferredBatches();
    ASSERT_EQ(batches.size(), 1u);
    // The number asked for equals the number of windows in both rows, including the one that has
    // no position flags.
    EXPECT_EQ(batches[0].requested, 5);
    EXPECT_EQ(batches[0].positions.size(), 5u);
    // The upper row is (0, 0, 200, 50). Less the margin of 2 and 3 on each side, this gives (2, 3,
    // 198, 47).
    EXPECT_EQ(WindowRect(fill), CRect(2, 3, 198, 47));
    // Offsets count inwards from the edges named by the flags. The right edge is 198 - 4 = 194 and
    // the bottom 47 - 5 = 42, and the window keeps its 20 by 10 pixels.
    EXPECT_EQ(WindowRect(corner), CRect(174, 32, 194, 42));
    // Odd sizes leave an odd rest: 200 - 21 = 179 and 50 - 11 = 39 pixels. The larger half goes to
    // the left and the top, so the window starts at 90 and at 50 + 20 = 70.
    EXPECT_EQ(WindowRect(centred), CRect(90, 70, 111, 81));
    EXPECT_EQ(WindowRect(combo), CRect(0, 50, 200, 50 + comboHeight)); // its own height, not the cell's
    // A window with no position flags is still placed, as an empty rectangle at the origin, so it
    // shows nothing.
    EXPECT_EQ(WindowRect(nothing), CRect(0, 0, 0, 0));
    EXPECT_EQ(layout.FindGridItem(combo), bottom);
    EXPECT_EQ(layout.FindGridItem(host.hwnd), nullptr);

    top->ShowItem(false);
    EXPECT_FALSE(IsWindowVisible(fill));
    top->RemoveControl(fill);
    EXPECT_EQ(layout.FindGridItem(fill), nullptr);
    // Removing a control takes it out of the item only; the other window of the row stays.
    EXPECT_EQ(top->m_controls.size(), 1u);
}

TEST(GridLayout, RemovingAnItemGivesItsWeightToItsNeighbours)
{
    CGridLayout layout;
    CGridItem* a = layout.AddColumn(nullptr, 0, 25);
    CGridItem* b = layout.AddColumn(nullptr, 0, 50);
    CGridItem* c = layout.AddColumn(nullptr, 0, 25);
    layout.RemoveGridItem(b);
    ASSERT_EQ(layout.GetRoot()->m_children.size(), 2u);
    EXPECT_FLOAT_EQ(a->m_weight, 50.5f);
    EXPECT_FLOAT_EQ(c->m_weight, 50.0f);
    layout.RemoveGridItem(a); // one neighbour takes it all
    // The last column adds the whole weight of its removed neighbour to its own: 50.0 + 50.5 =
    // 100.5. Removing items does not bring the sum back to 100.
    EXPECT_FLOAT_EQ(c->m_weight, 100.5f);
    // A null item is accepted and ignored.
    layout.RemoveGridItem(nullptr);
    layout.RemoveGridItem(layout.GetRoot()); // the root is only cleared
    EXPECT_TRUE(layout.GetRoot()->m_children.empty());
}

TEST(GridLayout, WeightsAreDistributedExpandedAndCollapsed)
{
    CGridLayout layout;
    CGridItem* a = layout.AddColumn(nullptr, 0, 10);
    CGridItem* b = layout.AddColumn(nullptr, 0, 10);
    CGridItem* c = layout.AddColumn(nullptr, 0, 10);
    // The lambda reads the items anew at each call, so every check below sees the current weights.
    auto weights = [&] { return std::vector<float>{a->m_weight, b->m_weight, c->m_weight}; };
    layout.DistributeRelativeSizeEvenly(layout.GetRoot(), nullptr);
    // Shares are whole numbers, and the first item gets what is left over: 100 = 34 + 33 + 33.
    EXPECT_EQ(weights(), (std::vector<float>{34, 33, 33}));
    layout.DistributeRelativeSizeEvenly(layout.GetRoot(), a);
    // The item given as second argument is left out: it gets 0 and the others share the 100.
    EXPECT_EQ(weights(), (std::vector<float>{0, 50, 50}));

    EXPECT_TRUE(layout.ToggleExpandGridItem(b));
    EXPECT_EQ(weights(), (std::vector<float>{0, 100, 0}));
    EXPECT_TRUE(layout.ToggleExpandGridItem(b));
    // Toggling back does not restore the weights from before, which were 0, 50 and 50. It shares
    // the space evenly among all siblings.
    EXPECT_EQ(weights(), (std::vector<float>{34, 33, 33}));
    EXPECT_TRUE(layout.ToggleCollapseGridItem(c));
    // Collapsing is the reverse of expanding: the item gets 0 and its siblings share 100 evenly.
    EXPECT_EQ(weights(), (std::vector<float>{50, 50, 0}));
    EXPECT_TRUE(layout.ToggleCollapseGridItem(c));
    EXPECT_EQ(weights(), (std::vector<float>{34, 33, 33}));

    EXPECT_FALSE(layout.ToggleExpandGridItem(layout.GetRoot()));
    // The root has no siblings, and neither has an only child, so there is nothing to trade weight
    // with. The calls return false and leave the weight of 7 alone.
    CGridItem* only = layout.AddRow(a, 0, 7);
    EXPECT_FALSE(layout.ToggleExpandGridItem(only));
    EXPECT_FALSE(layout.ToggleCollapseGridItem(only));
    EXPECT_FLOAT_EQ(only->m_weight, 7.0f);
}

TEST(GridLayout, WeightsAreNormalisedAndTreesChecked)
{
    CGridLayout layout;
    CGridItem* a = layout.AddRow(nullptr, 0, 1);
    CGridItem* b = layout.AddRow(nullptr, 0, 0);
    CGridItem* c = layout.AddRow(nullptr, 0, 2);
    CGridItem* inner = layout.AddColumn(b, 0, 30);
    layout.AddColumn(b, 0, 30);
    // The check fails because the weights of the rows add up to 3 and not to 100.
    EXPECT_FALSE(layout.GetRoot()->_CheckSiblingIntegrity());
    layout.MakeLayoutValid();
    // Each group of siblings is scaled by its own sum: 1 / 3 and 2 / 3 of 100 for the rows, and 30
    // / 60 for the columns inside the second one.
    EXPECT_NEAR(a->m_weight, 33.333f, 0.01f);
    // A weight of zero stays zero, so a collapsed item does not open when the layout is made
    // valid.
    EXPECT_FLOAT_EQ(b->m_weight, 0.0f);
    EXPECT_NEAR(c->m_weight, 66.667f, 0.01f);
    EXPECT_NEAR(a->m_weight + c->m_weight, 100.0f, 1e-4f);
    EXPECT_FLOAT_EQ(inner->m_weight, 50.0f);
    EXPECT_TRUE(layout.GetRoot()->_CheckSiblingIntegrity());
    layout.AddColumn(nullptr, 0, 0); // a column among rows
    EXPECT_FALSE(layout.GetRoot()->_CheckSiblingIntegrity());
}

TEST(GridLayout, SplitterLinesLieBetweenNeighbours)
{
    CGridLayout layout;
    CGridItem* left = layout.AddColumn(nullptr, 0, 50);
    CGridItem* right = layout.AddColumn(nullptr, 0, 50);
    CGridItem* up = layout.AddRow(right, 0, 50);
    CGridItem* down = layout.AddRow(right, 0, 50);
    CRect area(0, 0, 100, 60);
    layout.Resize(area);
    std::vector<CGridIntersection> lines;
    // Lines are collected from the outside in: first the one between the columns, then the one
    // inside the right column.
    layout.GetRoot()->GetIntersection(lines, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].m_vertical);
    EXPECT_EQ(lines[0].m_rect, CRect(48, 0, 52, 60));
    EXPECT_EQ(lines[0].m_first, left);
    EXPECT_EQ(lines[0].m_second, right);
    EXPECT_FALSE(lines[1].m_vertical);
    // This line runs along the edge at 30 and spans only its parent, the right column, so it
    // starts at x = 50.
    EXPECT_EQ(lines[1].m_rect, CRect(50, 28, 100, 32));
    EXPECT_EQ(lines[1].m_first, up);
    EXPECT_EQ(lines[1].m_second, down);
}

TEST(GridLayout, InsetsSurroundTheMiddleCell)
{
    CGridLayout layout;
    // The CRect carries four border widths here, not a rectangle: left 5, top 6, right 7, bottom
    // 8.
    CGridItem* inner = layout.AddInsets(nullptr, CRect(5, 6, 7, 8));
    ASSERT_NE(inner, nullptr);
    CRect area(0, 0, 100, 100);
    layout.Resize(area);
    // The far edges are 100 - 7 = 93 and 100 - 8 = 92. The cell's own margin of 2 does not show in
    // its rectangle; it applies to the windows placed inside.
    EXPECT_EQ(inner->m_rect, CRect(5, 6, 93, 92));
    EXPECT_EQ(inner->m_margin, CSize(2, 2));
}

TEST(GridLayout, CopiesShareNoItemsWithTheirSource)
{
    CGridLayout layout;
    CGridItem* row = layout.AddRow(nullptr, 10, 100);
    layout.AddColumn(row, 5, 100)->AddControl(H(0x42));
    CGridLayout copy(layout);
    CGridItem* copied = copy.GetRoot()->m_children.at(0);
    EXPECT_NE(copied, row);
    // The parent pointers have to lead into the new tree. Copied as they were, they would point at
    // items of the source and dangle after its Clear.
    EXPECT_EQ(copied->m_parent, copy.GetRoot());
    EXPECT_EQ(copied->m_children.at(0)->m_parent, copied);
    EXPECT_NE(copy.FindGridItem(H(0x42)), nullptr);
    layout.Clear();
    EXPECT_NE(copy.FindGridItem(H(0x42)), nullptr);
    *copied = *copied->m_children.at(0); // from its own subtree
    // The source of the assignment is a child of its target, so its contents must be taken over
    // before the target's old children are destroyed.
    EXPECT_EQ(copied->m_size, 5);
    EXPECT_EQ(copied->m_controls.size(), 1u);
}

TEST(GridLayoutFile, ALeafIsFortyTwoBytesFieldByField)
{
    CGridLayout layout;
    CGridItem* root = layout.GetRoot();
    root->m_row = true;
    root->m_size = -2;
    root->m_weight = 1.0f;
    root->m_rect = CRect(1, 2, 3, 4);
    root->m_margin = CSize(5, 6);
    // Numbers are stored low byte first: -2 is FE FF FF FF and 1.0f is 00 00 80 3F. The fields
    // start at 0, 1, 5, 9, 25, 33, 34 and 38, and the test of damaged files relies on these
    // offsets.
    const std::vector<unsigned char> expected = {
        1,    0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0x3F, // row, size, weight
        1,    0,    0,    0,    2,    0, 0, 0,    3,    0, 0, 0, 4, 0, 0, 0, // rectangle
        5,    0,    0,    0,    6,    0, 0, 0, // margin
        1,    0,    0,    0,    0,    0, 0, 0,    0, // shown, no windows, no children
    };
    EXPECT_EQ(Saved(layout), expected);
}

TEST(GridLayoutFile, ALayoutLoadsBackThroughTheHandleMap)
{
    CGridLayout layout;
    CGridItem* a = layout.AddRow(nullptr, 20, 25, CSize(1, 1));
    layout.AddRow(nullptr, 0, 75)->AddControl(H(0x10), GP_LEFT | GP_BOTTOM, CPoint(-3, 4));
    layout.AddColumn(a, 7, 100)->AddControl(H(0x20));
    a->m_shown = false;
    const auto bytes = Saved(layout);
    // There are four items, the root included, with 42 bytes each, and two windows with 16 bytes
    // each: 168 + 32 = 200.
    EXPECT_EQ(bytes.size(), 4 * 42u + 2 * 16u);

    // The map leads from the handles in the file to the windows of the running program. The third
    // entry names a window the file does not mention, so it has to remain.
    std::map<HWND, HWND> handles = {{H(0x10), H(0x110)}, {H(0x20), H(0x120)}, {H(0x30), H(0x130)}};
    CGridLayout loaded;
    ASSERT_TRUE(LoadBytes(loaded, bytes, handles));
    EXPECT_EQ(handles, (std::map<HWND, HWND>{{H(0x30), H(0x130)}})); // used handles are gone
    CGridItem* root = loaded.GetRoot();
    ASSERT_EQ(root->m_children.size(), 2u);
    EXPECT_TRUE(root->m_row);
    CGridItem* first = root->m_children[0];
    EXPECT_EQ(first->m_parent, root);
    EXPECT_EQ(first->m_size, 20);
    EXPECT_FLOAT_EQ(first->m_weight, 25.0f);
    EXPECT_FALSE(first->m_shown);
    EXPECT_EQ(first->m_margin, CSize(1, 1));
    ASSERT_EQ(first->m_children.size(), 1u);
    // The child of a row is a column: the direction is stored for each item, not just for the
    // root.
    EXPECT_FALSE(first->m_children[0]->m_row);
    EXPECT_EQ(loaded.FindGridItem(H(0x120)), first->m_children[0]);
    const CGridItemChild& moved = root->m_children[1]->m_controls.at(0);
    EXPECT_EQ(moved.m_hWnd, H(0x110));
    EXPECT_EQ(moved.m_position, GP_LEFT | GP_BOTTOM);
    EXPECT_EQ(moved.m_offset, CPoint(-3, 4));
}

TEST(GridLayoutFile, DamagedFilesFailAndChangeNothing)
{
    CGridLayout layout;
    layout.AddRow(nullptr, 20, 100)->AddControl(H(0x10));
    const auto good = Saved(layout);
    // Returns a copy of the good bytes with some of them overwritten in place. The length stays
    // the same, so each case differs from a valid file in one field only.
    auto patched = [&](size_t at, std::vector<unsigned char> with) {
        auto bytes = good;
        std::copy(with.begin(), with.end(), bytes.begin() + static_cast<long>(at));
        return bytes;
    };
    // A chain of 300 nested items, deeper than any layout.
    std::vector<unsigned char> deep;
    // Byte 38 starts the child count of a record. Each record announces one child and the next
    // record is that child, so the depth grows by one with every 42 bytes.
    for (int i = 0; i < 300; ++i) {
        std::vector<unsigned char> leaf(42, 0);
        leaf[38] = 1; // one child each
        deep.insert(deep.end(), leaf.begin(), leaf.end());
    }
    // A last record of zeros has no children and ends the chain properly. The depth is then the
    // reason to refuse it, not a missing end.
    deep.resize(deep.size() + 42, 0);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // The child's fields lie 42 bytes further on than the root's: size at 43, weight at 47,
    // rectangle at 51, margin at 67, window count at 76. The limits are tried closely for sizes:
    // 01 00 00 01 is 2^24 + 1, and FF FF FF FE is -2^24 - 1. The weight 00 40 9C 46 is 20000.
    const Case cases[] = {
        {"empty", {}},
        {"truncated in the window", std::vector<unsigned char>(good.begin(), good.end() - 10)},
        {"truncated at the end", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"unmapped handle", patched(80, {0x11})},
        {"flag neither 0 nor 1", patched(0, {7})},
        {"weight not a number", patched(5, {0, 0, 0xC0, 0x7F})},
        {"window count beyond the file", patched(76, {0xFF, 0xFF, 0xFF, 0x0F})},
        {"child count beyond the file", patched(38, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"nesting too deep", deep},
        {"negative weight", patched(47, {0, 0, 0x80, 0xBF})},
        {"weight beyond 10000", patched(47, {0, 0x40, 0x9C, 0x46})},
        {"size beyond 2^24 pixels", patched(43, {1, 0, 0, 1})},
        {"size below -2^24 pixels", patched(43, {0xFF, 0xFF, 0xFF, 0xFE})},
        {"edge beyond 2^24 pixels", patched(59, {0, 0, 0, 2})},
        {"margin beyond 2^24 pixels", patched(67, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"offset beyond 2^24 pixels", patched(88, {1, 0, 0, 1})},
        // Found by fuzzing: a weight of -3.4e10 drove an edge to the 32-bit minimum, and the
        // splitter line below it overflowed.
        {"fuzzed: weight far below 0", FuzzedNegativeWeight()},
    };
    ASSERT_EQ(good.size(), 100u); // root, child at 42, its window at 80
    for (const Case& c : cases) {
        // The handle of the good file is in the map, so the patched cases fail for their own
        // damage and not for an unknown window.
        std::map<HWND, HWND> handles = {{H(0x1), H(0x98)}, {H(0x10), H(0x99)}};
        CGridLayout target;
        // The target starts with a column while the good file has a row, so a partly applied load
        // would show in the root's direction as well as in its children.
        CGridItem* kept = target.AddColumn(nullptr, 3, 100);
        EXPECT_FALSE(LoadBytes(target, c.bytes, handles)) << c.what;
        ASSERT_EQ(target.GetRoot()->m_children.size(), 1u) << c.what;
        // The same item, by address, must still be there: a failed load neither rebuilds nor
        // replaces the old tree.
        EXPECT_EQ(target.GetRoot()->m_children[0], kept);
        EXPECT_FALSE(target.GetRoot()->m_row) << c.what;
        // Entries are used up only by a load that succeeds, so the caller can try again with the
        // same map.
        EXPECT_EQ(handles.size(), 2u) << c.what;
    }
}

TEST(GridLayoutFile, WriteErrorsAreReported)
{
    CGridLayout layout;
    layout.AddRow(nullptr, 20, 100);
    FILE* readOnly = std::tmpfile();
    ASSERT_NE(readOnly, nullptr);
    // Without a file name, freopen keeps the temporary file and changes only its mode. The stream
    // can then be read but not written, so Save meets a real write error.
    FILE* f = std::freopen(nullptr, "rb", readOnly);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(layout.Save(f));
    // The stream is closed through the pointer freopen returned, and only once.
    std::fclose(f);
    EXPECT_FALSE(layout.Save(nullptr));
    std::map<HWND, HWND> none;
    EXPECT_FALSE(layout.Load(nullptr, none));
}
