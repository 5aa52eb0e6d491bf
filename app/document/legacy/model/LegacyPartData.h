#pragma once
// Parts of older project files: each part's mesh with its name, file name, visibility per
// scene, selection, material and printer attributes, and the one process-wide list that
// holds them all (the header), which also anchors the other objects of the legacy model.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/MMaterial.h"
#include "model/exchange/MSaxReferences.h"
#include "model/exchange/MSceneProperty.h"

class MStlBase;
class MMTransform;
class MMTransformMatrix;

namespace Old {

class STL_DATA_HEADER;
class MUserCoordinateSystemData;

// A colour of four floats; every slot starts at -1 (not filled).
struct MaterialSlot {
    float rgba[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

class MSMaterialStl {
public:
    explicit MSMaterialStl(MStlBase* mesh);
    MSMaterialStl(const MSMaterialStl& other, MStlBase* mesh);
    MSMaterialStl(const MSMaterialStl&) = delete;
    MSMaterialStl& operator=(const MSMaterialStl&) = delete;

    int32_t flags = 9;
    uint8_t bytes[2] = {0, 0};
    MSceneProperty<MMaterial> colours;
    MStlBase* mesh = nullptr;
    MaterialSlot slots[9];
};

class STL_DATA : public CorvanCore::ISaxMeshReference {
public:
    static constexpr size_t kMaxNameLength = 260;
    static constexpr size_t kMaxFileNameLength = 256;

    STL_DATA();
    // A copy of the source's mesh, attributes, name and material.
    STL_DATA(const STL_DATA& source);
    STL_DATA& operator=(const STL_DATA&) = delete;
    ~STL_DATA() override;

    // Stored cut to 260 characters, with * : / \ | < > ? and " made _; the mesh takes it.
    virtual void SetName(const std::wstring& name);
    virtual const std::wstring& GetName() const { return m_name; }
    virtual void SetMarker(bool value);

    // Forwarded to the mesh, whose cached state then goes stale.
    virtual void RotateAroundAxis(const double axisPoint[3], const double axisDirection[3], float degrees);
    virtual void Rotate(float ax, float ay, float az, const int32_t centre[3]);
    virtual void RotateKeepNormals(float ax, float ay, float az, const int32_t centre[3]);
    virtual void Translate(int32_t dx, int32_t dy, int32_t dz);
    virtual void Scale(float sx, float sy, float sz, const int32_t centre[3]);
    virtual void MirrorPlane(double nx, double ny, double nz, double d);
    virtual void MirrorAxis(int axis, int32_t coordinate);
    virtual void Transform(const MMTransformMatrix& m);
    virtual void TransformByMatrix(const double m[12]);
    virtual void Transform(const MMTransform& t);
    virtual void TransformInverseRigid(const double m[12]);

    virtual STL_DATA* CreateNew() const { return new STL_DATA(); }
    virtual STL_DATA* Clone() const { return new STL_DATA(*this); }
    virtual void ClearMesh();
    virtual void UpdateAll();

    // Lets the mesh read its own entries of the 80-byte STL header, then looks for "ISSUP";
    // the place where it stands, null when it does not.
    virtual const char* ReadHeaderText(const char header[80]);
    // The mesh's entries at `position`, then "ISSUP" for a support where it still fits.
    virtual void WriteHeaderText(char header[80], size_t& position, bool withColour);

    // Selects only a part visible in the current legacy scene; deselecting always works.
    void SelectIfVisible(bool select);
    void SetVisibility(uint32_t sceneId, bool value);
    // The visibility in that scene, the default when the scene has no value.
    bool GetVisibility(uint32_t sceneId) const;
    bool IsSelected() const { return (state & 1) != 0; }
    // Swaps the meshes of this part data and the holder.
    void ExchangeMesh(std::unique_ptr<MStlBase>& holder);

    MStlBase* GetMesh() const { return m_mesh.get(); }
    MStlBase* GetSaxMesh() const override { return m_mesh.get(); }
    // Marks the mesh's cached placement and bounds as stale.
    void Refresh();

    // The part data that holds the mesh; null when none does.
    static STL_DATA* FindByMesh(const MStlBase* mesh);

    std::wstring fileName;
    bool fileNameFollowsName = false;
    bool marker = false;
    STL_DATA* next = nullptr;
    STL_DATA* previous = nullptr;
    STL_DATA_HEADER* header = nullptr;
    int32_t unused1[3] = {1, 1, 1};
    int32_t unused2[3] = {0, 0, 0};
    bool isSupport = false;
    int32_t surfaceQuality = -1;
    int32_t supportStyle = 0;
    uint8_t state = 2;
    MSceneProperty<bool> visibility{true};
    std::unique_ptr<MSMaterialStl> material;

private:
    void Register();
    void Unregister();

    std::unique_ptr<MStlBase> m_mesh;
    std::wstring m_name;
};

// An ejector pin read from an older file.
class STL_EJECTORPIN_DATA : public STL_DATA {
public:
    STL_DATA* CreateNew() const override { return new STL_EJECTORPIN_DATA(); }
};

class STL_DATA_HEADER {
public:
    enum Change : uint32_t {
        VisibilityChanged = 1u << 2,
        SelectionChanged = 1u << 3,
        PartDataAdded = 1u << 11,
        ListEmptied = 1u << 12,
    };

    STL_DATA_HEADER();
    STL_DATA_HEADER(const STL_DATA_HEADER&) = delete;
    STL_DATA_HEADER& operator=(const STL_DATA_HEADER&) = delete;
    virtual ~STL_DATA_HEADER();

    virtual STL_DATA* CreatePartData() { return new STL_DATA(); }
    // Deletes every part data.
    virtual void Clear();

    // None: a new default part data. Returns the part data inserted.
    STL_DATA* AddPartData(STL_DATA* partData);
    // After its predecessor, at the front without one: what the readers insert lies in the
    // reverse order of the file.
    void InsertPartData(STL_DATA* partData);
    // The count when it is not in the list.
    int32_t IndexOfPartData(const STL_DATA* partData) const;
    void UpdateBoundingBox();
    MUserCoordinateSystemData& GetUserCoordinateSystemData();

    STL_DATA* GetFirst() const { return first; }
    int32_t GetCount() const { return count; }

    // Minimum x, maximum x, minimum y, maximum y, minimum z, maximum z.
    int32_t box[6] = {0, 0, 0, 0, 0, 0};
    int32_t count = 0;
    uint32_t changes = 0;
    STL_DATA* first = nullptr;
    STL_DATA* last = nullptr;

private:
    std::unique_ptr<MUserCoordinateSystemData> m_ucs;
};

// The 80-byte header search for "ISSUP"; null when it is not there.
const char* FindSupportMarker(const char header[80]);

} // namespace Old
