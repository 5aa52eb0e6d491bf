/*
 * Writes and reads the Database element of a project file: the model content, the mesh objects and
 * their supports. Writing first gathers the distinct meshes of the included parts, and that one
 * list fixes the order of both the coordinate systems and the mesh objects. Reading is driven by
 * tags: CorvanSAXDatabase answers for the outer elements and pushes helpers for inner ones, and
 * CorvanSAXStl does the same for one mesh object. An instance works with either a write or a read
 * context, and the shared slots supply the support and annotation handling.
 */
#include "document/project/ProjectDatabaseSax.h"

#include <set>

#include "document/project/ProjectContexts.h"
#include "document/project/ProjectInformation.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/projectmodel/ObjectSax.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

using namespace CorvanCore;

// The static is built on the first call and shared by all callers, so a slot replaced through the
// returned reference counts for every later write and read.
ProjectDatabaseSlots& GetProjectDatabaseSlots()
{
    static ProjectDatabaseSlots slots;
    return slots;
}

// Not a plain increment: 3 wraps to 0, and unknown modes, negative ones included, end up as 4.
int32_t MapMeshStorageMode(int32_t mode)
{
    switch (mode) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 0;
    default:
        return 4;
    }
}

namespace {

// One part per distinct mesh, in the order the meshes are first met (data sets in order,
// items in order), so that a file's objects do not depend on where meshes lie in memory.
// A mesh keeps the last included part met.
struct MeshParts {
    std::vector<MStlBase*> order;
    std::map<MStlBase*, Part*> parts;

    // A mesh enters order only when its map entry is new, so order and parts hold the same meshes.
    // With parts P1 and P2 on mesh A and then P3 on mesh B, order becomes A, B and parts maps A to
    // P2. Without a database both stay empty.
    void Collect(ISAXWriteContext& context)
    {
        Database* database = context.GetDatabase();
        if (!database)
            return;
        std::vector<DataSet*> sets;
        // Keeps a data set from being walked twice should the main one also stand in GetDataSets;
        // the vector keeps the visiting order, which a set of pointers would lose.
        std::set<DataSet*> seen;
        for (DataSet* set : {database->GetMainDataSet()})
            if (set && seen.insert(set).second)
                sets.push_back(set);
        for (DataSet* set : database->GetDataSets())
            if (set && seen.insert(set).second)
                sets.push_back(set);
        for (DataSet* set : sets)
            for (IDataItem* item : set->GetItems()) {
                // A mesh used only by parts the context leaves out never gets into the list and is
                // not written.
                auto* part = dynamic_cast<Part*>(item);
                if (!part || !part->GetStl() || !context.IsItemIncluded(part))
                    continue;
                auto [it, added] = parts.emplace(part->GetStl(), part);
                if (added)
                    order.push_back(part->GetStl());
                else
                    it->second = part;
            }
    }
};

} // namespace

// Returns false at once without a write context. A later failure closes only the elements opened
// here, because the caller closes Database itself.
bool CorvanSAXDatabase::Write(MSAXWriter& writer) const
{
    if (!m_writeContext)
        return false;
    // Only a CorvanWriteContext can switch the identity card updates off; for another context type
    // the cast gives null and the cards are updated.
    auto* options = dynamic_cast<CorvanWriteContext*>(m_writeContext);
    const bool updateCards = !options || options->updateIdentityCards;
    MeshParts meshes;
    meshes.Collect(*m_writeContext);

    CorvanSAXTransforms transforms;
    // The pointers are kept because each mesh's Stl element refers to its coordinate system
    // further down.
    std::map<MStlBase*, CorvanSAXCoordinateSystem*> entries;
    for (MStlBase* mesh : meshes.order)
        entries[mesh] = transforms.AddCoordinateSystem();
    writer.WriteStartTag(L"Transforms");
    transforms.Write(writer);
    writer.WriteEndTag(L"Transforms");

    writer.WriteStartTag(L"Corvan");
    writer.WriteStartTag(L"AnnotationDependencies");
    const ProjectDatabaseSlots& slots = GetProjectDatabaseSlots();
    if (slots.annotationWriter && !slots.annotationWriter(writer, m_writeContext)) {
        writer.WriteEndTag(L"AnnotationDependencies");
        writer.WriteEndTag(L"Corvan");
        return false;
    }
    writer.WriteEndTag(L"AnnotationDependencies");
    writer.WriteStartTag(L"CorvanCore");
    // The data set revisions are raised before SAXCorvanCore writes; afterwards they would come
    // too late for that part of the file.
    if (updateCards)
        if (Database* database = m_writeContext->GetDatabase()) {
            std::vector<DataSet*> sets{database->GetMainDataSet()};
            sets.insert(sets.end(), database->GetDataSets().begin(), database->GetDataSets().end());
            for (DataSet* set : sets)
                if (set && m_writeContext->IsDataSetIncluded(set))
                    if (IDCardPointer card = GetOrCreateDataSetIDCard(*set))
                        card->NewRevision();
        }
    SAXCorvanCore(m_writeContext).Write(writer);
    writer.WriteEndTag(L"CorvanCore");
    writer.WriteEndTag(L"Corvan");

    writer.WriteStartTag(L"Objects");
    // A context that omits meshes still gets the Transforms entries and an empty Objects element;
    // the supports are left out along with their meshes.
    if (!m_writeContext->OmitsMeshes())
        for (MStlBase* mesh : meshes.order) {
            Part* part = meshes.parts[mesh];
            writer.WriteStartTag(L"Object");
            writer.WriteStartTag(L"Stl");
            // Registered before the support writer below, which is handed the same
            // ISaxMeshReference pointer to name this mesh.
            writer.RegisterReference(static_cast<ISaxMeshReference*>(part->GetUniquePart()));
            writer.WriteReference(L"CoordinateSystem", entries[mesh]);
            if (updateCards)
                if (MStlRevisionSystem::MStlIDCard* card = MStlRevisionSystem::GetIDCard(mesh))
                    card->NewRevision();
            if (!CorvanSAXStl(part->GetUniquePart(), m_writeContext->GetDatabase()).Write(writer)) {
                writer.WriteEndTag(L"Stl");
                writer.WriteEndTag(L"Object");
                writer.WriteEndTag(L"Objects");
                return false;
            }
            writer.WriteEndTag(L"Stl");
            writer.WriteEndTag(L"Object");
            // A support gets an Object of its own behind the mesh's Object, not inside it. A null
            // writer adds no element.
            if (slots.supportWriter)
                if (std::unique_ptr<ISAXPersist> support =
                        slots.supportWriter(mesh, static_cast<ISaxMeshReference*>(part->GetUniquePart()))) {
                    writer.WriteStartTag(L"Object");
                    if (!support->Write(writer)) {
                        writer.WriteEndTag(L"Object");
                        writer.WriteEndTag(L"Objects");
                        return false;
                    }
                    // Reached only when the support was written; a failed write has returned
                    // before the mark.
                    if (slots.markSupportSaved)
                        slots.markSupportSaved(mesh);
                    writer.WriteEndTag(L"Object");
                }
        }
    writer.WriteEndTag(L"Objects");
    return true;
}

// True accepts a tag, with a helper pushed where the content needs its own handler; false declines
// it.
bool CorvanSAXDatabase::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_readContext)
        return false;
    if (tag == L"Object" || tag == L"Objects" || tag == L"Corvan")
        return true;
    const std::wstring parent = reader.GetParentTag(1);
    if (tag == L"CorvanCore" && parent == L"Corvan") {
        reader.PushTagHandlerHelper(new SAXCorvanCore(m_readContext));
        return true;
    }
    if (tag == L"AnnotationDependencies" && parent == L"Corvan") {
        const ProjectDatabaseSlots& slots = GetProjectDatabaseSlots();
        // An empty slot and a slot that returns null are treated alike: no helper is pushed and
        // the element is declined.
        ISAXPersistHelper* annotations = slots.annotationReader ? slots.annotationReader(m_readContext) : nullptr;
        if (!annotations)
            return false;
        reader.PushTagHandlerHelper(annotations);
        return true;
    }
    // From here on the tag must lie directly in an Object or one level deeper: Object/Stl passes
    // by its parent, a Measurement inside another child of Object by its grandparent.
    if (parent != L"Object" && reader.GetParentTag(2) != L"Object")
        return false;
    if (tag == L"Measurement")
        return true;
    if (tag == L"Stl") {
        Database* database = m_readContext->GetDatabase();
        if (!database)
            return false;
        auto* part = new Part(new MStlBase());
        // The part joins the main data set before its content is read, because the Label handling
        // finds the part through the database.
        database->MoveItemToDataSet(database->GetMainDataSet(), part, false);
        reader.PushTagHandlerHelper(new CorvanSAXStl(part->GetUniquePart(), m_readContext));
        m_meshesRead.push_back(part->GetStl());
        // The mesh is already in the list, hence the minus one: the first gets index 0, the second
        // 1.
        Corvan::AttachPartIndex(part->GetStl(), int32_t(m_meshesRead.size() - 1));
        return true;
    }
    if (tag == L"Support") {
        auto* context = dynamic_cast<CorvanReadContext*>(m_readContext);
        // Without a CorvanReadContext or without a filter in it, no support is held back here.
        PartSelection* filter = context ? context->loadFilter : nullptr;
        if (filter && !filter->IsNextObjectIncluded())
            return false;
        const ProjectDatabaseSlots& slots = GetProjectDatabaseSlots();
        ISAXPersistHelper* support = slots.supportReader ? slots.supportReader() : nullptr;
        if (!support)
            return false;
        reader.PushTagHandlerHelper(support);
        return true;
    }
    return false;
}

// ---- one mesh object ----------------------------------------------------------------------

CorvanSAXStl::CorvanSAXStl(UniquePart* unique, Database* database)
    : m_mesh(unique ? unique->GetStl() : nullptr), m_unique(unique), m_database(database)
{
}

CorvanSAXStl::CorvanSAXStl(UniquePart* unique, ISAXReadContext* context)
    : m_mesh(unique ? unique->GetStl() : nullptr), m_unique(unique), m_readContext(context)
{
    if (context)
        m_database = context->GetDatabase();
}

CorvanSAXStl::~CorvanSAXStl() = default;

// A placeholder that lasts until a Label is read.
void CorvanSAXStl::SetDefaults()
{
    if (m_mesh)
        m_mesh->SetName(L"Loaded Stl");
}

bool CorvanSAXStl::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_mesh)
        return false;
    if (tag == L"Label") {
        std::wstring label;
        reader.ReadValue(label);
        // The ending is cut whatever its case, so Gear.STL becomes Gear. More than four characters
        // are required, so a label of just .stl is kept instead of becoming empty.
        if (label.size() > 4) {
            std::wstring ending = label.substr(label.size() - 4);
            for (wchar_t& c : ending)
                c = wchar_t(towlower(c));
            if (ending == L".stl")
                label.resize(label.size() - 4);
        }
        if (m_database)
            if (Part* part = Database::FindMainPartByMesh(m_mesh, m_database))
                part->SetName(label);
        m_mesh->SetName(label.c_str());
        // Remembered for HandleEndTag, which sets the name again after the mesh has been read.
        m_label = label;
        m_hasLabel = true;
        return false;
    }
    if (tag == L"Mesh") {
        auto* meshReader = new MSaxStlBase(m_mesh);
        auto* context = dynamic_cast<CorvanReadContext*>(m_readContext);
        // With no context at all the links are read. The settings are made before the push, so
        // they are in place when the helper takes over.
        meshReader->Settings.ReadIdCardLinks = m_readContext ? m_readContext->ReadsHistory() : true;
        meshReader->Settings.StorageOnRead = MapMeshStorageMode(context ? context->meshStorageMode : 0);
        // A limit below 1, or no CorvanReadContext, gives the largest 32-bit value as threshold; a
        // limit of 500000 is passed on unchanged.
        const int32_t limit = context ? context->largeMeshLimit : -1;
        meshReader->OnDiskVertexThreshold = limit >= 1 ? uint32_t(limit) : 0xFFFFFFFFu;
        reader.PushTagHandlerHelper(meshReader);
        return true;
    }
    if (tag == L"AMX") {
        // The data is read into the object the unique part already has; without one the element is
        // declined.
        HvnAM::Object* object = m_unique ? m_unique->GetObject() : nullptr;
        if (!object)
            return false;
        reader.PushTagHandlerHelper(new HvnAM::ObjectSaxRead(object));
        return true;
    }
    return false;
}

// Works for both element orders: a label read before Mesh is set again here, while one read after
// it has already set the name in HandleTag.
void CorvanSAXStl::HandleEndTag(const std::wstring& tag)
{
    // The mesh element carries a name of its own; the object's label wins.
    if (tag == L"Mesh" && m_hasLabel && m_mesh)
        m_mesh->SetName(m_label.c_str());
}

bool CorvanSAXStl::Write(MSAXWriter& writer) const
{
    if (!m_mesh)
        return false;
    // The name of the mesh's main part is preferred; the mesh's own name serves when there is no
    // database or no such part.
    std::wstring label;
    if (Part* part = m_database ? Database::FindMainPartByMesh(m_mesh, m_database) : nullptr)
        label = part->GetName();
    else
        label = m_mesh->GetName();
    writer.WriteValue(L"Label", label);
    writer.WriteStartTag(L"Mesh");
    // The result is held until the Mesh tag is closed, so a failure does not leave the element
    // open.
    const bool meshWritten = MSaxStlBase(m_mesh).Write(writer);
    writer.WriteEndTag(L"Mesh");
    if (!meshWritten)
        return false;
    if (HvnAM::Object* object = m_unique ? m_unique->GetObject() : nullptr) {
        writer.WriteStartTag(L"AMX");
        const bool ok = HvnAM::ObjectSaxWrite(object).Write(writer);
        writer.WriteEndTag(L"AMX");
        return ok;
    }
    return true;
}
