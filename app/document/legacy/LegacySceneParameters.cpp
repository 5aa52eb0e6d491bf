/*
 * Reads the per-scene display settings of an older project through a tree of tag handlers and
 * hands the section settings on to the current model. The root handler pushes a child handler for
 * each settings element, and the children push the scene properties that take the values. Section
 * values go into one process-wide object, which CopySectionSettings reads for a given scene id,
 * while grid values stay in their handler. Resetting the root also resets that shared object, so
 * its values have to be copied out before the next reset.
 */
#include "document/legacy/model/LegacySceneParameters.h"

#include "document/legacy/model/LegacyModel.h"
#include "model/exchange/MSaxReferences.h"
#include "model/scene/database/SectionData.h"
#include "xmlpersist/MSAXReader.h"

namespace Old {

namespace {

template <class T>
T ValueFor(const MSceneProperty<T>& property, uint32_t sceneId)
{
    T value{};
    if (!property.GetValue(sceneId, value))
        property.GetValue(MScene::kDefaultSceneId, value);
    return value;
}

} // namespace

void LegacySectionProperties::Reset()
{
    EnableSections.ResetToDefault();
    SectionsOnly.ResetToDefault();
    SolidSections.ResetToDefault();
    ActiveSection.ResetToDefault();
    // Covers every record, including those the next file may not mention; otherwise values stored
    // under a scene id of one project would show up under the same id in another.
    for (LegacySectionRecord& r : records) {
        r.Enable.ResetToDefault();
        r.HideFront.ResetToDefault();
        r.FlipFront.ResetToDefault();
        r.Position.ResetToDefault();
        r.Step.ResetToDefault();
        r.SliderMin.ResetToDefault();
        r.SliderMax.ResetToDefault();
        r.NormalVector.ResetToDefault();
        r.Color.ResetToDefault();
    }
}

LegacySectionProperties& GetLegacySectionProperties()
{
    static LegacySectionProperties properties;
    return properties;
}

void CopySectionSettings(uint32_t sceneId, CorvanCore::SectionData& target)
{
    const LegacySectionProperties& p = GetLegacySectionProperties();
    target.SectionsOnly = ValueFor(p.SectionsOnly, sceneId);
    target.SolidSections = ValueFor(p.SolidSections, sceneId);
    target.ActiveSection = ValueFor(p.ActiveSection, sceneId);
    // Bounded by both array sizes, so if the counts ever differ, surplus target sections stay
    // untouched and neither array is overrun.
    for (int i = 0; i < LegacySectionProperties::kRecords && i < CorvanCore::SectionData::COUNT; ++i) {
        const LegacySectionRecord& r = p.records[i];
        CorvanCore::SectionParameters& s = target.sections[i];
        s.Enable = ValueFor(r.Enable, sceneId);
        s.HideFront = ValueFor(r.HideFront, sceneId);
        s.FlipFront = ValueFor(r.FlipFront, sceneId);
        s.Position = ValueFor(r.Position, sceneId);
        s.Step = ValueFor(r.Step, sceneId);
        s.SliderMin = ValueFor(r.SliderMin, sceneId);
        s.SliderMax = ValueFor(r.SliderMax, sceneId);
        s.NormalVector = ValueFor(r.NormalVector, sceneId);
        // Red comes from bits 0 to 7, green from 8 to 15, blue from 16 to 23, each scaled to 0..1:
        // 0x000080FF gives red 1.0, green 128/255 (about 0.5) and blue 0. The top byte is ignored
        // and the target keeps the alpha it had.
        const uint32_t colour = ValueFor(r.Color, sceneId);
        s.Color = MColor(float(colour & 0xFFu) / 255.0f, float((colour >> 8) & 0xFFu) / 255.0f,
                         float((colour >> 16) & 0xFFu) / 255.0f, s.Color.alpha);
    }
}

// ---- sections ------------------------------------------------------------------------------

bool CorvanSAXSceneParameterSectionParameters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"SectionParameters")
        return true;
    if (tag == L"SectionParameter") {
        // No number is read from the element, so its position decides: index starts at -1, the
        // first SectionParameter makes it 0 and the sixth 5. A seventh makes it 6, which the range
        // check below turns away, as it does properties that come before the first
        // SectionParameter.
        ++index;
        return true;
    }
    if (index < 0 || index >= LegacySectionProperties::kRecords)
        return false;
    LegacySectionRecord& r = GetLegacySectionProperties().records[index];
    struct Entry {
        const wchar_t* tag;
        ISAXPersist* property;
    };
    // Built on each call because the pointers lead into the record chosen by index; a static table
    // would stay tied to the first record used.
    const Entry entries[] = {
        {L"Enable", &r.Enable},       {L"HideFront", &r.HideFront}, {L"FlipFront", &r.FlipFront},
        {L"Position", &r.Position},   {L"Step", &r.Step},           {L"SliderMin", &r.SliderMin},
        {L"SliderMax", &r.SliderMax}, {L"NormalVector", &r.NormalVector}, {L"Color", &r.Color},
    };
    for (const Entry& e : entries)
        if (tag == e.tag) {
            reader.PushTagHandler(e.property);
            return true;
        }
    return false;
}

void CorvanSAXSceneParameterSections::SetDefaults()
{
    GetLegacySectionProperties().Reset();
}

bool CorvanSAXSceneParameterSections::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    LegacySectionProperties& p = GetLegacySectionProperties();
    if (tag == L"SceneSections")
        return true;
    ISAXPersist* property = nullptr;
    if (tag == L"ActiveSection")
        property = &p.ActiveSection;
    else if (tag == L"EnableSections")
        property = &p.EnableSections;
    else if (tag == L"SolidSections")
        property = &p.SolidSections;
    else if (tag == L"SectionsOnly")
        property = &p.SectionsOnly;
    else if (tag == L"SectionParameters") {
        // Puts index back to -1, so a second SectionParameters element fills the records from 0
        // again instead of counting on from the last one.
        sectionParameters.SetDefaults();
        property = &sectionParameters;
    }
    if (!property)
        return false;
    reader.PushTagHandler(property);
    return true;
}

// ---- grid ----------------------------------------------------------------------------------

void CorvanSAXSceneParameterGrid::SetDefaults()
{
    // The common base lets bool and int32_t properties share one list. A property added to the
    // grid has to be added here too, or it keeps values from the previous read.
    for (MScenePropertyBase* p : std::initializer_list<MScenePropertyBase*>{
             &gridVisible, &axis, &autoExtend, &gridSize, &further, &autoExtendFactor, &thickLines, &heightZ})
        p->ResetToDefault();
}

bool CorvanSAXSceneParameterGrid::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"SceneGrid")
        return true;
    struct Entry {
        const wchar_t* tag;
        ISAXPersist* property;
    };
    const Entry entries[] = {
        {L"GridVisible", &gridVisible}, {L"Axis", &axis},
        {L"AutoExtend", &autoExtend},   {L"GridSize", &gridSize},
        {L"AutoExtendFactor", &autoExtendFactor}, {L"ThickLines", &thickLines},
        {L"HeightZ", &heightZ},
    };
    for (const Entry& e : entries)
        if (tag == e.tag) {
            reader.PushTagHandler(e.property);
            return true;
        }
    return false;
}

// ---- stored views ------------------------------------------------------------------------

bool CorvanSAXSceneParameterViewPoint::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"ViewPoints" || tag == L"ViewPoint")
        return true;
    if (tag == L"SceneID") {
        // The id is held until the Data element arrives, so SceneID has to come first: 3 followed
        // by Data files the record under 3, while Data without an id goes under 0.
        ReadReferenceID(pendingScene, this, reader);
        return true;
    }
    if (tag == L"Data") {
        ViewData data{};
        if (!ReadViewData(reader, data))
            return false;
        views[pendingScene] = ViewRecordFromData(data);
        reader.AddToReferenceResolver(this);
        pendingScene = 0;
        return true;
    }
    return false;
}

void CorvanSAXSceneParameterViewPoint::ResolveReferences(MSAXReader& reader)
{
    for (const auto& [number, record] : views)
        if (auto* scene = ResolveReferenceAs<MSceneCorvan>(reader, number)) {
            scene->viewRecord = record;
            scene->hasViewRecord = true;
        }
    // Emptied so that a further call has nothing left to apply and no record carries over into a
    // later read.
    views.clear();
}

bool CorvanSAXSceneParameterIgnored::HandleTag(const std::wstring& tag, MSAXReader&)
{
    return tag == L"SceneHoldrex" || tag == L"SceneSupport";
}

// ---- the element ---------------------------------------------------------------------------

void CorvanSAXSceneParameters::SetDefaults()
{
    sections.SetDefaults();
    grid.SetDefaults();
    viewPoints.SetDefaults();
    scene = nullptr;
    m_sceneRead = false;
}

bool CorvanSAXSceneParameters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"SceneParameters")
        return true;
    if (tag == L"SceneSections") {
        reader.PushTagHandler(&sections);
        return true;
    }
    if (tag == L"SceneGrid") {
        reader.PushTagHandler(&grid);
        return true;
    }
    if (tag == L"SceneHoldrex") {
        reader.PushTagHandler(&holdrexParams);
        return true;
    }
    if (tag == L"SceneSupport") {
        reader.PushTagHandler(&supportParams);
        return true;
    }
    if (tag == L"ViewPoints") {
        reader.PushTagHandler(&viewPoints);
        return true;
    }
    if (tag == L"SceneID") {
        // The flag is set only after a successful read, so ResolveReferences does not take a
        // leftover number for a real reference.
        if (!ReadReferenceID(m_sceneNumber, this, reader))
            return false;
        m_sceneRead = true;
        return true;
    }
    return false;
}

void CorvanSAXSceneParameters::ResolveReferences(MSAXReader& reader)
{
    scene = m_sceneRead ? ResolveReferenceAs<MSceneCorvan>(reader, m_sceneNumber) : nullptr;
    // MergeScenesNamedLikeFirstTwo takes namesakes of the first two scenes off the list, so a
    // loaded scene 4 labelled like scene 1 gives way to scene 1 here. Without a scene 1, a
    // resolved scene is kept and an unresolved one stays null.
    MSceneCorvan* parts = GetLegacySceneManager().FindLegacySceneById(1);
    if (!scene || (parts && scene->Label == parts->Label))
        scene = parts;
}

} // namespace Old
