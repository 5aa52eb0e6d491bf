#pragma once
// Readers of the objects of an older project file that live in a coordinate system: parts
// and ejector pins ("Stl", "EjectorPinStl"), measured features, measurements and
// annotations, and the dependencies that move a feature onto a virtual copy.
#include <cstdint>
#include <memory>
#include <string>

#include "document/legacy/model/LegacyTransforms.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class MSaxStlBase;

namespace Old {

class STL_DATA;
class IMeasurementFeature;
class RPMeasurement;
class MStlVirtualCopy;
class MSceneManagerCorvan;

// The reader of one object with the coordinate system it lives in: a default system of its
// own under the file's scaling system until a "CoordinateSystem" child names another.
class CorvanSAXObjectBase : public ISAXPersistHelper {
public:
    explicit CorvanSAXObjectBase(CorvanSAXTransforms* transforms);
    ~CorvanSAXObjectBase() override;

    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }
    // The system the object lives in: the named one once resolved, else the default one.
    const CorvanSAXCoordinateSystem* GetCoordinateSystem() const { return m_named ? m_named : m_own.get(); }

protected:
    // "CoordinateSystem": true when the element names a number.
    bool ReadCoordinateSystem(const std::wstring& tag, MSAXReader& reader);

    CorvanSAXTransforms* m_transforms;

private:
    std::unique_ptr<CorvanSAXCoordinateSystem> m_own;
    CorvanSAXCoordinateSystem* m_named = nullptr;
    uint32_t m_number = 0;
    bool m_numberRead = false;
};

class CorvanSAXStl : public CorvanSAXObjectBase {
public:
    CorvanSAXStl(STL_DATA* partData, CorvanSAXTransforms* transforms, MSceneManagerCorvan* sceneManager);

    // The mesh emptied, the part named "Loaded Stl".
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // Places the part by its coordinate system and carries enabled texture displacements
    // into the mesh's assembly record.
    void InitAfterLoading() override;
    // The part data, which names its mesh.
    ISAXReference* GetReference() override;

    STL_DATA* GetPartData() const { return m_partData; }
    MSaxStlBase* GetMeshReader() const { return m_meshReader; }
    // Storage kind handed to the mesh reader (Part data's storage choice mapped).
    int32_t MeshStorageKind() const;

    int32_t storageChoice = 0;
    int32_t sizeThreshold = 0;
    std::wstring projectPath;

private:
    STL_DATA* m_partData;
    MSaxStlBase* m_meshReader = nullptr; // the library owns it
};

class CorvanSAXEjectorPin : public CorvanSAXStl {
public:
    using CorvanSAXStl::CorvanSAXStl;
    // "EjectorPinId" is read and dropped: the conversion numbers the pins.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
};

// "Stl" and "EjectorPinStl" names: the label without a final ".stl" in any case.
std::wstring PartNameFromLabel(const std::wstring& label);

class CorvanSAXMeasurementFeature : public CorvanSAXObjectBase {
public:
    CorvanSAXMeasurementFeature(IMeasurementFeature* feature, CorvanSAXTransforms* transforms);

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    // The feature lies on the part data of its mesh.
    void InitAfterLoading() override;
    ISAXReference* GetReference() override;

    MStlBase* part = nullptr;

private:
    IMeasurementFeature* m_feature;
    uint32_t m_partNumber = 0;
    bool m_partNumberPending = false;
};

class CorvanSAXMeasurement : public CorvanSAXObjectBase {
public:
    CorvanSAXMeasurement(RPMeasurement* measurement, CorvanSAXTransforms* transforms);

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    ISAXReference* GetReference() override;

private:
    RPMeasurement* m_measurement;
};

class CorvanSAXAnnotationDependency : public ISAXPersist {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    // Moves the feature onto the copy when its part is one of the header's.
    void InitAfterLoading() override;
    bool Write(MSAXWriter&) const override { return false; }

    IMeasurementFeature* feature = nullptr;
    MStlBase* part = nullptr;
    MStlVirtualCopy* virtualCopy = nullptr;

private:
    uint32_t m_feature = 0, m_part = 0, m_copy = 0;
    bool m_featureRead = false, m_partRead = false, m_copyRead = false;
};

// The feature of an element name ("Arc3D", "Cylinder", "Line3D", "Plane3D", "Point3D",
// "Sphere"), all values 0; null for any other name.
IMeasurementFeature* CreateLegacyFeature(const std::wstring& element);
// Measurements and annotations of an element name, null for any other.
RPMeasurement* CreateLegacyMeasurementOrAnnotation(const std::wstring& element);

} // namespace Old
