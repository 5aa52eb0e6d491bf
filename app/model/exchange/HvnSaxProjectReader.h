#pragma once
// Reads one project exchange file: meshes, points, lines and planes with their coordinate
// systems, through a list of object handlers that callers may extend with their own kinds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/tracking/MRegisteredID.h"
#include "model/exchange/HvnSaxProjectObjects.h"
#include "xmlpersist/SAXCompatibility.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;

// The compatibility record of exchange files, as the writer writes it and the reader
// checks against it.
void FillExchangeCompatibilityInfo(MSAXCompatibilityInfo& info);

class HvnSaxProjectReader : public ISAXPersist {
public:
    enum : int32_t { ErrorNone = 0, ErrorRead = 1, ErrorIncompatibleVersion = 3 };

    HvnSaxProjectReader();
    ~HvnSaxProjectReader() override;
    HvnSaxProjectReader(const HvnSaxProjectReader&) = delete;
    HvnSaxProjectReader& operator=(const HvnSaxProjectReader&) = delete;

    // Once per reader; ErrorCode tells why it failed. A second call answers false, code 0.
    bool Read(const wchar_t* path);

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

    // Called by every handler that creates an object.
    void AddObject(std::shared_ptr<ISaxProjectObject> object);

    // One mesh id per "Stl" object, in object order. From the first call on the meshes
    // belong to the caller.
    const std::vector<MRegisteredID<MStlBase>>& GetMeshes();
    const std::vector<StandAlonePoint>& GetPoints();
    const std::vector<StandAlonePlane>& GetPlanes();
    // The transform of the coordinate system of the mesh's Stl object, else the world's.
    const MMTransformMatrix& GetMeshTransform(const MRegisteredID<MStlBase>& mesh) const;

    const std::vector<std::shared_ptr<ISaxProjectObject>>& GetObjects() const { return m_objects; }
    const std::vector<std::unique_ptr<HvnSaxCoordinateSystem>>& GetCoordinateSystems() const
    {
        return m_coordinateSystems;
    }
    const HvnSaxCoordinateSystem& GetWorld() const { return m_world; }

    // Later handlers are asked first. Appended handlers stay the caller's; Append sets
    // their reader.
    void AppendHandler(ISaxProjectObjectHandler* handler);
    std::vector<ISaxProjectObjectHandler*>& GetHandlers() { return m_handlers; }

    int32_t ErrorCode = ErrorNone;
    // The persistence library's code and text of the last failure (538, 537, 539 for the
    // version check), 0 and empty after success.
    uint32_t LibraryErrorCode = 0;
    std::wstring LibraryErrorText;
    int32_t MeshStorageOnRead = 1;
    bool LogEnabled = true;

private:
    std::wstring m_product = L"HvnStl";
    MSAXCompatibilityInfo m_fileInfo;
    MSAXCompatibilityInfo m_ownInfo;
    std::vector<std::unique_ptr<HvnSaxCoordinateSystem>> m_coordinateSystems;
    HvnSaxCoordinateSystem m_world;
    std::vector<std::unique_ptr<ISaxProjectObjectHandler>> m_builtInHandlers;
    std::vector<ISaxProjectObjectHandler*> m_handlers;
    std::vector<std::shared_ptr<ISaxProjectObject>> m_objects;
    std::unique_ptr<std::vector<MRegisteredID<MStlBase>>> m_meshes;
    std::unique_ptr<std::vector<StandAlonePoint>> m_points;
    std::unique_ptr<std::vector<StandAlonePlane>> m_planes;
    bool m_worldMode = false;
    bool m_readDone = false;
};
