/*
 * Turns pixel arrays into OpenGL textures whose sides are powers of two. Create checks the size
 * and makes the texture name, Upload pads the pixels in the engine's scratch buffer and sends them
 * with optional smaller levels, and Bind applies the sampling settings saved by the last upload.
 * Create must succeed before an upload, because the upload relies on its name, format and padded
 * size. Create, Upload and Release take a context through OGLCurrentContextScope, while Bind and
 * Unbind expect one to be current.
 */
#include "render/gl/TextureOGL.h"

#include <GL/glext.h>

#include <cstring>

#include "render/RenderFactory.h"
#include "render/gl/OGLEngine.h"

namespace {

// Gives 8 for 5, 8 for 8 and 1 for anything below 2. Create limits n to 1 << 30, so the doubling
// cannot overflow an int.
int PowerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// One byte channel at a time, so the same rule serves 32-bit and 8-bit pixels.
template <class Pixel> Pixel Average(Pixel a, Pixel b)
{
    Pixel out = 0;
    for (size_t shift = 0; shift < sizeof(Pixel) * 8; shift += 8) {
        const unsigned sum = unsigned((a >> shift) & 0xFF) + unsigned((b >> shift) & 0xFF);
        out = Pixel(out | Pixel(Pixel(sum >> 1) << shift));
    }
    return out;
}

template <class Pixel> Pixel BorderPixel(const float border[4]);

// The floats come as red, green, blue, alpha and are packed as 0xAARRGGBB: {1, 0, 0, 1} gives
// 0xFFFF0000.
template <> uint32_t BorderPixel<uint32_t>(const float border[4])
{
    return uint32_t(OGLBorderByte(border[3])) << 24 | uint32_t(OGLBorderByte(border[0])) << 16 |
           uint32_t(OGLBorderByte(border[1])) << 8 | OGLBorderByte(border[2]);
}

// One-channel textures take the first border value and ignore the other three.
template <> uint8_t BorderPixel<uint8_t>(const float border[4])
{
    return OGLBorderByte(border[0]);
}

// Restores the unpack alignment: padded rows of one or two bytes are not 4-aligned.
class UnpackAlignment {
public:
    UnpackAlignment()
    {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_previous);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~UnpackAlignment() { glPixelStorei(GL_UNPACK_ALIGNMENT, m_previous); }
    UnpackAlignment(const UnpackAlignment&) = delete;
    UnpackAlignment& operator=(const UnpackAlignment&) = delete;

private:
    GLint m_previous = 4;
};

} // namespace

uint8_t OGLBorderByte(float channel)
{
    // Written as a negation so that a NaN also gives 0.
    if (!(channel > 0.f))
        return 0;
    // 0.5 gives 128; 1.0 would give 256, which does not fit a byte, so 255 and above are held at
    // 255.
    const float scaled = channel * 256.f;
    return scaled >= 255.f ? 255 : uint8_t(scaled);
}

GLenum IVTextureOGL::Target() const
{
    return m_format == kTextureCube ? GL_TEXTURE_CUBE_MAP_ARB : GL_TEXTURE_2D;
}

// Face numbers run negative before positive on each axis: 0 is -X, 1 is +X. A number outside 0 to
// 5 falls back to the plain 2D target.
GLenum IVTextureOGL::UploadTarget() const
{
    static const GLenum kFaces[6] = {GL_TEXTURE_CUBE_MAP_NEGATIVE_X_ARB, GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB,
                                     GL_TEXTURE_CUBE_MAP_NEGATIVE_Y_ARB, GL_TEXTURE_CUBE_MAP_POSITIVE_Y_ARB,
                                     GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB, GL_TEXTURE_CUBE_MAP_POSITIVE_Z_ARB};
    const int face = m_upload.cubeFace;
    return face >= 0 && face < 6 ? kFaces[face] : GL_TEXTURE_2D;
}

// Sets the parameters on each call, so a change in m_filter or m_upload takes effect at the next
// Bind. Unlisted environment values modulate, and unlisted wrap values repeat.
void IVTextureOGL::Bind()
{
    const GLenum target = Target();
    glEnable(target);
    glBindTexture(target, m_name);
    glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, m_upload.border);
    const GLint filter = m_filter ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    GLint environment = GL_MODULATE;
    switch (m_upload.environment) {
    case 1: environment = GL_REPLACE; break;
    case 2: environment = GL_DECAL; break;
    case 3: environment = GL_BLEND; break;
    default: break;
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, environment);
    GLint wrap = GL_REPEAT;
    if (m_upload.wrap == 1)
        wrap = GL_CLAMP_TO_EDGE;
    else if (m_upload.wrap == 2)
        wrap = GetRenderBackEndType() == kRenderOpenGLGeneric ? GL_CLAMP : GL_CLAMP_TO_BORDER_ARB;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    for (GLenum coordinate : {GL_S, GL_T, GL_R}) {
        if (m_format == kTextureCube)
            glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP_ARB);
    }
    // Generation is context state, not texture state: left on after a cube map, it would replace
    // the coordinates given for a 2D texture.
    for (GLenum generation : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}) {
        if (m_format == kTextureCube)
            glEnable(generation);
        else
            glDisable(generation);
    }
}

void IVTextureOGL::Unbind()
{
    glDisable(Target());
}

// Reserves a name and works out the padding; the pixel storage itself comes with the upload. An
// existing name is reused. Cube maps need engine support and square faces.
bool IVTextureOGL::Create(int width, int height, int format)
{
    if (width < 1 || height < 1 || width > (1 << 30) || height > (1 << 30))
        return false;
    if (format == kTextureCube && (!COGLEngine::Get().HasCubeMapTextures() || width != height))
        return false;
    // Set before Target() is called, which chooses the bind target from it.
    m_format = format;
    OGLCurrentContextScope context;
    if (!context.Ok())
        return false;
    if (!m_name)
        glGenTextures(1, &m_name);
    glBindTexture(Target(), m_name);
    m_width = width;
    m_height = height;
    m_paddedWidth = PowerOfTwoAtLeast(width);
    m_paddedHeight = PowerOfTwoAtLeast(height);
    // The share of the padded texture that holds the picture: 300 x 200 is padded to 512 x 256,
    // giving u = 0.586 and v = 0.781.
    m_u = float(width) / float(m_paddedWidth);
    m_v = float(height) / float(m_paddedHeight);
    return true;
}

void IVTextureOGL::Release()
{
    if (!m_name)
        return;
    OGLCurrentContextScope context;
    if (context.Ok())
        glDeleteTextures(1, &m_name);
    // A zero name makes another Release return at once and Upload refuse until Create runs again.
    m_name = 0;
}

template <class Pixel> bool IVTextureOGL::Upload(const Pixel* texels, int count, const IVTextureUpload& upload)
{
    // count is in texels, not bytes, and may exceed the need. The product is formed in size_t, as
    // an int could overflow.
    if (!texels || !m_name || m_width < 1 || m_height < 1 || count < 0 ||
        size_t(count) < size_t(m_width) * size_t(m_height))
        return false;
    // Saved before UploadTarget() is called, which reads the cube face from it.
    m_upload = upload;
    m_mipmaps = false;
    OGLCurrentContextScope context;
    if (!context.Ok())
        return false;
    COGLEngine& engine = COGLEngine::Get();
    const GLenum target = Target();
    glBindTexture(target, m_name);
    const size_t paddedWidth = size_t(m_paddedWidth), paddedHeight = size_t(m_paddedHeight);
    Pixel* buffer =
        reinterpret_cast<Pixel*>(engine.GetScratchBuffer(paddedWidth * paddedHeight * sizeof(Pixel)));
    if (!buffer)
        return false;
    const size_t width = size_t(m_width), height = size_t(m_height);
    const Pixel border = BorderPixel<Pixel>(upload.border);
    for (size_t y = 0; y < height; ++y) {
        Pixel* row = buffer + y * paddedWidth;
        std::memcpy(row, texels + y * width, width * sizeof(Pixel));
        // Columns right of the picture repeat its last texel or take the border colour. Rows below
        // it copy the last padded row in either case.
        const Pixel fill = upload.replicateEdges ? row[width - 1] : border;
        for (size_t x = width; x < paddedWidth; ++x)
            row[x] = fill;
    }
    for (size_t y = height; y < paddedHeight; ++y)
        std::memcpy(buffer + y * paddedWidth, buffer + (height - 1) * paddedWidth, paddedWidth * sizeof(Pixel));

    GLenum internal = GL_RGBA, format = GL_RGBA;
    if constexpr (sizeof(Pixel) == 4) {
        if (engine.HasBGRA()) {
            format = GL_BGRA;
        } else {
            // Without BGRA support red and blue trade places: 0xFF102030 becomes 0xFF302010. Alpha
            // and green stay put.
            for (size_t i = 0, n = paddedWidth * paddedHeight; i < n; ++i) {
                const uint32_t p = buffer[i];
                buffer[i] = (p & 0xFF00FF00u) | (p >> 16 & 0xFF) | (p & 0xFF) << 16;
            }
        }
    } else {
        internal = format = m_format == kTextureAlpha ? GL_ALPHA : GL_LUMINANCE;
    }
    const GLenum face = m_format == kTextureCube ? UploadTarget() : GL_TEXTURE_2D;
    UnpackAlignment alignment;
    glTexImage2D(face, 0, GLint(internal), GLsizei(paddedWidth), GLsizei(paddedHeight), 0, format, GL_UNSIGNED_BYTE,
                 buffer);
    // Each level halves the sides still above 1, averaging neighbours: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
    // Sides are powers of two, so no texel is left over.
    if (m_filter) {
        size_t w = paddedWidth, h = paddedHeight;
        for (GLint level = 1; w > 1 || h > 1; ++level) {
            if (w >= 2) {
                for (size_t y = 0; y < h; ++y)
                    for (size_t x = 0; x < w / 2; ++x)
                        buffer[y * (w / 2) + x] = Average(buffer[y * w + 2 * x], buffer[y * w + 2 * x + 1]);
                w /= 2;
            }
            if (h >= 2) {
                for (size_t y = 0; y < h / 2; ++y)
                    for (size_t x = 0; x < w; ++x)
                        buffer[y * w + x] = Average(buffer[2 * y * w + x], buffer[(2 * y + 1) * w + x]);
                h /= 2;
            }
            glTexImage2D(face, level, GLint(internal), GLsizei(w), GLsizei(h), 0, format, GL_UNSIGNED_BYTE, buffer);
        }
        m_mipmaps = true;
    }
    return true;
}

// Texels are packed as 0xAARRGGBB values, the layout BorderPixel produces for the padding.
bool IVTextureOGL::UploadRGBA(const uint32_t* texels, int count, const IVTextureUpload& upload)
{
    return Upload(texels, count, upload);
}

// The byte is sent as alpha when the texture was created as kTextureAlpha, otherwise as luminance.
bool IVTextureOGL::UploadLuminance(const uint8_t* texels, int count, const IVTextureUpload& upload)
{
    return Upload(texels, count, upload);
}
