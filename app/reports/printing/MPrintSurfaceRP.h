#pragma once
// A print surface the 3D renderer draws into: a display surface of the current render
// back-end laid over the page bitmap, made with the bitmap and released before the bitmap
// goes to the printer or the preview.
#include <memory>

#include "guicontrols/printing/MPrintSurface.h"
#include "render/DisplaySurface.h"

class MPrintSurfaceRP : public MPrintSurface {
public:
    explicit MPrintSurfaceRP(const MPrintInfo* settings) : MPrintSurface(settings) {}
    ~MPrintSurfaceRP() override;

    bool Create(const CSize& size) override;
    void Destroy() override;
    void Draw(const CRect& rect) override;
    // Null when the back-end made none.
    IVDisplaySurface* GetRenderSurface() const { return m_surface.get(); }

private:
    std::unique_ptr<IVDisplaySurface> m_surface;
};
