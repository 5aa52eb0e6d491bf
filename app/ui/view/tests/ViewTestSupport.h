#pragma once
// What the view's tests share: the one triangle their scenes draw, the pixels a window's
// client surface shows and a view drawing it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "render/DisplaySurface.h"
#include "render/RenderFactory.h"
#include "render/soft/RenderSoft.h"
#include "ui/view/CorvanView.h"

namespace viewtest {

// A flat triangle in window pixels (the identity projection) whose centroid is (160, 93),
// on the software back-end.
inline void DrawTriangle(IVRender* render)
{
    auto* soft = dynamic_cast<IVRenderSoft*>(render);
    if (!soft)
        return;
    soft->SetMaterialColor(0x0000FFu);
    const Vec3 a{40, 40, 0}, b{280, 40, 0}, c{160, 200, 0};
    soft->DrawTriangle(&a, &b, &c, nullptr);
}

// A closed cube of edge s from the origin.
inline MStlBase* CubeMesh(int32_t s)
{
    auto* m = new MStlBase();
    const int32_t v[8][3] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

// A part of one triangle in the data set.
inline CorvanCore::Part* AddTrianglePart(CorvanCore::Database& database, CorvanCore::DataSet* set)
{
    auto* mesh = new MStlBase();
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    mesh->AddTriangle(a, b, c);
    auto* part = new CorvanCore::Part(mesh);
    database.MoveItemToDataSet(set, part, false);
    return part;
}

// A bitmap's rows from the top, blue in the low byte; empty when they cannot be read.
inline std::vector<uint32_t> BitmapPixels(HBITMAP bitmap, int width, int height)
{
    BITMAPINFO info = TopDownInfo32(width, height);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    HDC memory = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(memory);
    if (rows != height)
        pixels.clear();
    for (uint32_t& p : pixels)
        p &= 0xFFFFFFu;
    return pixels;
}

// What a window's client surface shows.
inline std::vector<uint32_t> Shown(HWND window, int width, int height)
{
    return BitmapPixels(hvn::win::GetClientSurface(window), width, height);
}

constexpr int kW = 320, kH = 240;

// An overlay of a white mark around (160, 225), below the triangle.
inline void MarkOverlay(CDC* dc)
{
    const RECT mark{150, 220, 170, 230};
    dc->FillSolidRect(&mark, RGB(255, 255, 255));
}
constexpr uint32_t kClearDib = 0x00004000u, kMarkDib = 0x00FFFFFFu;

// The preferences the view reads, by chapter and name; the background is dark green and
// the rulers are off.
struct TestPreferences : CorvanCore::IPreferences {
    std::map<std::pair<std::wstring, std::wstring>, CorvanCore::PreferenceValue> values{
        {{L"Visualisation/Colors/Other", L"background"}, MColor(0, 64.0f / 255.0f, 0, 1)},
        // The pictures keep the whole client area; the rulers' own test shows them.
        {{L"Visualisation/Rulers", L"show"}, false}};
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter,
                                                         const std::wstring& name) const override
    {
        const auto found = values.find({chapter, name});
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }
    bool SetValue(const std::wstring& chapter, const std::wstring& name, const CorvanCore::PreferenceValue& value) override
    {
        values[{chapter, name}] = value;
        return true;
    }
};

// A 320 x 240 view on the software back-end whose scene pass draws the triangle.
// A mouse manager that keeps only the stack of mode indexes, the active one last.
struct ModeStack : CorvanCore::IMouseManager {
    std::vector<int> stack;
    bool HasModes() const override { return !stack.empty(); }
    bool IsModeActive(int index) const override { return !stack.empty() && stack.back() == index; }
    MMOUSE* ActivateMode(int index) override
    {
        stack.push_back(index);
        return nullptr;
    }
    MMOUSE* PopMode(bool) override
    {
        stack.pop_back();
        return nullptr;
    }
};

struct ViewRig {
    CorvanCore::Application app;
    TestPreferences preferences;
    CCorvanView* view; // deleted with its window
    int scenes = 0;
    std::function<void()> duringScene;

    explicit ViewRig(bool withSurface = true, CCorvanView* made = new CCorvanView) : view(made)
    {
        auto stub = std::make_unique<IVRenderFactoryStubSoftware>();
        EXPECT_TRUE(stub->Init(1));
        SetCurrentRenderFactoryStub(std::move(stub));
        EXPECT_TRUE(view->Create(nullptr, L"view", WS_POPUP | WS_VISIBLE, RECT{0, 0, kW, kH}, nullptr, 1));
        ComposedPaint passes;
        passes.scene = [this](IVRender* render) {
            ++scenes;
            viewtest::DrawTriangle(render);
            if (duringScene)
                duringScene();
        };
        view->SetPasses(passes);
        // The window's first size made a surface on the current back-end; the rig puts its
        // own in place, or none.
        view->SetDisplaySurface(nullptr);
        if (withSurface) {
            std::unique_ptr<IVDisplaySurface> surface(
                CreateDisplaySurface(GetCurrentRenderFactoryStub()->GetRender(), view->m_hWnd));
            HDC dc = GetDC(view->m_hWnd);
            EXPECT_TRUE(surface && surface->SetWindowRect(RECT{0, 0, kW, kH}, true, dc));
            ReleaseDC(view->m_hWnd, dc);
            view->SetDisplaySurface(std::move(surface));
        }
        Validate();
    }
    ~ViewRig()
    {
        view->DestroyWindow();
        SetCurrentRenderFactoryStub(nullptr);
    }
    // A real paint: the whole client area invalid, then painted at once.
    void Paint()
    {
        InvalidateRect(view->m_hWnd, nullptr, FALSE);
        UpdateWindow(view->m_hWnd);
    }
    // Whether the window was invalidated since the last look.
    bool Invalidated()
    {
        RECT update{};
        const bool invalid = GetUpdateRect(view->m_hWnd, &update, FALSE) != FALSE;
        Validate();
        return invalid;
    }
    void Validate() { ValidateRect(view->m_hWnd, nullptr); }
    std::vector<uint32_t> Shown() { return viewtest::Shown(view->m_hWnd, kW, kH); }
    // The preferred back-end; whether it is the one that runs.
    bool Use(int type)
    {
        preferences.SetValue(L"Visualisation/Renderer", L"type", int32_t(type));
        view->UpdateRenderSurface();
        return GetRenderBackEndType() == type;
    }
    // A full frame, and what the window shows then.
    std::vector<uint32_t> PaintFull()
    {
        view->RequestRedraw();
        Paint();
        return Shown();
    }
};

} // namespace viewtest
