/*
 * Turns the renderer's matrices, materials, lights and clip planes into fixed-function state of
 * the current OpenGL context. SelectSurface has to make a context current first; the matrix
 * setters then load view, world and projection, and the vertex streams draw under them. Textured
 * rectangles, text and 2D lines go round those matrices and give clip coordinates directly,
 * between PushIdentities and PopIdentities. Functions here that switch the matrix mode end with
 * the model-view stack selected, and later calls count on that. The factory at the end starts the
 * engine before it makes the renderer, whose constructor creates the batch buffers that dynamic
 * streams borrow.
 */
#include "render/gl/RenderOGL.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <new>
#include <string>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Window.h"
#include "render/Texture.h"
#include "render/gl/BufferObjectsOGL.h"
#include "render/gl/OGLEngine.h"
#include "render/gl/SurfaceOGL.h"
#include "render/gl/TextureOGL.h"

namespace {

using Matrix = float[16]; // row by row

// OpenGL reads column by column: the transpose of a row-by-row matrix is its own layout.
void LoadRowMatrix(const float* m)
{
    GLfloat t[16];
    // The x translation, row 0 column 3, moves from m[3] to t[12], where OpenGL expects it.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[j * 4 + i] = m[i * 4 + j];
    glLoadMatrixf(t);
}

const float* Rows(const D3DMATRIX& m)
{
    return &m.m[0][0];
}

// Maps window pixels to clip space. With a rect of (0, 0, 800, 600), x = 0 gives -1 and x = 800
// gives 1, while y = 0 gives 1 and y = 600 gives -1, because pixels count downwards. Without a
// surface, or with an empty rect, the result stays the identity and nothing is divided by zero.
void PixelToClip(const IVDisplaySurface* surface, float out[16])
{
    std::fill(out, out + 16, 0.f);
    out[0] = out[5] = out[10] = out[15] = 1.f;
    if (!surface)
        return;
    const RECT& r = surface->GetWindowRect();
    const float w = float(r.right - r.left), h = float(r.bottom - r.top);
    if (w == 0.f || h == 0.f)
        return;
    out[0] = 2.f / w;
    out[3] = -float(r.right) / w;
    out[5] = -2.f / h;
    out[7] = float(r.bottom) / h;
    out[10] = -2.f / w; // depth scaled with the width
}

void Light(GLenum light, GLenum what, float a, float b, float c, float d)
{
    const GLfloat v[4] = {a, b, c, d};
    glLightfv(light, what, v);
}

// The vector calls read four floats from the address of r, so the r, g, b and a of each colour
// must stay adjacent in IVMaterial.
void Material(GLenum face, const IVMaterial& m)
{
    glMaterialfv(face, GL_DIFFUSE, &m.diffuse.r);
    glMaterialfv(face, GL_AMBIENT, &m.ambient.r);
    glMaterialfv(face, GL_SPECULAR, &m.specular.r);
    glMaterialfv(face, GL_EMISSION, &m.emission.r);
    glMaterialf(face, GL_SHININESS, m.shininess);
}

// Coordinates sent after this are clip coordinates already, with -1 to 1 spanning the viewport.
// Each call needs its PopIdentities; OpenGL guarantees only two entries on the projection stack,
// so pairs must not be nested.
void PushIdentities()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void PopIdentities()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// The glyph lists of every context are built from one font at a time.
constexpr GLuint kGlyphListBase = 1000;
// Records the font the lists were last built from, so DrawText rebuilds them only on a change. It
// is shared by all renderers and has no lock.
LOGFONTW g_glyphFont{};
bool g_glyphFontKnown = false;

// The face names are compared as strings, so characters left behind the terminator do not count as
// a difference and cause no rebuild.
bool SameGlyphFont(const LOGFONTW& a, const LOGFONTW& b)
{
    return a.lfWidth == b.lfWidth && a.lfCharSet == b.lfCharSet && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfEscapement == b.lfEscapement && std::wcsncmp(a.lfFaceName, b.lfFaceName, std::size(a.lfFaceName)) == 0 &&
           a.lfHeight == b.lfHeight && a.lfItalic == b.lfItalic && a.lfOrientation == b.lfOrientation &&
           a.lfPitchAndFamily == b.lfPitchAndFamily && a.lfQuality == b.lfQuality &&
           a.lfStrikeOut == b.lfStrikeOut && a.lfUnderline == b.lfUnderline && a.lfWeight == b.lfWeight;
}

// The table follows the order of OGLBatchFormat, and a stream casts the batch's memory to its own
// vertex type. A new format needs its entry at the same position in both, or vertices would
// overrun the block.
size_t BatchStride(int format)
{
    static const size_t kStrides[kOGLBatchFormats] = {sizeof(IVVertexP),   sizeof(IVVertexPN),  sizeof(IVVertexPC),
                                                      sizeof(IVVertexPT),  sizeof(IVVertexPNC), sizeof(IVVertexPNT),
                                                      sizeof(IVVertexPNCT)};
    return kStrides[format];
}

} // namespace

IVRenderOGL::IVRenderOGL(int typeId) : IVRender(typeId)
{
    COGLEngine& engine = COGLEngine::Get();
    for (int f = 0; f < kOGLBatchFormats; ++f) {
        OGLBatchBuffer& batch = m_batches[f];
        batch.stride = BatchStride(f);
        engine.ProbeBufferObjects();
        if (!engine.BufferObjectsUsable())
            continue;
        const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
        gl.GenBuffers(1, &batch.name);
        // A generated name becomes a buffer object only when it is first bound, so IsBuffer has to
        // be asked after this call.
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, batch.name);
        if (gl.IsBuffer(batch.name)) {
            gl.BufferData(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(size_t(batch.capacity) * batch.stride), nullptr,
                          GL_STREAM_DRAW_ARB);
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
            // Batches are drawn with glDrawElements, so a buffer with at least as many indices as
            // the batch has vertices must exist; the stream's FlushWindow checks the count again
            // and otherwise draws nothing.
            EnsureSequentialIndexBuffer(size_t(batch.capacity));
            batch.created = true;
        } else {
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        }
    }
    // The client blocks are allocated even when buffer objects work, since a stream falls back to
    // them when mapping fails. If the allocation fails too, the pointer stays null, the stream
    // gets no window and its vertices are dropped.
    for (OGLBatchBuffer& batch : m_batches)
        batch.client.reset(new (std::nothrow) uint8_t[size_t(batch.capacity) * batch.stride]);
}

// Buffer names belong to the OpenGL context, so they are deleted while the engine still has one.
IVRenderOGL::~IVRenderOGL()
{
    for (OGLBatchBuffer& batch : m_batches) {
        DeleteOGLBufferName(batch.name, true);
        batch.created = false;
        batch.mapped = nullptr;
        batch.client.reset();
    }
    ReleaseSequentialIndexBuffer();
    COGLEngine::Get().Teardown();
}

int IVRenderOGL::GetMaxClipPlanes()
{
    // The renderer's callers index six planes; OpenGL offers at least that many.
    GLint planes = 0;
    // If the query writes nothing, planes keeps its 0 and callers see no clip planes; a driver
    // that reports 8 is cut to 6.
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    return std::clamp(planes, 0, 6);
}

bool IVRenderOGL::SelectSurface(IVDisplaySurface* surface, CDC* dc)
{
    auto* gl = dynamic_cast<IVDisplaySurfaceOGL*>(surface);
    if (!gl)
        return false;
    COGLEngine& engine = COGLEngine::Get();
    HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
    // Windows lets a window's pixel format be set only once, so the surface remembers that it was
    // done. The first selection therefore needs a device context from the caller, even for a
    // surface with its own.
    if (!gl->IsPixelFormatSet()) {
        if (!hdc || !engine.SetPixelFormatOn(hdc))
            return false;
        gl->MarkPixelFormatSet();
    }
    // The surface's own device context is preferred, except with the offscreen overlay option,
    // where drawing goes to the caller's.
    HDC on = gl->GetOwnDC() && !(GetRenderOptions() & kOGLOptionOffscreenOverlay) ? gl->GetOwnDC() : hdc;
    if (!on || engine.MakeCurrentOn(on) != 1)
        return false;
    const RECT& r = gl->GetWindowRect();
    glViewport(r.left, -r.top, r.right - r.left, r.bottom - r.top);
    ApplyLights();
    return true;
}

// Returns TRUE on success and the Windows error code on failure, so callers must not take every
// nonzero result for success.
int IVRenderOGL::ReleaseSurface()
{
    if (wglMakeCurrent(nullptr, nullptr))
        return TRUE;
    return int(GetLastError());
}

void IVRenderOGL::ApplyFaceMode()
{
    if (twoSided) {
        glDisable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    }
}

void IVRenderOGL::ApplyLightingSwitch()
{
    // Lighting is left off here because the streams turn it on themselves for formats with
    // normals, or in light mode, in RunPasses.
    glDisable(GL_LIGHTING);
}

void IVRenderOGL::ApplyFrontMaterial()
{
    Material(GL_FRONT, frontMaterial);
    // With lighting off OpenGL ignores materials, so the diffuse colour also becomes the current
    // colour for unlit drawing.
    glColor4fv(&frontMaterial.diffuse.r);
}

void IVRenderOGL::ApplyBackMaterial()
{
    Material(GL_BACK, backMaterial);
}

// In the product the projection acts first and the pixel mapping second. When there is no surface
// the mapping is the identity, and the projection comes out alone.
void IVRenderOGL::GetPixelToClipProjection(float out[16]) const
{
    float p2c[16];
    PixelToClip(GetSurface(), p2c);
    MultiplyRowMatrices(p2c, Rows(projection), out);
}

void IVRenderOGL::ApplyLights()
{
    // SetViewMatrix may come before any surface is selected; without a current context there is
    // nothing to set.
    if (!wglGetCurrentContext())
        return;
    COGLEngine::Get().ApplyDefaultState();
    const IVLightColors& back = counterLight;
    const IVLightColors& front = headLight;
    Light(GL_LIGHT0, GL_AMBIENT, 0.f, 0.f, 0.f, 1.f);
    Light(GL_LIGHT0, GL_DIFFUSE, back.diffuse[0], back.diffuse[1], back.diffuse[2], 1.f);
    if (counterLightSpecular)
        Light(GL_LIGHT0, GL_SPECULAR, back.specular[0], back.specular[1], back.specular[2], 1.f);
    else
        Light(GL_LIGHT0, GL_SPECULAR, 0.f, 0.f, 0.f, 1.f);
    Light(GL_LIGHT1, GL_AMBIENT, 0.f, 0.f, 0.f, 1.f);
    Light(GL_LIGHT1, GL_DIFFUSE, front.diffuse[0], front.diffuse[1], front.diffuse[2], 1.f);
    Light(GL_LIGHT1, GL_SPECULAR, front.specular[0], front.specular[1], front.specular[2], 1.f);
    const GLfloat black[4] = {0.f, 0.f, 0.f, 0.f};
    const GLfloat scene[4] = {ambient[0], ambient[1], ambient[2], 0.f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, GetLightModeFlag() ? black : scene);

    // OpenGL transforms a light position by the model-view matrix in force at the call. Under the
    // identity the two lights stay fixed to the viewer: w = 0 makes them directional, light 0
    // shining from behind the scene and light 1 from the viewer's side.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    Light(GL_LIGHT0, GL_POSITION, 0.f, 0.f, -1.f, 0.f);
    Light(GL_LIGHT1, GL_POSITION, 0.f, 0.f, 1.f, 0.f);
    glPopMatrix();
    if (!GetSurface())
        return;

    // The eye light sits where the projection puts the window's centre line at the near
    // plane; it fades over the depth to the far plane.
    float m[16];
    GetPixelToClipProjection(m);
    // The three divisors come from here. Only the diagonal and the translation column are used, so
    // the solution holds for a projection without perspective or rotation.
    if (m[0] == 0.f || m[5] == 0.f || m[10] == 0.f)
        return;
    // Solves for the eye-space point whose clip x and y are 0 and whose clip z is -1. With m[10] =
    // -0.02 and m[11] = -1, the near plane lies at z = 0 and the far plane at z = -100.
    const float p[4] = {-m[3] / m[0], -m[7] / m[5], (-1.f - m[11]) / m[10], 1.f};
    const float far = (1.f - m[11]) / m[10];
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]) || !std::isfinite(far))
        return;
    const float d = p[2] - far;
    // The factor equals 4 / d, so the linear term reaches 4 at the far plane whatever the depth: d
    // = 100 gives 0.04. For a flat or reversed depth range the earlier attenuation stays.
    if (d > 0.0001f)
        glLightf(GL_LIGHT2, GL_LINEAR_ATTENUATION, 0.8f / (d * 0.2f));
    Light(GL_LIGHT2, GL_DIFFUSE, 0.f, 0.f, 1.f, 1.f);
    glLightfv(GL_LIGHT2, GL_SPECULAR, p);
    // The point is in eye coordinates already, so the model-view matrix must not move it again.
    PushIdentities();
    glLightfv(GL_LIGHT2, GL_POSITION, p);
    PopIdentities();
}

void IVRenderOGL::DrawTexturedRect(const Vec3* origin, const Vec3* axisU, const Vec3* axisV, IVTexture* texture,
                                   float r, float g, float b, float a, bool alphaMask)
{
    auto* gl = dynamic_cast<IVTextureOGL*>(texture);
    // The cast yields null for a missing texture as well as for one of another back end, and
    // either way nothing is drawn.
    if (!origin || !axisU || !axisV || !gl || !SetTexture(texture))
        return;
    if (gl->GetFormat() == kTextureAlpha) {
        if (alphaMask) {
            glDisable(GL_BLEND);
            glEnable(GL_ALPHA_TEST);
            // Only fragments with an alpha of exactly 0 pass, so the mask paints where the texture
            // is empty and leaves the rest untouched.
            glAlphaFunc(GL_EQUAL, 0.f);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
    } else if (a == 1.f) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glColor4f(r, g, b, a);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);

    float full[16], eye[16];
    GetPixelToClipProjection(full);
    MultiplyRowMatrices(Rows(view), Rows(world), eye);
    // The output is also an input here, so MultiplyRowMatrices must go on allowing that.
    MultiplyRowMatrices(full, eye, full);
    auto project = [&full](const Vec3& p, float out[3]) {
        const float in[4] = {p.x, p.y, p.z, 1.f};
        float h[4];
        for (int i = 0; i < 4; ++i)
            h[i] = full[i * 4] * in[0] + full[i * 4 + 1] * in[1] + full[i * 4 + 2] * in[2] + full[i * 4 + 3] * in[3];
        // A zero w is replaced by 1 to avoid a division by zero, and the depth is clamped so that
        // the near and far planes cannot cut the rectangle away.
        const float w = h[3] != 0.f ? h[3] : 1.f;
        out[0] = h[0] / w;
        out[1] = h[1] / w;
        out[2] = std::clamp(h[2] / w, 0.0001f, 0.9999f);
    };
    // Only two opposite corners are projected; the others combine the x of one with the y of the
    // other. With A = (-0.5, 0.5) and B = (0.5, -0.5), the origin's corner becomes (-0.5, -0.5)
    // with texture coordinate (0, 0). The axes must therefore run along the screen's x and y, as a
    // rotated rectangle would come out upright.
    float A[3], B[3];
    project({origin->x + axisV->x, origin->y + axisV->y, origin->z + axisV->z}, A);
    project({origin->x + axisU->x, origin->y + axisU->y, origin->z + axisU->z}, B);

    glDisable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
    glDisable(GL_LIGHTING);
    PushIdentities();
    const float u = gl->GetExtentU(), v = gl->GetExtentV();
    glBegin(GL_TRIANGLES);
    glTexCoord2f(0.f, v);
    glVertex3f(A[0], A[1], A[2]);
    glTexCoord2f(u, v);
    glVertex3f(B[0], A[1], A[2]);
    glTexCoord2f(0.f, 0.f);
    glVertex3f(A[0], B[1], B[2]);
    glTexCoord2f(u, v);
    glVertex3f(B[0], A[1], A[2]);
    glTexCoord2f(0.f, 0.f);
    glVertex3f(A[0], B[1], B[2]);
    glTexCoord2f(u, 0.f);
    glVertex3f(B[0], B[1], B[2]);
    glEnd();
    PopIdentities();
    // Texture, colour, blending and alpha test are put back, but culling and lighting stay off and
    // shading stays flat. A stream's fill pass sets these three for itself.
    SetTexture(nullptr);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.f, 1.f, 1.f, 1.f);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
}

bool IVRenderOGL::SetClipPlane(unsigned index, float a, float b, float c, float d)
{
    // The base class goes first because ApplyClipPlane reads the plane back through GetClipPlane,
    // and an index it refuses must not reach OpenGL.
    if (!IVRender::SetClipPlane(index, a, b, c, d))
        return false;
    ApplyClipPlane(index);
    return true;
}

bool IVRenderOGL::EnableClipPlane(unsigned index, bool on)
{
    if (!IVRender::EnableClipPlane(index, on))
        return false;
    if (on)
        glEnable(GL_CLIP_PLANE0 + index);
    else
        glDisable(GL_CLIP_PLANE0 + index);
    return true;
}

void IVRenderOGL::ApplyClipPlane(unsigned index)
{
    float a, b, c, d;
    if (!GetClipPlane(index, &a, &b, &c, &d))
        return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // OpenGL converts the equation to eye space with the matrix loaded at this moment and keeps
    // the result, so later matrix changes do not move the plane.
    LoadRowMatrix(Rows(view));
    const GLdouble equation[4] = {a, b, c, d};
    glClipPlane(GL_CLIP_PLANE0 + index, equation);
    glPopMatrix();
}

void IVRenderOGL::SetDepthTest(bool test, bool write)
{
    if (test) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // OpenGL writes no depth while the test is disabled, so asking for write without test has no
    // effect.
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void IVRenderOGL::LoadModelView()
{
    float eye[16];
    // Vectors are columns, so in view · world the world matrix acts first.
    MultiplyRowMatrices(Rows(view), Rows(world), eye);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    LoadRowMatrix(eye);
}

void IVRenderOGL::SetWorldMatrix(const float m[16])
{
    IVRender::SetWorldMatrix(m);
    LoadModelView();
    // The planes are passed again with the view now in force, so a view set just before reaches
    // them here.
    const int planes = GetClipPlaneCount();
    for (int i = 0; i < planes; ++i)
        ApplyClipPlane(unsigned(i));
}

void IVRenderOGL::SetViewMatrix(const float m[16])
{
    IVRender::SetViewMatrix(m);
    LoadModelView();
    ApplyLights();
}

// The eye light's position depends on this matrix but is not renewed here; it follows at the next
// ApplyLights, for instance through SetViewMatrix.
void IVRenderOGL::SetProjectionMatrix(const float m[16])
{
    IVRender::SetProjectionMatrix(m);
    float full[16];
    GetPixelToClipProjection(full);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    LoadRowMatrix(full);
    glMatrixMode(GL_MODELVIEW);
}

void IVRenderOGL::DrawText(const wchar_t* text, float x, float y, const LOGFONTW* font, const Vec3* colour,
                           bool nearPlane)
{
    HDC dc = GetDC() ? GetDC()->GetSafeHdc() : nullptr;
    if (!dc || !text || !font)
        return;
    // Just inside the clip volume, so the text lies in front of or behind nearly everything
    // without being clipped.
    const float z = nearPlane ? -0.99999f : 0.99999f;
    PushIdentities();
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    HFONT handle = CreateFontIndirectW(font);
    HGDIOBJ previous = handle ? SelectObject(dc, handle) : nullptr;
    bool ready = handle != nullptr;
    // The lists are rebuilt when the context has none, when the last build failed or when the font
    // differs. wglUseFontBitmapsW takes the font selected into dc, which is why SelectObject comes
    // first.
    if (ready && (!glIsList(kGlyphListBase) || !g_glyphFontKnown || !SameGlyphFont(*font, g_glyphFont))) {
        glDeleteLists(kGlyphListBase, 256);
        ready = wglUseFontBitmapsW(dc, 0, 256, kGlyphListBase) != FALSE;
        g_glyphFontKnown = ready;
        if (ready)
            g_glyphFont = *font;
    }
    HWND window = WindowFromDC(dc);
    RECT rect{};
    if (ready && window && GetWindowRect(window, &rect) && rect.bottom != rect.top) {
        const float height = float(rect.bottom - rect.top);
        // glRasterPos3f captures the current colour for the bitmaps that follow, so the colour
        // must be set before it.
        glColor3f(colour ? colour->x : 0.f, colour ? colour->y : 0.f, colour ? colour->z : 0.f);
        // Shifts the baseline by one and a half font heights per window height: an lfHeight of 16
        // in a window 600 high lowers it by 0.04, and a negative lfHeight raises it. The rect
        // check above keeps the divisor from being zero.
        glRasterPos3f(x, y - float(font->lfHeight) * 30.f / 20.f / height, z);
        glListBase(kGlyphListBase);
        const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
        // The count includes the terminator: 0 means failure and 1 an empty text. "AB" gives 3 and
        // calls two lists, 1065 and 1066, as each byte is added to the list base.
        if (bytes > 1) {
            std::string narrow(size_t(bytes), '\0');
            WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), bytes, nullptr, nullptr);
            glCallLists(GLsizei(bytes - 1), GL_UNSIGNED_BYTE, narrow.data());
        }
    }
    if (handle) {
        // GDI does not delete a font that is still selected, so the previous one goes back first.
        SelectObject(dc, previous);
        DeleteObject(handle);
    }
    PopIdentities();
}

void IVRenderOGL::DrawLine2D(float x1, float y1, float x2, float y2, const Vec3* colour, bool nearPlane)
{
    const float z = nearPlane ? -0.99999f : 0.99999f;
    PushIdentities();
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    const GLfloat c[3] = {colour ? colour->x : 0.f, colour ? colour->y : 0.f, colour ? colour->z : 0.f};
    glColor3fv(c);
    glBegin(GL_LINES);
    glVertex3f(x1, y1, z);
    glVertex3f(x2, y2, z);
    glEnd();
    PopIdentities();
}

// Sets the state for see-through surfaces once; while the flag is set, a stream's DrawVertices
// draws a single time in this state instead of running its own passes. A second call returns
// early, as saving again would overwrite the caller's state with the transparent one.
void IVRenderOGL::BeginTransparency(bool colourMaterial)
{
    if (m_transparency)
        return;
    SaveOGLFaceState(m_saved);
    glEnable(GL_LIGHTING);
    ApplyOGLDepthOffset(*this);

    m_transparency = true;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Both faces see-through in the front material.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &frontMaterial.diffuse.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &frontMaterial.ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &frontMaterial.specular.r);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, frontMaterial.shininess);
    if (colourMaterial) {
        // The tracked property is chosen before tracking is enabled; otherwise the current colour
        // would at once overwrite the ambient material as well, which OpenGL tracks by default.
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }
    if (GetLightModeFlag()) {
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHT1);
        glEnable(GL_LIGHT2);
    } else {
        glEnable(GL_LIGHT1);
        glEnable(GL_LIGHT0);
        glDisable(GL_LIGHT2);
    }
    glShadeModel(GL_SMOOTH);
    glEdgeFlag(GL_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSidedLighting ? 1 : 0);
    // See-through surfaces are still hidden by opaque ones but do not hide each other.
    glDepthMask(GL_FALSE);
}

// Sends the diffuse colour again after a change within the pass, since a lit fragment takes its
// alpha from the diffuse material alone.
void IVRenderOGL::ApplyTransparencyAlpha()
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &frontMaterial.diffuse.r);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSidedLighting ? 1 : 0);
    glDisable(GL_CULL_FACE);
}

void IVRenderOGL::EndTransparency()
{
    if (!m_transparency)
        return;
    RestoreOGLFaceState(m_saved);
    // These calls come after the restore and override it: culling and depth writes end up on and
    // blending off, whatever BeginTransparency found.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    m_transparency = false;
}

void IVRenderOGL::SetBlending(bool on)
{
    if (on) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

bool IVRenderFactoryStubOpenGL::Init(int typeId)
{
    COGLEngine& engine = COGLEngine::Get();
    const int requested = RequestedSampleCount(GetRenderOptions());
    engine.SetSampleCount(requested);
    if (!engine.Initialize())
        return false;
    const int obtained = engine.GetSampleCount();
    // The engine may end up with another sample count than requested, and the options must tell
    // the truth. If 8 was asked for and 4 obtained, the bit for 8 is cleared and the one for 4
    // set; a count without a bit changes nothing.
    if (obtained != requested) {
        if (const uint32_t bit = SampleCountOptionBit(requested))
            SetRenderOption(false, bit);
        if (const uint32_t bit = SampleCountOptionBit(obtained))
            SetRenderOption(true, bit);
    }
    // Made only after Initialize has succeeded, because the constructor already creates buffer
    // objects.
    m_render.reset(new (std::nothrow) IVRenderOGL(typeId));
    return m_render != nullptr;
}

// The window is not used here; the surface gets its device context later, in SelectSurface. The
// factory keeps no pointer to what its creators return, and they return null when memory runs out.
IVDisplaySurface* IVRenderFactoryStubOpenGL::CreateDisplaySurface(HWND)
{
    return new (std::nothrow) IVDisplaySurfaceOGL;
}

IVTexture* IVRenderFactoryStubOpenGL::CreateTexture()
{
    return new (std::nothrow) IVTextureOGL;
}

IVTextureChain* IVRenderFactoryStubOpenGL::CreateTextureChain()
{
    return new (std::nothrow) IVTextureChain;
}
