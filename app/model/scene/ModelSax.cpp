/*
 * Writes the scene model to a project file as nested elements and builds it again while the file
 * is read. On writing, control runs down from SAXCorvanCore through database, data set and item to
 * part; on reading, a handler that meets a child element pushes the next handler onto the reader.
 * Loading has three stages: HandleTag stores values and reference numbers, ResolveReferences turns
 * numbers into pointers, and InitAfterLoading links meshes, moves parts into data sets and forms
 * groups. The link mode and the list of registered handlers are process-wide state.
 */
#include "model/scene/ModelSax.h"

#include <algorithm>

#include "common/MInternalUnits.h"
#include "kernel/mesh/tracking/MIDCardSax.h"
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/exchange/MSaxReferences.h"
#include "kernel/formats/MStlFaceGroupSax.h"
#include "model/projectmodel/ObjectSax.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/database/GridParameters.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/parts/UniquePart.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXReaderErrorHandling.h"

namespace CorvanCore {

namespace {

int32_t g_linkMode = 0;

// Pushes a persist the way the reader wants it: helpers become the reader's.
void PushPersist(MSAXReader& reader, ISAXPersist* persist)
{
    if (auto* helper = dynamic_cast<ISAXPersistHelper*>(persist))
        reader.PushTagHandlerHelper(helper);
    else
        reader.PushTagHandler(persist);
}

// The first part of the database (main data set first) that shows a mesh passing the test.
template <class Test>
MStlBase* FindDatabaseMesh(Database* db, Test test)
{
    if (!db)
        return nullptr;
    std::vector<DataSet*> sets{db->GetMainDataSet()};
    sets.insert(sets.end(), db->GetDataSets().begin(), db->GetDataSets().end());
    for (DataSet* set : sets)
        if (set)
            for (IDataItem* item : set->GetItems())
                if (auto* part = dynamic_cast<Part*>(item))
                    if (MStlBase* mesh = part->GetStl(); mesh && test(mesh))
                        return mesh;
    return nullptr;
}

// A part of the database that shows the mesh (its unique part owns it).
Part* FindPartOfMesh(Database* db, const MStlBase* mesh)
{
    std::vector<IDataItem*> items;
    if (db)
        db->GetAllItems(items);
    for (IDataItem* item : items)
        if (auto* part = dynamic_cast<Part*>(item))
            if (part->GetStl() == mesh && !part->IsRemoved())
                return part;
    return nullptr;
}

std::wstring MeshTitle(const MStlBase* mesh)
{
    std::wstring title;
    if (mesh)
        SplitMeshPath(mesh->GetName(), nullptr, &title, nullptr);
    return title;
}

} // namespace

std::vector<ITemporarySaxHandler*>& GetTemporarySaxHandlers()
{
    // Made on first use, so registration works from the start-up code of any other source file,
    // and never deleted, so the list outlasts static destruction.
    static auto* handlers = new std::vector<ITemporarySaxHandler*>();
    return *handlers;
}

void SetUniquePartLinkMode(int32_t mode)
{
    g_linkMode = mode;
}

int32_t GetUniquePartLinkMode()
{
    return g_linkMode;
}

// ---- SAXCorvanCore ----

bool SAXCorvanCore::Write(MSAXWriter& writer) const
{
    if (!m_writeContext)
        return true;
    // Has to come before the database is written: the SAXPart objects made on the way down copy
    // the mode in their constructors. OmitsMeshes() true gives 1, and the parts then write
    // RevisionGuid, GlobalGuid and Name in place of stlID.
    SetUniquePartLinkMode(m_writeContext->OmitsMeshes() ? 1 : 0);
    MSAXTagWriter tag(writer, L"Database");
    SAXDatabase(m_writeContext->GetDatabase(), m_writeContext).Write(writer);
    return true;
}

bool SAXCorvanCore::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"Database" || !m_readContext || !m_readContext->GetDatabase())
        return false;
    reader.PushTagHandlerHelper(new SAXDatabase(m_readContext->GetDatabase(), m_readContext));
    return true;
}

// ---- SAXDatabase ----

bool SAXDatabase::Write(MSAXWriter& writer) const
{
    Database* db = GetObject();
    if (!db || !m_writeContext)
        return true;
    if (DataSet* main = db->GetMainDataSet(); main && m_writeContext->IsDataSetIncluded(main)) {
        MSAXTagWriter tag(writer, L"ModelerSet");
        SAXDataSet(main, m_writeContext).Write(writer);
    }
    for (DataSet* set : db->GetDataSets())
        if (set && m_writeContext->IsDataSetIncluded(set)) {
            MSAXTagWriter tag(writer, L"DataSet");
            SAXDataSet(set, m_writeContext).Write(writer);
        }
    // Written after the data sets, which register themselves as reference targets. An active data
    // set left out of the file is not named, as its number would lead nowhere.
    if (DataSet* active = db->GetActiveDataSet(); active && m_writeContext->IsDataSetIncluded(active))
        writer.WriteReference(L"ActiveDataSetID", active);
    return true;
}

bool SAXDatabase::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    Database* db = GetObject();
    if (!db)
        return false;
    // When set, "ModelerSet" falls through to the branch for "DataSet" and gets a new data set of
    // its own; the database's main data set is then not filled.
    const bool mainAsListed = m_readContext && m_readContext->ReadsMainSetAsDataSet();
    if (tag == L"ModelerSet" && !mainAsListed) {
        reader.PushTagHandlerHelper(new SAXDataSet(db->GetMainDataSet(), m_readContext));
        return true;
    }
    if (tag == L"DataSet" || tag == L"ModelerSet") {
        auto* set = new DataSet();
        reader.PushTagHandlerHelper(new SAXDataSet(set, m_readContext));
        // The set must be in the database before its child elements arrive, because
        // HandleObjectTag asks the set for its database when a part is read.
        db->AddDataSet(set);
        return true;
    }
    if (tag == L"ActiveDataSetID")
        return ReadReferenceID(m_activeId, this, reader);
    return false;
}

void SAXDatabase::ResolveReferences(MSAXReader& reader)
{
    Database* db = GetObject();
    if (!db)
        return;
    // A number that leads to a data set outside this database is treated like one that leads
    // nowhere. With no listed data sets to fall back on, the active one stays as it was.
    DataSet* active = ResolveReferenceAs<DataSet>(reader, m_activeId);
    if (active && db->ContainsDataSet(active))
        db->ActivateDataSet(active);
    else if (!db->GetDataSets().empty())
        db->ActivateDataSet(db->GetDataSets().front());
}

// ---- SAXDataSet ----

bool SAXDataSet::Write(MSAXWriter& writer) const
{
    DataSet* set = GetObject();
    if (!set || !m_writeContext)
        return true;
    writer.RegisterReference(set);
    {
        // A tag writer closes its element at the end of its scope, so the inner blocks make the
        // sections siblings instead of nesting one in the other.
        MSAXTagWriter objects(writer, L"Objects");
        for (IDataItem* item : set->GetItems())
            if (item && m_writeContext->IsItemIncluded(item) && !WriteItem(item, writer))
                return false;
    }
    if (set->GetViewPoint().IsProjectionValid()) {
        MSAXTagWriter tag(writer, L"ViewPoint");
        if (!SAXViewPoint(&set->GetViewPoint()).Write(writer))
            return false;
    }
    {
        MSAXTagWriter tag(writer, L"Properties");
        if (!SAXDataSetProperties(set, nullptr).Write(writer))
            return false;
    }
    {
        MSAXTagWriter tag(writer, L"Groups");
        // Parts of one group share the same Group object, so the list keeps first sightings only:
        // parts in groups A, A, B, A give the list A, B.
        std::vector<std::shared_ptr<Group>> groups;
        for (IDataItem* item : set->GetItems())
            if (auto* part = dynamic_cast<Part*>(item))
                if (const std::shared_ptr<Group>& g = part->GetGroup();
                    g && std::find(groups.begin(), groups.end(), g) == groups.end())
                    groups.push_back(g);
        for (const auto& g : groups)
            if (!SAXGroup(g, m_writeContext).Write(writer))
                return false;
    }
    MSAXTagWriter amx(writer, L"AMX");
    return HvnAM::ObjectSaxWrite(set->GetObject()).Write(writer);
}

bool SAXDataSet::WriteItem(IDataItem* item, MSAXWriter& writer) const
{
    if (auto* part = dynamic_cast<Part*>(item)) {
        MSAXTagWriter tag(writer, L"Part");
        return SAXPartItem(part).Write(writer);
    }
    for (ITemporarySaxHandler* handler : GetTemporarySaxHandlers()) {
        std::wstring element, wrapper;
        std::unique_ptr<ISAXPersist> persist(handler ? handler->GetItemWriter(item, element, wrapper) : nullptr);
        if (!persist)
            continue;
        // Must be declared before the inner tag: locals are destroyed in reverse order, so the
        // item's element closes first and the wrapper after it.
        std::unique_ptr<MSAXTagWriter> outer;
        if (!wrapper.empty())
            outer = std::make_unique<MSAXTagWriter>(writer, wrapper.c_str());
        MSAXTagWriter tag(writer, element.c_str());
        return persist->Write(writer);
    }
    return true;
}

bool SAXDataSet::HandleObjectTag(const std::wstring& tag, MSAXReader& reader, DataSet* set)
{
    if (tag == L"Part") {
        reader.PushTagHandlerHelper(new SAXPartItem(set, set ? set->GetDatabase() : nullptr));
        return true;
    }
    for (ITemporarySaxHandler* handler : GetTemporarySaxHandlers()) {
        ISAXPersist* persist = nullptr;
        const bool handled = handler && handler->GetItemReader(tag, set, persist);
        if (persist) {
            PushPersist(reader, persist);
            return true;
        }
        if (handled)
            return true;
    }
    // An element that nobody claims is accepted as well. This also lets such a wrapper element
    // pass, so that the item inside it reaches HandleTag next.
    return true;
}

bool SAXDataSet::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    DataSet* set = GetObject();
    if (!set)
        return false;
    // No push, so this handler stays in charge and sees the children of "Objects" itself.
    if (tag == L"Objects")
        return true;
    // An item stands directly under "Objects" or one level deeper inside a wrapper, as WriteItem
    // writes it. For the path Objects, wrapper, item, the parent at 1 is the wrapper and the
    // parent at 2 is "Objects"; the depth test keeps the second lookup within the tags that exist.
    const unsigned depth = reader.GetNumParentTags();
    // This test precedes the section names below, so an item whose element is called "Group" or
    // "Properties" is not mistaken for a section of the data set.
    if (reader.GetParentTag(1) == L"Objects" || (depth >= 2 && reader.GetParentTag(2) == L"Objects"))
        return HandleObjectTag(tag, reader, set);
    if (tag == L"ViewPoint") {
        reader.PushTagHandlerHelper(new SAXViewPoint(&set->GetViewPoint()));
        return true;
    }
    if (tag == L"Properties" || (depth >= 2 && reader.GetParentTag(2) == L"Properties")) {
        reader.PushTagHandlerHelper(new SAXDataSetProperties(set, m_readContext));
        return true;
    }
    if (tag == L"Groups")
        return true;
    if (tag == L"Group" && reader.GetParentTag(1) == L"Groups") {
        reader.PushTagHandlerHelper(new SAXGroup());
        return true;
    }
    if (tag == L"AMX" && set->GetObject()) {
        reader.PushTagHandlerHelper(new HvnAM::ObjectSaxRead(set->GetObject()));
        return true;
    }
    return false;
}

// ---- property collections ----

bool SAXPropertyCollection::Write(MSAXWriter& writer) const
{
    PropertyCollection* collection = GetObject();
    if (!collection)
        return true;
    // Names first: a writer may add properties to the collection.
    std::vector<std::wstring> names;
    for (const auto& [name, value] : collection->GetProperties())
        names.push_back(name);
    // Properties that a writer adds during this loop are not in the list and stay out of this
    // save.
    for (const std::wstring& name : names)
        if (!WriteProperty(name, writer))
            return false;
    return true;
}

bool SAXPropertyCollection::WriteProperty(const std::wstring& name, MSAXWriter& writer) const
{
    // Handlers have one call for both directions: the persist that would read the property is
    // asked to write it. The first handler to supply one ends the search.
    for (ITemporarySaxHandler* handler : GetTemporarySaxHandlers()) {
        ISAXPersist* persist = nullptr;
        const bool handled = handler && handler->GetPropertyReader(name, GetObject(), persist);
        if (persist)
            return persist->Write(writer);
        if (handled)
            return true;
    }
    return true;
}

bool SAXPropertyCollection::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    for (ITemporarySaxHandler* handler : GetTemporarySaxHandlers()) {
        ISAXPersist* persist = nullptr;
        const bool handled = handler && handler->GetPropertyReader(tag, GetObject(), persist);
        if (persist) {
            // Read on the spot without a push: the value's own result is the answer, and this
            // collection remains the reader's current handler.
            if (dynamic_cast<ISimplePersistPropertyValue*>(persist))
                return persist->HandleTag(tag, reader);
            m_pushed = persist;
            PushPersist(reader, persist);
            return true;
        }
        if (handled)
            return true;
    }
    return false;
}

void SAXPropertyCollection::HandleEndTag(const std::wstring&)
{
    m_pushed = nullptr;
}

SAXDataSetProperties::SAXDataSetProperties(DataSet* set, ISAXReadContext* context)
    : SAXPropertyCollection(set), m_set(set), m_readContext(context)
{
}

bool SAXDataSetProperties::WriteProperty(const std::wstring& name, MSAXWriter& writer) const
{
    if (name == L"IDCard") {
        MStlRevisionSystem::MIDCard* card = GetOrCreateDataSetIDCard(*m_set);
        if (!card)
            return true;
        MSAXTagWriter tag(writer, L"IDCard");
        return MStlRevisionSystem::MIDCardSax(card).Write(writer);
    }
    if (name == L"Sections") {
        SectionData* data = GetOrCreateSectionData(*m_set);
        if (!data)
            return true;
        MSAXTagWriter tag(writer, L"Sections");
        return SAXSectionData(data).Write(writer);
    }
    if (name == L"Grid") {
        GridParameters* grid = GetOrCreateGridParameters(*m_set);
        if (!grid)
            return true;
        MSAXTagWriter tag(writer, L"Grid");
        return SAXGridParameters(grid).Write(writer);
    }
    return SAXPropertyCollection::WriteProperty(name, writer);
}

bool SAXDataSetProperties::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"IDCard") {
        MStlRevisionSystem::MIDCard* card = GetOrCreateDataSetIDCard(*m_set);
        if (!card)
            return false;
        reader.PushTagHandlerHelper(new MStlRevisionSystem::MIDCardSax(card, !m_readContext || m_readContext->ReadsHistory()));
        return true;
    }
    if (tag == L"Sections") {
        SectionData* data = GetOrCreateSectionData(*m_set);
        if (!data)
            return false;
        reader.PushTagHandlerHelper(new SAXSectionData(data));
        return true;
    }
    if (tag == L"Grid") {
        GridParameters* grid = GetOrCreateGridParameters(*m_set);
        if (!grid)
            return false;
        reader.PushTagHandlerHelper(new SAXGridParameters(grid));
        return true;
    }
    return SAXPropertyCollection::HandleTag(tag, reader);
}

SAXPartProperties::SAXPartProperties(Part* part) : SAXPropertyCollection(part), m_part(part) {}

bool SAXPartProperties::WriteProperty(const std::wstring& name, MSAXWriter& writer) const
{
    if (name == L"Material") {
        PartMaterial* material = GetOrCreatePartMaterial(*m_part);
        if (!material)
            return true;
        MSAXTagWriter tag(writer, L"Material");
        // A view seeing through the part for a time does not make the file's part so.
        if (const std::optional<bool> transparent = m_part->GetOwnDisplay().transparent;
            transparent && *transparent != material->IsTransparent()) {
            // The change goes into a copy, so saving leaves the display untouched. With a view
            // making the part transparent, the material says true and the part's own value is
            // false: false is written, and the live material keeps true. With no own value, or an
            // equal one, the material itself is written.
            PartMaterial own(*material);
            own.SetTransparent(*transparent);
            return own.Write(writer);
        }
        return material->Write(writer);
    }
    return SAXPropertyCollection::WriteProperty(name, writer);
}

bool SAXPartProperties::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Material") {
        PartMaterial* material = GetOrCreatePartMaterial(*m_part);
        if (!material)
            return false;
        // The material belongs to the part, so it is pushed as a plain handler; a helper would
        // pass to the reader.
        reader.PushTagHandler(material);
        return true;
    }
    return SAXPropertyCollection::HandleTag(tag, reader);
}

// ---- SAXPart ----

SAXPart::SAXPart(Part* part) : MSAXPersistHelper<Part>(part), m_linkMode(GetUniquePartLinkMode()) {}

SAXPart::SAXPart(Database* database)
    : MSAXPersistHelper<Part>(new Part(Part::ForReader{})), m_owned(true), m_linkMode(GetUniquePartLinkMode()),
      m_database(database)
{
}

SAXPart::~SAXPart()
{
    // Still set when loading stopped early or the part could not be placed in a data set. A part
    // given for writing is never owned.
    if (m_owned)
        delete m_object;
}

Part* SAXPart::ReleasePart()
{
    m_owned = false;
    return m_object;
}

bool SAXPart::WriteUniquePartLink(MSAXWriter& writer) const
{
    const Part* part = GetObject();
    UniquePart* unique = part ? part->GetUniquePart() : nullptr;
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    // Mode 0 needs a unique part and gives false without one. Mode 1 writes the identities in the
    // order in which InitAfterLoading tries them; with no mesh it writes nothing and gives true.
    if (m_linkMode == 0)
        return unique && writer.WriteReference(L"stlID", unique);
    if (m_linkMode == 1 && mesh) {
        writer.WriteValue(L"RevisionGuid", MStlRevisionSystem::GetRevisionGuid(mesh, false).ToString());
        writer.WriteValue(L"GlobalGuid", MStlRevisionSystem::GetGlobalGuid(mesh).ToString());
        writer.WriteValue(L"Name", std::wstring(mesh->GetName()));
    }
    return true;
}

bool SAXPart::Write(MSAXWriter& writer) const
{
    Part* part = GetObject();
    if (!part)
        return false;
    // Groups are written after the items and refer to parts by reference, so a part registers
    // itself before anything else.
    writer.RegisterReference(part);
    {
        MSAXTagWriter link(writer, L"UniquePartLink");
        WriteUniquePartLink(writer);
    }
    if (!writer.WriteValue(L"Guid", part->GetGlobalGuid().ToString()))
        return false;
    SaxWriteValue(writer, L"Transformation", part->GetTransformation());
    if (!part->GetName().empty() && !writer.WriteValue(L"Name", part->GetName()))
        return false;
    // The part as it is of its own, not as a view shows it for a time.
    const PartOwnDisplay own = part->GetOwnDisplay();
    // The part's own state is taken where one is kept, the current state otherwise. A part hidden
    // by a view, with own visible true and IsVisible() false, is written as true.
    writer.WriteValue(L"Visible", own.visible.value_or(part->IsVisible()));
    writer.WriteValue(L"Selected", own.selected.value_or(part->IsSelected()));
    if (StlMarking* marking = part->GetMarking(); marking && marking->CountMarkedTriangles() > 0) {
        MSAXTagWriter tag(writer, L"MarkedTriangles");
        if (!MStlMarkTrianglesSax(marking, part->GetStl()).Write(writer))
            return false;
    }
    {
        MSAXTagWriter tag(writer, L"Properties");
        if (!SAXPartProperties(part).Write(writer))
            return false;
    }
    MSAXTagWriter amx(writer, L"AMX");
    return HvnAM::ObjectSaxWrite(part->GetObject()).Write(writer);
}

bool SAXPart::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    Part* part = GetObject();
    if (!part)
        return false;
    if (tag == L"Part")
        return true;
    if (tag == L"UniquePartLink") {
        // InitAfterLoading gets no reader, so the error interface is remembered here. It is null
        // when the reader does not offer one, and an unresolved mesh is then not reported.
        m_errors = dynamic_cast<ISaxReaderErrorHandling*>(&reader);
        return true;
    }
    // Has to stand before the plain tags, because "Name" occurs twice: under UniquePartLink it is
    // the mesh's name, used to find the mesh, and directly under the part it is the part's own.
    if (reader.GetParentTag(1) == L"UniquePartLink") {
        if (tag == L"stlID")
            return ReadReferenceID(m_meshId, this, reader);
        std::wstring* text = tag == L"RevisionGuid" ? &m_revisionGuid
                             : tag == L"GlobalGuid" ? &m_globalGuid
                             : tag == L"Name"       ? &m_meshName
                                                    : nullptr;
        return text && reader.ReadValue(*text);
    }
    if (tag == L"MarkedTriangles") {
        // The marks cannot be applied until the mesh is linked, so the pointer is kept for
        // InitAfterLoading. The reader owns the object once it is pushed, and it has to live until
        // then.
        m_marks = new MStlMarkTrianglesSax();
        reader.PushTagHandlerHelper(m_marks);
        return true;
    }
    if (tag == L"Transformation") {
        MMTransformMatrix m;
        if (!SaxReadValue(reader, m))
            return false;
        part->SetTransformation(m);
        return true;
    }
    if (tag == L"Name") {
        std::wstring name;
        reader.ReadValue(name);
        part->SetName(name);
        return true;
    }
    if (tag == L"Selected" || tag == L"Visible") {
        bool on = false;
        if (!reader.ReadValue(on))
            return false;
        if (tag == L"Selected")
            part->SetSelected(on);
        else
            part->SetVisible(on);
        return true;
    }
    if (tag == L"Guid") {
        std::wstring text;
        MStlRevisionSystem::MGuid guid;
        if (!reader.ReadValue(text) || !guid.FromString(text))
            return false;
        part->SetGlobalGuid(guid.guid);
        return true;
    }
    if (tag == L"Properties") {
        reader.PushTagHandlerHelper(new SAXPartProperties(part));
        return true;
    }
    if (tag == L"AMX" && part->GetObject()) {
        reader.PushTagHandlerHelper(new HvnAM::ObjectSaxRead(part->GetObject()));
        return true;
    }
    return false;
}

void SAXPart::ResolveReferences(MSAXReader& reader)
{
    // The number leads to an object that can hand out its mesh. Without one m_mesh stays null, and
    // InitAfterLoading falls back on the identities.
    if (const ISaxMeshReference* mesh = ResolveReferenceAs<ISaxMeshReference>(reader, m_meshId))
        m_mesh = mesh->GetSaxMesh();
}

void SAXPart::InitAfterLoading()
{
    Part* part = GetObject();
    Database* db = m_database;
    if (!part || !db)
        return;
    // Only meshes that parts of this database show are linked by identity: a mesh found in
    // the process-wide lookups may belong to anything.
    using namespace MStlRevisionSystem;
    // Three searches follow, each run only while m_mesh is still null: by RevisionGuid, by
    // GlobalGuid, then by Name. IsSet() keeps out an unset guid, which could otherwise match a
    // mesh that has none. A stlID that gave a mesh skips all three.
    if (!m_mesh && !m_revisionGuid.empty()) {
        MGuid g;
        if (g.FromString(m_revisionGuid) && g.IsSet())
            m_mesh = FindDatabaseMesh(db, [&g](MStlBase* m) { return GetRevisionGuid(m, false) == g; });
    }
    if (!m_mesh && !m_globalGuid.empty()) {
        MGuid g;
        if (g.FromString(m_globalGuid) && g.IsSet())
            m_mesh = FindDatabaseMesh(db, [&g](MStlBase* m) { return MGuid(GetGlobalGuid(m)) == g; });
    }
    if (!m_mesh && !m_meshName.empty())
        m_mesh = FindDatabaseMesh(db, [this](MStlBase* m) { return m_meshName == m->GetName(); });
    if (!m_mesh) {
        if (m_errors)
            m_errors->AddUnresolvedLink(m_revisionGuid);
        // The placeholder goes into the main data set before the lookup below, so that the loaded
        // part can share its unique part instead of making a second one for the same mesh. When
        // the load itself goes into the main data set, OnItemLoaded can then replace the
        // placeholder.
        auto* dummy = new Part(new MStlBase());
        dummy->SetName(L"Dummy for " + m_revisionGuid);
        db->MoveItemToDataSet(db->GetMainDataSet(), dummy, true);
        m_mesh = dummy->GetStl();
    }
    // A unique part owns its mesh, so a new one is made only when neither search finds a part
    // showing the mesh; otherwise the mesh would have two owners.
    if (Part* main = Database::FindMainPartByMesh(m_mesh, db)) {
        part->TakeUniquePartOf(*main);
        // A name read from the file is kept in all three branches. Without one the mesh's title
        // comes first, and here the main part's name follows if the title is empty too.
        if (part->GetName().empty())
            part->SetName(MeshTitle(m_mesh));
        if (part->GetName().empty())
            part->SetName(main->GetName());
    } else if (Part* other = FindPartOfMesh(db, m_mesh)) {
        // Shown by a part outside the main data set: its unique part owns the mesh already.
        part->TakeUniquePartOf(*other);
        if (part->GetName().empty())
            part->SetName(MeshTitle(m_mesh));
    } else {
        part->SetUniquePart(new UniquePart(m_mesh));
        if (part->GetName().empty())
            part->SetName(MeshTitle(m_mesh));
    }
    if (m_marks && part->GetMarking())
        m_marks->Apply(part->GetMarking(), part->GetStl());
}

// ---- SAXPartItem ----

void SAXPartItem::InitAfterLoading()
{
    m_part.InitAfterLoading();
    Part* part = m_part.GetObject();
    Database* db = m_set ? m_set->GetDatabase() : nullptr;
    // Leaving here skips ReleasePart, so the part is deleted with this handler instead of standing
    // in a data set without a unique part.
    if (!part || !db || !part->GetUniquePart())
        return;
    OnItemLoaded(part);
    db->MoveItemToDataSet(m_set, m_part.ReleasePart(), false);
}

void SAXPartItem::OnItemLoaded(Part* part)
{
    Database* db = m_set->GetDatabase();
    if (m_set != db->GetMainDataSet())
        return;
    // The loaded part is not in the data set yet, so the part found is the one it replaces.
    Part* other = Database::FindMainPartByMesh(part->GetStl(), db);
    if (!other || other == part)
        return;
    // Only the replaced part goes: Database::DetachItem would take its platform copies with
    // it, which share the loaded part's mesh and stay.
    UndoPersistItems* registry = db->GetUndoPersistItems();
    if (registry->IsLive(other))
        registry->MarkRemoved(other);
    m_set->RemoveItem(other, false);
    registry->Release(other);
}

// ---- SAXGroup ----

bool SAXGroup::Write(MSAXWriter& writer) const
{
    if (!m_group)
        return true;
    // All members are checked before the element opens, so a group is written whole or not at all:
    // with three members and one left out, no Group element appears. A null context leaves nobody
    // out.
    for (Part* member : m_group->GetMembers())
        if (m_context && !m_context->IsItemIncluded(member))
            return true;
    MSAXTagWriter tag(writer, L"Group");
    for (Part* member : m_group->GetMembers())
        writer.WriteReference(L"PartID", member);
    return true;
}

bool SAXGroup::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Group")
        return true;
    if (tag == L"PartID" && reader.GetParentTag(1) == L"Group") {
        uint32_t id = 0;
        if (!ReadReferenceID(id, this, reader))
            return false;
        m_memberIds.push_back(id);
        return true;
    }
    return false;
}

void SAXGroup::ResolveReferences(MSAXReader& reader)
{
    // Cleared first, so a second run does not add to the first. Repeated members count once:
    // numbers 5, 5, 7 give two parts, while 5, 5 give one, which InitAfterLoading finds too few
    // for a group.
    m_members.clear();
    for (uint32_t id : m_memberIds)
        if (Part* part = ResolveReferenceAs<Part>(reader, id))
            if (std::find(m_members.begin(), m_members.end(), part) == m_members.end())
                m_members.push_back(part);
}

void SAXGroup::InitAfterLoading()
{
    // Parts that reached no data set drop out here, so the part handlers have to finish before
    // this one. Three parts found with two placed still give a group; with one placed, none.
    std::vector<Part*> live;
    for (Part* p : m_members)
        if (p->GetDataSet())
            live.push_back(p);
    if (live.size() >= 2)
        Group::Create(live);
}

// ---- coordinate systems ----

void CorvanSAXCoordinateSystem::SetDefaults()
{
    parent = nullptr;
    m_parentId = 0;
    matrix.SetIdentity();
}

bool CorvanSAXCoordinateSystem::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"CoordinateSystem")
        return true;
    if (tag == L"To")
        return ReadReferenceID(m_parentId, this, reader);
    if (tag == L"TransformMatrix")
        return SaxReadValue(reader, matrix);
    return false;
}

void CorvanSAXCoordinateSystem::ResolveReferences(MSAXReader& reader)
{
    CorvanSAXCoordinateSystem* found = ResolveReferenceAs<CorvanSAXCoordinateSystem>(reader, m_parentId);
    // A system that names itself would make a walk up the parents endless, so it ends up without
    // parent.
    parent = found != this ? found : nullptr;
}

bool CorvanSAXCoordinateSystem::Write(MSAXWriter& writer) const
{
    writer.RegisterReference(this);
    writer.WriteReference(L"To", parent);
    SaxWriteValue(writer, L"TransformMatrix", matrix);
    return true;
}

CorvanSAXCoordinateSystem* GetSharedCoordinateSystem()
{
    static auto* shared = [] {
        auto* s = new CorvanSAXCoordinateSystem();
        s->SetDefaults();
        return s;
    }();
    return shared;
}

CorvanSAXTransforms::CorvanSAXTransforms()
{
    // With 1000 units, say, the scaled system has factor 1000 and its inverse 0.001; the units
    // must not be zero. Both name m_world by address as parent, so the record has to stay where it
    // was made.
    const double units = StdBase::MInternalUnits::Get();
    m_world.SetDefaults();
    m_scaled.SetDefaults();
    m_scaled.matrix.SetUniformScale(units);
    m_scaled.parent = &m_world;
    m_inverseScaled.SetDefaults();
    m_inverseScaled.matrix.SetUniformScale(1.0 / units);
    m_inverseScaled.parent = &m_world;
}

CorvanSAXTransforms::~CorvanSAXTransforms() = default;

CorvanSAXCoordinateSystem* CorvanSAXTransforms::AddCoordinateSystem()
{
    // Each system is allocated by itself, so the pointer returned stays valid when the vector
    // grows.
    m_added.push_back(std::make_unique<CorvanSAXCoordinateSystem>());
    m_added.back()->SetDefaults();
    m_added.back()->parent = &m_scaled;
    return m_added.back().get();
}

bool CorvanSAXTransforms::Write(MSAXWriter& writer) const
{
    {
        MSAXTagWriter systems(writer, L"CoordinateSystems");
        std::vector<const CorvanSAXCoordinateSystem*> all{&m_scaled, GetSharedCoordinateSystem()};
        for (const auto& s : m_added)
            all.push_back(s.get());
        for (const CorvanSAXCoordinateSystem* s : all) {
            MSAXTagWriter tag(writer, L"CoordinateSystem");
            if (!s->Write(writer))
                return false;
        }
    }
    // The world comes last although m_scaled names it as parent, so that reference points forward;
    // reading copes because numbers are turned into pointers in ResolveReferences.
    MSAXTagWriter world(writer, L"World");
    MSAXTagWriter tag(writer, L"CoordinateSystem");
    return m_world.Write(writer);
}

bool CorvanSAXTransforms::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Transforms")
        return true;
    // Both sections use the element name "CoordinateSystem"; this flag, set by whichever section
    // opened last, tells them apart.
    if (tag == L"CoordinateSystems") {
        m_insideWorld = false;
        return true;
    }
    if (tag == L"World") {
        m_insideWorld = true;
        return true;
    }
    if (tag == L"CoordinateSystem") {
        if (m_insideWorld) {
            reader.PushTagHandler(&m_world);
        } else {
            // Systems from the file are appended and never matched with m_scaled or the shared
            // one: a file written with one added system lists three here, so GetAdded() grows by
            // three.
            m_added.push_back(std::make_unique<CorvanSAXCoordinateSystem>());
            reader.PushTagHandler(m_added.back().get());
        }
        return true;
    }
    return false;
}

} // namespace CorvanCore
