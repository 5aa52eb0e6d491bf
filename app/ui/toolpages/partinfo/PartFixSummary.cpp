#include "ui/toolpages/partinfo/PartFixSummary.h"

#include <algorithm>

#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"

namespace {

CorvanCore::Database* SceneDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

PartFixSummary Summarise(CorvanCore::Part* part, const MStlBaseOperatorFixerProfile& profile)
{
    PartFixSummary summary;
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return summary;
    MStlAnalyser& analyser = GetMeshAnalyser(mesh);
    analyser.profile = &profile;
    summary.invertedTriangles = analyser.GetInvertedNormalsCount();
    summary.badEdges = Operations::GetPartBadEdgeCountWithSubParts(part);
    summary.shells = uint32_t(std::max(Operations::GetPartShellCount(part), 0));
    summary.needsFixing = summary.invertedTriangles != 0 || summary.badEdges != 0 || summary.shells > 1;
    // The profile lives only for this call; the mesh's analyser outlives it.
    analyser.profile = nullptr;
    return summary;
}

} // namespace

std::vector<PartFixSummary> GetPartFixSummaries(const std::vector<CorvanCore::Part*>& parts)
{
    std::vector<PartFixSummary> summaries;
    if (parts.empty())
        return summaries;
    MStlBaseOperatorFixerProfile profile;
    profile.SetDefaults();
    summaries.reserve(parts.size());
    for (CorvanCore::Part* part : parts)
        summaries.push_back(Summarise(part, profile));
    return summaries;
}

PartFixSummary GetPartFixSummary(CorvanCore::Part* part)
{
    return GetPartFixSummaries({part}).front();
}

bool PartNeedsFixing(CorvanCore::Part* part)
{
    return GetPartFixSummary(part).needsFixing;
}

void ActivateFirstPlatform()
{
    CorvanCore::Database* database = SceneDatabase();
    if (database && database->GetActiveDataSet() == database->GetMainDataSet() && !database->GetDataSets().empty())
        database->ActivateDataSet(database->GetDataSets().front());
}

CorvanCore::DataSet* CreatePlatformFromMainScene(const std::vector<CorvanCore::Part*>& excluded)
{
    CorvanCore::Database* database = SceneDatabase();
    if (!database)
        return nullptr;
    auto* platform = new CorvanCore::DataSet();
    database->AddDataSet(platform);
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, database->GetMainDataSet());
    for (CorvanCore::Part* part : parts) {
        if (std::find(excluded.begin(), excluded.end(), part) != excluded.end())
            continue;
        CorvanCore::Part* copy = part->CreateVirtualCopy();
        database->MoveItemToDataSet(platform, copy, false);
        copy->SetSelected(true);
    }
    database->ActivateDataSet(platform);
    return platform;
}

void DeselectPlatformMachines()
{
    CorvanCore::Database* database = SceneDatabase();
    if (!database)
        return;
    for (CorvanCore::DataSet* set : database->GetDataSets())
        if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(set))
            machine->SetSelected(false);
}

uint32_t CountPartsBySelection(const CorvanCore::DataSet* set, bool selected)
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsBySelection(parts, set, selected);
    return uint32_t(parts.size());
}

uint32_t AppendSelectedParts(const CorvanCore::DataSet* set, std::vector<CorvanCore::Part*>& parts)
{
    const size_t before = parts.size();
    CorvanCore::CollectSelectedPartsOfDataSet(parts, set);
    return uint32_t(parts.size() - before);
}
