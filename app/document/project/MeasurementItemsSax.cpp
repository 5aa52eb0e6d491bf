/*
 * Fills the shared measurement and annotation slots with functions that wrap measurement objects
 * in their SAX classes. On saving, a writer slot tests the item's dynamic type and answers null
 * for what it does not write; on loading, a reader slot builds an object from the element name and
 * answers null when none comes of it. The slots are process-wide, so this has to run before a save
 * or load that is to carry measurements.
 */
#include "document/project/MeasurementItemsSax.h"

#include <utility>

#include "document/project/ModuleItemsSax.h"
#include "document/project/ProjectDatabaseSax.h"
#include "measure/items/MeasurementKinds.h"
#include "measure/items/NameTagItem.h"
#include "measure/persist/AnnotationSax.h"
#include "measure/persist/MeasurementSax.h"

void InstallMeasurementItemFiles()
{
    using Measure::CorvanSAXMeasurement;
    using Measure::CorvanSAXMeasurementFeature;
    ModuleItemSlots& slots = GetModuleItemSlots();
    slots.measurementWriter = [](CorvanCore::IDataItem* item, std::wstring& element) -> ISAXPersist* {
        auto* measurement = dynamic_cast<Measure::RPMeasurement*>(item);
        // A name tag is made again from its part by the tag switches; a saved copy would come
        // back as a plain text beside the new tag.
        if (measurement && measurement->IsNameTag())
            return nullptr;
        // A measurement with a drawing is named by its own type name; one without is written only
        // as a screen annotation, named after its kind.
        const wchar_t* name = !measurement                       ? nullptr
                              : measurement->GetDrawing()         ? measurement->GetTypeName()
                              : Measure::IsScreenAnnotation(*measurement) ? Measure::MeasurementTypeName(measurement->kind)
                                                                  : nullptr;
        if (!name)
            return nullptr;
        element = name;
        return new SAXIDataItem<CorvanSAXMeasurement>(measurement);
    };
    slots.measurementFeatureWriter = [](CorvanCore::IDataItem* item, std::wstring& element) -> ISAXPersist* {
        auto* feature = dynamic_cast<Measure::IMeasurementFeature*>(item);
        // Anchors of name tags are left out, as the name tags themselves are above.
        if (!feature || Measure::IsNameTagAnchor(*feature))
            return nullptr;
        element = feature->GetTypeName();
        return new SAXIDataItem<CorvanSAXMeasurementFeature>(feature);
    };
    slots.measurementReader = [](const std::wstring& element, CorvanCore::DataSet* set) -> ISAXPersist* {
        // The object is made before its wrapper because only the element name tells the concrete
        // type; std::in_place then passes it on to the wrapped SAX class.
        std::unique_ptr<Measure::RPMeasurement> item = Measure::CreateMeasurementByTypeName(element);
        if (!item)
            return nullptr;
        return new SAXIDataItem<CorvanSAXMeasurement>(set, std::in_place, std::move(item));
    };
    slots.measurementFeatureReader = [](const std::wstring& element, CorvanCore::DataSet* set) -> ISAXPersist* {
        std::unique_ptr<Measure::IMeasurementFeature> feature = Measure::CreateFeatureByTypeName(element);
        if (!feature)
            return nullptr;
        return new SAXIDataItem<CorvanSAXMeasurementFeature>(set, std::in_place, std::move(feature));
    };
    ProjectDatabaseSlots& database = GetProjectDatabaseSlots();
    database.annotationWriter = [](MSAXWriter& writer, CorvanCore::ISAXWriteContext* context) {
        Measure::CorvanSAXAnnotationDependencies dependencies;
        return dependencies.WriteDependencies(writer, context);
    };
    database.annotationReader = [](CorvanCore::ISAXReadContext*) -> ISAXPersistHelper* {
        return new Measure::CorvanSAXAnnotationDependencies();
    };
}
