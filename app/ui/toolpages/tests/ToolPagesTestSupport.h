/*
 * Keeps the pages' surroundings in plain containers that a test can fill and inspect directly,
 * next to a real frame window for the page to live in. Preferences land in a map, and FakeRows
 * answers the list's questions from rows it owns, identifying a row by the address of its item.
 * The rename helper and the colour reader work on the real dialog field and the real part source
 * instead. PageHost takes a page by address without owning it, so the test must keep the page
 * alive while the box holds it.
 */
#pragma once
// What the tool pages' tests share: preferences kept in a map, a row source whose rows a
// test sets, and the step that types a name into the rename dialog.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../../../model/scene/tests/SceneTestSupport.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/dialogs/QuestionDialogs.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/toolpages/partlist/PartListSource.h"

namespace toolpagestest {

// Preferences that keep what is set, by chapter and name.
struct MapPreferences : CorvanCore::IPreferences {
    // A preference that was not set gives an empty optional, which a caller can tell apart from a
    // stored false or zero.
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter,
                                                         const std::wstring& name) const override
    {
        // The key is the chapter and the name joined by a bar: "View/Mode" and
        // "use_native_color_flipped_triangles" become
        // "View/Mode|use_native_color_flipped_triangles". Tests that read or write the map
        // directly must build the same key.
        const auto it = values.find(chapter + L"|" + name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    // Reports success even when the stored value was already the same.
    bool SetValue(const std::wstring& chapter, const std::wstring& name, const CorvanCore::PreferenceValue& value) override
    {
        values[chapter + L"|" + name] = value;
        return true;
    }
    std::map<std::wstring, CorvanCore::PreferenceValue> values;
};

// Rows with values a test sets; a hook runs while a row's name is read.
struct FakeRows : PartListSource {
    struct Row {
        scenetest::Untracked item;
        std::wstring name;
        double area = 0, volume = 0;
        uint32_t shells = 1;
        bool visible = true, selected = false, slices = false;
        int mode = 1;
    };
    // The returned reference stays good after further Add calls, because the rows are held by
    // pointer and do not move when the vector grows.
    Row& Add(const std::wstring& name)
    {
        rows.push_back(std::make_unique<Row>());
        rows.back()->name = name;
        return *rows.back();
    }
    // Finds the row by the address of its item. A foreign or null item throws, so a mix-up ends
    // the test instead of reading another row's values.
    Row& Of(Item* item)
    {
        for (auto& r : rows)
            if (&r->item == item)
                return *r;
        throw std::logic_error("no such row");
    }
    // Appends in the order the rows were added, without clearing the list first; the data set is
    // ignored.
    void CollectRows(std::vector<Item*>& out, const CorvanCore::DataSet*) override
    {
        for (auto& r : rows)
            out.push_back(&r->item);
    }
    // std::exchange stores the new value and returns the old one, so the result is true for a real
    // change alone: showing a row that is already visible returns false. The shading, selection
    // and name setters work the same way.
    bool SetVisible(Item* i, bool v) override { return std::exchange(Of(i).visible, v) != v; }
    bool IsVisible(Item* i) override { return Of(i).visible; }
    bool SetShadingMode(Item* i, int m) override { return std::exchange(Of(i).mode, m) != m; }
    int GetShadingMode(Item* i) override { return Of(i).mode; }
    bool UpdateItemState(Item*) override { return false; }
    bool SetTransparent(Item*, bool) override { return false; }
    bool IsTransparent(Item*) override { return false; }
    bool SetSelected(Item* i, bool s) override { return std::exchange(Of(i).selected, s) != s; }
    bool IsSelected(Item* i) override { return Of(i).selected; }
    // The material is logged and not stored in the row. GetMaterial keeps returning a default one,
    // so a test has to look in the applied list.
    bool SetMaterial(Item*, const MMaterial& m) override
    {
        applied.push_back(m);
        return true;
    }
    MMaterial GetMaterial(Item*) override { return {}; }
    bool SetName(Item* i, const std::wstring& n) override { return std::exchange(Of(i).name, n) != n; }
    std::wstring GetName(Item* i) override
    {
        // The hook runs before the row is looked up, so a name it changes is already the one
        // returned.
        if (onName)
            onName();
        return Of(i).name;
    }
    std::wstring GetFullPath(Item* i) override { return L"C:\\parts\\" + Of(i).name + L".stl"; }
    bool IsNameValid(Item*, const std::wstring& n) override { return !n.empty(); }
    double GetSurfaceArea(Item* i) override { return Of(i).area; }
    double GetVolume(Item* i) override { return Of(i).volume; }
    double GetPlacementVolume(Item*) override { return 0; }
    uint32_t GetTriangleCount(Item*) override { return 12; }
    uint32_t GetVisibleTriangleCount(Item*) override { return 12; }
    uint32_t GetPointCount(Item*) override { return 8; }
    uint32_t GetBadEdgeCount(Item*) override { return 0; }
    uint32_t GetBadContourCount(Item*) override { return 0; }
    uint32_t GetShellCount(Item* i) override { return Of(i).shells; }
    void SetWireframeAngle(Item*, float) override
    {
        // Lets a test see how the caller copes with a row source that throws.
        if (angleFails)
            throw std::runtime_error("the angle cannot be set");
    }
    bool angleFails = false;
    float GetWireframeAngle(Item*) override { return 0; }
    int GetCopyCount(Item*) override { return 1; }
    std::wstring GetMainPartName(Item* i) override { return Of(i).name; }
    bool SetMemoryState(Item*, int) override { return false; }
    int GetMemoryState(Item*) override { return 0; }
    bool SetSupportFlag(Item*, bool) override { return false; }
    bool IsSupport(Item*) override { return false; }
    bool SetSolidFlag(Item*, bool) override { return false; }
    bool IsSolid(Item*) override { return false; }
    bool IsSavedToOriginalFile(Item*) override { return true; }
    bool IsSliceStack(Item* i) override { return Of(i).slices; }

    std::vector<std::unique_ptr<Row>> rows;
    std::function<void()> onName;
    std::vector<MMaterial> applied;
};

// The parts' diffuse colours as the part source reads them.
inline std::vector<DWORD> Diffuses(const std::vector<CorvanCore::Part*>& parts)
{
    std::vector<DWORD> out;
    for (CorvanCore::Part* p : parts)
        out.push_back(PartListParts().GetMaterial(p).GetDiffuse());
    return out;
}

// Types the text into the rename dialog's name field.
inline hvn::win::PromptStep TypedName(const wchar_t* text)
{
    // The step runs later, when the dialog is open, so the lambda holds its own copy of the text
    // and does not depend on the caller's pointer.
    std::wstring t = text;
    return {0, [t](HWND d) { ::SetWindowTextW(::GetDlgItem(d, questiondialogs::kNameEdit), t.c_str()); }, {}};
}

// A frame the test owns (it does not delete itself when its window goes) with one tool box
// docked on the right, for a page to show in.
struct PageHost {
    struct Frame : CFrameWnd {
        // CFrameWnd's own version deletes the object, which would be wrong here because the frame
        // is a member of PageHost and was not made with new.
        void PostNcDestroy() override {}
    };
    explicit PageHost(const wchar_t* title) : box(std::wstring(title))
    {
        // The order matters: the frame needs its window before docking can be enabled on it, and
        // both sides must allow docking before the box is docked.
        frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 760));
        CDockBarEx::FrameEnableDocking(&frame, CBRS_ALIGN_ANY, false, false, 0);
        box.Create(&frame, 139, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT);
        box.EnableDocking(CBRS_ALIGN_ANY);
        frame.DockControlBar(&box, AFX_IDW_DOCKBAR_RIGHT);
    }
    ~PageHost()
    {
        // The box goes first, while its parent window still exists; destroying the frame first
        // would take the box's window down with it.
        box.DestroyWindow();
        frame.DestroyWindow();
    }
    // The page shown as the box's active page.
    void Show(CDockToolPage& page)
    {
        // Activate(0) picks the first page, so this suits a box holding one page. The layout is
        // recalculated last, once the box is visible with its page.
        box.AddPage(&page);
        frame.ShowControlBar(&box, TRUE, FALSE);
        box.Activate(0);
        frame.RecalcLayout();
    }

    Frame frame;
    CDockToolBox box;
};

} // namespace toolpagestest
