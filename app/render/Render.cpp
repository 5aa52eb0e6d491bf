#include "render/Render.h"

#include <algorithm>

#include "render/VertexStream.h"

int GetRenderTypeFromName(const std::wstring& name)
{
    static const struct {
        const wchar_t* name;
        int id;
    } kNames[] = {
        {L"Direct3D Hal", kRenderDirect3D7Hardware},
        {L"Direct3D9 Hal", kRenderDirect3D9Hardware},
        {L"Direct3D9 Hal (Redirectable)", kRenderDirect3D9Redirectable},
        {L"Direct3D Ref", kRenderDirect3D7Reference},
        {L"OpenGL Generic", kRenderOpenGLGeneric},
        {L"OpenGL Accelerated (VA)", kRenderOpenGLVertexArrays},
        {L"OpenGL Accelerated (VBO)", kRenderOpenGLBufferObjects},
        {L"Software DirectDraw", kRenderSoftwareDirectDraw},
    };
    for (const auto& entry : kNames)
        if (name == entry.name)
            return entry.id;
    return kRenderSoftware;
}

void IVRender::SetMaterialColor(uint32_t colour)
{
    const float r = float(colour & 0xFF) / 255.f, g = float((colour >> 8) & 0xFF) / 255.f,
                b = float((colour >> 16) & 0xFF) / 255.f, a = float(colour >> 24) / 255.f;
    frontMaterial.diffuse = {r, g, b, a};
    frontMaterial.ambient = {r, g, b, a};
    frontMaterial.specular = {0.5f, 0.5f, 0.5f, 1.f};
    frontMaterial.shininess = 20.f;
    frontMaterial.emission = {0.f, 0.f, 0.f, 1.f};
    ApplyFrontMaterial();
}

void IVVertexStreamRedirectionTargetsImp::RunOnTargets(IIVRenderFunctor* functor)
{
    if (!functor)
        return;
    auto run = [functor](IIVVertexStreamRedirectionTarget* target) {
        target->BeginTarget();
        struct End {
            IIVVertexStreamRedirectionTarget* target;
            ~End() { target->EndTarget(); }
        } end{target};
        (*functor)();
    };
    if (m_primaryOn && m_primary)
        run(m_primary);
    // A copy: a target may unregister itself while it runs.
    const auto targets = m_targets;
    for (IIVVertexStreamRedirectionTarget* target : targets)
        run(target);
}

void IVVertexStreamRedirectionTargetsImp::AddTarget(IIVVertexStreamRedirectionTarget* target, bool exclusive)
{
    if (!target || std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end())
        return;
    m_targets.push_back(target);
    if (exclusive)
        m_exclusive.insert(target);
}

void IVVertexStreamRedirectionTargetsImp::RemoveTarget(IIVVertexStreamRedirectionTarget* target)
{
    m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), target), m_targets.end());
    m_exclusive.erase(target);
}
