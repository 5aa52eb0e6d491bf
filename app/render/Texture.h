#pragma once
// Device-dependent objects a renderer releases when it goes, and textures and texture
// chains: images drawn as tinted rectangles facing the viewer.
#include <cstdint>
#include <list>
#include <vector>

#include "render/Render.h"

class IResourceObject;
using IVResourceList = std::list<IResourceObject*>;

// Registered in a renderer's list, an object outlives neither the renderer (which
// releases its device resources and unregisters it) nor, while registered, its own use.
class IResourceObject {
public:
    IResourceObject() = default;
    IResourceObject(const IResourceObject&) = delete;
    IResourceObject& operator=(const IResourceObject&) = delete;
    virtual ~IResourceObject() { Register(nullptr); }
    virtual void ReleaseDeviceResources() {}

    // Leaves its current list and joins `list` (null: none).
    void Register(IVResourceList* list);
    IVResourceList* GetList() const { return m_list; }
    void AddUse() { ++m_uses; }
    void RemoveUse() { --m_uses; }
    int GetUses() const { return m_uses; }
    bool IsInUse() const { return m_uses > 0 || m_list != nullptr; }

private:
    IVResourceList* m_list = nullptr;
    int m_uses = 0;
};

enum IVTextureFormat : int { kTexture2D = 0, kTextureAlpha = 1, kTextureCube = 2 };

// What the back-ends that upload through a device copy from each upload; the software
// texture reads only the cube face.
struct IVTextureUpload {
    int environment = 0; // 0 modulate, 1 replace, 2 decal, 3 blend
    int wrap = 0;        // 0 repeat, 1 clamp to edge, 2 clamp to border
    int cubeFace = -1;   // 0 to 5, −1 for a 2D upload
    float border[4]{};
    bool replicateEdges = true;
};

class IVTexture {
public:
    virtual ~IVTexture() = default;
    virtual void Bind() {}
    virtual void Unbind() {}
    virtual bool Create(int /*width*/, int /*height*/, int /*format*/) { return false; }
    virtual void Release() {}
    virtual bool UploadRGBA(const uint32_t* /*texels*/, int /*count*/, const IVTextureUpload& /*upload*/)
    {
        return false;
    }
    virtual bool UploadLuminance(const uint8_t* /*texels*/, int /*count*/, const IVTextureUpload& /*upload*/)
    {
        return false;
    }
    // The filter flag: smooth scaling when set.
    virtual void SetParameter(int value) { m_filter = value != 0; }

    // The part of the texture's coordinate range the image fills (less than 1 where the
    // back-end pads to powers of two).
    virtual float GetExtentU() const { return 1.f; }
    virtual float GetExtentV() const { return 1.f; }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetFormat() const { return m_format; }
    bool GetFilter() const { return m_filter; }
    IVTextureUpload& GetUpload() { return m_upload; }

protected:
    int m_width = 0, m_height = 0;
    bool m_filter = false;
    int m_format = kTexture2D;
    IVTextureUpload m_upload;
};

// Textures drawn over one another on one rectangle, each with its tint.
class IVTextureChain {
public:
    struct Entry {
        IVTexture* texture = nullptr; // not owned
        float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
        bool alphaMask = false;
    };

    virtual ~IVTextureChain() = default;
    virtual void Clear();
    virtual void Add(IVTexture* texture, float r, float g, float b, float a, bool alphaMask);
    // Each entry as its own rectangle, in order; the number of entries.
    virtual int Draw(const Vec3* origin, const Vec3* axisU, const Vec3* axisV, IVRender* render);
    virtual void Invalidate() {}

    const std::vector<Entry>& GetEntries() const { return m_entries; }

protected:
    std::vector<Entry> m_entries;
};
