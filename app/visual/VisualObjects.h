#pragma once
// The older visual object model as far as part containers carry it: mesh visuals and
// their display parameters, sections, and the scene that lists them. Each object is a
// chunk of the tagged file format (base library): a class chunk named by the class tag
// holding the identity chunk "MUID" (identified classes), one chunk per base part and the
// "DATA" chunk with the class's own fields. References between objects name the class
// tag and the 64-bit identifier and are resolved within one stream.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/files/MFileName.h"
#include "visual/ObjectChunks.h"

class MFile;
class MStlBase;

namespace vis {

struct Uid {
    uint32_t first = 0;
    uint32_t second = 0;
    bool IsNull() const { return first == 0 && second == 0; }
    bool operator<(const Uid& o) const { return first != o.first ? first < o.first : second < o.second; }
    bool operator==(const Uid& o) const { return first == o.first && second == o.second; }
};
// A fresh identifier, never (0, 0) and never repeated in this process.
Uid NewUid();

// A reference as written: the target's class tag (six bytes, zero padded) and identifier.
struct Reference {
    std::array<char, 6> tag{};
    Uid uid;
    std::string TagText() const;
};


class VisObject {
public:
    virtual ~VisObject() = default;
    // The class tag ("" for classes without one).
    virtual const char* Tag() const = 0;
    // Writes the whole class chunk; false on a short write.
    virtual bool Write(MFile& file) = 0;
    // Reads the class chunk at the file's position; false on a malformed chunk.
    virtual bool Read(MFile& file) = 0;
    // Identified classes carry an identifier (made on the first write when null).
    virtual bool IsIdentified() const { return true; }
    Uid uid;
};
using VisObjectPtr = std::shared_ptr<VisObject>;

// "IVOBJ"/"IVOBJM"/"MDEPD"/"IVDEPD" parts of visual objects.
struct DependencyPart {
    uint8_t visible = 1;
    int32_t linkValue1 = 0;
    int32_t linkValue2 = 0;
    std::vector<Reference> sources;
    std::vector<Reference> dependents;
    std::string text; // UTF-8
};

class IVSTLData : public VisObject {
public:
    IVSTLData();
    ~IVSTLData() override;
    const char* Tag() const override { return "IVSTL"; }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    // Replaces the mesh; the visual deletes an owned one.
    void SetMesh(MStlBase* mesh, bool owns);
    MStlBase* GetMesh() const { return m_mesh; }
    // Hands an owned mesh to the caller (the visual keeps a fresh empty one).
    MStlBase* ReleaseMesh();
    // Loads a deferred mesh from the source file; false when it cannot be read.
    bool LoadMesh();
    // The same from the stream it was read from (still open).
    bool LoadMeshFrom(MFile& stream);

    DependencyPart dependency;
    MFileName sourceFile;
    int32_t storageKind = 0; // 5 older mesh stream, 6 compressed mesh
    int64_t dataOffset = 0;
    int32_t triangleCount = -1;
    double volume = -1.0;
    double area = -1.0;
    int32_t binarySize = -1;
    int32_t storedSize = -1;
    float compressionRatio = -1.0f;
    bool deferred = false;
    std::string name; // the visual's text, UTF-8: the part name

private:
    MStlBase* m_mesh = nullptr;
    bool m_ownsMesh = true;
};

class IVParSTLData : public VisObject {
public:
    IVParSTLData();
    const char* Tag() const override { return "PSTL"; }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    // "PAR"
    bool override_ = false;
    bool active = true;
    // "PTRIAN": edge, front start, front end, back start, back end; style flags
    std::array<Colour, 5> triangleColours{};
    int32_t triangleStyle = 1;
    // "PBLINE"
    Colour lineColour{};
    int32_t lineValue2 = 0;
    int32_t lineValue3 = 13;
    int32_t lineSize = 1;
    // "PCLIP"
    std::array<float, 3> clipNormal{1, 1, 1};
    std::array<float, 3> clipPoint{0, 0, 0};
    bool clipOn = true;
    // own
    int32_t displayFlags = 3;
    int32_t setting2 = 0;
    int32_t setting3 = 2;
    std::array<Colour, 4> colours{};

    // The part colour from the parameters: low 24 bits of colour 1 with the mode byte.
    uint32_t PackedColour() const;
    void SetPackedColour(uint32_t colour);
};

class IVSection : public VisObject {
public:
    const char* Tag() const override { return "IVSEC"; }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;
    DependencyPart dependency;
    std::array<float, 3> planePoint{0, 0, 0};
    std::array<float, 3> planeNormal{0, 0, 0};
};

struct SceneEntry {
    Reference object;
    bool hasParameters = false;
    Reference parameters;
    uint8_t layer = 0;
    uint8_t visible = 1;
};

class IVScene : public VisObject {
public:
    const char* Tag() const override { return "IVSCN"; }
    bool IsIdentified() const override { return false; }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    // Entries stay sorted by layer (signed), equal layers in insertion order.
    void AddEntry(const VisObject& object, const VisObject* parameters, int8_t layer);

    std::array<float, 13> viewPoint{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300, 200};
    std::vector<SceneEntry> entries;
    std::string name = "Scene 1";
    int32_t number = 1;
    std::string orientation = "RBP"; // not persisted

protected:
    bool WriteScenePart(MFile& file);
    bool ReadScenePart(MFile& file);
};

// A scene that is also a dependency: identified and linkable.
class IVSceneDependency : public IVScene {
public:
    const char* Tag() const override { return "IVSCND"; }
    bool IsIdentified() const override { return true; }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;
    DependencyPart dependency;
};

// Reads the next object chunk: 1 read, -1 a chunk of no known or creatable class
// (skipped), -3 no header (end), -4 a malformed object (skipped; the stream fails).
// Mesh visuals are read deferred when asked: only the data's place is recorded.
int ReadVisObject(MFile& file, VisObjectPtr& object, bool deferMeshes);

} // namespace vis
