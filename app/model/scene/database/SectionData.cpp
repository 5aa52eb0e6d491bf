/*
 * Keeps the section planes of a data set, turns them and the slice preview's height into clip
 * plane equations, and reads and writes them as XML. The data is reached through the data set's
 * property and is made on first request, so asking for a clip plane can itself create it. The
 * slice preview is not stored here: two process-wide slots hold callbacks, one queried for the
 * preview's current state, the other fetched by callers to report a height span. Loading fills
 * sections by the order of their items, which saving preserves.
 */
#include "model/scene/database/SectionData.h"

#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/PropertyCollection.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace CorvanCore {

namespace {

const wchar_t* const SECTIONS = L"Sections";

SlicePreviewPlaneSlot& PreviewSlot()
{
    // Function-local, so the slot is constructed on first use, even when a setter runs during
    // static initialisation of another source file.
    static SlicePreviewPlaneSlot slot;
    return slot;
}

} // namespace

SectionData::SectionData()
{
    static const MMPoint3d<double> normals[5] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    static const wchar_t* const colours[5] = {L"section1", L"section2", L"section3", L"section4", L"section5"};
    static const wchar_t* const steps[COUNT] = {L"step0", L"step1", L"step2", L"step3", L"step4", L"step5"};
    // Stops at 5, not COUNT, because the normals and colours tables have no sixth entry; the steps
    // table has one, hence the separate loop.
    for (int i = 0; i < 5; ++i) {
        sections[i].NormalVector = normals[i];
        sections[i].Color = GetPreference<MColor>(L"Visualisation/Colors/Other", colours[i], sections[i].Color);
    }
    for (int i = 0; i < COUNT; ++i)
        sections[i].Step = GetPreference<int32_t>(L"View/Section", steps[i], 10000);
}

void SetSlicePreviewPlaneSlot(SlicePreviewPlaneSlot slot)
{
    PreviewSlot() = std::move(slot);
}

const SlicePreviewPlaneSlot& GetSlicePreviewPlaneSlot() { return PreviewSlot(); }

namespace {

SlicePreviewSpanSlot& SpanSlot()
{
    static SlicePreviewSpanSlot slot;
    return slot;
}

} // namespace

void SetSlicePreviewSpanSlot(SlicePreviewSpanSlot slot) { SpanSlot() = std::move(slot); }

// Calling an empty slot throws std::bad_function_call, so callers test it first. The reference is
// to the slot itself and shows later replacements.
const SlicePreviewSpanSlot& GetSlicePreviewSpanSlot() { return SpanSlot(); }

bool SlicePreviewHidesParts()
{
    if (!PreviewSlot())
        return false;
    // Asked once, so both flags come from the same answer.
    const SlicePreviewPlane preview = PreviewSlot()();
    return preview.shown && !preview.showParts;
}

bool GetClipPlane(int index, float plane[4])
{
    if (index < 0)
        return false;
    // Handled before the data set is looked up: the preview plane needs no active data set and
    // ignores Suppressed.
    if (index >= SectionData::COUNT) {
        if (!PreviewSlot())
            return false;
        const SlicePreviewPlane preview = PreviewSlot()();
        if (!preview.shown || !preview.planeOn)
            return false;
        // d follows the normal's sign, so that either way the plane lies at the height.
        const double c = preview.downward ? -1.0 : 1.0;
        // At height 2000 the result is (0, 0, 1, -2000), or (0, 0, -1, 2000) when downward; both
        // equations hold at z = 2000.
        plane[0] = plane[1] = 0.0f;
        plane[2] = float(c);
        plane[3] = float(-c * preview.height);
        return true;
    }
    Application* application = Application::Instance();
    Database* database = application ? application->GetDatabase() : nullptr;
    DataSet* active = database ? database->GetActiveDataSet() : nullptr;
    SectionData* data = active ? GetOrCreateSectionData(*active) : nullptr;
    if (!data)
        return false;
    const SectionParameters& section = data->sections[index];
    // An enabled section that does not hide its front is displayed without clipping, so it yields
    // no plane.
    if (!section.Enable || !section.HideFront || data->Suppressed)
        return false;
    const double s = section.FlipFront ? -1.0 : 1.0;
    plane[0] = float(s * section.NormalVector.x);
    plane[1] = float(s * section.NormalVector.y);
    plane[2] = float(s * section.NormalVector.z);
    // The sign multiplies d as well as the normal; otherwise a flip would move the plane to the
    // opposite side of the origin. Normal (1, 0, 0) at position 500 gives (1, 0, 0, -500), flipped
    // (-1, 0, 0, 500): x = 500 both times.
    plane[3] = float(-s * double(section.Position));
    return true;
}

SectionData* GetOrCreateSectionData(DataSet& set)
{
    IPropertyValue* value = set.GetProperty(SECTIONS);
    if (!value) {
        auto* data = new SectionData();
        set.SetProperty(SECTIONS, new PropertyNoClone<SectionData>(data));
        return data;
    }
    // A value of another type stays in place and is not overwritten, so callers must handle null.
    if (auto* complex = dynamic_cast<ComplexProperty<SectionData>*>(value))
        return complex->GetValue();
    return nullptr;
}

bool SAXSectionParameters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    SectionParameters* s = GetObject();
    if (!s)
        return false;
    if (tag == L"Enable")
        return reader.ReadValue(s->Enable);
    if (tag == L"FlipFront")
        return reader.ReadValue(s->FlipFront);
    if (tag == L"HideFront")
        return reader.ReadValue(s->HideFront);
    if (tag == L"Position")
        return SaxReadValue(reader, s->Position);
    if (tag == L"SliderMax")
        return SaxReadValue(reader, s->SliderMax);
    if (tag == L"SliderMin")
        return SaxReadValue(reader, s->SliderMin);
    if (tag == L"Step")
        return SaxReadValue(reader, s->Step);
    if (tag == L"Color")
        return SaxReadValue(reader, s->Color);
    if (tag == L"NormalVector")
        return SaxReadValue(reader, s->NormalVector);
    // Unknown tags are declined. A field whose tag is absent keeps the value it had before
    // reading, such as a step from the preferences.
    return false;
}

bool SAXSectionParameters::Write(MSAXWriter& writer) const
{
    const SectionParameters* s = GetObject();
    // Having no object counts as success when writing, but as a declined tag when reading.
    if (!s)
        return true;
    writer.WriteValue(L"Enable", s->Enable);
    writer.WriteValue(L"FlipFront", s->FlipFront);
    writer.WriteValue(L"HideFront", s->HideFront);
    SaxWriteValue(writer, L"Position", s->Position);
    SaxWriteValue(writer, L"SliderMax", s->SliderMax);
    SaxWriteValue(writer, L"SliderMin", s->SliderMin);
    SaxWriteValue(writer, L"Step", s->Step);
    SaxWriteValue(writer, L"Color", s->Color);
    SaxWriteValue(writer, L"NormalVector", s->NormalVector);
    return true;
}

bool SAXSectionData::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    SectionData* d = GetObject();
    if (!d)
        return false;
    if (tag == L"ActiveSection")
        return SaxReadValue(reader, d->ActiveSection);
    if (tag == L"SectionsOnly")
        return reader.ReadValue(d->SectionsOnly);
    if (tag == L"SolidSections")
        return reader.ReadValue(d->SolidSections);
    if (tag == L"SliceOnly")
        return reader.ReadValue(d->SliceOnly);
    // Accepted without pushing a handler, so the items inside arrive at this same handler.
    if (tag == L"List")
        return true;
    if (tag == L"Item" && reader.GetParentTag(1) == L"List") {
        if (m_itemsRead >= SectionData::COUNT)
            return false;
        // The counter picks the section: the third item fills sections[2]. It is never reset, so
        // each load needs a fresh handler.
        reader.PushTagHandlerHelper(new SAXSectionParameters(&d->sections[m_itemsRead++]));
        return true;
    }
    return false;
}

bool SAXSectionData::Write(MSAXWriter& writer) const
{
    const SectionData* d = GetObject();
    if (!d)
        return true;
    SaxWriteValue(writer, L"ActiveSection", d->ActiveSection);
    writer.WriteValue(L"SectionsOnly", d->SectionsOnly);
    writer.WriteValue(L"SolidSections", d->SolidSections);
    writer.WriteValue(L"SliceOnly", d->SliceOnly);
    MSAXTagWriter list(writer, L"List");
    for (const SectionParameters& s : d->sections) {
        // Scoped to one pass of the loop, so each item ends before the next begins.
        MSAXTagWriter item(writer, L"Item");
        // The const_cast only satisfies the constructor's pointer type; Write does not modify the
        // section.
        if (!SAXSectionParameters(const_cast<SectionParameters*>(&s)).Write(writer))
            return false;
    }
    return true;
}

} // namespace CorvanCore
