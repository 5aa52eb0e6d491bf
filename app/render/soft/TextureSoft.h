#pragma once
// The software texture: texels in a DIB colour buffer, row 0 the first row uploaded.
#include <memory>

#include "render/Texture.h"
#include "render/soft/ColorBufferDIB.h"

// The surface kind of the software back-end's opaque surfaces and textures.
constexpr int kSurfaceKindSoft = 5;
constexpr int kSurfaceKindSoftSeeThrough = 6;

class IVTextureSoft : public IVTexture {
public:
    explicit IVTextureSoft(int kind = kSurfaceKindSoft) : m_kind(kind) {}

    // Cube maps, and textures of another surface kind, are refused.
    bool Create(int width, int height, int format) override;
    void Release() override;
    // Refused for a cube face or a cube map, and when fewer texels than width × height
    // are given. RGBA texels are kept as they come; a luminance byte fills red, green and
    // blue, alpha 0.
    bool UploadRGBA(const uint32_t* texels, int count, const IVTextureUpload& upload) override;
    bool UploadLuminance(const uint8_t* texels, int count, const IVTextureUpload& upload) override;

    IVColorBufferDIB* GetTexels() const { return m_texels.get(); }
    bool IsColour() const { return m_colour; }

private:
    template <class T, class Convert> bool Upload(const T* texels, int count, const IVTextureUpload& upload,
                                                  Convert convert);

    int m_kind;
    bool m_colour = false;
    std::unique_ptr<IVColorBufferDIB> m_texels;
    std::unique_ptr<IVTextureSoft> m_scaled; // the scaled copy of filtered drawing
};
