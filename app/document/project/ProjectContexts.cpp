/*
 * Decides which database, data set and items a save takes in, and widens a part-list save by
 * related items. The part-list context derives its data set from the first listed item, while the
 * platform context is given one. The database, data set and item pointers are borrowed and must
 * outlive the context. AddRelatedItems has to run before the file is written, since it extends the
 * set that IsItemIncluded consults.
 */
#include "document/project/ProjectContexts.h"

#include <algorithm>

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"

using namespace CorvanCore;

void ProjectFileWriteContext::GetItems(std::vector<IDataItem*>& items)
{
    items.clear();
    if (m_database && m_database->GetActiveDataSet())
        items = m_database->GetActiveDataSet()->GetItems();
}

PartListWriteContext::PartListWriteContext(const std::vector<IDataItem*>& items) : m_list(items)
{
    for (IDataItem* item : m_list)
        m_itemSet.insert(item);
    // A null first item leaves m_set null even if later items have a data set; no data set is then
    // included.
    if (!m_list.empty() && m_list.front())
        m_set = m_list.front()->GetDataSet();
}

bool PartListWriteContext::HoldsEveryListedItem() const
{
    const Database* database = m_set ? m_set->GetDatabase() : nullptr;
    // The empty list is refused here because all_of would answer true for it.
    if (m_list.empty() || !database || !database->ContainsDataSet(m_set))
        return false;
    return std::all_of(m_list.begin(), m_list.end(),
                       [this](const IDataItem* item) { return item && item->GetDataSet() == m_set; });
}

Database* PartListWriteContext::GetDatabase()
{
    return m_set ? m_set->GetDatabase() : nullptr;
}

bool PartListWriteContext::IsDataSetIncluded(DataSet* set)
{
    return set && set == m_set;
}

bool PartListWriteContext::IsItemIncluded(IDataItem* item)
{
    return item && m_itemSet.count(item) != 0;
}

bool CorvanReadContext::ReadsMainSetAsDataSet()
{
    // The application's own database keeps its main data set as the scene of loaded parts.
    const Application* application = Application::Instance();
    // Without an application instance there is nothing to compare with, and the file type alone
    // decides.
    if (!m_database || (application && application->GetDatabase() == m_database))
        return false;
    return fileType == L"PartFile" || fileType == L"PartListFile";
}

Database* PlatformFileWriteContext::GetDatabase()
{
    return m_set ? m_set->GetDatabase() : nullptr;
}

bool PlatformFileWriteContext::IsItemIncluded(IDataItem* item)
{
    return item && m_set && item->GetDataSet() == m_set;
}

void PlatformFileWriteContext::GetItems(std::vector<IDataItem*>& items)
{
    items.clear();
    if (m_set)
        items = m_set->GetItems();
}

RelatedItemQueries& GetRelatedItemQueries()
{
    static RelatedItemQueries queries;
    return queries;
}

void AddRelatedItems(PartListWriteContext& context, int32_t kind)
{
    const RelatedItemQueries& queries = GetRelatedItemQueries();
    std::vector<IDataItem*> found;
    switch (kind) {
    case 1:
        if (queries.dataSetKind1 && context.GetDataSet())
            queries.dataSetKind1(context.GetDataSet(), found);
        break;
    case 3:
        if (queries.dataSetKind3 && context.GetDataSet())
            queries.dataSetKind3(context.GetDataSet(), found);
        break;
    case 2:
        if (queries.attachedToItem)
            for (IDataItem* item : context.GetList())
                queries.attachedToItem(item, found);
        break;
    default:
        break;
    }
    // Only the item set grows, and it drops duplicates: with A and B listed and B and C found, A,
    // B and C are included while GetItems still returns A and B.
    for (IDataItem* item : found)
        if (item)
            context.AddItem(item);
}
