#pragma once
// What the analysis windows ask of the application: its database and the active data set
// (none without an application).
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

} // namespace AnalysisSupport
