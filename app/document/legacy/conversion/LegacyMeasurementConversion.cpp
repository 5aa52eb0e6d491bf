/*
 * Rebuilds legacy measurements in a data set of the current program. ConvertLegacyMeasurements
 * walks the legacy database, converts up to four features of each measurement, links the first
 * three to the parts that replaced theirs and puts them into the data set.
 * ConvertLegacyMeasurement then builds the measurement on the features that suit its kind, and the
 * manager adds it. Part and copy pointers are resolved through two maps, which must be filled
 * before the call.
 */
#include "document/legacy/conversion/LegacyMeasurementConversion.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/legacy/model/LegacyFeatures.h"
#include "document/legacy/model/LegacyMeasurements.h"
#include "measure/Measurements.h"
#include "measure/items/AnnotationTextItem.h"
#include "measure/items/MeasurementKinds.h"
#include "measure/parameters/ParameterSets.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace Old {

namespace {

using Measure::FeatureKind;
using Measure::MeasurementKind;

// Strings the given runs of numbers together into one flat list. The order of the pairs at the
// call is the order in which MakeFeature gets the values, so it must not be changed on one side
// alone.
std::vector<double> Join(std::initializer_list<std::pair<const double*, size_t>> parts)
{
    std::vector<double> out;
    for (const auto& [values, count] : parts)
        out.insert(out.end(), values, values + count);
    return out;
}

// The kinds a legacy measurement converts to, by the type name both carry; a legacy
// bounding box has no conversion.
bool KindOf(const RPMeasurement& legacy, MeasurementKind& kind)
{
    // A missing type name counts as no kind. The caller may use the kind only when this returns
    // true, since a bounding box can have written to it as well.
    const wchar_t* name = legacy.GetTypeName();
    return name && Measure::MeasurementKindOfTypeName(name, kind) && kind != MeasurementKind::BoundingBox;
}

bool Present(const RPMeasurement& legacy, uint32_t sceneId)
{
    // The scene's own entry decides, even when it says false; the default scene is asked only if
    // there is none. A measurement with neither entry counts as absent.
    bool present = false;
    if (!legacy.presence.GetValue(sceneId, present))
        legacy.presence.GetValue(MScene::kDefaultSceneId, present);
    return present;
}

// A text of today's kind, with its text object, so that it is drawn, dragged and edited as
// one made in this program: its text, alignment, colour and own font carry over.
Measure::RPMeasurement* ConvertText(const RPMeasurement& legacy, Measure::IMeasurementFeature* point)
{
    auto* made = new Measure::RPAnnotationText();
    // The text object is made before the old annotation is looked at, so even a text without one
    // comes back with an object that can be drawn.
    Measure::MAnnotationText& text = made->CreateTextObject(point);
    const MAnnotation* old = legacy.annotation.get();
    if (!old)
        return made;
    made->SetText(old->text);
    // The stored alignment is a plain number from the file; only 0 up to Right is cast to the
    // enumeration, and anything else keeps the new text's own alignment.
    if (const auto* oldText = dynamic_cast<const MAnnotationText*>(old);
        oldText && oldText->textAlignment >= 0 && oldText->textAlignment <= int32_t(Measure::TextAlignment::Right))
        text.alignment = Measure::TextAlignment(oldText->textAlignment);
    if (old->parameters)
        text.textColor = uint32_t(ColorToColorref(old->parameters->textColour));
    // The font belongs to the legacy item, not to its annotation, hence the second cast, on the
    // measurement itself.
    if (const auto* oldItem = dynamic_cast<const RPAnnotationText*>(&legacy); oldItem && oldItem->font)
        made->SetOwnFont(*oldItem->font);
    return made;
}

} // namespace

Measure::IMeasurementFeature* ConvertLegacyFeature(const IMeasurementFeature& legacy)
{
    if (auto* f = dynamic_cast<const RPMeasurementArc*>(&legacy))
        return Measure::MakeFeature(
            FeatureKind::Arc, Join({{f->center, 3}, {f->normal, 3}, {&f->radius, 1}, {f->begin, 3}, {f->end, 3}}));
    if (auto* f = dynamic_cast<const RPMeasurementLine*>(&legacy))
        return Measure::MakeFeature(FeatureKind::Line, Join({{f->point1, 3}, {f->point2, 3}}));
    if (auto* f = dynamic_cast<const RPMeasurementPoint*>(&legacy))
        return Measure::MakeFeature(FeatureKind::Point, Join({{f->point, 3}}));
    if (auto* f = dynamic_cast<const RPMeasurementCylinder*>(&legacy))
        return Measure::MakeFeature(FeatureKind::Cylinder,
                                                 Join({{f->point1, 3}, {f->point2, 3}, {&f->radius, 1}}));
    if (auto* f = dynamic_cast<const RPMeasurementSphere*>(&legacy))
        return Measure::MakeFeature(FeatureKind::Sphere, Join({{f->center, 3}, {&f->radius, 1}}));
    if (auto* f = dynamic_cast<const RPMeasurementPlane*>(&legacy))
        return Measure::MakeFeature(FeatureKind::Plane, Join({{f->center, 3}, {f->normal, 3}}));
    return nullptr;
}

Measure::RPMeasurement* ConvertLegacyMeasurement(const RPMeasurement& legacy,
                                                 Measure::IMeasurementFeature* const features[4])
{
    MeasurementKind kind{};
    if (!KindOf(legacy, kind))
        return nullptr;
    // For each slot of the kind, the list of feature kinds it accepts.
    const auto slots = Measure::FeatureKindsOf(kind);
    // Holds the features that fit their slots; the rest stay null. A refused feature is not
    // deleted here and remains with whoever holds it, which for the first three is the data set
    // they have already joined.
    Measure::IMeasurementFeature* taken[4] = {};
    for (size_t i = 0; i < slots.size() && i < 4; ++i)
        if (features[i] && std::find(slots[i].begin(), slots[i].end(), features[i]->GetKind()) != slots[i].end())
            taken[i] = features[i];
    // Distances and angles measure through their drawing object; the other kinds keep their
    // values.
    Measure::RPMeasurement* made = kind == MeasurementKind::AnnotationText
                                       ? ConvertText(legacy, taken[0])
                                       : Measure::MakeMeasurement(kind, taken[0], taken[1], taken[2]);
    // The makers above were given three features at most; this records all four slots, including
    // the empty ones.
    for (size_t i = 0; i < 4; ++i)
        made->features[i] = taken[i];
    if (const auto* drawing = dynamic_cast<const RPAnnotationDrawing*>(&legacy)) {
        for (const POINT& p : drawing->Drawing().points)
            made->screenPoints.push_back({int32_t(p.x), int32_t(p.y)});
        // The brush carries over with each channel at whole 255ths, as the screen showed it.
        const MColor& c = drawing->Drawing().colour;
        // Puts one channel in the first place of a colour, packs it to a byte and divides again,
        // so a byte of 51 comes back as 51/255 = 0.2.
        auto whole = [](float channel) { return float(ColorToColorref(MColor(channel, 0, 0, 0)) & 0xFFu) / 255.0f; };
        made->brushSize = drawing->Drawing().penWidth;
        made->brushColor = {whole(c.red), whole(c.green), whole(c.blue)};
    }
    // An attachment has a single screen point and takes its label from the annotation, which must
    // exist; ConvertLegacyMeasurements passes over measurements without one.
    if (const auto* attachment = dynamic_cast<const RPAnnotationAttachment*>(&legacy)) {
        made->screenPoints.push_back({int32_t(attachment->Attachment().x), int32_t(attachment->Attachment().y)});
        made->label = attachment->annotation->text;
    }
    if (legacy.annotation) {
        made->labelFormat = legacy.annotation->labelFormat;
        // Fills only an empty label, so one set earlier stays.
        if (made->label.empty())
            made->label = legacy.annotation->text;
    }
    return made;
}

void ConvertLegacyMeasurements(Measure::MeasurementsManager& manager, CorvanCore::DataSet& target,
                               const RPMeasureDatabase& legacy, uint32_t sceneId,
                               const std::map<const STL_DATA*, CorvanCore::Part*>& partOf,
                               const std::map<const MStlVirtualCopy*, CorvanCore::Part*>& itemOf)
{
    CorvanCore::Database* database = manager.GetDatabase();
    if (!database)
        return;
    for (const auto& measurement : legacy.GetMeasurements()) {
        if (!measurement->annotation)
            continue;
        // A copy, because the list is padded and changed below while the legacy annotation stays
        // as it was.
        std::vector<IMeasurementFeature*> entries = measurement->annotation->features;
        // Must be tested before the resize, after which every list has four entries.
        if (dynamic_cast<const RPMeasureAngle3Points*>(measurement.get()) && entries.size() != 3)
            continue;
        // Two entries become two features and two nulls; entries past the fourth are cut off.
        entries.resize(4, nullptr);
        // The fourth place belongs to a text's anchor and replaces whatever the list had there.
        if (measurement->IsText())
            if (auto* text = dynamic_cast<const MAnnotationText*>(measurement->annotation.get()))
                entries[3] = text->anchor;
        // Decided before any feature is converted, so nothing has been allocated yet when a
        // measurement is passed over.
        if (!Present(*measurement, sceneId) || !measurement->IsConvertible())
            continue;
        Measure::IMeasurementFeature* features[4] = {};
        for (int i = 0; i < 4; ++i)
            features[i] = entries[i] ? ConvertLegacyFeature(*entries[i]) : nullptr;
        // The fourth feature is left out on purpose: it gets no part and does not enter the data
        // set.
        for (int i = 0; i < 3; ++i) {
            if (!features[i])
                continue;
            const IMeasurementFeature& old = *entries[i];
            CorvanCore::Part* part = nullptr;
            // A feature taken on a virtual copy is looked up among the copies only, never by its
            // part. If the map has no entry, the feature is still added, with no picked item.
            if (old.copy) {
                const auto found = itemOf.find(old.copy);
                part = found != itemOf.end() ? found->second : nullptr;
            } else {
                const auto found = partOf.find(old.part);
                part = found != partOf.end() ? found->second : nullptr;
            }
            features[i]->pickedItem = part;
            database->MoveItemToDataSet(&target, features[i], true);
        }
        // Holds the fourth feature from here on, so it is deleted if no measurement comes of it.
        std::unique_ptr<Measure::IMeasurementFeature> anchor(features[3]);
        Measure::RPMeasurement* made = ConvertLegacyMeasurement(*measurement, features);
        if (!made)
            continue;
        // The fourth feature only anchors a text; it lies in no data set, so the text keeps it.
        made->ownedAnchor = std::move(anchor);
        manager.Add(made, target);
    }
}

} // namespace Old
