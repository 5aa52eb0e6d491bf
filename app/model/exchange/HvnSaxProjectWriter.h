#pragma once
// Writes a list of objects into one project exchange file, each object with a transform
// in a coordinate system of its own that maps to the world.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/mesh/tracking/MRegisteredID.h"
#include "model/exchange/HvnSaxProjectObjects.h"

class MSAXWriter;
class MStlBase;

// The schema check of written project files: the XML header of the container, extracted
// into an exclusively created temporary file that is removed afterwards, against the schema
// that HKCU "SOFTWARE\Harrowgrove\Validation" "Schema" names, in the namespace
// "urn:harrowgrove". Without the setting nothing runs (ran false) and no file is made.
struct ProjectSchemaResult {
    bool ran = false;
    bool valid = false;
    std::wstring messages;
};
using ProjectSchemaRunner = std::function<bool(const std::wstring& document, const std::wstring& schema,
                                               const std::wstring& nameSpace, std::wostream& out)>;
ProjectSchemaResult ValidateProjectHeader(const std::wstring& containerPath, const ProjectSchemaRunner& run);

class HvnSaxProjectWriter {
public:
    HvnSaxProjectWriter();
    virtual ~HvnSaxProjectWriter();
    HvnSaxProjectWriter(const HvnSaxProjectWriter&) = delete;
    HvnSaxProjectWriter& operator=(const HvnSaxProjectWriter&) = delete;

    // Plain XML with base64 blobs when plainXml, else the zip container.
    virtual bool Write(const wchar_t* path, bool plainXml);
    virtual bool WriteCompatibilityInfo();
    virtual bool WriteObjects();
    virtual bool WriteTransforms();
    // Between the end of "Objects" and the end of "Database", for derived writers.
    virtual void WriteDatabaseTail() {}

    // An owned "Stl" object for the mesh, identity transform, not owning the mesh.
    void AddMesh(const MRegisteredID<MStlBase>& mesh);
    void AddMesh(MStlBase* mesh);

    // (object, owned): owned objects are deleted with the writer.
    std::vector<std::pair<ISaxProjectObject*, bool>> ExchangeObjectList;

    bool LogEnabled = true;
    int32_t MeshCompression = 0;
    bool ValidateAfterWrite = false;

    const HvnSaxCoordinateSystem& GetWorld() const { return m_world; }
    const std::vector<std::unique_ptr<HvnSaxCoordinateSystem>>& GetCoordinateSystems() const
    {
        return m_coordinateSystems;
    }

protected:
    // Checks a written container's header against the schema that HKCU
    // "SOFTWARE\Harrowgrove\Validation" "Schema" names, when there is one, and shows the
    // outcome in a message box.
    void ValidateHeader(const std::wstring& containerPath);
    // The schema check itself (MXMLValidate); messages go to `out`.
    virtual bool RunValidation(const std::wstring& documentPath, const std::wstring& schemaPath,
                               const std::wstring& nameSpace, std::wostream& out);

    std::unique_ptr<MSAXWriter> m_writer;

private:
    std::wstring m_product = L"HvnStl";
    HvnSaxCoordinateSystem m_world;
    std::vector<std::unique_ptr<HvnSaxCoordinateSystem>> m_coordinateSystems;
};
