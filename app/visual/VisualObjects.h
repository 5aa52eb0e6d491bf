#pragma once
// The older visual object model as far as part containers carry it: mesh visuals and
// their display parameters, sections, and the scene that lists them. Each object is a
// chunk of the tagged file format (base library): a class chunk named by the class tag
// holding the identity chunk "MUID" (identified classes), one chunk per base part and the
// "DATA" chunk with the class's own fields. References name the class tag and the 64-bit
// identifier and resolve to the live object of that class, made first when none lives.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/files/MFileName.h"
#include "visual/ObjectChunks.h"
#include "model/exchange/MSection.h"
#include "visual/Parameters.h"
#include "visual/VisualBase.h"

class MFile;
class MStlBase;

namespace vis {

// Mesh visuals read while one of these lives record only where their mesh data lies;
// LoadMesh or LoadMeshFrom decodes it later (one per thread, nesting allowed).
class ScopedDeferredMeshes {
public:
    ScopedDeferredMeshes();
    ~ScopedDeferredMeshes();
    ScopedDeferredMeshes(const ScopedDeferredMeshes&) = delete;
    ScopedDeferredMeshes& operator=(const ScopedDeferredMeshes&) = delete;
    static bool Active();
};

class IVSTLData : public IVDependency {
public:
    IVSTLData();
    ~IVSTLData() override;
    // "IVSTL", DATA 2.0, on "IVDependency".
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    // Replaces the mesh; the visual deletes an owned one.
    void SetMesh(MStlBase* mesh, bool owns);
    MStlBase* GetMesh() const { return m_mesh; }
    // Hands an owned mesh to the caller (the visual keeps a fresh empty one).
    MStlBase* ReleaseMesh();
    // The mesh's bounding box; the empty box for an empty mesh.
    void GetBounds(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) const override;
    // A new mesh parameter object with its clip part off and without a normal.
    void GetParameters(MHDynBase& out) override;
    // Applies the parameters to a drawing engine, then sends the mesh's triangles to it
    // when the parameters' display flags ask for them; false for anything the engine
    // does not apply.
    bool ApplyParameters(MDynBase* engine, MDynBase* parameters) override;

    // Loads a deferred mesh from the source file by its storage kind (1 ASCII STL, 2
    // binary STL at the data offset, 6 compressed mesh); false when the file does not
    // open or position, the kind cannot be loaded or the data is damaged (an STL cut short
    // or with unreadable numbers); the mesh is then untouched. The statistics are those of
    // a full read only.
    bool LoadMesh();
    // The same from the stream it was read from (still open).
    bool LoadMeshFrom(MFile& stream);

    MFileName sourceFile;
    // 1 ASCII STL file, 2 binary STL, 5 older mesh stream, 6 compressed mesh
    int32_t storageKind = 0;
    int64_t dataOffset = 0;
    int32_t triangleCount = -1;
    // In the mesh's user unit.
    double volume = -1.0;
    double area = -1.0;
    int32_t binarySize = -1;
    int64_t storedSize = -1;
    float compressionRatio = -1.0f;
    bool deferred = false;

private:
    bool ReadStlInto(MFile& stream, bool ascii);
    // The loaded mesh's content moves into the visual's mesh.
    void TakeLoadedMesh(MStlBase& loaded);
    // Triangle count, volume, area and sizes of the mesh as read in full.
    void CalculateStatistics();
    MStlBase* m_mesh = nullptr;
    bool m_ownsMesh = true;
};

// How a mesh visual is drawn: the triangle, line and clip parts and settings of its own.
class IVParSTLData : public virtual IVParTriangle, public virtual IVParBaseLine, public virtual IVParClip {
public:
    IVParSTLData();
    // "PSTL", DATA 2.0.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    // own
    int32_t displayFlags = 3;
    int32_t setting2 = 0;
    int32_t setting3 = 2;
    std::array<Colour, 4> colours{};

    // The part colour from the parameters: low 24 bits of colour 1 with the mode byte.
    uint32_t PackedColour() const;
    void SetPackedColour(uint32_t colour);
};

// A planar section through the mesh of its first source (a mesh visual): the plane as a
// point and a normal (not normalised), and the contours the plane cuts out.
class IVSection : public IVDependency, public MSection {
public:
    IVSection();
    ~IVSection() override;
    // "IVSEC", DATA 1.0, on "IVDependency".
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;
    // The visual part's copy, then the plane.
    void CopyFrom(const MDynBase& source) override;

    // The bounds of the first source's mesh; the empty box without one.
    void GetBounds(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) const override;
    // A new section parameter object, red.
    void GetParameters(MHDynBase& out) override;
    // Moves and turns the plane; the contours follow once a mesh was attached.
    void ApplyTransform(const MTransform& t) override;
    // The contours of the plane through the first source's mesh; none without a source
    // that is a mesh visual.
    void Recompute();

    std::array<float, 3> planePoint{0, 0, 0};
    std::array<float, 3> planeNormal{0, 0, 0};

private:
    IVSTLData* SourceMesh() const;
};

// How a section is drawn: a base line, red by default.
class IVParSection : public virtual IVParBaseLine {
public:
    IVParSection();
    // "PSEC", DATA 2.0 (empty), on "IVParBaseLine".
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;
};

struct SceneEntry {
    MHDynBase object;
    MHDynBase parameters; // may be empty
    uint8_t layer = 0;
    uint8_t visible = 1;
    // The object's transform seen from the scene's orientation; made on first need.
    MHTransform placement;
};

// A scene: its view point, its axis orientation (not persisted) and the visual objects it
// shows, sorted by layer.
class IVScene : public IVViewPoint, public IVAxisOrient {
public:
    // "IVSCN", DATA 2.2, on "IVViewPoint" and "IVAxisOrient".
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override { return WriteScenePart(file); }
    bool Read(MFile& file) override { return ReadScenePart(file); }
    void CopyFrom(const MDynBase&) override {}

    // Inserts before the first entry of a greater layer (signed), visible, with its
    // placement; the index.
    size_t AddObject(const MHDynBase& object, const MHDynBase& parameters, int8_t layer);
    // placement = (scene orientation)⁻¹ after the object's own transform.
    void UpdateEntryTransform(size_t index);
    // The first entry showing the object; the entry count when none does.
    size_t IndexOf(const IVObject* object) const;
    MString GetName() const { return name; }

    // The boxes of the entries that count (visible, their object visible, their parameters
    // active), the 3D ones through their placements; the empty box when none counts.
    void GetBounds3D(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax);
    void GetBounds2D(float& xmin, float& xmax, float& ymin, float& ymax) const;
    // Centres the view on what the scene shows, its window around it with a margin.
    void FitView();
    // One of the fourteen standard views (0 to 13; any other code is 0).
    void SetStandardView(int code);

    std::vector<SceneEntry> entries;
    MString name{L"Scene 1"};
    int32_t number = 1;
    // Entries whose object draws in render pass bit k, and bit k set while any does.
    int32_t passCounts[4] = {0, 0, 0, 0};
    uint8_t passFlags = 0;

protected:
    bool WriteScenePart(MFile& file);
    bool ReadScenePart(MFile& file);
};

// A scene that is also a dependency: identified and linkable.
class IVSceneDependency : public IVScene, public MDependency {
public:
    // "IVSCND", DATA 2.1, on "IVScene" and "MDependency".
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;
    void CopyFrom(const MDynBase& source) override { MDependency::CopyFrom(source); }
};

void RegisterVisualObjectClasses();

// Reads the next object chunk through the class registry (MHDynBase::Read: 1, -1, -3, -4);
// mesh visuals deferred when asked.
int ReadVisObject(MFile& file, MHDynBase& object, bool deferMeshes);

} // namespace vis
