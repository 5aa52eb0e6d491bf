#pragma once
// A bitmap laid onto some triangles of one mesh; each triangle keeps its own texture
// coordinates in a link of its chain (held by the mesh's texture factory). Triangles are
// named by pointer in standard storage and by storage position ("by index") in compact
// and on-disk storage, where the factory's mask is addressed by position.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/tracking/MRegisteredID.h"
#include "kernel/mesh/textures/MStlTextureImage.h"
#include "kernel/mesh/textures/MStlTextureParameters.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class MStlTexture;
class MStlTextureFactory;
class MStlSurfaceBorder;
struct MStlTriangle;

// One link of a triangle's chain: U of corners 0 to 2, V of corners 0 to 2.
struct MStlTextureCoordinatesEx {
    float u[3] = {0, 0, 0};
    float v[3] = {0, 0, 0};
    MStlTexture* texture = nullptr;
    MStlTextureCoordinatesEx* next = nullptr;
};

class MStlTexture : public MRegisteredObject<MRegisteredID<MStlTexture>, MStlTexture>, public ISAXReference {
public:
    // Not yet listed in the factory (MStlTextureFactory::CreateTexture does that).
    MStlTexture(MStlTextureFactory* factory, MStlBase* mesh);
    MStlTexture(const MStlTexture&) = delete;
    MStlTexture& operator=(const MStlTexture&) = delete;
    // Unlinks itself from every triangle and leaves the factory.
    ~MStlTexture() override;

    // Coordinates: six floats, U of corners 0 to 2 then V of corners 0 to 2; raw means
    // bitmap periods, else internal mesh units. A triangle already carrying the texture
    // is left unchanged. The index forms always take raw coordinates and refuse a
    // position outside the factory's mask.
    void AddTriangle(MStlTriangle* triangle, const float uv[6], bool raw);
    void AddTriangleByIndex(uint32_t index, const float uv[6]);
    void RemoveTriangle(MStlTriangle* triangle);
    void RemoveTriangleByIndex(uint32_t index);
    bool IsAppliedTo(const MStlTriangle* triangle) const { return FindLink(triangle) != nullptr; }
    bool IsAppliedToIndex(uint32_t index) const { return FindLinkByIndex(index) != nullptr; }
    MStlTextureCoordinatesEx* FindLink(const MStlTriangle* triangle) const;
    MStlTextureCoordinatesEx* FindLinkByIndex(uint32_t index) const;
    // False when the triangle does not carry this texture.
    bool GetTriangleUV(float uv[6], const MStlTriangle* triangle, bool raw) const;
    bool GetTriangleUVByIndex(uint32_t index, float uv[6]) const;
    bool SetTriangleUV(const float uv[6], const MStlTriangle* triangle, bool raw);
    bool SetTriangleUVByIndex(uint32_t index, const float uv[6]);
    // Caller coordinates in bitmap periods <-> stored coordinates.
    void TransformUV(float uv[6]) const;
    void InverseTransformUV(float uv[6]) const;
    void SetRotation(float degrees);
    // Axis 0 (U) or 1 (V); 0 is refused. The bitmap period shrinks as the scale grows.
    void SetScale(int axis, float value);
    // One bitmap period covers, on average, as much mesh area as texture area.
    void AutoScale();

    // The triangles carrying this texture, in triangle-list order after a rebuild
    // (standard storage), and their positions (compact and on-disk storage).
    const std::vector<MStlTriangle*>& GetTriangles();
    const std::vector<uint32_t>& GetTriangleIndices();
    void RebuildTriangleList();
    bool AreTrianglesValid() const { return m_trianglesValid; }
    // The border of the textured region, traced when stale; null without a mesh.
    MStlSurfaceBorder* GetBorder();
    // After the coordinates or the selection changed: drawing caches and the border are
    // rebuilt on their next use.
    void InvalidateDerivedState() { TrianglesChanged(); }
    bool IsBorderValid() const { return m_borderValid; }

    // Created with their defaults on first use.
    MStlTextureParametersLabel& GetLabelParameters();
    MStlTextureParametersDisplacement& GetDisplacementParameters();
    MStlTextureParametersLabel* FindLabelParameters() const { return m_labelParameters.get(); }
    MStlTextureParametersDisplacement* FindDisplacementParameters() const { return m_displacementParameters.get(); }

    // Settings, bitmap and parameter blocks of the source; not the triangles, links,
    // visibility or selection.
    void CopyFrom(const MStlTexture& source);
    // The texture's registered ID, 0 when it has none.
    uint32_t GetRegisteredID() const;

    MStlBase* GetMesh() const { return m_mesh; }
    MStlTextureFactory* GetFactory() const { return m_factory; }
    uint32_t GetTriangleCount() const { return m_triangleCount; }
    bool IsSelected() const { return m_selected; }
    // Type 1: U values all below 0 read one period further on.
    bool IsWrapMode() const { return m_type == 1; }
    MStlTextureImage& GetImage() { return m_image; }
    const MStlTextureImage& GetImage() const { return m_image; }
    // The image size in texture-coordinate units.
    int32_t GetImageWidth() const { return m_image.width; }
    int32_t GetImageHeight() const { return m_image.height; }

    std::wstring m_name;
    float m_offset[2] = {0, 0};
    float m_scale[2] = {1, 1};
    float m_rotation = 0;
    int32_t m_type = 0;
    bool m_tile = true;
    bool m_keepHeight = true;
    bool m_selected = false;
    bool m_visible = true;
    float m_rotationSin = 0;
    float m_rotationCos = 1;
    // Internal units of one bitmap period along U and V.
    double m_bitmapSize[2];

private:
    friend class MStlTextureFactory;
    // Bookkeeping after a link came or went.
    void TrianglesChanged();
    MStlTextureCoordinatesEx* NewLinkAt(uint32_t index);
    // Unlinks and frees this texture's link at the mask position; false without one.
    bool UnlinkAt(uint32_t index);
    void StoreUV(MStlTextureCoordinatesEx* link, const float uv[6], bool raw) const;
    void ReadUV(const MStlTextureCoordinatesEx* link, float uv[6], bool raw) const;
    void TraceBorder();

    MStlBase* m_mesh;
    MStlTextureImage m_image;
    std::unique_ptr<MStlTextureParametersLabel> m_labelParameters;
    std::unique_ptr<MStlTextureParametersDisplacement> m_displacementParameters;
    uint32_t m_triangleCount = 0;
    MStlTextureFactory* m_factory;
    MStlSurfaceBorder* m_border = nullptr;
    bool m_borderValid = false;
    std::vector<MStlTriangle*> m_triangles;
    std::vector<uint32_t> m_triangleIndices;
    bool m_trianglesValid = false;
};

// (s, t) with p - c0 = s (c1 - c0) + t (c2 - c0) after p is projected into the corners'
// plane, solved in the coordinate plane that fits best; false for corners too thin to solve.
bool SolveTriangleParameters(const float corners[3][3], const float p[3], float& s, float& t);
// Texture coordinates at point p (x, y, z) of the triangle from the link's coordinates:
// p is projected into the triangle's plane and expressed in its two edges from corner 0.
// False when the triangle is too thin to solve in any coordinate plane.
bool InterpolateTriangleUV(float& u, float& v, const MStlTriangle* triangle, const MStlTextureCoordinatesEx* link,
                           const float p[3]);
// The coordinates of a triangle cut out of (or derived from) another: barycentric
// interpolation of the source link at each corner of the target triangle. A corner whose
// weights sum to zero (degenerate source) keeps its coordinates.
void InterpolateDerivedTriangleUV(MStlTextureCoordinatesEx* targetLink, const MStlTriangle* source,
                                  const MStlTriangle* target, const MStlTextureCoordinatesEx* sourceLink);
// Gives the texture a stored ID: taken when free, exchanged with a texture holding it, or
// adopted with its handles when only handles refer to it. 0 changes nothing.
void AssignRegisteredTextureId(MStlTexture* texture, uint32_t id);
