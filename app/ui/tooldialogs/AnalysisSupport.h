#pragma once
// What the analysis windows ask of the application: its database, the active data set
// (none without an application) and a data set's parts.
#include <vector>

#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"

namespace AnalysisSupport {

inline CorvanCore::Database* ApplicationDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

inline CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Database* database = ApplicationDatabase();
    return database ? database->GetActiveDataSet() : nullptr;
}

// In item order; none for a null set.
inline std::vector<CorvanCore::Part*> PartsOf(const CorvanCore::DataSet* set)
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, set);
    return parts;
}

} // namespace AnalysisSupport
