#include "measure/persist/MeasurementSax.h"

#include "measure/Measurements.h"
#include "measure/drawing/MeasurementBBox.h"
#include "measure/items/AnnotationTextItem.h"
#include "measure/items/MeasurementKinds.h"
#include "measure/items/NameTagItem.h"
#include "measure/parameters/ParameterSets.h"
#include "measure/persist/AnnotationSax.h"
#include "model/scene/ModelSax.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewProperties.h"
#include "model/scene/parts/Part.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace Measure {

namespace {

IMeasurementFeature* PersistFeatureOf(IMeasurementStub* stub)
{
    return dynamic_cast<IMeasurementFeature*>(stub);
}

// The shared measurement coordinate system as a reference element.
bool PersistWriteSharedSystem(MSAXWriter& writer, const wchar_t* tag)
{
    return writer.WriteReference(tag, CorvanCore::GetSharedCoordinateSystem());
}

} // namespace

// A text's own fixed point, read from inside its "FixedPoint". Its id is kept for the text
// alone: no other element of the file may name the point, which goes when its text goes.
class CorvanSAXMeasurement::FixedPointReader : public CorvanSAXMeasurementFeature {
public:
    FixedPointReader(IMeasurementFeature* point, unsigned int& id) : CorvanSAXMeasurementFeature(point), m_id(id) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        // Files of earlier builds held the point in a "Point3D" element of its own.
        return tag == L"Point3D" || CorvanSAXMeasurementFeature::HandleTag(tag, reader);
    }
    ISAXReference* GetReference() override { return nullptr; }
    void SetID(unsigned int id) override { m_id = id; }

private:
    unsigned int& m_id;
};

std::unique_ptr<RPMeasurement> CreateMeasurementByTypeName(const std::wstring& name)
{
    MeasurementKind kind{};
    if (!MeasurementKindOfTypeName(name, kind))
        return nullptr;
    if (kind == MeasurementKind::AnnotationText) {
        auto text = std::make_unique<RPAnnotationText>();
        text->CreateTextObject(nullptr);
        return text;
    }
    std::unique_ptr<RPMeasurement> item(MakeMeasurement(kind));
    if (!item->GetDrawing() && !IsScreenAnnotation(*item))
        return nullptr;
    return item;
}

std::unique_ptr<IMeasurementFeature> CreateFeatureByTypeName(const std::wstring& name)
{
    if (name == L"Point3D")
        return std::make_unique<RPMeasurementPoint>();
    if (name == L"Line3D")
        return std::make_unique<RPMeasurementLine>();
    if (name == L"Plane3D")
        return std::make_unique<RPMeasurementPlane>();
    if (name == L"Arc3D")
        return std::make_unique<RPMeasurementArc>();
    if (name == L"Cylinder")
        return std::make_unique<RPMeasurementCylinder>();
    if (name == L"Sphere")
        return std::make_unique<RPMeasurementSphere>();
    if (name == L"BBoxFeature")
        return std::make_unique<RPMeasurementBoundingBox>();
    return nullptr;
}

// ---- measurements

bool CorvanSAXMeasurement::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    RPMeasurement* item = GetObject();
    if (!item)
        return false;
    if (tag == L"Label") {
        std::wstring text;
        if (!reader.ReadValue(text))
            text.clear();
        if (MAnnotation* drawing = item->GetDrawing())
            drawing->SetLabelName(text);
        else if (item->IsAttachment())
            item->attachmentPath = item->label = text;
        else
            item->label = text;
        return true;
    }
    if (tag == L"CoordinateSystem" || tag == L"CoordinateSystemAnnotation")
        return true;
    auto* text = dynamic_cast<RPAnnotationText*>(item);
    if (text && text->GetText()) {
        // The text's own point and font. "FixedPoint" comes twice: the text object's
        // reference to the point (a number) and the point itself (a container of the point's
        // id, coordinate system and place).
        if (tag == L"FixedPoint") {
            std::wstring content;
            reader.ReadValue(content);
            if (content.find_first_not_of(L" \t\r\n") == std::wstring::npos) {
                // Only the first point is taken; its reader lives until the file is read.
                if (text->GetFixedPointItem())
                    return false;
                reader.PushTagHandlerHelper(new FixedPointReader(&text->NewFixedPointForReading(), m_ownPointId));
                return true;
            }
            // The reference binds to the text's own point once the file is read, and to
            // nothing else.
            unsigned int id = 0;
            m_fixedPointReference = reader.ReadValue(id) ? id : 0;
            return true;
        }
        if (tag == L"Font") {
            reader.PushTagHandler(&text->NewFontForReading());
            return true;
        }
    }
    if (!item->GetDrawing())
        return IsScreenAnnotation(*item) && ReadScreenAnnotationElement(*item, tag, reader);
    if (item->GetDrawing()->HandleTag(tag, reader))
        return true;
    // A text keeps no tolerance designation.
    return !text && item->ReadElement(tag, reader);
}

void CorvanSAXMeasurement::InitAfterLoading()
{
    RPMeasurement* item = GetObject();
    MAnnotation* drawing = item ? item->GetDrawing() : nullptr;
    if (!drawing)
        return;
    // The item shows the names its drawing object was read with.
    item->name = drawing->GetLabelName();
    item->labelFormat = drawing->GetLabelTemplate();
    if (auto* text = dynamic_cast<RPAnnotationText*>(item)) {
        text->SetText(drawing->GetLabelTemplate());
        const bool own = m_fixedPointReference != 0 && m_fixedPointReference == m_ownPointId;
        if (MAnnotationText* object = text->GetText())
            object->SetFixedPoint(own ? dynamic_cast<IMeasurementPoint*>(text->GetFixedPointItem()) : nullptr);
    }
    std::vector<IMeasurementStub*> stubs;
    drawing->CollectStubs(stubs);
    item->features = {};
    // The stubs come first then second, a three-point angle's corner last; a missing first
    // leaves its slot empty.
    item->features[0] = PersistFeatureOf(drawing->GetStubFrom());
    if (const auto* box = dynamic_cast<const MMeasurementBBox*>(drawing)) {
        for (int32_t axis = 1; axis <= 3; ++axis)
            item->boxRealLife[size_t(axis - 1)] = box->GetAxisRealLife(axis);
        // Whichever is set up last, the feature's binding or this item, takes the extents
        // from the part.
        if (auto* feature = dynamic_cast<RPMeasurementBoundingBox*>(item->features[0]); feature && feature->RefreshBox())
            RefreshBoundingBoxExtents(*item);
    }
    item->features[1] = PersistFeatureOf(drawing->GetStubTo());
    size_t slot = 2;
    for (IMeasurementStub* stub : stubs)
        if (stub != drawing->GetStubFrom() && stub != drawing->GetStubTo() && slot < item->features.size())
            item->features[slot++] = PersistFeatureOf(stub);
}

bool CorvanSAXMeasurement::Write(MSAXWriter& writer) const
{
    const RPMeasurement* item = GetObject();
    const MAnnotation* drawing = item ? item->GetDrawing() : nullptr;
    if (!item || (!drawing && !IsScreenAnnotation(*item)))
        return false;
    bool ok = writer.RegisterReference(item);
    ok = PersistWriteSharedSystem(writer, L"CoordinateSystem") && ok;
    ok = writer.WriteStartTag(L"Label") && ok;
    // An attachment's label is its file.
    ok = writer.WriteValue(drawing              ? drawing->GetLabelName()
                           : item->IsAttachment() ? item->attachmentPath
                                                  : item->label) &&
         ok;
    ok = writer.WriteEndTag(L"Label") && ok;
    ok = PersistWriteSharedSystem(writer, L"CoordinateSystemAnnotation") && ok;
    if (!drawing)
        return WriteScreenAnnotationElements(*item, writer) && ok;
    // A box keeps the real-life values the user typed on the item, axis by axis.
    if (auto* box = dynamic_cast<MMeasurementBBox*>(item->GetDrawing()))
        for (int32_t axis = 1; axis <= 3; ++axis)
            box->SetAxisRealLife(axis, item->boxRealLife[size_t(axis - 1)]);
    ok = drawing->Write(writer) && ok;
    if (const auto* text = dynamic_cast<const RPAnnotationText*>(item))
        return WriteTextElements(*text, writer) && ok;
    return item->WriteElements(writer) && ok;
}

bool CorvanSAXMeasurement::WriteTextElements(const RPAnnotationText& text, MSAXWriter& writer)
{
    bool ok = true;
    if (IMeasurementFeature* fixed = text.GetFixedPointItem()) {
        ok = writer.WriteStartTag(L"FixedPoint") && ok;
        ok = CorvanSAXMeasurementFeature(fixed).Write(writer) && ok;
        ok = writer.WriteEndTag(L"FixedPoint") && ok;
    }
    const MAnnotationText* object = text.GetText();
    const MFontMillimeters& font = object ? object->LabelFont() : RPParametersAnnotations::Shared().GetDefaultFont();
    return font.WriteFont(L"Font", writer) && ok;
}

// ---- features

bool CorvanSAXMeasurementFeature::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    IMeasurementFeature* feature = GetObject();
    return feature && feature->ReadElement(tag, reader);
}

bool CorvanSAXMeasurementFeature::Write(MSAXWriter& writer) const
{
    const IMeasurementFeature* feature = GetObject();
    if (!feature)
        return false;
    bool ok = writer.RegisterReference(feature);
    ok = PersistWriteSharedSystem(writer, L"CoordinateSystem") && ok;
    return feature->WriteElements(writer) && ok;
}

// ---- dependencies

std::vector<IMeasurementFeature*> CollectDatabaseFeatures(CorvanCore::Database& database)
{
    std::vector<IMeasurementFeature*> out;
    for (IMeasurementFeature* feature : CorvanCore::DatabaseQuery<IMeasurementFeature>(&database))
        out.push_back(feature);
    return out;
}

bool CorvanSAXAnnotationDependencies::WriteDependencies(MSAXWriter& writer, CorvanCore::ISAXWriteContext* context)
{
    CorvanCore::Database* database = context ? context->GetDatabase() : nullptr;
    if (!database)
        return true;
    for (IMeasurementFeature* feature : CollectDatabaseFeatures(*database)) {
        if (!context->IsDataSetIncluded(feature->GetDataSet()) ||
            !context->IsItemIncluded(feature) || IsNameTagAnchor(*feature))
            continue;
        bool ok = writer.WriteStartTag(L"Feature");
        unsigned int id = 0;
        writer.GetReferenceID(feature, id);
        ok = writer.WriteValue(L"FeatureID", id) && ok;
        if (feature->pickedItem) {
            // What a feature lies on is named by its reference; a pickable thing that no
            // reference can name would load unbound, so the save fails instead.
            const auto* target = dynamic_cast<const ISAXReference*>(feature->pickedItem.get());
            ok = target && writer.WriteReference(L"VirtualCopyID", target) && ok;
        }
        ok = writer.WriteEndTag(L"Feature") && ok;
        if (!ok)
            return false;
    }
    return true;
}

bool CorvanSAXAnnotationDependencies::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Feature")
        return true;
    if (tag == L"FeatureID") {
        Entry entry;
        reader.ReadValue(entry.featureId);
        m_entries.push_back(entry);
        reader.AddToReferenceResolver(this);
        return true;
    }
    if (tag == L"VirtualCopyID") {
        if (m_entries.empty())
            return true;
        reader.ReadValue(m_entries.back().pickedId);
        reader.AddToReferenceResolver(this);
        return true;
    }
    return false;
}

void CorvanSAXAnnotationDependencies::ResolveReferences(MSAXReader& reader)
{
    const HvnSAX::ReaderReferenceTable& table = reader.GetReferenceTable();
    auto find = [&table](unsigned int id) -> ISAXReference* {
        if (id == 0)
            return nullptr;
        const auto found = table.objects.find(id);
        return found == table.objects.end() ? nullptr : found->second;
    };
    for (Entry& entry : m_entries) {
        entry.feature = dynamic_cast<IMeasurementFeature*>(find(entry.featureId));
        entry.picked = dynamic_cast<CorvanCore::IPickable*>(find(entry.pickedId));
    }
}

void CorvanSAXAnnotationDependencies::InitAfterLoading()
{
    for (const Entry& entry : m_entries) {
        if (!entry.feature || !entry.picked)
            continue;
        entry.feature->pickedItem = entry.picked;
        auto* box = dynamic_cast<RPMeasurementBoundingBox*>(entry.feature);
        if (!box)
            continue;
        if (auto* part = dynamic_cast<CorvanCore::Part*>(entry.picked))
            CorvanCore::SetBoolProperty(*part, L"part_dimensions_suppression", true);
        // The box is not in the file: it is taken from its part.
        box->RefreshBox();
    }
}

} // namespace Measure
