#pragma once
// A headless view, recording modes and the factory rows that make them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/DocumentHooks.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/IPreferences.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/preferences/CPreferencesRP.h"

namespace mousetest {

using Log = std::vector<std::string>;

// The English language library is where modes made meanwhile load their cursors from, as in
// the program.
class EnglishResources {
public:
    EnglishResources() : m_module(LoadLibraryW(L"Corvan_English.dll")), m_previous(AfxGetResourceHandle())
    {
        if (m_module)
            AfxSetResourceHandle(m_module);
    }
    ~EnglishResources()
    {
        AfxSetResourceHandle(m_previous);
        if (m_module)
            FreeLibrary(m_module);
    }
    EnglishResources(const EnglishResources&) = delete;
    EnglishResources& operator=(const EnglishResources&) = delete;
    HMODULE Module() const { return m_module; }
    // Whether the mode shows the library's cursor of that id over the view.
    template <class Mode>
    ::testing::AssertionResult ShowsCursor(Mode& mode, int cursorId) const
    {
        const HCURSOR expected = ::LoadCursorW(m_module, MAKEINTRESOURCEW(cursorId));
        if (!expected)
            return ::testing::AssertionFailure() << "no cursor " << cursorId << " in the library";
        const POINT over{150, 150};
        ::SetCursor(nullptr);
        mode.UpdateCursor(0, &over);
        if (::GetCursor() != expected)
            return ::testing::AssertionFailure() << "not cursor " << cursorId;
        return ::testing::AssertionSuccess();
    }

private:
    HMODULE m_module;
    HINSTANCE m_previous;
};

inline std::string At(const std::string& what, POINT p)
{
    return what + " " + std::to_string(p.x) + "," + std::to_string(p.y);
}

class TestView : public CWnd, public CorvanCore::DataSetView {
public:
    TestView()
    {
        CreateEx(0, L"Message", L"view", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200, nullptr, 0);
    }
    ~TestView() override { DestroyWindow(); }
    CorvanCore::DataSet* GetDataSet() override { return &set; }
    void RequestRedraw() override { ++redraws; }
    void RequestOverlayRedraw() override {}
    CorvanCore::DataSet set;
    int redraws = 0;
};

// A frame that does nothing; a test overrides what it watches.
class QuietCommandHost : public DocumentHooks::ICommandHost {
public:
    int32_t GetApplicationMode() const override { return 0; }
    HWND__* GetToolSheetWindow() const override { return nullptr; }
    bool IsToolWindowVisible(DocumentHooks::ToolWindow) const override { return false; }
    void ShowToolWindow(DocumentHooks::ToolWindow, const DocumentHooks::ToolWindowSettings&) override {}
    bool UndoAlignmentStep() override { return false; }
    void AfterUndoRedo(bool, int32_t) override {}
    void RunAdvancedTranslate() override {}
    void RedrawAllViews() override {}
    void RefreshAllViewOverlays() override {}
};

// Logs every call as "<index> <event>".
template <class Base>
class Recording : public Base {
public:
    Recording(CWnd* owner, int index, Log& log, int cursor = 0) : Base(owner, cursor), m_index(index), m_log(log) {}
    int GetModeIndex() const override { return m_index; }
    void OnActivate(bool active) override { Note(active ? "activate" : "deactivate"); }
    void OnSuspend(MMOUSE* next) override
    {
        Base::OnSuspend(next);
        Note(next ? "suspend " + std::to_string(next->GetModeIndex()) : "suspend null");
    }
    void OnLButtonDown(UINT flags, POINT p) override { Note(At("ldown", p) + Flags(flags)); }
    void OnLButtonUp(UINT flags, POINT p) override
    {
        Note(At("lup", p) + Flags(flags));
        if (onLeftUp)
            onLeftUp();
    }
    void OnRButtonDown(UINT flags, POINT p) override { Note(At("rdown", p) + Flags(flags)); }
    void OnRButtonUp(UINT flags, POINT p) override { Note(At("rup", p) + Flags(flags)); }
    void OnMouseWheel(UINT flags, short delta, POINT p) override
    {
        Base::OnMouseWheel(flags, delta, p);
        Note("wheel " + std::to_string(delta));
    }
    void OnMove(UINT, POINT p) override { Note(At("move", p)); }
    void OnMouseLeave() override { Note("leave"); }
    void OnCancel() override { Note("cancel"); }
    void OnModeChanged(MMOUSE* next, MMOUSE* previous) override
    {
        Note("changed " + std::to_string(next->GetModeIndex()) + " over " +
             (previous ? std::to_string(previous->GetModeIndex()) : std::string("null")));
    }
    void DrawOverlay(CorvanCore::IRenderingContext*) override { Note("draw"); }
    std::function<void()> onLeftUp;

private:
    static std::string Flags(UINT flags) { return flags ? " f" + std::to_string(flags) : std::string(); }
    void Note(const std::string& what) { m_log.push_back(std::to_string(m_index) + " " + what); }
    int m_index;
    Log& m_log;
};

using Tool = Recording<MMOUSE>;
using Camera = Recording<MLookCustomizeMouse>;

// Indexes 0 to 20 make recording tools, the camera indexes recording camera modes; the rows
// are cleared again at the end.
class Rows {
public:
    explicit Rows(Log& log)
    {
        for (int index = 0; index <= 20; ++index)
            RegisterMouseMode(index, [&log, index](CWnd* owner) -> std::unique_ptr<MMOUSE> {
                if (MMOUSE::IsCameraModeIndex(index))
                    return std::make_unique<Camera>(owner, index, log);
                return std::make_unique<Tool>(owner, index, log);
            });
    }
    ~Rows()
    {
        for (int index = 0; index <= 20; ++index)
            RegisterMouseMode(index, {});
    }
};

// Stands for the user's answer when a part's mesh is to be brought into a storage state:
// counts the questions and, on yes, switches the mesh.
class AnsweringMemory : public DocumentHooks::IPartMemoryStates {
public:
    bool yes = false;
    int asked = 0;
    bool EnsureActivePartsInMemory(bool, int32_t, bool) override { return false; }
    bool EnsurePartsInMemory(const std::vector<CorvanCore::Part*>&, bool) override { return false; }
    bool EnsurePartMemoryState(CorvanCore::Part* part, int32_t state, bool ask) override
    {
        asked += ask;
        if (yes)
            part->GetStl()->GetHybrid().SetStorageState(MStlStorageState(state));
        return yes;
    }
};

// Holds a key (or button) as the next input message the thread takes tells it.
inline void Hold(TestView& view, WORD key, bool down)
{
    ::SetFocus(view.m_hWnd);
    hvn::win::InjectKey(key, down);
    hvn::win::PumpMessages();
}

// 300 x 300 pixels showing -150 to 150 model units each way, seen from above: one unit per
// pixel.
class SceneView : public CWnd, public CorvanCore::DataSetView {
public:
    SceneView()
    {
        CreateEx(0, L"Message", L"view", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, 0);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        width = client.right;
        height = client.bottom;
        CorvanCore::ViewPoint& camera = set.GetViewPoint();
        camera.SetViewportRect(0, 0, width, height);
        camera.SetViewWindow(-width / 2.0, -height / 2.0, width / 2.0, height / 2.0);
        camera.SetDepthRange(-1000, 1000);
        camera.SetAngles(0, 0, 0); // looking down the z axis, not the standard view
    }
    ~SceneView() override
    {
        for (auto& p : parts)
            set.RemoveItem(p.get(), false);
        DestroyWindow();
    }
    CorvanCore::DataSet* GetDataSet() override { return &set; }
    void RequestRedraw() override { ++redraws; }
    void RequestOverlayRedraw() override {}
    void SetInteracting(bool on) override { drawing.push_back(on ? "fast" : "full"); }
    std::vector<double> Angles()
    {
        double a[3];
        set.GetViewPoint().GetAngles(a[0], a[1], a[2]);
        return {a[0], a[1], a[2]};
    }
    std::vector<double> Window()
    {
        double w[6];
        set.GetViewPoint().GetViewWindow(w);
        return {w[0], w[1], w[2], w[3]};
    }
    // A square facing the viewer, 2 * half units wide about (cx, cy), at depth z.
    static MStlBase* SquareMesh(int32_t half, int32_t cx = 0, int32_t cy = 0, int32_t z = 0)
    {
        auto* mesh = new MStlBase();
        const int32_t a[3] = {cx - half, cy - half, z}, b[3] = {cx + half, cy - half, z}, c[3] = {cx + half, cy + half, z},
                      d[3] = {cx - half, cy + half, z};
        mesh->AddTriangle(a, b, c);
        mesh->AddTriangle(a, c, d);
        return mesh;
    }
    CorvanCore::Part* AddSquare(int32_t half, int32_t cx = 0, int32_t cy = 0, int32_t z = 0)
    {
        return AddMesh(SquareMesh(half, cx, cy, z));
    }
    // A part of the mesh (taken over) in the view's data set.
    CorvanCore::Part* AddMesh(MStlBase* mesh)
    {
        parts.push_back(std::make_unique<CorvanCore::Part>(mesh));
        set.AddItem(parts.back().get());
        return parts.back().get();
    }
    POINT Centre() const { return POINT{width / 2, height / 2}; }

    CorvanCore::DataSet set;
    std::vector<std::unique_ptr<CorvanCore::Part>> parts;
    int width = 0, height = 0, redraws = 0;
    std::vector<std::string> drawing;
};

// The scene view's camera over the database's main data set.
class DatabaseView : public SceneView {
public:
    explicit DatabaseView(CorvanCore::Database& db) : m_db(db)
    {
        db.GetMainDataSet()->SetViewPoint(set.GetViewPoint());
    }
    CorvanCore::DataSet* GetDataSet() override { return m_db.GetMainDataSet(); }
    // A square facing the viewer as a selected part of the main data set, owned by the database.
    CorvanCore::Part* AddPart(int32_t half, int32_t cx = 0, int32_t cy = 0, int32_t z = 0)
    {
        auto* part = new CorvanCore::Part(SquareMesh(half, cx, cy, z));
        m_db.MoveItemToDataSet(m_db.GetMainDataSet(), part, false);
        part->SetSelected(true);
        return part;
    }
    // The items of the main data set of type T.
    template <class T>
    std::vector<T*> Items()
    {
        std::vector<T*> out;
        for (CorvanCore::IDataItem* item : GetDataSet()->GetItems())
            if (auto* t = dynamic_cast<T*>(item))
                out.push_back(t);
        return out;
    }

private:
    CorvanCore::Database& m_db;
};

// The mode indexes of the manager's stack, bottom first.
inline std::vector<int> StackIndexes(const MMouseManagerBase& manager)
{
    std::vector<int> indexes;
    for (MMOUSE* mode : manager.GetStack())
        indexes.push_back(mode->GetModeIndex());
    return indexes;
}

// The operation-kind codes of the undo list, oldest first.
inline std::vector<int32_t> UndoKinds(const OperationManager& manager)
{
    std::vector<int32_t> out;
    for (const auto& entry : manager.GetUndoList())
        out.push_back(entry->GetOperation()->GetKind());
    return out;
}

// The codes of the coded notifications heard, in order.
class NotificationCodes : public MListener {
public:
    void OnNotify(INotification* n) override
    {
        if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(n))
            codes.push_back(coded->GetCode());
    }
    std::vector<int32_t> codes;
};

// Counts the operations run through a manager (live steps are undoable actions, not
// operations).
class ExecutedOperations : public MListener {
public:
    void OnNotify(INotification* n) override
    {
        count += dynamic_cast<CorvanCore::Notifications::BeforeExecuteOperation*>(n) != nullptr;
    }
    int count = 0;
};

// A rendering context over a 300 x 300 recording device context.
class RecordingOverlay {
public:
    RecordingOverlay() : dc(hvn::win::CreateRecordingDC(300, 300)), cdc(dc) { context.dc = &cdc; }
    ~RecordingOverlay()
    {
        cdc.Detach();
        ::DeleteDC(dc);
    }
    RecordingOverlay(const RecordingOverlay&) = delete;
    RecordingOverlay& operator=(const RecordingOverlay&) = delete;
    std::vector<hvn::win::DrawRecord> Drawn() const { return hvn::win::RecordedPrimitives(dc); }
    // What the mode's overlay draws now, the earlier records dropped.
    std::vector<hvn::win::DrawRecord> Draw(MMOUSE& mode)
    {
        hvn::win::ClearRecordedPrimitives(dc);
        mode.DrawOverlay(&context);
        return Drawn();
    }

    HDC dc;
    CDC cdc;
    CorvanCore::FixedRenderingContext context;
};

// Preferences held in a map by "chapter|name".
struct MapPreferences : CorvanCore::IPreferences {
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter, const std::wstring& name) const override
    {
        auto it = values.find(chapter + L"|" + name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    bool SetValue(const std::wstring& chapter, const std::wstring& name, const CorvanCore::PreferenceValue& v) override
    {
        values[chapter + L"|" + name] = v;
        return true;
    }
    std::map<std::wstring, CorvanCore::PreferenceValue> values;
};

// Two triangles per cell of a rows x columns grid of points at(i, j, p); keep(i, second)
// drops a row's first or second triangles, `flip` turns both round.
template <class At, class Keep>
inline MStlBase* QuadGrid(int rows, int columns, At at, Keep keep, bool flip = false)
{
    auto* mesh = new MStlBase();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            int32_t a[3], b[3], c[3], d[3];
            at(i, j, a);
            at(i + 1, j, b);
            at(i + 1, j + 1, c);
            at(i, j + 1, d);
            if (keep(i, false))
                flip ? mesh->AddTriangle(a, c, b) : mesh->AddTriangle(a, b, c);
            if (keep(i, true))
                flip ? mesh->AddTriangle(a, d, c) : mesh->AddTriangle(a, c, d);
        }
    return mesh;
}

// A closed ball about (cx, cy, cz), facets outward.
inline MStlBase* Sphere(double radius, int rings, int segments, double cx = 0, double cy = 0, double cz = 0)
{
    auto at = [&](int i, int j, int32_t p[3]) {
        const double th = M_PI * i / rings, ph = 2 * M_PI * j / segments;
        p[0] = int32_t(std::lround(cx + radius * std::sin(th) * std::cos(ph)));
        p[1] = int32_t(std::lround(cy + radius * std::sin(th) * std::sin(ph)));
        p[2] = int32_t(std::lround(cz + radius * std::cos(th)));
    };
    // The poles' cells are single triangles.
    return QuadGrid(rings, segments, at, [&](int i, bool second) { return second ? i != 0 : i != rings - 1; });
}

} // namespace mousetest
