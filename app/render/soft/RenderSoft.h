#pragma once
// The software renderer: draws with no graphics device into the colour and depth buffers
// of its own display surfaces. Here it holds the shared state and the limits it offers;
// its drawing comes with the rasteriser.
#include "render/Render.h"

class IVRenderSoft : public IVRender {
public:
    // Whatever id it was asked for, the software renderer reports 1.
    IVRenderSoft() : IVRender(kRenderSoftware) {}

    int GetMaxClipPlanes() override { return 6; }
    bool CanReadDepth() override { return true; }
    // Stored only: the software lighting reads the mode when it shades.
    void SetLightMode(bool flag, float parameter) override { StoreLightMode(flag, parameter); }
};
