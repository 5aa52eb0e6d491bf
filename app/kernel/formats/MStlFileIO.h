#pragma once
// The native mesh file: a versioned header, option bytes, a statistics block and a body of
// marker-framed sections (points, surfaces with their triangles, features, attributes,
// records, plug-in sections). One object serves one transfer; it reads every version from
// 0.0 to 5.1 and writes any of them.
//
// Reading never trusts the file: every count is checked against the bytes left before
// anything is allocated, every index against the elements read, and a failure is an error
// code (7 for format errors), never an exception.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "kernel/mesh/tracking/MStlStorageState.h"

class MFile;
struct MStlColorTrianglePoints;
template <class T>
struct MMPoint3d;
struct MStlPoint;
class MStlBase;
class MStlFeature;
class MStlSurface;
class MStlSurfaceList;
class MStlSurfaceBorder;
class MStlSurfaceBorderContour;
class MStlFeatureItemCurveSet;
class MStlFeatureItemCurve;
class MStlGraph;
class MStlFileIO;
class MStlProgressSteps;
class IProgressDelegate;

// The one-byte markers that open and close the sections and records of the native file
// (an id record closes with its opening byte + 1; mask kinds carry theirs in their table).
namespace NativeMarker {
inline constexpr uint8_t HeaderBegin = 0;
inline constexpr uint8_t HeaderEnd = 1;
inline constexpr uint8_t BodyBegin = 2;
inline constexpr uint8_t BodyEnd = 3;
inline constexpr uint8_t FormerSection1Begin = 4;
inline constexpr uint8_t FormerSection1End = 5;
inline constexpr uint8_t FormerSection2Begin = 6;
inline constexpr uint8_t FormerSection2End = 7;
inline constexpr uint8_t PointsBegin = 8;
inline constexpr uint8_t PointsEnd = 9;
inline constexpr uint8_t TrianglesBegin = 10;
inline constexpr uint8_t TrianglesEnd = 11;
inline constexpr uint8_t SurfaceListBegin = 12;
inline constexpr uint8_t SurfaceListEnd = 13;
inline constexpr uint8_t SurfaceBegin = 14;
inline constexpr uint8_t SurfaceEnd = 15;
inline constexpr uint8_t SurfaceBorderBegin = 16;
inline constexpr uint8_t SurfaceBorderEnd = 17;
inline constexpr uint8_t ColoursBegin = 18;
inline constexpr uint8_t ColoursEnd = 19;
inline constexpr uint8_t MarksBegin = 20;
inline constexpr uint8_t MarksEnd = 21;
inline constexpr uint8_t GroupBegin = 22;
inline constexpr uint8_t GroupEnd = 23;
inline constexpr uint8_t GroupPartBegin = 24;
inline constexpr uint8_t GroupPartEnd = 25;
inline constexpr uint8_t HistoryBegin = 0x32;
inline constexpr uint8_t HistoryEnd = 0x33;
inline constexpr uint8_t FeatureItemsBegin = 60;
inline constexpr uint8_t FeatureItemsEnd = 61;
inline constexpr uint8_t CurveSetBegin = 70;
inline constexpr uint8_t CurveSetEnd = 71;
inline constexpr uint8_t GraphsFeatureBegin = 72;
inline constexpr uint8_t GraphsFeatureEnd = 73;
inline constexpr uint8_t GraphBegin = 74;
inline constexpr uint8_t GraphEnd = 75;
inline constexpr uint8_t BorderContourBegin = 110;
inline constexpr uint8_t BorderContourEnd = 111;
inline constexpr uint8_t CurveBegin = 120;
inline constexpr uint8_t CurveEnd = 121;
inline constexpr uint8_t CurvesFeatureBegin = 130;
inline constexpr uint8_t CurvesFeatureEnd = 131;
inline constexpr uint8_t SubContoursBegin = 0x8C;
inline constexpr uint8_t SubContoursEnd = 0x8D;
inline constexpr uint8_t PointIdsBegin = 0x96;
inline constexpr uint8_t TriangleIdsBegin = 0x98;
inline constexpr uint8_t MasksBegin = 0xA0;
inline constexpr uint8_t MasksEnd = 0xA1;
inline constexpr uint8_t PluginsBegin = 0xC2;
inline constexpr uint8_t PluginsEnd = 0xC3;
inline constexpr uint8_t SurfaceVisibilityBegin = 0xC6;
inline constexpr uint8_t SurfaceVisibilityEnd = 0xC7;
inline constexpr uint8_t HiddenBegin = 200;
inline constexpr uint8_t HiddenEnd = 201;
inline constexpr uint8_t FaceGroupsBegin = 0xCA;
inline constexpr uint8_t FaceGroupsEnd = 0xCB;
} // namespace NativeMarker

enum NativeMeshError : int32_t {
    NATIVE_OK = 0,
    NATIVE_FORMAT = 7,
    NATIVE_COLOR_COUNT = 8,
    NATIVE_MARKS_COUNT = 9,
    NATIVE_HIDDEN_COUNT = 10,
    NATIVE_SUBCONTOUR = 11,
    NATIVE_MASK = 12
};

struct NativeMeshOptions {
    uint8_t TargetKind = 1;
    uint8_t PointsSection = 1;
    uint8_t SurfaceListSection = 1;
    uint8_t CurvesFeatureSection = 1;
    uint8_t ColorSection = 1;
    uint8_t MarksSection = 0;
    uint8_t HiddenSection = 0;
    uint8_t HistorySection = 0;
    uint8_t PointIdSection = 1;
    uint8_t TriangleIdSection = 0;
    uint8_t MaskSection = 1;
};

struct NativeMeshStatistics {
    int32_t MinX = 0, MaxX = 0;
    uint32_t SizeX = 0;
    int32_t MinY = 0, MaxY = 0;
    uint32_t SizeY = 0;
    int32_t MinZ = 0, MaxZ = 0;
    uint32_t SizeZ = 0;
    uint32_t MaxSize = 0;
    uint8_t CoordinateWidth = 0;
    uint32_t PointCount = 0;
    uint8_t PointIndexWidth = 0;
    uint32_t TriangleCount = 0;
    uint8_t TriangleIndexWidth = 0;
};

// Bytes needed for v: 4 above 0xFFFFFF, 3 above 0xFFFF, 2 above 0xFF, else 1.
uint8_t ByteWidthOf(uint32_t v);

// UTF-8 of the text cut back to whole characters within `limit` bytes.
std::string Utf8Within(const std::wstring& text, size_t limit);

// A group tree of meshes, as a caller keeps it: nodes with part entries and child nodes.
class MeshGroupNode {
public:
    struct Record {
        uint8_t first = 0, second = 0, third = 0;
        int32_t value = 0;
        std::wstring name;
    };
    struct Part {
        Record record;
        std::unique_ptr<MStlBase> mesh;
    };

    MeshGroupNode();
    ~MeshGroupNode();
    MeshGroupNode(const MeshGroupNode&) = delete;
    MeshGroupNode& operator=(const MeshGroupNode&) = delete;

    void Clear();
    Part* AppendPart();
    MeshGroupNode* AppendChild();

    Record record;
    std::vector<std::unique_ptr<Part>> parts;
    std::vector<std::unique_ptr<MeshGroupNode>> children;
};

// A named, length-delimited section after a mesh body.
class MStlFileIOPlugin {
public:
    MStlFileIOPlugin() = default;
    MStlFileIOPlugin(const MStlFileIOPlugin&) = delete;
    MStlFileIOPlugin& operator=(const MStlFileIOPlugin&) = delete;
    virtual ~MStlFileIOPlugin() = default;
    virtual const wchar_t* GetName() const = 0;
    // Both flags are advisory: the section table ignores them.
    virtual bool Write(MStlBase* mesh) = 0;
    virtual bool Read(MStlBase* mesh) = 0;

    MStlFileIO* Owner = nullptr;
    MFile* Stream = nullptr;
    int32_t PluginVersion = 0;
};

// The place of a per-surface attribute block provider; none is installed by the program.
class IStlSurfaceAttributeBlock {
public:
    virtual ~IStlSurfaceAttributeBlock() = default;
    virtual bool Write(MFile& stream) = 0;
    virtual bool Read(MFile& stream) = 0;
};
class IStlSurfaceAttributeProvider {
public:
    virtual ~IStlSurfaceAttributeProvider() = default;
    virtual uint16_t GetBlockSize() = 0;
    // Null when the surface has no block.
    virtual IStlSurfaceAttributeBlock* Create(MStlSurface* surface) = 0;
};
namespace StlSurfaceAttributeProvider {
void Install(IStlSurfaceAttributeProvider* provider);
bool IsInstalled();
uint16_t GetBlockSize();
IStlSurfaceAttributeBlock* Create(MStlSurface* surface);
} // namespace StlSurfaceAttributeProvider

class MStlFileIO {
public:
    MStlFileIO();
    MStlFileIO(const MStlFileIO&) = delete;
    MStlFileIO& operator=(const MStlFileIO&) = delete;
    virtual ~MStlFileIO();

    virtual int32_t Write();
    virtual int32_t Read();
    virtual int32_t WriteSurfaceList(MStlSurfaceList* list, bool withoutTriangles);
    virtual int32_t WriteSurfaceListSection(MStlBase* mesh, bool withoutTriangles);
    virtual int32_t ReadSurfaceList(MStlSurfaceList* list);
    virtual int32_t ReadSurfaceListSection(MStlBase* mesh);

    void BindMesh(MStlBase* mesh)
    {
        Mesh = mesh;
        Group = nullptr;
    }
    void SetStream(MFile* stream) { Stream = stream; }
    void SetGroup(MeshGroupNode* group) { Group = group; }
    void SetProgress(boost::shared_ptr<IProgressDelegate> progress);
    void SetVersion(uint8_t major, uint8_t minor)
    {
        Major = major;
        Minor = minor;
    }
    NativeMeshOptions& Options() { return m_options; }
    const NativeMeshStatistics& GetStatistics() const { return m_statistics; }
    void SetStatistics(const NativeMeshStatistics& s) { m_statistics = s; }
    MFile* GetStream() const { return Stream; }
    uint8_t GetMajor() const { return Major; }
    uint8_t GetMinor() const { return Minor; }
    int32_t GetErrorCode() const { return ErrorCode; }
    int32_t GetFileStorageKind() const { return int32_t(FileStorageKind); }
    const std::vector<MStlFileIOPlugin*>& GetPlugins() const { return Plugins; }

    // Appends the plug-in and binds it to this object and its stream (set the stream first).
    void AddPlugin(MStlFileIOPlugin* plugin);
    bool IsVersionAtLeast(uint8_t major, uint8_t minor) const
    {
        return Major > major || (Major == major && Minor >= minor);
    }
    void ComputeStatistics(MStlBase* mesh);

    // Callable one by one (the snapshot reader positions the stream itself).
    int32_t WriteHeader();
    int32_t WriteOptions();
    int32_t WriteMesh(MStlBase* mesh);
    int32_t WriteGroup(MeshGroupNode* node);
    int32_t ReadHeader();
    int32_t ReadOptions();
    int32_t ReadMesh(MStlBase* mesh);
    int32_t ReadGroup(MeshGroupNode* node);

    // Stream helpers for plug-ins and dependencies: values in the stream's byte order.
    bool PutText(const std::wstring& text);
    bool GetText(std::wstring& text);
    // Bytes from the stream position to its end (what a reader may still ask for).
    uint64_t BytesLeft();
    // Section frames: writes a 32-bit End placeholder and returns its position; PatchEnd
    // stores the current position there (false above 4 GiB or on a stream failure).
    int64_t BeginEnd();
    bool PatchEnd(int64_t at);

private:
    struct Failure {
        int32_t code;
    };
    template <class F>
    int32_t Guard(F&& f);
    [[noreturn]] static void Fail(int32_t code = NATIVE_FORMAT) { throw Failure{code}; }
    // Nesting of group trees and features beyond this is taken for a hostile file.
    static constexpr int MAX_FEATURE_DEPTH = 256;

    // ---- buffered output ----
    void FlushOut();
    void PutBytes(const void* data, size_t n);
    void PutU8(uint8_t v) { PutBytes(&v, 1); }
    void PutU16(uint16_t v);
    void PutU32(uint32_t v);
    void PutI32(int32_t v) { PutU32(uint32_t(v)); }
    void PutF32(float v);
    void PutWidth(uint32_t v, unsigned n);
    void PutString(const std::wstring& text);
    void PutNarrow(const std::wstring& text);
    // ---- checked input ----
    void GetBytes(void* data, size_t n);
    uint8_t GetU8();
    uint16_t GetU16();
    uint32_t GetU32();
    int32_t GetI32() { return int32_t(GetU32()); }
    float GetF32();
    uint32_t GetWidth(unsigned n);
    std::wstring GetString();
    std::wstring GetNarrow();
    void Skip(uint64_t n);
    void ExpectMarker(uint8_t marker);
    // Fails unless count elements of at least `bytesEach` bytes can still be in the stream.
    void NeedElements(uint64_t count, uint64_t bytesEach);
    unsigned Swap() const;

    // ---- frame ----
    void DoWriteHeader();
    void DoWriteOptions();
    void DoWriteMesh(MStlBase* mesh);
    void DoWriteGroup(MeshGroupNode* node, int depth);
    void DoWriteGroupRecord(const MeshGroupNode::Record& r);
    void DoWriteMeshBody(MStlBase* mesh);
    void DoReadHeader();
    void DoReadOptions();
    void DoReadMesh(MStlBase* mesh);
    void DoReadGroup(MeshGroupNode* node, int depth);
    void DoReadGroupRecord(MeshGroupNode::Record& r);
    void DoReadMeshBody(MStlBase* mesh);
    void WriteStatistics();
    void ReadStatistics();
    void EndScopes();
    NativeMeshOptions EffectiveOptions() const;

    // ---- geometry and attribute sections ----
    void WritePoints(MStlBase* mesh);
    void ReadPoints(MStlBase* mesh);
    void WriteTriangles();
    void ReadTriangles(MStlBase* mesh);
    void WriteColors(MStlBase* mesh);
    void ReadColors(MStlBase* mesh);
    void WriteTriangleMarks(MStlBase* mesh);
    void ReadTriangleMarks(MStlBase* mesh);
    void WriteHiddenTriangles(MStlBase* mesh);
    template <class F>
    void ForEachBodyTriangle(MStlBase* mesh, F&& f);
    uint32_t BodyTriangleCount(MStlBase* mesh);
    void ReadHiddenTriangles(MStlBase* mesh);

    // ---- feature tree ----
    void DoWriteSurfaceListSection(MStlBase* mesh, bool withoutTriangles);
    void DoWriteSurfaceList(MStlFeature* list, bool withoutTriangles);
    void DoReadSurfaceListSection(MStlBase* mesh);
    void DoReadSurfaceList(MStlFeature* list);
    void WriteFeature(MStlFeature* f, bool withoutTriangles, int depth);
    void ReadFeature(MStlFeature* f, int depth);
    void WriteCurvesFeature(MStlBase* mesh);
    void ReadCurvesFeature(MStlBase* mesh);
    void WriteGraphsFeature(MStlBase* mesh);
    void ReadGraphsFeature(MStlBase* mesh);
    void WriteSurface(MStlSurface* s, bool withoutTriangles);
    void ReadSurface(MStlSurface* s);
    void WriteCurveSet(MStlFeatureItemCurveSet* c);
    void ReadCurveSet(MStlFeatureItemCurveSet* c);
    void WriteCurve(MStlFeatureItemCurve* c);
    void ReadCurve(MStlFeatureItemCurve* c);
    void WriteSurfaceBorder(MStlSurfaceBorder* b, bool empty);
    void ReadSurfaceBorder(MStlSurfaceBorder* b);
    void WriteBorderContour(MStlSurfaceBorderContour* c);
    void ReadBorderContour(MStlSurfaceBorderContour* c);
    void WriteContourPoints(MStlSurfaceBorderContour* c);
    void ReadContourPoints(MStlSurfaceBorderContour* c, uint32_t count);
    void WriteGraph(MStlGraph* g, bool withoutTriangles);
    void ReadGraph(MStlGraph* g);
    void WriteIdPlaceholder();
    void SkipIdPlaceholder();
    void WriteItemId(uint32_t id);
    uint32_t ReadItemId();
    // The feature's item lists, created and read, shared by the surface list and features.
    void ReadFeatureItems(MStlFeature* f, bool main, int depth);
    void WriteFeatureItems(MStlFeature* f, bool withoutTriangles, bool main, int depth);

    // ---- records ----
    void WriteHistory(MStlBase* mesh);
    void ReadHistory(MStlBase* mesh);
    void WriteSubContours(MStlSurfaceBorderContour* c);
    void ReadSubContours(MStlSurfaceBorderContour* c);
    void WriteSurfaceVisibility(MStlSurface* s);
    void ReadSurfaceVisibility(MStlSurface* s);
    void WritePointIds(MStlBase* mesh);
    void ReadPointIds(MStlBase* mesh);
    void WriteTriangleIds(MStlBase* mesh);
    void ReadTriangleIds(MStlBase* mesh);
    // The (index, registered ID) pairs of points or triangles between two markers.
    void PutIdRecord(uint8_t begin, const std::vector<std::pair<int32_t, uint32_t>>& entries);
    template <class T>
    void ReadIdRecord(MStlBase* mesh, uint8_t begin);
    void WriteMasks(MStlBase* mesh);
    void ReadMasks(MStlBase* mesh);
    void WriteFaceGroups(MStlBase* mesh);
    void ReadFaceGroups(MStlBase* mesh);
    void PutMaskValue(float v);
    void PutMaskValue(uint32_t v);
    void PutMaskValue(const MMPoint3d<float>& v);
    void PutMaskValue(const MStlColorTrianglePoints& v);
    void GetMaskValue(float& v);
    void GetMaskValue(uint32_t& v);
    void GetMaskValue(MMPoint3d<float>& v);
    void GetMaskValue(MStlColorTrianglePoints& v);
    template <class M, class V, class E>
    void WriteMaskKind(MStlBase* mesh, const void* kind, const std::vector<MStlSurface*>& surfaces);
    template <class M, class V, class E>
    void ReadMaskKind(MStlBase* mesh, const void* kind, const std::vector<MStlSurface*>& surfaces);

    // ---- plug-in table ----
    void WritePlugins(MStlBase* mesh);
    void ReadPlugins(MStlBase* mesh);

    void Step(uint64_t n = 1);
    MStlPoint* TablePoint(uint32_t index);

public:
    // Fields in the order of the format's description; public for the callers that
    // configure a transfer field by field.
    boost::shared_ptr<IProgressDelegate> Progress;

private:
    std::unique_ptr<MStlProgressSteps> m_step;

public:
    MStlBase* Mesh = nullptr;
    MeshGroupNode* Group = nullptr;
    MFile* Stream = nullptr;
    uint8_t Minor = 1;
    uint8_t Major = 5;
    int32_t ErrorCode = 0;

private:
    NativeMeshOptions m_options;
    NativeMeshStatistics m_statistics;
    MStlStorageState FileStorageKind = MStlStorageState::Standard;
    MStlBase* m_pointNumberingMesh = nullptr;
    MStlBase* m_pointTableMesh = nullptr;
    MStlBase* m_triangleTableMesh = nullptr;
    std::vector<MStlFileIOPlugin*> Plugins;

    // Working state of one body.
    std::vector<uint8_t> m_out;
    std::vector<uint8_t> m_in;
    int64_t m_streamEnd = -1;
    uint32_t m_pointsRead = 0;
    MStlBase* m_current = nullptr;
};

