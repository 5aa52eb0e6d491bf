#pragma once
// Measurements, annotations and their features in project files. Each item is written
// inside "Measurement" in an element of its type name (reference id, the shared coordinate
// system, its label, the drawing object's and its own elements); each feature in an element
// of its type name (id, coordinate system, geometry). "AnnotationDependencies" lists every
// saved feature with the part or virtual copy it lies on, so that a load binds features to
// their parts again. Reading makes items and features from their element names (exactly as
// written), resolves references after the whole file and then rebinds the features.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "measure/features/MeasurementFeatures.h"
#include "measure/items/MeasurementItem.h"
#include "xmlpersist/SAXPersist.h"

namespace CorvanCore {
class Database;
class ISAXWriteContext;
class IPickable;
} // namespace CorvanCore

namespace Measure {

class RPAnnotationText;

// The empty item the element name stands for, made with the defaults of its kind (no
// features, the shared distance parameters, X, Y and Z counted; drawings without points,
// attachments at (0, 0) without a file, a text with its text object on the shared
// annotation parameters); null for any other name.
std::unique_ptr<RPMeasurement> CreateMeasurementByTypeName(const std::wstring& name);
// The empty feature of that type name ("Point3D", "Line3D", "Plane3D", "Arc3D", "Cylinder",
// "Sphere", "BBoxFeature"); null for any other.
std::unique_ptr<IMeasurementFeature> CreateFeatureByTypeName(const std::wstring& name);

// A handler of one item: writing works on the caller's item; reading owns the new item
// until it is released into its data set (a file that fails to load takes it along).
template <class T>
class OwningPersistHelper : public MSAXPersistHelper<T> {
public:
    using Item = T;

    explicit OwningPersistHelper(T* item) : MSAXPersistHelper<T>(item) {}
    explicit OwningPersistHelper(std::unique_ptr<T> item) : MSAXPersistHelper<T>(item.get()), m_owned(std::move(item))
    {
    }

    T* GetItem() const { return this->GetObject(); }
    T* ReleaseItem() { return m_owned.release(); }

private:
    std::unique_ptr<T> m_owned;
};

// One measurement or annotation item.
class CorvanSAXMeasurement : public OwningPersistHelper<RPMeasurement> {
public:
    using OwningPersistHelper<RPMeasurement>::OwningPersistHelper;

    // "Label" into the label name (a drawing's label, an attachment's file); the coordinate
    // systems are skipped; the rest goes to the drawing object first, then to the item.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // After references are resolved: the item's name, label format and feature list follow
    // its drawing object.
    void InitAfterLoading() override;
    // False as soon as the writer or a part of the item fails.
    bool Write(MSAXWriter& writer) const override;

private:
    class FixedPointReader;
    // A text's own fixed point (the point's elements inside "FixedPoint") and its font
    // ("Font"), in place of the designation other items write.
    static bool WriteTextElements(const RPAnnotationText& text, MSAXWriter& writer);

    // A text's reference to its fixed point and the id its own point was read with.
    unsigned int m_fixedPointReference = 0;
    unsigned int m_ownPointId = 0;
};

// One measurement feature.
class CorvanSAXMeasurementFeature : public OwningPersistHelper<IMeasurementFeature> {
public:
    using OwningPersistHelper<IMeasurementFeature>::OwningPersistHelper;

    // Every tag is the feature's ("CoordinateSystem" is not, and is skipped).
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

// The content of "AnnotationDependencies".
class CorvanSAXAnnotationDependencies : public ISAXPersistHelper {
public:
    CorvanSAXAnnotationDependencies() = default;

    // One "Feature" per feature of the database that the context writes (the main data set
    // first, then the others in order): "FeatureID" and, when it lies on something,
    // "VirtualCopyID". False when the writer fails or what it lies on cannot be named.
    bool WriteDependencies(MSAXWriter& writer, CorvanCore::ISAXWriteContext* context);

    // "Feature", "FeatureID", "VirtualCopyID"; a "VirtualCopyID" before any "FeatureID"
    // has nothing to belong to and is skipped.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // Ids that name nothing of the right kind become null.
    void ResolveReferences(MSAXReader& reader) override;
    // Each feature lies on its item again; a bounding-box feature on a part stops the part
    // drawing its own dimensions.
    void InitAfterLoading() override;

private:
    struct Entry {
        unsigned int featureId = 0;
        unsigned int pickedId = 0;
        IMeasurementFeature* feature = nullptr;
        CorvanCore::IPickable* picked = nullptr;
    };
    std::vector<Entry> m_entries;
};

// The features of the database in writing order: the main data set's, then every other
// data set's, each in its item order.
std::vector<IMeasurementFeature*> CollectDatabaseFeatures(CorvanCore::Database& database);

} // namespace Measure
