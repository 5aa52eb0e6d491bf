#pragma once
// What the textures of both Direct3D generations share: the padded power-of-two level with
// its used extent, uploads of 0xAARRGGBB or grey texels through the device's conversion,
// the texture environment of a bind, and unbinding and releasing on the device (a bound
// texture whose unbinding fails keeps its device texture).
#include <cstddef>
#include <vector>

#include "platform/d3d/D3D7.h"
#include "platform/d3d/D3D9.h"
#include "render/Texture.h"
#include "render/d3d/StreamD3D.h"
#include "render/d3d/SurfaceD3D9.h"

template <class Device, class DeviceTexture> class IVTextureD3D : public IVTexture {
public:
    IVTextureD3D() = default;
    IVTextureD3D(const IVTextureD3D&) = delete;
    IVTextureD3D& operator=(const IVTextureD3D&) = delete;

    void Bind() override
    {
        Device* device = GetDevice();
        if (!device || device->SetTexture(0, m_texture) != D3D_OK)
            return;
        ApplyFilter(device);
        switch (m_upload.environment) {
        case 0:
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
            break;
        case 1:
            device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            break;
        case 2:
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
            break;
        default: // blend and unknown modes leave the stage's colour operation alone
            break;
        }
        const DWORD address = m_upload.wrap == 0   ? D3DTADDRESS_WRAP
                              : m_upload.wrap == 1 ? D3DTADDRESS_CLAMP
                              : m_upload.wrap == 2 ? D3DTADDRESS_BORDER
                                                   : 0;
        if (address)
            ApplyAddress(device, address, BorderColourD3D(m_upload.border));
        m_bound = true;
    }
    void Unbind() override
    {
        Device* device = GetDevice();
        if (!device)
            return;
        device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        if (device->SetTexture(0, nullptr) == D3D_OK)
            m_bound = false;
    }
    // Cube maps (format 2) are refused, and so is every size while a device texture is still
    // held (its unbinding failed): making another would lose it. Without a 32-bit format of
    // four channels the uploads could only write nothing, so that is refused too.
    bool Create(int width, int height, int format) override
    {
        Release();
        if (m_texture || format == kTextureCube || width <= 0 || height <= 0 || !HasTexelFormat())
            return false;
        m_format = format;
        m_width = width;
        m_height = height;
        m_paddedWidth = PaddedTextureSize(width);
        m_paddedHeight = PaddedTextureSize(height);
        if (!CreateDeviceTexture() || !m_texture) {
            m_texture = nullptr;
            return false;
        }
        m_u = float(width) / float(m_paddedWidth);
        m_v = float(height) / float(m_paddedHeight);
        return true;
    }
    void Release() override
    {
        if (m_bound) {
            // With the device gone there is no binding left to undo.
            Device* device = GetDevice();
            if (device && device->SetTexture(0, nullptr) != D3D_OK)
                return;
            m_bound = false;
        }
        ReleaseInterface(m_texture);
    }
    // Rows the count does not cover completely are not written.
    bool UploadRGBA(const uint32_t* texels, int count, const IVTextureUpload& upload) override
    {
        m_upload = upload;
        // By value: the level's rows must not be thought to alias the conversion.
        const TexelConversion c = Conversion();
        if (c.IsIdentityArgb())
            return Upload(texels, count, [](uint32_t p) { return p; });
        // One table per channel: four look-ups and three ors a texel.
        std::vector<uint32_t> table(4 * 256);
        for (uint32_t v = 0; v < 256; ++v) {
            table[v] = c.Convert(v, 0, 0, 0);
            table[256 + v] = c.Convert(0, v, 0, 0);
            table[512 + v] = c.Convert(0, 0, v, 0);
            table[768 + v] = c.Convert(0, 0, 0, v);
        }
        const uint32_t* t = table.data();
        return Upload(texels, count, [t](uint32_t p) {
            return t[p >> 16 & 0xFF] | t[256 + (p >> 8 & 0xFF)] | t[512 + (p & 0xFF)] | t[768 + (p >> 24)];
        });
    }
    bool UploadLuminance(const uint8_t* texels, int count, const IVTextureUpload& upload) override
    {
        m_upload = upload;
        const TexelConversion c = Conversion();
        return Upload(texels, count, [c](uint8_t g) { return ConvertGrey(c, g); });
    }

    int GetPaddedWidth() const { return m_paddedWidth; }
    int GetPaddedHeight() const { return m_paddedHeight; }
    float GetExtentU() const override { return m_u; }
    float GetExtentV() const override { return m_v; }
    bool IsBound() const { return m_bound; }
    DeviceTexture* GetDeviceTexture() const { return m_texture; }

protected:
    virtual Device* GetDevice() const = 0;
    virtual const TexelConversion& Conversion() const = 0;
    // The device's texel format is the four-byte one the uploads write, with all four channels.
    virtual bool HasTexelFormat() const = 0;
    // For the destructors: the device texture goes even when the device will not unbind it.
    void ReleaseForGood()
    {
        m_bound = false;
        ReleaseInterface(m_texture);
    }
    // Makes m_texture of the padded size; false when the device refuses.
    virtual bool CreateDeviceTexture() = 0;
    virtual bool LockLevel(unsigned char** bits, ptrdiff_t* pitch) = 0;
    virtual void UnlockLevel() = 0;
    virtual void ApplyFilter(Device* device) = 0;
    virtual void ApplyAddress(Device* device, DWORD address, D3DCOLOR border) = 0;

    DeviceTexture* m_texture = nullptr;
    bool m_bound = false;
    int m_paddedWidth = 0, m_paddedHeight = 0;
    float m_u = 0.f, m_v = 0.f;

private:
    template <class Texel, class Convert> bool Upload(const Texel* texels, int count, Convert&& convert)
    {
        unsigned char* bits = nullptr;
        ptrdiff_t pitch = 0;
        if (!m_texture || !LockLevel(&bits, &pitch) || !bits)
            return false;
        WritePaddedRows(bits, pitch, m_width, m_height, m_paddedWidth, texels, count, convert);
        UnlockLevel();
        return true;
    }
};

// A Direct3D 9 texture: a managed texture with a full mip chain, of which level 0 is written.
class IVTextureD3D9 : public IVTextureD3D<IDirect3DDevice9, IDirect3DTexture9> {
public:
    ~IVTextureD3D9() override { ReleaseForGood(); }

protected:
    IDirect3DDevice9* GetDevice() const override;
    const TexelConversion& Conversion() const override;
    bool HasTexelFormat() const override;
    bool CreateDeviceTexture() override;
    bool LockLevel(unsigned char** bits, ptrdiff_t* pitch) override;
    void UnlockLevel() override;
    void ApplyFilter(IDirect3DDevice9* device) override;
    void ApplyAddress(IDirect3DDevice9* device, DWORD address, D3DCOLOR border) override;
};

// A Direct3D 7 texture: a texture surface that Direct3D manages, in the device's 32-bit
// format with 8 bits of alpha.
class IVTextureD3D7 : public IVTextureD3D<IDirect3DDevice7, IDirectDrawSurface7> {
public:
    ~IVTextureD3D7() override { ReleaseForGood(); }

protected:
    IDirect3DDevice7* GetDevice() const override;
    const TexelConversion& Conversion() const override;
    bool HasTexelFormat() const override;
    bool CreateDeviceTexture() override;
    bool LockLevel(unsigned char** bits, ptrdiff_t* pitch) override;
    void UnlockLevel() override;
    void ApplyFilter(IDirect3DDevice7* device) override;
    void ApplyAddress(IDirect3DDevice7* device, DWORD address, D3DCOLOR border) override;
};
