#pragma once
// The objects of a project exchange file and the coordinate systems they refer to. Each
// kind has an object (data and writing), a handler (creates the object when the exchange
// reader meets an element of its type name) and an element reader (reads the children and,
// after the file, resolves the coordinate-system reference).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "xmlpersist/SAXPersist.h"

class HvnSaxProjectReader;
class MStlBase;
class MSAXReader;
class MSAXWriter;

class HvnSaxCoordinateSystem : public ISAXPersist {
public:
    HvnSaxCoordinateSystem() = default;

    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;

    MMTransformMatrix Transform;
    // The coordinate system this one maps to; none for the world.
    HvnSaxCoordinateSystem* To = nullptr;

private:
    uint32_t m_toNumber = 0;
};

class ISaxProjectObject {
public:
    // The transform is copied when given.
    explicit ISaxProjectObject(std::wstring typeName, const MMTransformMatrix* transform = nullptr);
    virtual ~ISaxProjectObject();
    ISaxProjectObject(const ISaxProjectObject&) = delete;
    ISaxProjectObject& operator=(const ISaxProjectObject&) = delete;

    // Whether the object can be written.
    virtual bool IsValid() const = 0;
    // The content of the object's element.
    virtual bool Write(MSAXWriter& writer) = 0;

    const std::wstring& GetTypeName() const { return m_typeName; }
    const MMTransformMatrix* GetTransform() const { return m_transform.get(); }
    void SetTransform(const MMTransformMatrix* transform);
    HvnSaxCoordinateSystem* GetCoordinateSystem() const { return m_coordinateSystem; }
    void SetCoordinateSystem(HvnSaxCoordinateSystem* system) { m_coordinateSystem = system; }

protected:
    std::wstring m_typeName;
    std::unique_ptr<MMTransformMatrix> m_transform;
    HvnSaxCoordinateSystem* m_coordinateSystem = nullptr;
};

class ISaxProjectObjectHandler {
public:
    explicit ISaxProjectObjectHandler(std::wstring typeName) : m_typeName(std::move(typeName)) {}
    virtual ~ISaxProjectObjectHandler() = default;
    ISaxProjectObjectHandler(const ISaxProjectObjectHandler&) = delete;
    ISaxProjectObjectHandler& operator=(const ISaxProjectObjectHandler&) = delete;

    // CreateObject when the element carries the handler's type name, else false.
    virtual bool HandleTag(const std::wstring& tag, MSAXReader& reader);
    // Creates the object, registers it with the exchange reader and pushes its element
    // reader (which the MSAXReader then owns).
    virtual bool CreateObject(MSAXReader& reader) = 0;

    const std::wstring& GetTypeName() const { return m_typeName; }

    // Set by whoever puts the handler in a reader's handler list.
    HvnSaxProjectReader* Reader = nullptr;

protected:
    std::wstring m_typeName;
};

// Base of the element readers: the children every kind shares and the resolution of the
// object's coordinate system.
class MSaxProjectObjectReader : public ISAXPersistHelper {
public:
    explicit MSaxProjectObjectReader(ISaxProjectObject* object) : m_object(object) {}

    void ResolveReferences(MSAXReader& reader) override;

protected:
    // "CoordinateSystem": the reference number, registered for resolution.
    bool ReadCoordinateSystem(MSAXReader& reader);
    // "CoordinateSystem" and "Label" (into `label`) for the standalone kinds: the tag's answer,
    // or nothing for another tag.
    std::optional<bool> HandleSharedTag(const std::wstring& tag, MSAXReader& reader, std::wstring& label);
    // Called once the object has its coordinate system.
    virtual void ApplyCoordinateSystem(const HvnSaxCoordinateSystem&) {}

    ISaxProjectObject* m_object;
    uint32_t m_coordinateSystemNumber = 0;
};

// ---------------------------------------------------------------------------------------
// "Stl": a mesh.

class MSaxProjectObjectStl : public ISaxProjectObject {
public:
    MSaxProjectObjectStl(const MMTransformMatrix* transform, MStlBase* mesh, bool ownsMesh);
    ~MSaxProjectObjectStl() override;

    bool IsValid() const override;
    bool Write(MSAXWriter& writer) override;

    // The mesh, or null once it is gone.
    MStlBase* GetMesh() const;
    uint32_t GetMeshID() const { return m_meshID; }
    bool OwnsMesh() const { return m_ownsMesh; }
    void SetOwnsMesh(bool owns) { m_ownsMesh = owns; }

    MeshXmlSettings Settings;

private:
    uint32_t m_meshID = 0;
    bool m_ownsMesh;
};

class MSaxProjectObjectHandlerStl : public ISaxProjectObjectHandler {
public:
    MSaxProjectObjectHandlerStl() : ISaxProjectObjectHandler(L"Stl") {}
    bool CreateObject(MSAXReader& reader) override;
};

class StlReader : public MSaxProjectObjectReader {
public:
    StlReader(MSaxProjectObjectStl* object, int32_t storageOnRead)
        : MSaxProjectObjectReader(object), m_storageOnRead(storageOnRead)
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

private:
    int32_t m_storageOnRead;
};

// ---------------------------------------------------------------------------------------
// Simple geometry: points, lines and planes, read but not written.

struct StandAlonePoint : ISAXReference {
    double x = 0, y = 0, z = 0;
    std::wstring label;
};

struct StandAloneLine : ISAXReference {
    double x1 = 0, y1 = 0, z1 = 0;
    double x2 = 0, y2 = 0, z2 = 0;
    std::wstring label;
};

struct StandAlonePlane : ISAXReference {
    double cx = 0, cy = 0, cz = 0;
    double nx = 0, ny = 0, nz = 0;
    std::wstring label;
};

class MSaxProjectObjectPoint : public ISaxProjectObject {
public:
    MSaxProjectObjectPoint() : ISaxProjectObject(L"Point3D") {}
    bool IsValid() const override { return true; }
    bool Write(MSAXWriter&) override { return true; }

    StandAlonePoint Data;

    class PointReader : public MSaxProjectObjectReader {
    public:
        explicit PointReader(MSaxProjectObjectPoint* object) : MSaxProjectObjectReader(object), m_point(object) {}
        bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
        ISAXReference* GetReference() override { return &m_point->Data; }

    protected:
        void ApplyCoordinateSystem(const HvnSaxCoordinateSystem& system) override;

    private:
        MSaxProjectObjectPoint* m_point;
    };
};

class MSaxProjectObjectLine : public ISaxProjectObject {
public:
    MSaxProjectObjectLine() : ISaxProjectObject(L"Line3D") {}
    bool IsValid() const override { return true; }
    bool Write(MSAXWriter&) override { return true; }

    StandAloneLine Data;

    class LineReader : public MSaxProjectObjectReader {
    public:
        explicit LineReader(MSaxProjectObjectLine* object) : MSaxProjectObjectReader(object), m_line(object) {}
        bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
        ISAXReference* GetReference() override { return &m_line->Data; }

    protected:
        void ApplyCoordinateSystem(const HvnSaxCoordinateSystem& system) override;

    private:
        MSaxProjectObjectLine* m_line;
    };
};

class MSaxProjectObjectPlane : public ISaxProjectObject {
public:
    MSaxProjectObjectPlane() : ISaxProjectObject(L"Plane3D") {}
    bool IsValid() const override { return true; }
    bool Write(MSAXWriter&) override { return true; }

    StandAlonePlane Data;

    class PlaneReader : public MSaxProjectObjectReader {
    public:
        explicit PlaneReader(MSaxProjectObjectPlane* object) : MSaxProjectObjectReader(object), m_plane(object) {}
        bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
        ISAXReference* GetReference() override { return &m_plane->Data; }

    protected:
        void ApplyCoordinateSystem(const HvnSaxCoordinateSystem& system) override;

    private:
        MSaxProjectObjectPlane* m_plane;
    };
};

class MSaxProjectObjectHandlerPoint : public ISaxProjectObjectHandler {
public:
    MSaxProjectObjectHandlerPoint() : ISaxProjectObjectHandler(L"Point3D") {}
    bool CreateObject(MSAXReader& reader) override;
};

class MSaxProjectObjectHandlerLine : public ISaxProjectObjectHandler {
public:
    MSaxProjectObjectHandlerLine() : ISaxProjectObjectHandler(L"Line3D") {}
    bool CreateObject(MSAXReader& reader) override;
};

class MSaxProjectObjectHandlerPlane : public ISaxProjectObjectHandler {
public:
    MSaxProjectObjectHandlerPlane() : ISaxProjectObjectHandler(L"Plane3D") {}
    bool CreateObject(MSAXReader& reader) override;
};
