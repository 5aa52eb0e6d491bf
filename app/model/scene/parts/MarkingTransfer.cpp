/*
 * Moves triangle marks between a part's marking and its mesh, rebuilds virtual copies for a
 * replacement part, and overrides visibility for a while. Marks are put on the mesh, then read
 * back and cleared. For copies, templates are collected from the old part first and applied to the
 * new one afterwards.
 */
#include "model/scene/parts/MarkingTransfer.h"

#include <algorithm>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"

namespace CorvanCore {

void Part::SyncMarkingToMesh(Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return;
    IStlMarkTriangles& meshMarks = mesh->GetMarking();
    // Cleared even when the part has no marking, so marks left from earlier use never pass for
    // this part's own.
    meshMarks.UnmarkAll();
    if (StlMarking* marking = part->GetMarking())
        CopyMarks(*marking, meshMarks);
}

void Part::CopyMarkingFromMesh(Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    StlMarking* marking = part ? part->GetMarking() : nullptr;
    if (mesh && marking)
        marking->CopyMarksFrom(mesh->GetMarking());
}

void Part::SyncMarkingFromMesh(Part* part)
{
    // Must come before the unmarking below, or the marks would be lost.
    CopyMarkingFromMesh(part);
    if (MStlBase* mesh = part ? part->GetStl() : nullptr)
        mesh->UnmarkAllTriangles();
}

void Part::SyncMarkingFromMeshToCopies(Part* part, const DataSet* set)
{
    SyncMarkingFromMesh(part);
    if (!part || !part->GetMarking())
        return;
    std::vector<Part*> copies;
    GetVirtualCopiesInDataSet(copies, part, set);
    // The source is the part's marking, since the mesh was already unmarked above.
    for (Part* copy : copies)
        if (copy != part && copy->GetMarking())
            copy->GetMarking()->CopyMarksFrom(*part->GetMarking());
}

bool HasMarkedTriangles(Part* part)
{
    StlMarking* marking = part ? part->GetMarking() : nullptr;
    return marking && marking->CountMarkedTriangles() > 0;
}

void KeepPartsWithMarkedTriangles(std::vector<Part*>& parts)
{
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](Part* p) { return !HasMarkedTriangles(p); }), parts.end());
}

void VirtualCopyTemplates::Clear()
{
    for (auto& [set, part] : m_templates)
        delete part;
    m_templates.clear();
}

void CollectVirtualCopyTemplates(VirtualCopyTemplates& templates, Part* part)
{
    // Done before the checks, so a call that gives up leaves no templates of an earlier part
    // behind.
    templates.Clear();
    DataSet* own = part ? part->GetDataSet() : nullptr;
    Database* db = own ? own->GetDatabase() : nullptr;
    if (!db)
        return;
    DataSet* main = db->GetMainDataSet();
    std::vector<Part*> candidates;
    part->GetOtherVirtualCopies(candidates);
    candidates.push_back(part);
    for (Part* c : candidates) {
        if (c->GetDataSet() == main)
            continue;
        // For a part in the main data set, copies in sets B and C each give a template; for a part
        // in B, only those in B do, the part itself included.
        if (own != main && c->GetDataSet() != own)
            continue;
        Part* t = c->CreateVirtualCopy();
        templates.m_templates.emplace_back(c->GetDataSet(), t);
        if (const std::shared_ptr<Group>& group = c->GetGroup())
            group->AddMember(t);
    }
}

void ApplyVirtualCopyTemplates(const VirtualCopyTemplates& templates, Part* newPart, std::vector<Part*>* created)
{
    if (!newPart)
        return;
    for (const auto& [set, t] : templates.GetTemplates()) {
        Database* db = set ? set->GetDatabase() : nullptr;
        if (!db)
            continue;
        // The template is copied, not moved, so the same set of templates can be applied again to
        // another new part.
        Part* c = t->CreateVirtualCopy();
        c->TakeUniquePartOf(*newPart);
        db->MoveItemToDataSet(set, c, true);
        // The group passes from the old copy to its template and from there to the new copy.
        if (const std::shared_ptr<Group>& group = t->GetGroup())
            group->AddMember(c);
        if (created)
            created->push_back(c);
    }
}

VisibilityOverride::VisibilityOverride(const std::vector<IVisible*>& items)
{
    // The items are not owned and must outlive the last SetAll or Restore call.
    m_items.reserve(items.size());
    for (IVisible* item : items)
        if (item)
            m_items.emplace_back(item, item->IsVisible());
}

void VisibilityOverride::SetAll(bool visible)
{
    for (auto& [item, saved] : m_items)
        item->SetVisible(visible);
}

void VisibilityOverride::Restore()
{
    for (auto& [item, saved] : m_items)
        item->SetVisible(saved);
    // With states true and false saved, SetAll(true) shows both and Restore hides the second
    // again; after this clear, further calls do nothing.
    m_items.clear();
}

} // namespace CorvanCore
