#pragma once
// What every drawing client of a pass is handed: the pass is the 3D one exactly when there
// is a renderer, the overlay one when there is a device context. The view fills one per
// pass; FixedRenderingContext is the plain form for off-screen drawing and tests.
class CDC;
class IVRender;
class IVDisplaySurface;

namespace CorvanCore {

class ViewPoint;
class ClipPlaneState;

class IRenderingContext {
public:
    virtual ~IRenderingContext() = default;
    virtual bool Is3D() const = 0;
    virtual CDC* GetDC() const = 0;
    virtual IVRender* GetRenderer() const = 0;
    virtual IVDisplaySurface* GetDisplaySurface() const = 0;
    virtual ViewPoint* GetViewPoint() const = 0;
    virtual ClipPlaneState* GetClipPlaneState() const = 0;
    virtual bool IsRegularMode() const = 0;
};

// A context whose fields the caller sets; nothing is owned.
class FixedRenderingContext : public IRenderingContext {
public:
    bool Is3D() const override { return renderer != nullptr; }
    CDC* GetDC() const override { return dc; }
    IVRender* GetRenderer() const override { return renderer; }
    IVDisplaySurface* GetDisplaySurface() const override { return surface; }
    ViewPoint* GetViewPoint() const override { return viewPoint; }
    ClipPlaneState* GetClipPlaneState() const override { return clipPlanes; }
    bool IsRegularMode() const override { return regularMode; }

    CDC* dc = nullptr;
    IVRender* renderer = nullptr;
    IVDisplaySurface* surface = nullptr;
    ViewPoint* viewPoint = nullptr;
    ClipPlaneState* clipPlanes = nullptr;
    bool regularMode = true;
};

} // namespace CorvanCore
