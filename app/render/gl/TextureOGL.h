#pragma once
// OpenGL textures: 2D, alpha and cube-map textures padded to powers of two, uploaded from
// 32-bit (blue, green, red, alpha bytes) or 8-bit pixels through the engine's scratch
// buffer, with mipmaps when the filter flag is set.
#include <GL/gl.h>

#include <cstdint>

#include "render/Texture.h"

class IVTextureOGL : public IVTexture {
public:
    IVTextureOGL() = default;
    ~IVTextureOGL() override { Release(); }
    IVTextureOGL(const IVTextureOGL&) = delete;
    IVTextureOGL& operator=(const IVTextureOGL&) = delete;

    void Bind() override;
    void Unbind() override;
    // A cube map needs the extension and a square; sizes outside 1 .. 2^30 are refused.
    bool Create(int width, int height, int format) override;
    void Release() override;
    // `count` pixels of rows `width` long; fewer than width × height are refused.
    bool UploadRGBA(const uint32_t* texels, int count, const IVTextureUpload& upload) override;
    bool UploadLuminance(const uint8_t* texels, int count, const IVTextureUpload& upload) override;

    int GetPaddedWidth() const { return m_paddedWidth; }
    int GetPaddedHeight() const { return m_paddedHeight; }
    float GetExtentU() const override { return m_u; }
    float GetExtentV() const override { return m_v; }
    GLuint GetName() const { return m_name; }
    bool HasMipmaps() const { return m_mipmaps; }

private:
    GLenum Target() const;
    GLenum UploadTarget() const;
    template <class Pixel> bool Upload(const Pixel* texels, int count, const IVTextureUpload& upload);

    int m_paddedWidth = 0, m_paddedHeight = 0;
    float m_u = 0.f, m_v = 0.f;
    bool m_mipmaps = false;
    GLuint m_name = 0;
};

// A border colour channel as a byte: c × 256 kept within 0 .. 255.
uint8_t OGLBorderByte(float channel);
