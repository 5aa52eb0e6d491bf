/*
 * Colours or uncolours the marked triangles of the selected parts, the direction being set by a
 * process-wide mode that the paint tool shares with the command.
 */
#include "document/commands/PaintColours.h"

#include <vector>

#include "model/operations/parts/ColorOperations.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"

namespace PaintColours {

namespace {

constexpr int32_t kColourKind = 305;

} // namespace

// Returns a reference, so callers both read and set the mode through it; it starts as false.
bool& RemoveMode()
{
    static bool remove = false;
    return remove;
}

bool ColorMarkedTrianglesOfSelectedParts(uint32_t colour, bool keepMarks)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (!database)
        return false;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, database->GetActiveDataSet());
    if (parts.empty())
        return false;
    OperationColorMarkedTrianglesParameters parameters;
    // The mode is read at the moment of the call, so it must be set before.
    parameters.remove_color = RemoveMode();
    parameters.color = colour;
    parameters.keep_marking = keepMarks;
    parameters.only_marked_parts = true;
    // Reached with at least one part; a missing database or an empty selection has already
    // returned false without starting an operation.
    return CorvanCore::ExecuteColorMarkedTriangles(parameters, parts, kColourKind);
}

} // namespace PaintColours
