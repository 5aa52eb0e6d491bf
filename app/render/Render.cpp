/*
 * Holds the drawing state that the back-ends share and hands changes to them. A setter first
 * stores the new value in the renderer, then calls a virtual hook such as ApplyLights, so an
 * override finds the new state already in the fields. GetState and RestoreState bracket a caller's
 * temporary changes, and the restore goes through the same setters and hooks, but only for parts
 * that differ. Beside this stand the back-end name table, two matrix helpers, the list of
 * registered device resources, and the passes that repeat one drawing functor over several
 * redirection targets.
 */
#include "render/Render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "render/Texture.h"
#include "render/VertexStream.h"

namespace {

// Compares bytes, not values: a NaN equals the same NaN, while 0 and -0 differ, which costs at
// most one needless re-apply. Use it only for types without padding, such as the all-float
// matrices and materials here.
template <class T> bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Compared field by field because IVClipPlane ends in a bool, and padding bytes after it could
// differ between equal planes.
bool SamePlane(const IVClipPlane& a, const IVClipPlane& b)
{
    return SameBits(a.a, b.a) && SameBits(a.b, b.b) && SameBits(a.c, b.c) && SameBits(a.d, b.d) &&
           a.enabled == b.enabled;
}

// Compares by value, unlike SameBits: a NaN component never matches, so such lights count as
// changed and are applied again.
bool SameLights(const IVLightColors& a, const IVLightColors& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(a.diffuse[i] == b.diffuse[i]) || !(a.specular[i] == b.specular[i]))
            return false;
    return true;
}

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.f;
    return m;
}

// Specular, shininess and emission keep IVMaterial's defaults. 0x80FF0000 gives red 0, green 0,
// blue 1 and alpha 128/255, about 0.5; an alpha byte of 0 stays 0.
IVMaterial MaterialFromColour(uint32_t colour)
{
    const float r = float(colour & 0xFF) / 255.f, g = float((colour >> 8) & 0xFF) / 255.f,
                b = float((colour >> 16) & 0xFF) / 255.f, a = float(colour >> 24) / 255.f;
    IVMaterial material;
    material.diffuse = {r, g, b, a};
    material.ambient = {r, g, b, a};
    return material;
}

uint8_t ToByte(float v)
{
    if (!(v > 0.f)) // NaN too: converting it to a byte would be undefined
        return 0;
    return v >= 1.f ? 255 : uint8_t(v * 255.f + 0.5f);
}

} // namespace

void MultiplyRowMatrices(const float* a, const float* b, float* out)
{
    // The product is built in a local array because out may be a or b, whose elements are still
    // needed until the last sum.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.f;
            for (int k = 0; k < 4; ++k)
                s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    std::memcpy(out, r, sizeof r);
}

Vec3 TransformPointProjective(const Vec3& p, float w, const float m[16])
{
    float h[4];
    for (int i = 0; i < 4; ++i)
        h[i] = m[i * 4] * p.x + m[i * 4 + 1] * p.y + m[i * 4 + 2] * p.z + m[i * 4 + 3] * w;
    float d = h[3];
    // Products (2, 4, 6, 2) give the point (1, 2, 3). With a fourth product of 0, as in (3, 0, 4,
    // 0), the length 5 becomes the divisor and the result is the direction (0.6, 0, 0.8).
    if (d == 0.f) {
        d = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        if (d == 0.f)
            return {0.f, 0.f, 0.f};
    }
    return {h[0] / d, h[1] / d, h[2] / d};
}

namespace {

// Searched in both directions. kRenderSoftware has no row: it is what a failed name search
// returns, and "Software" is what a failed id search returns, so that pair still converts both
// ways.
const struct {
    const wchar_t* name;
    int id;
} kBackEndNames[] = {
    {L"Direct3D Hal", kRenderDirect3D7Hardware},
    {L"Direct3D9 Hal", kRenderDirect3D9Hardware},
    {L"Direct3D9 Hal (Redirectable)", kRenderDirect3D9Redirectable},
    {L"Direct3D Ref", kRenderDirect3D7Reference},
    {L"OpenGL Generic", kRenderOpenGLGeneric},
    {L"OpenGL Accelerated (VA)", kRenderOpenGLVertexArrays},
    {L"OpenGL Accelerated (VBO)", kRenderOpenGLBufferObjects},
    {L"Software DirectDraw", kRenderSoftwareDirectDraw},
};

} // namespace

int RenderBackEndTypeFromName(const std::wstring& name)
{
    for (const auto& entry : kBackEndNames)
        if (name == entry.name)
            return entry.id;
    return kRenderSoftware;
}

std::wstring RenderBackEndName(int type)
{
    for (const auto& entry : kBackEndNames)
        if (type == entry.id)
            return entry.name;
    return L"Software";
}

IVRender::IVRender(int typeId) : world(Identity()), view(Identity()), projection(Identity()), m_typeId(typeId) {}

IVRender::~IVRender()
{
    ReleaseDeviceResources();
}

void IVRender::ReleaseDeviceResources()
{
    // Works on a copy because Register(nullptr) takes the object out of the list it is registered
    // with. All objects release their device resources before the first one is deleted.
    const std::vector<IResourceObject*> resources(m_resources.begin(), m_resources.end());
    for (IResourceObject* resource : resources)
        resource->ReleaseDeviceResources();
    for (IResourceObject* resource : resources) {
        resource->Register(nullptr);
        if (resource->GetUses() <= 0)
            delete resource;
    }
}

// Leaves the old list before joining the new one, so an object is held by one list at most.
// Registering with the same list again just moves it to the end.
void IResourceObject::Register(IVResourceList* list)
{
    if (m_list)
        m_list->remove(this);
    m_list = list;
    if (m_list)
        m_list->push_back(this);
}

void IVTextureChain::Clear()
{
    Invalidate();
    m_entries.clear();
}

void IVTextureChain::Add(IVTexture* texture, float r, float g, float b, float a, bool alphaMask)
{
    Invalidate();
    m_entries.push_back({texture, r, g, b, a, alphaMask});
}

// Entries are drawn in the order they were added. The result is the number of entries, even when
// render is null and nothing is drawn.
int IVTextureChain::Draw(const Vec3* origin, const Vec3* axisU, const Vec3* axisV, IVRender* render)
{
    if (render)
        for (const Entry& entry : m_entries)
            render->DrawTexturedRect(origin, axisU, axisV, entry.texture, entry.r, entry.g, entry.b, entry.a,
                                     entry.alphaMask);
    return int(m_entries.size());
}

bool IVRender::SetTexture(IVTexture* texture)
{
    // The old texture is unbound before the new one is bound, and m_texture changes only
    // afterwards. Only the pointer is kept, so a texture must still exist when it is replaced
    // here.
    if (texture != m_texture) {
        if (m_texture)
            m_texture->Unbind();
        if (texture)
            texture->Bind();
        m_texture = texture;
    }
    return true;
}

bool IVRender::SetClipPlane(unsigned index, float a, float b, float c, float d)
{
    if (index >= m_clipPlanes.size())
        return false;
    // Only the equation changes; whether the plane is enabled is left to EnableClipPlane.
    IVClipPlane& plane = m_clipPlanes[index];
    plane.a = a, plane.b = b, plane.c = c, plane.d = d;
    return true;
}

bool IVRender::GetClipPlane(unsigned index, float* a, float* b, float* c, float* d) const
{
    if (index >= m_clipPlanes.size())
        return false;
    const IVClipPlane& plane = m_clipPlanes[index];
    if (a)
        *a = plane.a;
    if (b)
        *b = plane.b;
    if (c)
        *c = plane.c;
    if (d)
        *d = plane.d;
    return true;
}

bool IVRender::EnableClipPlane(unsigned index, bool on)
{
    if (index >= m_clipPlanes.size())
        return false;
    m_clipPlanes[index].enabled = on;
    return true;
}

bool IVRender::IsClipPlaneEnabled(unsigned index) const
{
    return index < m_clipPlanes.size() && m_clipPlanes[index].enabled;
}

int IVRender::GetClipPlaneCount()
{
    // Sized on the first call that finds planes on offer, and kept at that size. New planes are
    // all zero and disabled; with a maximum of 0 or less the table stays empty and the next call
    // asks again.
    if (m_clipPlanes.empty())
        m_clipPlanes.resize(size_t(std::max(0, GetMaxClipPlanes())));
    return int(m_clipPlanes.size());
}

void IVRender::SetWorldMatrix(const float m[16])
{
    std::memcpy(&world, m, sizeof world);
}

void IVRender::SetViewMatrix(const float m[16])
{
    std::memcpy(&view, m, sizeof view);
}

void IVRender::SetProjectionMatrix(const float m[16])
{
    std::memcpy(&projection, m, sizeof projection);
}

// Render mode, light mode and backFaceColours are not part of the record, so callers changing
// those must put them back themselves. The texture is recorded as a bare pointer.
IVRenderState& IVRender::GetState(IVRenderState& out) const
{
    out.world = world;
    out.view = view;
    out.projection = projection;
    out.twoSided = twoSided;
    out.backFollowsFront = backFollowsFront;
    out.clipPlanes = m_clipPlanes;
    out.texture = m_texture;
    out.frontMaterial = frontMaterial;
    out.backMaterial = backMaterial;
    std::copy(std::begin(ambient), std::end(ambient), out.ambient);
    out.headLight = headLight;
    out.counterLight = counterLight;
    out.counterLightSpecular = counterLightSpecular;
    out.lighting = lighting;
    return out;
}

void IVRender::RestoreState(const IVRenderState& state, unsigned parts)
{
    if (parts & kRestoreMatrices) {
        if (!SameBits(state.world, world))
            SetWorldMatrix(&state.world.m[0][0]);
        if (!SameBits(state.view, view))
            SetViewMatrix(&state.view.m[0][0]);
        if (!SameBits(state.projection, projection))
            SetProjectionMatrix(&state.projection.m[0][0]);
    }
    // Both flags are stored before the single ApplyFaceMode call, so the hook never sees one new
    // flag with one old.
    if ((parts & kRestoreFaceFlags) && (state.twoSided != twoSided || state.backFollowsFront != backFollowsFront)) {
        twoSided = state.twoSided;
        backFollowsFront = state.backFollowsFront;
        ApplyFaceMode();
    }
    if (parts & kRestoreClipPlanes) {
        // Only planes in the record are visited: one taken before GetClipPlaneCount sized the
        // table holds none and leaves the present planes alone.
        for (size_t i = 0; i < state.clipPlanes.size(); ++i) {
            const IVClipPlane& plane = state.clipPlanes[i];
            if (i < m_clipPlanes.size() && SamePlane(plane, m_clipPlanes[i]))
                continue;
            SetClipPlane(unsigned(i), plane.a, plane.b, plane.c, plane.d);
            EnableClipPlane(unsigned(i), plane.enabled);
        }
    }
    if ((parts & kRestoreFrontMaterial) && !SameBits(state.frontMaterial, frontMaterial))
        SetFrontMaterial(state.frontMaterial);
    if ((parts & kRestoreBackMaterial) && !SameBits(state.backMaterial, backMaterial))
        SetBackMaterial(state.backMaterial);
    if ((parts & kRestoreTexture) && state.texture != m_texture)
        SetTexture(state.texture);
    if (parts & kRestoreLights) {
        if (!SameBits(state.ambient, ambient))
            SetAmbientLight(state.ambient[0], state.ambient[1], state.ambient[2]);
        // The lights change one by one, each followed by ApplyLights, so the hook may run several
        // times in one restore; the last run sees all the restored values.
        if (!SameLights(state.headLight, headLight)) {
            headLight = state.headLight;
            ApplyLights();
        }
        if (!SameLights(state.counterLight, counterLight)) {
            counterLight = state.counterLight;
            ApplyLights();
        }
        if (state.counterLightSpecular != counterLightSpecular)
            SetCounterLightSpecular(state.counterLightSpecular);
        if (state.lighting != lighting) {
            lighting = state.lighting;
            ApplyLightingSwitch();
        }
    }
}

RenderMode IVRender::ExchangeRenderMode(const RenderMode& mode)
{
    const RenderMode previous = m_renderMode;
    m_renderMode = mode;
    return previous;
}

void IVRender::SetLightMode(bool flag, float parameter)
{
    StoreLightMode(flag, parameter);
    ApplyLights();
}

bool IVRender::Attach(IVDisplaySurface* surface, CDC* dc)
{
    // Stored before SelectSurface so that an override can already read them. They stay set when it
    // returns false, until Detach.
    m_surface = surface;
    m_dc = dc;
    return SelectSurface(surface, dc);
}

void IVRender::Detach()
{
    // Runs while the surface and context are still set, so an override can use them for the
    // release.
    ReleaseSurface();
    m_surface = nullptr;
    m_dc = nullptr;
}

void IVRender::SetMaterialColor(uint32_t colour)
{
    // The back material is not touched, even with backFollowsFront; to carry the colour over, call
    // SetBackMaterialColor after this.
    frontMaterial = MaterialFromColour(colour);
    ApplyFrontMaterial();
}

void IVRender::SetBackMaterialColor(uint32_t colour)
{
    backMaterial = backFollowsFront ? frontMaterial : MaterialFromColour(colour);
    ApplyBackMaterial();
}

void IVRender::SetFrontMaterial(const IVMaterial& material)
{
    frontMaterial = material;
    ApplyFrontMaterial();
}

void IVRender::SetBackMaterial(const IVMaterial& material)
{
    backMaterial = material;
    ApplyBackMaterial();
}

void IVRender::SetAmbientLight(float r, float g, float b)
{
    ambient[0] = r, ambient[1] = g, ambient[2] = b;
    // The floats are kept as given, while the packed copy is clamped and has alpha 0: (1, 0.5, 0)
    // packs to 0x00FF8000.
    ambientColour = uint32_t(ToByte(r)) << 16 | uint32_t(ToByte(g)) << 8 | ToByte(b);
    ApplyLights();
}

bool IVRender::SetCounterLightSpecular(bool on)
{
    const bool previous = counterLightSpecular;
    counterLightSpecular = on;
    ApplyLights();
    return previous;
}

void IVVertexStreamRedirectionTargetsImp::RunOnTargets(IIVRenderFunctor* functor)
{
    if (!functor)
        return;
    // The local End object calls EndTarget also when the functor throws. It is made after
    // BeginTarget, so a BeginTarget that throws gets no EndTarget.
    auto run = [functor](IIVVertexStreamRedirectionTarget* target) {
        target->BeginTarget();
        struct End {
            IIVVertexStreamRedirectionTarget* target;
            ~End() { target->EndTarget(); }
        } end{target};
        (*functor)();
    };
    // An exclusive target takes the place of the ordinary surface.
    if (m_primaryOn && m_primary && m_exclusive.empty())
        run(m_primary);
    // A copy: a target may unregister itself while it runs.
    // One removed by an earlier target in this pass may be gone: it is not run.
    const auto targets = m_targets;
    // The live list is searched by pointer value, without touching the target. Targets added
    // during the pass wait for the next one.
    for (IIVVertexStreamRedirectionTarget* target : targets)
        if (std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end())
            run(target);
}

// Targets are not owned: each must be removed before it is destroyed. Adding an exclusive target
// again as plain leaves it exclusive.
void IVVertexStreamRedirectionTargetsImp::AddTarget(IIVVertexStreamRedirectionTarget* target, bool exclusive)
{
    if (!target)
        return;
    // Added again as exclusive, a plain target becomes exclusive; it is still held once.
    if (exclusive)
        m_exclusive.insert(target);
    if (std::find(m_targets.begin(), m_targets.end(), target) == m_targets.end())
        m_targets.push_back(target);
}

void IVVertexStreamRedirectionTargetsImp::RemoveTarget(IIVVertexStreamRedirectionTarget* target)
{
    // Both containers must drop the pointer: one left in m_exclusive would keep the primary from
    // drawing. An unknown target changes nothing.
    m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), target), m_targets.end());
    m_exclusive.erase(target);
}
