#pragma once
// The contexts a project-file save or load carries through the persistence tree: which
// database, data sets and items a file holds, whether it carries meshes, and the options of
// a load. One write context per kind of file, one read context for every load.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/scene/ModelSax.h"

struct PartSelection;
class MZipEntryCache;

namespace CorvanCore {
class Database;
class DataSet;
class IDataItem;
class Part;
} // namespace CorvanCore

// The options every model writer of the program reads.
class CorvanWriteContext : public CorvanCore::ISAXWriteContext {
public:
    // Unenciphered and without project information (auto-recovery saves).
    bool plainFile = false;
    // Refresh identity cards and mesh revisions before writing.
    bool updateIdentityCards = true;
    // The history manager's recording state at the time of the save.
    bool historyRecording = true;
    // Deflated entries of the previous save of the same kind, taken again where unchanged.
    std::shared_ptr<MZipEntryCache> entryCache;
};

// A whole project: every data set and item of the database.
class ProjectFileWriteContext : public CorvanWriteContext {
public:
    explicit ProjectFileWriteContext(CorvanCore::Database* database) : m_database(database) {}
    CorvanCore::Database* GetDatabase() override { return m_database; }
    bool IsDataSetIncluded(CorvanCore::DataSet*) override { return true; }
    bool IsItemIncluded(CorvanCore::IDataItem*) override { return true; }
    // The items of the active data set.
    void GetItems(std::vector<CorvanCore::IDataItem*>& items) override;

private:
    CorvanCore::Database* m_database;
};

// A part file (one part) or a part-list file: the listed items and the related items added,
// inside the data set of the first listed item.
class PartListWriteContext : public CorvanWriteContext {
public:
    explicit PartListWriteContext(const std::vector<CorvanCore::IDataItem*>& items);
    CorvanCore::Database* GetDatabase() override;
    bool IsDataSetIncluded(CorvanCore::DataSet* set) override;
    bool IsItemIncluded(CorvanCore::IDataItem* item) override;
    // The list given at construction, not the related items.
    void GetItems(std::vector<CorvanCore::IDataItem*>& items) override { items = m_list; }

    // False when a listed item is missing or stands outside the file's data set (in no
    // data set, in another one, or in a data set that left the database): the file would
    // not hold it.
    bool HoldsEveryListedItem() const;

    void AddItem(CorvanCore::IDataItem* item) { m_itemSet.insert(item); }
    CorvanCore::DataSet* GetDataSet() const { return m_set; }
    const std::vector<CorvanCore::IDataItem*>& GetList() const { return m_list; }

private:
    std::vector<CorvanCore::IDataItem*> m_list;
    std::set<CorvanCore::IDataItem*> m_itemSet;
    CorvanCore::DataSet* m_set = nullptr;
};

// One data set, a platform file; with the mesh flag false the file carries no meshes.
class PlatformFileWriteContext : public CorvanWriteContext {
public:
    PlatformFileWriteContext(CorvanCore::DataSet* set, bool writeMeshes) : m_set(set), m_writeMeshes(writeMeshes) {}
    CorvanCore::Database* GetDatabase() override;
    bool IsDataSetIncluded(CorvanCore::DataSet* set) override { return set && set == m_set; }
    bool IsItemIncluded(CorvanCore::IDataItem* item) override;
    bool OmitsMeshes() override { return !m_writeMeshes; }
    void GetItems(std::vector<CorvanCore::IDataItem*>& items) override;

private:
    CorvanCore::DataSet* m_set;
    bool m_writeMeshes;
};

// The read context of every load.
class CorvanReadContext : public CorvanCore::ISAXReadContext {
public:
    explicit CorvanReadContext(CorvanCore::Database* database) : m_database(database) {}
    CorvanCore::Database* GetDatabase() override { return m_database; }
    bool ReadsHistory() override { return historyRecording; }
    // A part or part-list file read into a database other than the application's: the
    // parts then stand in a listed data set even when they came from the main one.
    bool ReadsMainSetAsDataSet() override;

    bool historyRecording = true;
    // The type the file names, filled by the reader before the database is read.
    std::wstring fileType;
    // 0 standard, 1 compact, 2 on disk, 3 as stored.
    int32_t meshStorageMode = 0;
    // Meshes above this many triangles go to the large-mesh storage; -1 never.
    int32_t largeMeshLimit = -1;
    // The document's choice of supports to take; null takes all.
    PartSelection* loadFilter = nullptr;

private:
    CorvanCore::Database* m_database;
};

// The item queries of the machine subsystem behind AddRelatedItems: kinds 1 and 3 ask about
// a data set, kind 2 about the items attached to a part. Empty slots find nothing.
struct RelatedItemQueries {
    std::function<void(CorvanCore::DataSet*, std::vector<CorvanCore::IDataItem*>&)> dataSetKind1;
    std::function<void(CorvanCore::DataSet*, std::vector<CorvanCore::IDataItem*>&)> dataSetKind3;
    std::function<void(CorvanCore::IDataItem*, std::vector<CorvanCore::IDataItem*>&)> attachedToItem;
};
RelatedItemQueries& GetRelatedItemQueries();

// Adds what the query of the kind returns to the context's items; other kinds add nothing.
void AddRelatedItems(PartListWriteContext& context, int32_t kind);
