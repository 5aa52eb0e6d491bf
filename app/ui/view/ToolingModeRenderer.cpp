#include "ui/view/ToolingModeRenderer.h"

namespace {
ToolingModeRenderer* g_current = nullptr;
} // namespace

ToolingModeRenderer::ToolingModeRenderer()
{
    g_current = this;
}

ToolingModeRenderer::~ToolingModeRenderer()
{
    // An older renderer outliving a newer one must not unregister it.
    if (g_current == this)
        g_current = nullptr;
}

ToolingModeRenderer* ToolingModeRenderer::Current()
{
    return g_current;
}
