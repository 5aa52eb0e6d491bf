#pragma once
// The scene model inside a project file: the element "CorvanCore" with the database, its
// data sets, their items, view points, properties, groups and project-model objects, parts
// with their mesh links, placements, marks and materials; the record of coordinate systems
// the document writes before the model; and the registry through which other subsystems add
// item kinds and properties. The document layer supplies the contexts and the file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/SaxMeshReference.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class MStlMarkTrianglesSax;
class ISaxReaderErrorHandling;

namespace CorvanCore {

class Database;
class DataSet;
class Group;
class IDataItem;
class Part;
class PropertyCollection;

// What a save tells the model: which database, which data sets and items belong in the
// file, whether meshes are left out (parts then name their meshes by identity), and which
// items make up the file's content.
class ISAXWriteContext {
public:
    virtual ~ISAXWriteContext() = default;
    virtual Database* GetDatabase() = 0;
    virtual bool IsDataSetIncluded(DataSet* set) = 0;
    virtual bool IsItemIncluded(IDataItem* item) = 0;
    virtual bool OmitsMeshes() { return false; }
    virtual void GetItems(std::vector<IDataItem*>& items) = 0;
};

// What a load tells the model: the database to fill, whether identity cards are read with
// their history and parent cards, and where the file's main data set goes.
class ISAXReadContext {
public:
    virtual ~ISAXReadContext() = default;
    virtual Database* GetDatabase() = 0;
    virtual bool ReadsHistory() { return true; }
    // True: the file's main data set comes in as a new listed data set, as the file's other
    // data sets do, instead of filling the database's main data set. A part file read into
    // a database of its own wants this, so its parts stand where GetDataSets() finds them
    // wherever they stood when written.
    virtual bool ReadsMainSetAsDataSet() { return false; }
};

// A property persist that reads its element's text itself when handed the tag.
class ISimplePersistPropertyValue {
public:
    virtual ~ISimplePersistPropertyValue() = default;
};

// Item kinds and properties of other subsystems. Writers returned by GetItemWriter belong
// to the caller; readers that are ISAXPersistHelper belong to the XML reader once pushed,
// other persists stay with whoever made them.
class ITemporarySaxHandler {
public:
    virtual ~ITemporarySaxHandler() = default;
    // A writer of the item with its element name and, when not empty, the wrapper element
    // around it; null when the handler does not know the item.
    virtual ISAXPersist* GetItemWriter(IDataItem* item, std::wstring& element, std::wstring& wrapper) = 0;
    // True when the property name is the handler's; `persist`, when set, reads or writes it.
    virtual bool GetPropertyReader(const std::wstring& name, PropertyCollection* owner, ISAXPersist*& persist) = 0;
    // True when the element among a data set's objects is the handler's; `persist`, when
    // set, reads the item.
    virtual bool GetItemReader(const std::wstring& element, DataSet* set, ISAXPersist*& persist) = 0;
};

// The process-wide list in registration order; handlers are appended at start-up and live
// for the process.
std::vector<ITemporarySaxHandler*>& GetTemporarySaxHandlers();

// 0: a part names its mesh by reference ("stlID"); 1: by the mesh's identity. Writing the
// model sets it; part handlers made afterwards take it.
void SetUniquePartLinkMode(int32_t mode);
int32_t GetUniquePartLinkMode();

class SAXCorvanCore : public ISAXPersistHelper {
public:
    explicit SAXCorvanCore(ISAXWriteContext* context) : m_writeContext(context) {}
    explicit SAXCorvanCore(ISAXReadContext* context) : m_readContext(context) {}
    // "Database"; always true.
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

private:
    ISAXWriteContext* m_writeContext = nullptr;
    ISAXReadContext* m_readContext = nullptr;
};

class SAXDatabase : public MSAXPersistHelper<Database> {
public:
    SAXDatabase(Database* database, ISAXWriteContext* context)
        : MSAXPersistHelper<Database>(database), m_writeContext(context)
    {
    }
    SAXDatabase(Database* database, ISAXReadContext* context)
        : MSAXPersistHelper<Database>(database), m_readContext(context)
    {
    }
    // "ModelerSet", each "DataSet", "ActiveDataSetID", each when the context includes the
    // data set; always true.
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // The active data set; a number that names no data set activates the first one.
    void ResolveReferences(MSAXReader& reader) override;

private:
    ISAXWriteContext* m_writeContext = nullptr;
    ISAXReadContext* m_readContext = nullptr;
    uint32_t m_activeId = 0;
};

class SAXDataSet : public MSAXPersistHelper<DataSet> {
public:
    SAXDataSet(DataSet* set, ISAXWriteContext* context) : MSAXPersistHelper<DataSet>(set), m_writeContext(context) {}
    SAXDataSet(DataSet* set, ISAXReadContext* context) : MSAXPersistHelper<DataSet>(set), m_readContext(context) {}
    // "id", "Objects", "ViewPoint" (when its projection is valid), "Properties", "Groups",
    // "AMX"; a failing step ends the write with false.
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // A part as "Part"; another item through the first registered writer (inside its
    // wrapper when it names one); an item nobody writes is left out (true).
    bool WriteItem(IDataItem* item, MSAXWriter& writer) const;
    bool HandleObjectTag(const std::wstring& tag, MSAXReader& reader, DataSet* set);

private:
    ISAXWriteContext* m_writeContext = nullptr;
    ISAXReadContext* m_readContext = nullptr;
};

// The properties of a collection, each offered to the registered handlers.
class SAXPropertyCollection : public MSAXPersistHelper<PropertyCollection> {
public:
    explicit SAXPropertyCollection(PropertyCollection* collection) : MSAXPersistHelper<PropertyCollection>(collection) {}
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;
    // A name that nobody writes gives true and writes nothing.
    virtual bool WriteProperty(const std::wstring& name, MSAXWriter& writer) const;

private:
    ISAXPersist* m_pushed = nullptr;
};

// "IDCard" and "Sections" of a data set first.
class SAXDataSetProperties : public SAXPropertyCollection {
public:
    SAXDataSetProperties(DataSet* set, ISAXReadContext* context);
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool WriteProperty(const std::wstring& name, MSAXWriter& writer) const override;

private:
    DataSet* m_set;
    ISAXReadContext* m_readContext;
};

// "Material" of a part first.
class SAXPartProperties : public SAXPropertyCollection {
public:
    explicit SAXPartProperties(Part* part);
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool WriteProperty(const std::wstring& name, MSAXWriter& writer) const override;

private:
    Part* m_part;
};

class SAXPart : public MSAXPersistHelper<Part> {
public:
    // Writing the given part.
    explicit SAXPart(Part* part);
    // Reading: a new part without a unique part, linked to its mesh when finished.
    explicit SAXPart(Database* database);
    ~SAXPart() override;

    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    // Links the part to its mesh (a placeholder part's mesh when none is found) and applies
    // the marks read.
    void InitAfterLoading() override;
    bool WriteUniquePartLink(MSAXWriter& writer) const;

    // The part goes to the caller (reading).
    Part* ReleasePart();

private:
    bool m_owned = false;
    MStlMarkTrianglesSax* m_marks = nullptr;
    int32_t m_linkMode;
    uint32_t m_meshId = 0;
    std::wstring m_revisionGuid;
    std::wstring m_globalGuid;
    std::wstring m_meshName;
    MStlBase* m_mesh = nullptr;
    ISaxReaderErrorHandling* m_errors = nullptr;
    Database* m_database = nullptr;
};

// An item handler T around a data item; after loading the item goes into its data set.
class SAXPartItem : public ISAXPersistHelper {
public:
    // Reading into the data set.
    SAXPartItem(DataSet* set, Database* database) : m_set(set), m_part(database) {}
    // Writing.
    explicit SAXPartItem(Part* part) : m_part(part) {}

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override { return m_part.HandleTag(tag, reader); }
    bool Write(MSAXWriter& writer) const override { return m_part.Write(writer); }
    ISAXReference* GetReference() override { return m_part.GetReference(); }
    void ResolveReferences(MSAXReader& reader) override { m_part.ResolveReferences(reader); }
    // Finishes the part, lets a main-set part of the same mesh go (reading into the main
    // data set), then moves the part into its data set.
    void InitAfterLoading() override;

private:
    void OnItemLoaded(Part* part);

    DataSet* m_set = nullptr;
    SAXPart m_part;
};

class SAXGroup : public ISAXPersistHelper {
public:
    // Writing.
    SAXGroup(std::shared_ptr<Group> group, ISAXWriteContext* context) : m_group(std::move(group)), m_context(context) {}
    // Reading.
    SAXGroup() = default;

    // Nothing (and true) when the context leaves a member out.
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // Numbers that name no part are dropped.
    void ResolveReferences(MSAXReader& reader) override;
    // A new group of the parts found, when there are at least two.
    void InitAfterLoading() override;

private:
    std::shared_ptr<Group> m_group;
    ISAXWriteContext* m_context = nullptr;
    std::vector<uint32_t> m_memberIds;
    std::vector<Part*> m_members;
};

// One coordinate system: a parent (none for the world) and a matrix.
class CorvanSAXCoordinateSystem : public ISAXPersist {
public:
    // No parent, the identity.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // A number that names no coordinate system leaves the system without parent.
    void ResolveReferences(MSAXReader& reader) override;
    // "id", "To" (the parent; nothing names no parent), "TransformMatrix".
    bool Write(MSAXWriter& writer) const override;

    CorvanSAXCoordinateSystem* parent = nullptr;
    MMTransformMatrix matrix;

private:
    uint32_t m_parentId = 0;
};

// The identity system without parent shared by the process.
CorvanSAXCoordinateSystem* GetSharedCoordinateSystem();

// The coordinate systems the document writes before the model: the world, the system scaled
// by the internal units per millimetre, its inverse (not written), and the systems added.
class CorvanSAXTransforms : public ISAXPersist {
public:
    CorvanSAXTransforms();
    ~CorvanSAXTransforms() override;

    // A new system under the scaled one, owned by the record.
    CorvanSAXCoordinateSystem* AddCoordinateSystem();
    // "CoordinateSystems" (scaled, shared, added), then "World".
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

    CorvanSAXCoordinateSystem& GetWorld() { return m_world; }
    CorvanSAXCoordinateSystem& GetScaled() { return m_scaled; }
    CorvanSAXCoordinateSystem& GetInverseScaled() { return m_inverseScaled; }
    const std::vector<std::unique_ptr<CorvanSAXCoordinateSystem>>& GetAdded() const { return m_added; }

private:
    CorvanSAXCoordinateSystem m_world;
    CorvanSAXCoordinateSystem m_scaled;
    CorvanSAXCoordinateSystem m_inverseScaled;
    std::vector<std::unique_ptr<CorvanSAXCoordinateSystem>> m_added;
    bool m_insideWorld = false;
};

} // namespace CorvanCore
