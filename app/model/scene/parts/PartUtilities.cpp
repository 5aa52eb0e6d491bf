/*
 * Finds, counts, names and groups parts, and separates shared meshes before an operation changes
 * them. Parts that point to the same UniquePart are virtual copies and show one mesh, so sharing
 * is tested by comparing that pointer or the mesh pointer. The resolution wrappers pick a mode and
 * a predicate and hand over to ResolveSharedMeshesByMode, which first notes the meshes still used
 * by parts outside its input. Where a mesh has to be separated, it gets a new one from
 * MakeMainCopy, moves the parts over to it and records the change in the history.
 */
#include "model/scene/parts/PartUtilities.h"

#include <algorithm>
#include <unordered_set>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/Group.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/parts/UniquePartNames.h"

namespace CorvanCore {

namespace {

Database* ApplicationDatabase()
{
    Application* app = Application::Instance();
    return app ? app->GetDatabase() : nullptr;
}

Database* DatabaseOf(const Part* part)
{
    return GetItemDatabase(part);
}

// The name generator every place that names parts uses: first free number, suffix kept.
void InitGenerator(UniquePartNames& names, const Database* database)
{
    names.InitUniquePartNames(database, 1, true, 1);
}

bool SameOrientation(const Part& a, const Part& b)
{
    // Rows are four values apart, so indices 0-2, 4-6 and 8-10 are compared and the fourth column
    // is skipped. The comparison is exact: placements that differ only by rounding count as
    // different orientations.
    const double* m = a.GetTransformation().matrix;
    const double* n = b.GetTransformation().matrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[4 * r + c] != n[4 * r + c])
                return false;
    return true;
}

bool SameMarking(const Part& a, const Part& b)
{
    if (a.GetStl() != b.GetStl())
        return false;
    StlMarking* ma = a.GetMarking();
    StlMarking* mb = b.GetMarking();
    // With a marking missing, the two are the same only if both are missing; a part without a
    // marking differs from one whose marking holds no marked triangle.
    if (!ma || !mb)
        return ma == mb;
    const uint32_t count = ma->CountMarkedTriangles();
    if (count != mb->CountMarkedTriangles())
        return false;
    // The counts are equal here, so finding each triangle of one list in the other proves the sets
    // equal, and the reverse check is not needed. Marks on {1, 2} and {1, 2, 3} have already
    // failed on the counts.
    for (uint32_t i = 0; i < count; ++i)
        if (!mb->IsMarked(ma->GetMarkedTriangle(i)))
            return false;
    return true;
}

} // namespace

// ---- counts and lookups ----

uint32_t DataSet::CountParts(const DataSet* set, bool selectedOnly)
{
    uint32_t n = 0;
    for (Part* p : DataSetQuery<Part>(set))
        if (!selectedOnly || p->IsSelected())
            ++n;
    return n;
}

void DataSet::DeselectAllParts(DataSet* set)
{
    // The selected parts are gathered first, so that SetSelected does not run while the query is
    // still walking the data set.
    std::vector<Part*> selected;
    for (Part* p : DataSetQuery<Part>(set))
        if (p->IsSelected())
            selected.push_back(p);
    for (Part* p : selected)
        p->SetSelected(false);
}

uint32_t Database::CountActiveParts(bool selectedOnly)
{
    // Works on the application's database, and gives 0 when there is no application or no
    // database.
    Database* db = ApplicationDatabase();
    return db ? DataSet::CountParts(db->GetActiveDataSet(), selectedOnly) : 0;
}

uint32_t Database::CountMainParts()
{
    Database* db = ApplicationDatabase();
    return db ? DataSet::CountParts(db->GetMainDataSet(), false) : 0;
}

void Database::DeselectAllActiveParts()
{
    if (Database* db = ApplicationDatabase())
        DataSet::DeselectAllParts(db->GetActiveDataSet());
}

uint32_t Part::GetVirtualCopiesInDataSet(std::vector<Part*>& out, const Part* part, const DataSet* set)
{
    if (!part || !part->GetUniquePart())
        return 0;
    // The part itself is among the results when it lies in the set. Results are appended to what
    // the caller's vector already holds, and the return value counts only the added ones.
    uint32_t n = 0;
    for (Part* p : part->GetUniquePart()->GetParts())
        if (!p->IsRemoved() && p->GetDataSet() == set) {
            out.push_back(p);
            ++n;
        }
    return n;
}

bool HasParts(const DataSet* set, bool selectedOnly)
{
    if (!set)
        return false;
    for (Part* p : DataSetQuery<Part>(set))
        if (!selectedOnly || p->IsSelected())
            return true;
    return false;
}

Part* FindPartByName(const DataSet* set, const std::wstring& name)
{
    for (Part* p : DataSetQuery<Part>(set))
        if (p->GetName() == name)
            return p;
    return nullptr;
}

void CollectDistinctMeshes(std::vector<Part*>& out, const std::vector<Part*>& in)
{
    out.clear();
    // emplace leaves an existing entry alone, so the first input part of each mesh stays. Null
    // parts and parts without a unique part drop out.
    std::map<UniquePart*, Part*, UndoPersistOrder> first;
    for (Part* p : in)
        if (p && p->GetUniquePart())
            first.emplace(p->GetUniquePart(), p);
    for (const auto& [unique, part] : first)
        out.push_back(part);
}

void CollectMainPartsOfParts(std::vector<Part*>& out, const std::vector<Part*>& in)
{
    // A vector searched by database, not a map keyed by pointer, so that databases come out in the
    // order in which the input first names them. The results are appended to the output.
    std::vector<std::pair<Database*, std::set<const MStlBase*>>> byDatabase;
    for (Part* p : in) {
        Database* db = DatabaseOf(p);
        if (!db)
            continue;
        auto it = std::find_if(byDatabase.begin(), byDatabase.end(), [db](const auto& e) { return e.first == db; });
        if (it == byDatabase.end()) {
            byDatabase.push_back({db, {}});
            it = byDatabase.end() - 1;
        }
        it->second.insert(p->GetStl());
    }
    for (const auto& [db, meshes] : byDatabase)
        for (Part* p : DataSetQuery<Part>(db->GetMainDataSet()))
            if (meshes.count(p->GetStl()))
                out.push_back(p);
}

// ---- naming ----

void IncrementNameSuffix(std::wstring& name)
{
    size_t n = 0;
    while (n < name.size() && name[name.size() - 1 - n] >= L'0' && name[name.size() - 1 - n] <= L'9')
        ++n;
    if (n == 0) {
        // A name that already ends in a separator does not get a second one: "part_" becomes
        // "part_1" and "part " becomes "part 1".
        if (!name.empty() && name.back() != L'_' && name.back() != L' ')
            name += L'_';
        name += L'1';
        return;
    }
    // Decimal increment in place: a zero-padded number keeps its width until it overflows
    // it, and no number is too long to raise.
    size_t i = name.size();
    // Walks the digits from the right and carries over each 9: in "a199" both nines become 0, the
    // 1 becomes 2, and the result is "a200".
    while (i > name.size() - n) {
        --i;
        if (name[i] != L'9') {
            ++name[i];
            return;
        }
        name[i] = L'0';
    }
    // Reached only when every digit was a 9 and is now a 0; the carry goes in front of them, so
    // "a99", now "a00", becomes "a100".
    name.insert(name.size() - n, 1, L'1');
}

void CollectPartNames(std::set<std::wstring>& names, const DataSet& set)
{
    for (Part* p : DataSetQuery<Part>(&set))
        names.insert(p->GetName());
}

bool Part::MakeNameUnique(Part* part, const Database* database)
{
    if (!part)
        return false;
    // The generator is set up anew for each call, so it sees names given since the last one. The
    // part is touched only if its name has to change.
    UniquePartNames names;
    InitGenerator(names, database);
    std::wstring name = part->GetName();
    if (!names.MakeUniquePartName(name))
        return false;
    part->SetName(name);
    return true;
}

bool MakePartNameUniqueInDatabase(std::wstring& name, const Database* database)
{
    UniquePartNames names;
    InitGenerator(names, database);
    return names.MakeUniquePartName(name);
}

void RenamePartAndVirtualCopies(Part* part, const std::wstring& name)
{
    if (!part)
        return;
    Database* app = ApplicationDatabase();
    // Also true for parts of platforms and of databases other than the application's; these may
    // repeat a name that is in use.
    if (!app || part->GetDataSet() != app->GetMainDataSet()) {
        part->SetName(name);
        return;
    }
    std::wstring unique = name;
    MakePartNameUniqueInDatabase(unique, app);
    part->SetName(unique);
    // The virtual copies take the very same name as the part. Making it unique for each copy would
    // give the copies of one mesh different names.
    std::vector<Part*> copies;
    part->GetOtherVirtualCopies(copies);
    for (Part* p : copies)
        p->SetName(unique);
}

// ---- groups ----

std::shared_ptr<Group> CopyGroup(const std::shared_ptr<Group>& source, bool virtualCopies, DataSet* target)
{
    if (!source)
        return nullptr;
    std::vector<Part*> copies;
    for (Part* p : source->GetMembers()) {
        Part* copy = virtualCopies ? p->CreateVirtualCopy() : p->CreateCopy();
        // Without a target, or with a target that has no database, the copies stay where their
        // creation put them.
        if (target && target->GetDatabase())
            target->GetDatabase()->MoveItemToDataSet(target, copy, true);
        copies.push_back(copy);
    }
    return Group::Create(copies);
}

std::shared_ptr<Group> CopyGroupAsVirtualCopies(const std::shared_ptr<Group>& source, DataSet* target)
{
    return CopyGroup(source, true, target);
}

std::shared_ptr<Group> CopyGroupAsCopies(const std::shared_ptr<Group>& source, DataSet* target)
{
    return CopyGroup(source, false, target);
}

void SplitPartsByGroup(std::vector<std::shared_ptr<Group>>& groups, std::vector<Part*>& ungrouped,
                       const std::vector<Part*>& parts)
{
    // Only groups met during this call are remembered; groups already in the output are not looked
    // at. For A in g1, B without a group, C in g1 and D in g2, the call adds g1 and g2 to the
    // groups and B to the ungrouped parts.
    std::unordered_set<const Group*> seen;
    for (Part* p : parts) {
        if (!p)
            continue;
        if (const std::shared_ptr<Group>& g = p->GetGroup()) {
            if (seen.insert(g.get()).second)
                groups.push_back(g);
        } else {
            ungrouped.push_back(p);
        }
    }
}

void CollectGroupsOfDataSet(std::vector<std::shared_ptr<Group>>& groups, const DataSet& set)
{
    // The ungrouped parts are needed only for the call and are dropped.
    std::vector<Part*> parts, ungrouped;
    for (Part* p : DataSetQuery<Part>(&set))
        parts.push_back(p);
    SplitPartsByGroup(groups, ungrouped, parts);
}

GroupCopyScope::~GroupCopyScope()
{
    // Does nothing after an explicit CreateGroups, which leaves the list empty, unless more copies
    // were recorded since.
    CreateGroups();
}

void GroupCopyScope::Record(Part* source, Part* copy)
{
    if (!source || !copy || !source->GetGroup())
        return;
    const std::shared_ptr<Group>& group = source->GetGroup();
    // A linear search keeps the groups in the order of their first recorded copy. The stored
    // shared pointer also keeps the source group alive until the new groups are made.
    auto it = std::find_if(m_copies.begin(), m_copies.end(), [&](const auto& e) { return e.first == group; });
    if (it == m_copies.end())
        m_copies.push_back({group, {copy}});
    else
        it->second.push_back(copy);
}

void GroupCopyScope::CreateGroups()
{
    // The list is emptied before the first group is created, so a second call, or the destructor,
    // does not create the same groups again.
    auto copies = std::move(m_copies);
    m_copies.clear();
    for (auto& [group, parts] : copies)
        Group::Create(parts);
}

// ---- shared-mesh resolution ----

Part* MakeMainCopy(Part* part)
{
    Database* db = DatabaseOf(part);
    if (!db)
        return nullptr;
    Part* copy = part->CreateCopy();
    copy->SetTransformation(MMTransformMatrix());
    // Without a main part the copy keeps the name that CreateCopy gave it. Either name is then
    // made unique.
    if (Part* main = Database::FindMainPart(part, ApplicationDatabase()))
        copy->SetName(main->GetName());
    // Naming comes before the move, because the generator reads the names of the main data set,
    // where the copy would find its own name already taken.
    Part::MakeNameUnique(copy, db);
    db->MoveItemToDataSet(db->GetMainDataSet(), copy, true);
    MStlBase* original = part->GetStl();
    // The original's history is taken over first, so that the "From" entry opened below follows
    // it. The event lasts until the function returns.
    HistoryUtilities::CopyHistory(copy->GetStl(), original);
    HistoryUtilities::ScopedOperationEvent event(copy->GetStl(), 1);
    const MStlRevisionSystem::MRevGuid& revision = MStlRevisionSystem::GetRevisionGuid(original, false);
    event.SetDescription(HistoryUtilities::MakeParameterLine(L"From", revision.ToString()));
    return copy;
}

void ResolveSharedMeshes(std::vector<Part*>& out, const std::vector<Part*>& in)
{
    // Modes 0 and 1 do not use a predicate, so an empty one is passed.
    ResolveSharedMeshesByMode(out, in, 0, {});
}

void ResolveSharedMeshesSecondMode(std::vector<Part*>& out, const std::vector<Part*>& in)
{
    ResolveSharedMeshesByMode(out, in, 1, {});
}

void ResolveSharedMeshesBySameOrientation(std::vector<Part*>& out, const std::vector<Part*>& in)
{
    ResolveSharedMeshesByMode(out, in, 2, SameOrientation);
}

void ResolveSharedMeshesBySameMarking(std::vector<Part*>& out, const std::vector<Part*>& in)
{
    ResolveSharedMeshesByMode(out, in, 2, SameMarking);
}

void ResolveSharedMeshesByMode(std::vector<Part*>& out, const std::vector<Part*>& in, int32_t mode,
                               const SharedMeshPredicate& predicate)
{
    // Empty input leaves the output as it was.
    if (in.empty())
        return;
    // The database and the data set are read from the first part alone and are taken to hold for
    // the whole input. Without a database the input also passes through unchanged.
    Database* db = DatabaseOf(in.front());
    if (!db || in.front()->GetDataSet() == db->GetMainDataSet()) {
        // A change to a main part's mesh reaches all its copies.
        out = in;
        return;
    }
    const std::set<const Part*> inputs(in.begin(), in.end());
    // The unique parts still shown by a part that is not in the input, in any of the database's
    // data sets. The set is filled once, before any rebinding, so main copies made below do not
    // count as outside users of their new meshes.
    std::set<const UniquePart*> outside;
    for (DataSet* set : db->GetDataSets())
        for (Part* p : DataSetQuery<Part>(set))
            if (!inputs.count(p) && p->GetUniquePart())
                outside.insert(p->GetUniquePart());

    // Takes a new mesh for the parts: the first part's main copy.
    auto rebindToNewMesh = [](const std::vector<Part*>& parts) {
        // The list must not be empty. All its parts take the one new unique part and so go on
        // sharing a mesh; if no copy can be made, they keep the old one.
        Part* copy = MakeMainCopy(parts.front());
        if (!copy)
            return;
        for (Part* p : parts)
            p->TakeUniquePartOf(*copy);
    };

    // Old unique part to the parts that left it, for the history. Modes 1 and 2 fill it; mode 0
    // records each mesh directly.
    HistoryUtilities::RebindMap rebinds;
    if (mode == 0) {
        std::map<UniquePart*, Part*, UndoPersistOrder> representatives;
        for (Part* p : in)
            if (p && p->GetUniquePart())
                representatives.emplace(p->GetUniquePart(), p);
        // Sorts the representatives by the parts' own order, where the map above was sorted by
        // their unique parts.
        std::set<Part*, UndoPersistOrder> ordered;
        for (const auto& [unique, representative] : representatives)
            ordered.insert(representative);
        for (Part* r : ordered) {
            // Held in a variable because r reports its new unique part once it is rebound, while
            // the recording needs the old one.
            UniquePart* u = r->GetUniquePart();
            // A mesh that only input parts show can be changed in place. If A and B of the input
            // and C outside it share a mesh, A and B move together to one new mesh and C keeps the
            // old one.
            if (outside.count(u)) {
                std::vector<Part*> sharing;
                for (Part* p : in)
                    if (p && p->GetUniquePart() == u)
                        sharing.push_back(p);
                rebindToNewMesh(sharing);
                HistoryUtilities::RecordRebindFromUniquePart(sharing, u);
            }
        }
        out.assign(ordered.begin(), ordered.end());
        return;
    }
    if (mode == 1) {
        // Each mesh is handled at its first part. A later part that was given a new mesh comes up
        // again with that new unique part, which has no outside user and no other input part, so
        // nothing more happens to it.
        std::set<const UniquePart*> seen;
        for (size_t d = 0; d < in.size(); ++d) {
            Part* r = in[d];
            UniquePart* u = r ? r->GetUniquePart() : nullptr;
            if (!u || !seen.insert(u).second)
                continue;
            // The first part may keep the mesh if nobody outside shows it. For A and B on one
            // mesh, only B gets a new one; with an outside part on it, both do.
            if (outside.count(u)) {
                rebindToNewMesh({r});
                rebinds[u].push_back(r);
            }
            for (size_t k = d + 1; k < in.size(); ++k)
                if (in[k] && in[k]->GetUniquePart() == u) {
                    rebindToNewMesh({in[k]});
                    rebinds[u].push_back(in[k]);
                }
        }
        out = in;
        HistoryUtilities::RecordRebind(rebinds, in);
        return;
    }
    // Mode 2: by mesh in order of first appearance, then into sub-groups by the predicate.
    out.clear();
    // The grouping is finished before any rebinding, so it reads the original unique parts.
    std::vector<std::pair<UniquePart*, std::vector<Part*>>> byMesh;
    for (Part* p : in) {
        if (!p || !p->GetUniquePart())
            continue;
        auto it = std::find_if(byMesh.begin(), byMesh.end(), [p](const auto& e) { return e.first == p->GetUniquePart(); });
        if (it == byMesh.end())
            byMesh.push_back({p->GetUniquePart(), {p}});
        else
            it->second.push_back(p);
    }
    for (auto& [u, parts] : byMesh) {
        std::vector<std::vector<Part*>> subGroups;
        for (Part* p : parts) {
            // A part is compared only with the first part of each sub-group and joins the first
            // that accepts it, so the predicate should be symmetric and transitive for a result
            // that does not depend on input order. An empty predicate puts each part in a
            // sub-group of its own.
            auto it = std::find_if(subGroups.begin(), subGroups.end(),
                                   [&](const std::vector<Part*>& g) { return predicate && predicate(*g.front(), *p); });
            if (it == subGroups.end())
                subGroups.push_back({p});
            else
                it->push_back(p);
        }
        for (size_t k = 0; k < subGroups.size(); ++k) {
            // The first sub-group keeps the mesh unless an outside part shows it; later ones
            // always leave. With A and B turned alike and C turned differently, A and B keep the
            // mesh, C gets a new one, and the output is A and C.
            if (k > 0 || outside.count(u)) {
                rebindToNewMesh(subGroups[k]);
                rebinds[u].insert(rebinds[u].end(), subGroups[k].begin(), subGroups[k].end());
            }
            out.push_back(subGroups[k].front());
        }
    }
    HistoryUtilities::RecordRebind(rebinds, in);
}

} // namespace CorvanCore
