#include "tooling/quotation/ui/analysis/ResultParts.h"

#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"

namespace quotation::analysis_ui {
namespace {

// The generic add-parts step keeps every item of every data set, so it undoes a removal
// as well as an addition.
constexpr int32_t kSceneChangeKind = 7;

bool Listed(const CorvanCore::DataSet* set, const CorvanCore::Part* part)
{
    if (!set)
        return false;
    for (const CorvanCore::IDataItem* item : set->GetItems())
        if (item == part)
            return true;
    return false;
}

} // namespace

bool StandsInScene(CorvanCore::Database* scene, const CorvanCore::Part* part, const MStlRevisionSystem::MGuid& identity)
{
    if (!scene || !part)
        return false;
    bool listed = Listed(scene->GetMainDataSet(), part);
    for (const CorvanCore::DataSet* set : scene->GetDataSets())
        listed = listed || Listed(set, part);
    return listed && part->GetGlobalGuid() == identity;
}

std::vector<CorvanCore::Part*> SceneResultPart::LiveParts(CorvanCore::Database* scene) const
{
    std::vector<CorvanCore::Part*> live;
    if (!scene || scene != m_scene)
        return live;
    for (const Placed& placed : m_placed)
        if (StandsInScene(scene, placed.part, placed.identity))
            live.push_back(placed.part);
    return live;
}

CorvanCore::Part* SceneResultPart::Live(CorvanCore::Database* scene) const
{
    const std::vector<CorvanCore::Part*> live = LiveParts(scene);
    return live.empty() ? nullptr : live.back();
}

void SceneResultPart::Place(CorvanCore::Database* scene, MStlBase& mesh, const CorvanCore::Part& quoted,
                            const std::wstring& name, uint32_t colour, bool shown)
{
    if (!scene || !scene->GetActiveDataSet())
        return;
    // An analysis that found nothing leaves no empty part behind.
    if (mesh.CountTriangles() == 0) {
        Remove(scene);
        return;
    }
    CorvanCore::UndoableActionScope action(kSceneChangeKind);
    for (CorvanCore::Part* old : LiveParts(scene))
        scene->RemoveItem(old, true);
    if (scene != m_scene)
        m_placed.clear();
    auto* copy = new MStlBase();
    copy->CopyFrom(mesh);
    auto* part = new CorvanCore::Part(copy);
    part->SetTransformation(quoted.GetTransformation());
    // The analysis's marks live on its mesh; in the scene a part draws its own marks, so
    // they are carried over, triangle by triangle in mesh order.
    if (CorvanCore::StlMarking* marks = part->GetMarking()) {
        const std::vector<MStlTriangle*> from = CollectTriangles(mesh), to = CollectTriangles(*copy);
        for (size_t i = 0; i < from.size() && i < to.size(); ++i)
            if (const uint8_t bits = mesh.GetMarking().GetMarks(from[i]))
                marks->SetMarks(to[i], bits);
    }
    if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part)) {
        material->SetColorRgb(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                              float((colour >> 16) & 0xFF) / 255.0f);
        // The analysis colours its triangles (the slabs by layer); those show over the body colour.
        material->SetShowMeshColors(true);
    }
    // Made unique before the part is listed, where its own name would count as taken.
    part->SetName(name);
    CorvanCore::Part::MakeNameUnique(part, scene);
    scene->MoveItemToDataSet(scene->GetActiveDataSet(), part, true);
    // Listed, the part names its mesh too.
    part->SetName(std::wstring(part->GetName()));
    part->SetVisible(shown);
    m_scene = scene;
    m_placed.push_back({part, part->GetGlobalGuid()});
    action.End(true);
}

void SceneResultPart::Remove(CorvanCore::Database* scene)
{
    const std::vector<CorvanCore::Part*> live = LiveParts(scene);
    m_placed.clear();
    m_scene = nullptr;
    if (live.empty())
        return;
    CorvanCore::UndoableActionScope action(kSceneChangeKind);
    for (CorvanCore::Part* part : live)
        scene->RemoveItem(part, true);
    action.End(true);
}

void SceneResultPart::Show(CorvanCore::Database* scene, bool shown)
{
    for (CorvanCore::Part* part : LiveParts(scene))
        if (part->IsVisible() != shown)
            part->SetVisible(shown);
}

} // namespace quotation::analysis_ui
