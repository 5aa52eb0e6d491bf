/*
 * Reads parts, measurement features, measurements and annotation dependencies of older project
 * files into the legacy model, and maps element names to new model objects. The work comes in
 * stages: HandleTag stores values directly and keeps references as numbers, ResolveReferences
 * turns the numbers into objects, and InitAfterLoading uses those objects to place parts and bind
 * features to them. The readers of parts, features and measurements share a base that handles
 * their coordinate system. The model objects are handed in by the caller, and most methods do
 * nothing when they are null.
 */
#include "document/legacy/readers/LegacyObjectReaders.h"

#include <cwctype>

#include "document/project/ProjectDatabaseSax.h"
#include "document/legacy/model/LegacyFeatures.h"
#include "document/legacy/model/LegacyMeasurements.h"
#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/model/LegacyPlatforms.h"
#include "document/legacy/readers/LegacySax.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MIDCardSax.h"
#include "model/exchange/MSaxReferences.h"
#include "xmlpersist/MSAXReader.h"

namespace Old {

namespace {

// Compares character by character with std::towlower, so the result for letters beyond ASCII
// depends on the C locale.
bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

} // namespace

// Removes one trailing ".stl" in any case: "Pin.STL" becomes "Pin", and "Pin.stl.stl" becomes
// "Pin.stl".
std::wstring PartNameFromLabel(const std::wstring& label)
{
    // The length test comes first because size() - 4 would wrap around for a shorter label.
    if (label.size() >= 4 && EqualIgnoringCase(label.substr(label.size() - 4), L".stl"))
        return label.substr(0, label.size() - 4);
    return label;
}

// ---- objects in a coordinate system ------------------------------------------------------

CorvanSAXObjectBase::CorvanSAXObjectBase(CorvanSAXTransforms* transforms)
    : m_transforms(transforms), m_own(transforms->MakeDefaultSystem())
{
}

CorvanSAXObjectBase::~CorvanSAXObjectBase() = default;

// False means either another element or a number that could not be read; callers go on to their
// own elements in both cases. Only a number read successfully is marked for ResolveReferences.
bool CorvanSAXObjectBase::ReadCoordinateSystem(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"CoordinateSystem")
        return false;
    if (!ReadReferenceID(m_number, this, reader))
        return false;
    m_numberRead = true;
    return true;
}

void CorvanSAXObjectBase::ResolveReferences(MSAXReader& reader)
{
    // A number that names no coordinate system is not followed: the default one stays.
    if (m_numberRead)
        m_named = ResolveReferenceAs<CorvanSAXCoordinateSystem>(reader, m_number);
}

// ---- parts -------------------------------------------------------------------------------------

CorvanSAXStl::CorvanSAXStl(STL_DATA* partData, CorvanSAXTransforms* transforms, MSceneManagerCorvan*)
    : CorvanSAXObjectBase(transforms), m_partData(partData)
{
}

// Empties the part before reading. The name set here remains if the element brings no "Label".
void CorvanSAXStl::SetDefaults()
{
    if (!m_partData)
        return;
    m_partData->ClearMesh();
    m_partData->SetName(L"Loaded Stl");
}

ISAXReference* CorvanSAXStl::GetReference()
{
    return m_partData;
}

int32_t CorvanSAXStl::MeshStorageKind() const
{
    return MapMeshStorageMode(storageChoice);
}

bool CorvanSAXStl::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_partData)
        return false;
    if (ReadCoordinateSystem(tag, reader))
        return true;
    if (tag == L"Label") {
        std::wstring label;
        reader.ReadValue(label);
        m_partData->SetName(PartNameFromLabel(label));
        return true;
    }
    if (tag == L"Visibility") {
        reader.PushTagHandler(&m_partData->visibility);
        return true;
    }
    if (tag == L"MaterialTriangles") {
        // The colours belong to the material, so without one there is nothing to read them into
        // and the element is declined.
        if (!m_partData->material)
            return false;
        reader.PushTagHandler(&m_partData->material->colours);
        return true;
    }
    // With no mesh, neither "Mesh" nor "History" is taken, and both end in the final false.
    MStlBase* mesh = m_partData->GetMesh();
    if (tag == L"Mesh" && mesh) {
        auto* meshReader = new MSaxStlBase(mesh);
        meshReader->Settings.StorageOnRead = MeshStorageKind();
        // A threshold below 1 becomes the largest 32-bit value: 0 gives 0xFFFFFFFF, while 5000
        // stays 5000.
        meshReader->OnDiskVertexThreshold = sizeThreshold >= 1 ? uint32_t(sizeThreshold) : 0xFFFFFFFFu;
        m_meshReader = meshReader;
        reader.PushTagHandlerHelper(meshReader);
        return true;
    }
    if (tag == L"History" && mesh) {
        reader.PushTagHandlerHelper(new MHistorySax(&mesh->GetHistory()));
        return true;
    }
    return false;
}

// Applies the placement to the part itself once the coordinate systems are known. It must run once
// per load, since a second run would move the part again by the same matrix.
void CorvanSAXStl::InitAfterLoading()
{
    if (!m_partData || !m_partData->GetMesh())
        return;
    const MMTransformMatrix placement = m_transforms->ComputePlacement(GetCoordinateSystem());
    if (!placement.IsIdentity())
        m_partData->Transform(placement);
    m_partData->SetMarker(true);
}

bool CorvanSAXEjectorPin::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The id is read but not kept. The result of the read is still returned, so an unreadable
    // number is reported; other elements are handled as for a plain part.
    if (tag == L"EjectorPinId") {
        int32_t ignored = 0;
        return ReadInt(reader, ignored);
    }
    return CorvanSAXStl::HandleTag(tag, reader);
}

// ---- features ----------------------------------------------------------------------------

CorvanSAXMeasurementFeature::CorvanSAXMeasurementFeature(IMeasurementFeature* feature,
                                                         CorvanSAXTransforms* transforms)
    : CorvanSAXObjectBase(transforms), m_feature(feature)
{
}

void CorvanSAXMeasurementFeature::SetDefaults()
{
    if (m_feature)
        m_feature->Clear();
}

// References in the file lead to the feature itself rather than to this reader, which is what lets
// CorvanSAXAnnotationDependency resolve its number as an IMeasurementFeature.
ISAXReference* CorvanSAXMeasurementFeature::GetReference()
{
    return m_feature;
}

bool CorvanSAXMeasurementFeature::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_feature)
        return false;
    if (ReadCoordinateSystem(tag, reader))
        return true;
    // The feature sees an element before the part links below, so a name it accepts itself never
    // reaches them.
    if (m_feature->HandleTag(tag, reader))
        return true;
    if (tag == L"StlName") {
        std::wstring name;
        reader.ReadValue(name);
        // Finds only parts already in the header, and the first of several equal names wins. A
        // match cancels a "PartID" read earlier; without a match, part and the pending number stay
        // as they are.
        for (STL_DATA* data = GetPartDataHeader().GetFirst(); data; data = data->next)
            if (EqualIgnoringCase(data->GetName(), name)) {
                part = data->GetMesh();
                m_partNumberPending = false;
                break;
            }
        return true;
    }
    if (tag == L"PartID") {
        if (!ReadReferenceID(m_partNumber, this, reader))
            return false;
        // From here the number outranks a part found by name, until a later "StlName" finds a
        // match.
        m_partNumberPending = true;
        return true;
    }
    return false;
}

// A pending number decides alone. If "StlName" found a part and a following "PartID" names no
// mesh, part ends up null and the feature is not bound by this reader.
void CorvanSAXMeasurementFeature::ResolveReferences(MSAXReader& reader)
{
    CorvanSAXObjectBase::ResolveReferences(reader);
    if (!m_partNumberPending)
        return;
    MStlBase* mesh = nullptr;
    if (ResolveMeshReference(reader, m_partNumber, mesh))
        part = mesh;
    else
        part = nullptr;
    m_partNumberPending = false;
}

void CorvanSAXMeasurementFeature::InitAfterLoading()
{
    if (!m_feature || !part)
        return;
    // Goes from the mesh back to the part that owns it. The copy is cleared because the link is to
    // the part itself; a mesh without part data leaves the feature unchanged.
    if (STL_DATA* data = STL_DATA::FindByMesh(part)) {
        m_feature->part = data;
        m_feature->copy = nullptr;
    }
}

// ---- measurements and annotations --------------------------------------------------------

CorvanSAXMeasurement::CorvanSAXMeasurement(RPMeasurement* measurement, CorvanSAXTransforms* transforms)
    : CorvanSAXObjectBase(transforms), m_measurement(measurement)
{
}

void CorvanSAXMeasurement::SetDefaults()
{
    if (m_measurement && m_measurement->annotation)
        m_measurement->annotation->SetDefaults();
}

ISAXReference* CorvanSAXMeasurement::GetReference()
{
    return m_measurement;
}

bool CorvanSAXMeasurement::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Both objects are needed, as the elements below are offered first to the annotation and then
    // to the measurement.
    if (!m_measurement || !m_measurement->annotation)
        return false;
    if (ReadCoordinateSystem(tag, reader))
        return true;
    if (tag == L"Label") {
        reader.ReadValue(m_measurement->annotation->text);
        return true;
    }
    if (tag == L"Font") {
        // A text's own font reads its children; elsewhere they reach this reader.
        if (auto* text = dynamic_cast<RPAnnotationText*>(m_measurement)) {
            // The text owns the font and it is pushed as a plain handler, so it lives on with the
            // text after the parse.
            text->font = std::make_unique<MFontMillimeters>();
            reader.PushTagHandler(text->font.get());
        }
        return true;
    }
    if (m_measurement->annotation->HandleTag(tag, reader))
        return true;
    return m_measurement->HandleTag(tag, reader);
}

// ---- dependencies ------------------------------------------------------------------------

bool CorvanSAXAnnotationDependency::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Feature")
        return true;
    // The assignment stores the outcome and returns it: a number that cannot be read leaves the
    // flag false, and ResolveReferences then ignores it. The two elements below work alike.
    if (tag == L"FeatureID")
        return m_featureRead = ReadReferenceID(m_feature, this, reader);
    if (tag == L"PartID")
        return m_partRead = ReadReferenceID(m_part, this, reader);
    if (tag == L"VirtualCopyID")
        return m_copyRead = ReadReferenceID(m_copy, this, reader);
    return false;
}

void CorvanSAXAnnotationDependency::ResolveReferences(MSAXReader& reader)
{
    if (m_featureRead)
        feature = ResolveReferenceAs<IMeasurementFeature>(reader, m_feature);
    if (m_partRead) {
        MStlBase* mesh = nullptr;
        part = ResolveMeshReference(reader, m_part, mesh) ? mesh : nullptr;
    }
    if (m_copyRead)
        virtualCopy = ResolveReferenceAs<MStlVirtualCopy>(reader, m_copy);
}

// Binds the feature only if both feature and part were resolved; a dependency with just one of
// them has no effect.
void CorvanSAXAnnotationDependency::InitAfterLoading()
{
    if (!feature || !part)
        return;
    STL_DATA* data = STL_DATA::FindByMesh(part);
    if (!data)
        return;
    const STL_DATA_HEADER& header = GetPartDataHeader();
    // An index at or past the count means the header does not list the part, and the feature must
    // not be tied to it.
    if (header.IndexOfPartData(data) >= header.GetCount())
        return;
    feature->part = data;
    // Null when the dependency names no virtual copy, which replaces a copy set before and ties
    // the feature to the part alone.
    feature->copy = virtualCopy;
}

// ---- element names -----------------------------------------------------------------------

IMeasurementFeature* CreateLegacyFeature(const std::wstring& element)
{
    // Names are matched exactly, case included. Each match makes a new object, and null tells the
    // database reader to try the element as something else.
    if (element == L"Arc3D")
        return new RPMeasurementArc();
    if (element == L"Cylinder")
        return new RPMeasurementCylinder();
    if (element == L"Line3D")
        return new RPMeasurementLine();
    if (element == L"Plane3D")
        return new RPMeasurementPlane();
    if (element == L"Point3D")
        return new RPMeasurementPoint();
    if (element == L"Sphere")
        return new RPMeasurementSphere();
    return nullptr;
}

RPMeasurement* CreateLegacyMeasurementOrAnnotation(const std::wstring& element)
{
    // Measurement names are tried first, so a name known to both groups would give a measurement.
    if (RPMeasurement* measurement = CreateLegacyMeasurement(element))
        return measurement;
    if (element == L"AnnotationDrawingRectangle")
        return new RPAnnotationDrawingRectangle();
    if (element == L"AnnotationDrawingEllipse")
        return new RPAnnotationDrawingEllipse();
    if (element == L"AnnotationDrawingFreehand")
        return new RPAnnotationDrawingFreehand();
    if (element == L"AnnotationAttachment")
        return new RPAnnotationAttachment(POINT{0, 0}, std::wstring());
    if (element == L"AnnotationText")
        return new RPAnnotationText();
    return nullptr;
}

} // namespace Old
