#include "render/soft/TextureSoft.h"

bool IVTextureSoft::Create(int width, int height, int format)
{
    m_format = format;
    if (format == kTextureCube || m_kind != kSurfaceKindSoft)
        return false;
    auto texels = std::make_unique<IVColorBufferDIB>();
    if (!texels->Create(width, height))
        return false;
    m_texels = std::move(texels);
    m_scaled.reset();
    m_width = width;
    m_height = height;
    return true;
}

void IVTextureSoft::Release()
{
    m_texels.reset();
    m_scaled.reset();
}

template <class T, class Convert>
bool IVTextureSoft::Upload(const T* texels, int count, const IVTextureUpload& upload, Convert convert)
{
    if (upload.cubeFace != -1 || m_format == kTextureCube || !m_texels || !texels ||
        int64_t(count) < int64_t(m_width) * m_height)
        return false;
    if (!m_texels->Lock())
        return false;
    for (int y = 0; y < m_height; ++y) {
        uint32_t* row = m_texels->PixelAt(0, y);
        const T* source = texels + size_t(y) * size_t(m_width);
        for (int x = 0; x < m_width; ++x)
            row[x] = convert(source[x]);
    }
    m_scaled.reset();
    m_texels->Unlock();
    return true;
}

bool IVTextureSoft::UploadRGBA(const uint32_t* texels, int count, const IVTextureUpload& upload)
{
    if (!Upload(texels, count, upload, [](uint32_t texel) { return texel; }))
        return false;
    m_colour = true;
    return true;
}

bool IVTextureSoft::UploadLuminance(const uint8_t* texels, int count, const IVTextureUpload& upload)
{
    if (!Upload(texels, count, upload, [](uint8_t v) { return uint32_t(v) * 0x010101u; }))
        return false;
    m_colour = false;
    return true;
}
