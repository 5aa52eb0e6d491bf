/*
 * Takes settings, part parameters, a content summary and scene links out of older project XML
 * through tag handlers driven by MSAXReader. A HandleTag either stores a value or pushes a child
 * handler for the element, and its bool result says whether it took the tag. References to meshes
 * and scenes are kept as numbers during the parse, become pointers in ResolveReferences, and are
 * used by InitAfterLoading after that. The information scan stands apart: it gathers entries and
 * counts, then ends the parse by an exception once the objects are over. Sketch and drawing
 * readers append to one scene list supplied by their creator.
 */
#include "document/legacy/readers/LegacyFileReaders.h"

#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/readers/LegacySax.h"
#include "document/legacy/model/LegacyScenes.h"
#include "model/exchange/MSaxReferences.h"
#include "model/scene/core/IPreferences.h"
#include "ui/preferences/CPreferencesRP.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXError.h"

namespace Old {

namespace {

// The element's number into `target`; false for no target or no number (nothing stored).
bool ReadOptionalInt(MSAXReader& reader, std::optional<int32_t>* target)
{
    int32_t value = 0;
    if (!target || !ReadInt(reader, value))
        return false;
    *target = value;
    return true;
}

} // namespace

// ---- Kyvern settings -----------------------------------------------------------------------

bool CorvanSAXKyvernParams::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Kyvern")
        return true;
    // A tag that matches neither name selects nullptr, so the same call that stores a known value
    // also refuses an unknown tag without reading it.
    return ReadOptionalInt(reader, tag == L"BuildStyle"      ? &buildStyle
                                   : tag == L"ModelMaterial" ? &modelMaterial
                                                             : nullptr);
}

void CorvanSAXKyvernParams::Apply()
{
    // A missing instance and an instance of another class both give null here, and then nothing is
    // applied.
    auto* root = dynamic_cast<CPreferencesRP*>(CorvanCore::IPreferences::GetInstance());
    if (!root)
        return;
    const std::pair<const wchar_t*, const std::optional<int32_t>*> values[] = {
        {kKyvernBuildStyle, &buildStyle}, {kKyvernModelMaterial, &modelMaterial}};
    for (const auto& [name, value] : values) {
        // A setting that was absent from the file is still an empty optional, so the current
        // preference stays as it is.
        if (!*value)
            continue;
        root->EnsureElement(kKyvernChapter, name, int32_t(0));
        root->SetValue(kKyvernChapter, name, CorvanCore::PreferenceValue(**value));
    }
}

bool CorvanSAXExtendedParameter::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Part")
        return true;
    if (tag == L"PartID") {
        // Just the number is kept here, because the mesh is looked up later in ResolveReferences.
        // m_meshRead stops that lookup when the reference could not be read.
        m_meshRead = ReadReferenceID(m_meshNumber, this, reader);
        return m_meshRead;
    }
    return ReadOptionalInt(reader, tag == L"KyvernSurfaceQuality" ? &surfaceQuality
                                   : tag == L"KyvernSupportStyle" ? &supportStyle
                                                                  : nullptr);
}

void CorvanSAXExtendedParameter::ResolveReferences(MSAXReader& reader)
{
    if (!m_meshRead)
        return;
    MStlBase* found = nullptr;
    mesh = ResolveMeshReference(reader, m_meshNumber, found) ? found : nullptr;
}

void CorvanSAXExtendedParameter::InitAfterLoading()
{
    // Depends on ResolveReferences having set mesh. Without a mesh, or without part data for it,
    // the parameters are dropped silently; a value missing from the file leaves the part's own
    // value in place.
    partData = mesh ? STL_DATA::FindByMesh(mesh) : nullptr;
    if (!partData)
        return;
    if (surfaceQuality)
        partData->surfaceQuality = *surfaceQuality;
    if (supportStyle)
        partData->supportStyle = *supportStyle;
}

bool CorvanSAXExtendedParameters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Parts")
        return true;
    if (tag != L"Part")
        return false;
    // Each parameter is a separate heap object, so the pointer handed to the reader stays valid
    // when the vector grows for the next Part.
    parameters.push_back(std::make_unique<CorvanSAXExtendedParameter>());
    reader.PushTagHandler(parameters.back().get());
    return true;
}

void CorvanSAXExtendedParameters::InitAfterLoading()
{
    for (auto& parameter : parameters)
        parameter->InitAfterLoading();
}

// ---- the information scan ------------------------------------------------------------------

void CSAXInfoCorvanFile::Reset()
{
    entries.clear();
    hasFixtures = false;
    expectId = false;
    // Both counters start at -1 because they are raised before use, which gives the first part and
    // the first support the index 0.
    partCounter = -1;
    supportCounter = -1;
    sceneCount = 0;
    platformCount = 0;
}

// True means the parse was cut short, by the stop that HandleEndTag throws or by another
// exception; false means it ran to the end of the file. What was gathered before the cut stays in
// the members.
bool CSAXInfoCorvanFile::Scan(const std::wstring& path)
{
    Reset();
    try {
        MSAXReader reader;
        reader.Parse(path.c_str(), this);
    } catch (const MSAXError::MStopParsing&) {
        stoppedEarly = true;
        return true;
    } catch (...) {
        return true;
    }
    return false;
}

bool CSAXInfoCorvanFile::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (reader.GetNumParentTags() == 0)
        return true; // the root element
    if (tag == L"CompatibilityInfo") {
        reader.PushTagHandler(&compatibility);
        return true;
    }
    if (tag == L"ProjectInfo" || tag == L"Database" || tag == L"Objects" || tag == L"Object" || tag == L"Scenes")
        return true;
    if (tag == L"Scene") {
        if (reader.GetParentTag(1) == L"Scenes")
            ++sceneCount;
        return false;
    }
    if (tag == L"Platform") {
        if (reader.GetParentTag(1) == L"Object")
            ++platformCount;
        return false;
    }
    if (tag == L"Stl" || tag == L"EjectorPinStl") {
        // Stl and EjectorPinStl share this counter, so partIndex follows file order across both
        // kinds.
        ++partCounter;
        Entry entry;
        entry.partIndex = partCounter;
        entries.push_back(entry);
        // Arms SetID for this entry: the next id reported goes to it and clears the flag, so ids
        // that follow cannot replace it.
        expectId = true;
        return true;
    }
    if (tag == L"Label") {
        if (entries.empty())
            return false;
        reader.ReadValue(entries.back().label);
        return true;
    }
    if (tag == L"Holdrex") {
        hasFixtures = true;
        return true;
    }
    if (tag == L"Support")
        return true;
    if (tag == L"SupportedStl") {
        // Raised before the id is read, so an unreadable reference still uses up an index and
        // later supports keep their place in file order.
        ++supportCounter;
        uint32_t id = 0;
        if (!ReadReferenceID(id, this, reader))
            return false;
        // Entries gathered so far are the only ones that can match, so a part has to precede its
        // support in the file. If several supports name one part, the last index remains.
        for (Entry& entry : entries)
            if (entry.id && *entry.id == id) {
                entry.supportIndex = supportCounter;
                entry.supported = true;
            }
        return true;
    }
    return false;
}

void CSAXInfoCorvanFile::HandleEndTag(const std::wstring& tag)
{
    // Throwing is what ends the parse here, so elements after Objects are not counted. Scan
    // catches this as a normal result.
    if (tag == L"Objects")
        throw MSAXError::MStopParsing();
}

void CSAXInfoCorvanFile::SetID(unsigned int id)
{
    if (expectId && !entries.empty()) {
        entries.back().id = id;
        expectId = false;
    }
}

// ---- sketches and drawings -----------------------------------------------------------------

template <class Reader>
void PushTrivexPair(MSAXReader& reader, std::vector<MSceneCorvan*>* drawingScenes)
{
    auto* first = new Reader(nullptr, drawingScenes);
    auto* second = new Reader(first, drawingScenes);
    // Both belong to the library; the first is never pushed, so it is handed over as a
    // helper that is not current (pushing the second replaces it at once).
    reader.PushTagHandlerHelper(first);
    reader.PushTagHandlerHelper(second);
}

// The template body is visible in this source file alone, so other files can link only to the
// reader types instantiated explicitly.
template void PushTrivexPair<CorvanSAXSketch>(MSAXReader&, std::vector<MSceneCorvan*>*);
template void PushTrivexPair<CorvanSAXDrawing>(MSAXReader&, std::vector<MSceneCorvan*>*);

bool CorvanSAXTrivex::ReadScene(MSAXReader& reader)
{
    uint32_t number = 0;
    // An unreadable reference is passed over, yet the tag still counts as handled.
    if (ReadReferenceID(number, this, reader))
        sceneRefs.push_back(number);
    return true;
}

void CorvanSAXTrivex::ResolveReferences(MSAXReader& reader)
{
    // Numbers that do not resolve to an MSceneCorvan are skipped. Clearing the list afterwards
    // keeps a second call from adding the same scenes again.
    for (uint32_t number : sceneRefs)
        if (auto* scene = ResolveReferenceAs<MSceneCorvan>(reader, number))
            if (drawingScenes)
                drawingScenes->push_back(scene);
    sceneRefs.clear();
}

bool CorvanSAXSketch::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Scene")
        return ReadScene(reader);
    return false;
}

bool CorvanSAXDrawingSheet::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"AssociatedScene")
        return ReadScene(reader);
    return false;
}

bool CorvanSAXDrawing::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Sheet") {
        PushTrivexPair<CorvanSAXDrawingSheet>(reader, drawingScenes);
        return true;
    }
    return false;
}

template void PushTrivexPair<CorvanSAXDrawingSheet>(MSAXReader&, std::vector<MSceneCorvan*>*);

} // namespace Old
