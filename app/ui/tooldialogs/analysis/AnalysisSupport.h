#pragma once
// What the analysis windows ask of the application: its database, the active data set
// (none without an application) and a data set's parts; and the layout the results
// windows share.
#include <vector>

#include "guicontrols/resize/CDlgResize.h"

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

// A results window's layout: the list takes what the window grows by; the count and
// Close stay at the bottom. The caller adds its own bindings and then calls Bind().
inline void BindListCountAndClose(CDlgResize& dialog, UINT list, UINT count)
{
    using R = CResizeParams;
    dialog.BindToByID(list, R::eGripTopLeft, &dialog, R::eGripBottomRight, R::eBindStretch);
    dialog.BindToByID(count, R::eGripTopLeft, &dialog, R::eGripBottomLeft, R::eBindMove);
    dialog.BindToByID(IDCANCEL, R::eGripTopLeft, &dialog, R::eGripBottomRight, R::eBindMove);
}

} // namespace AnalysisSupport
