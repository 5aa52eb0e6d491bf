#pragma once
// What many operations share over parts: lookups and counts, naming, the copying of groups,
// and the shared-mesh resolution that runs before an operation changes meshes. Virtual
// copies share one mesh; the database keeps one main part per mesh in its main data set and
// the platforms show the main parts' meshes. Before the meshes of platform parts change,
// the resolution gives a part a mesh of its own (a new main part) wherever a part that is
// not being changed still uses its mesh.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "model/scene/core/UndoPersist.h"

namespace CorvanCore {

class Database;
class DataSet;
class Group;
class Part;
class UniquePart;

// Also: DataSet::CountParts, DataSet::DeselectAllParts, Database::CountActiveParts,
// Database::CountMainParts, Database::DeselectAllActiveParts, Part::GetVirtualCopiesInDataSet
// and Part::MakeNameUnique (declared with their classes).

// The data set holds a part (a selected part, with the flag); false without a data set.
bool HasParts(const DataSet* set, bool selectedOnly);

// The first part of the data set, in its order, whose name equals the name exactly.
Part* FindPartByName(const DataSet* set, const std::wstring& name);
// One part per distinct mesh, the first of the input that shows it; ordered by the meshes'
// unique parts.
void CollectDistinctMeshes(std::vector<Part*>& out, const std::vector<Part*>& in);
// Per database, every part of its main data set (in that order) whose mesh is shown by one
// of the input parts; parts outside any data set are skipped.
void CollectMainPartsOfParts(std::vector<Part*>& out, const std::vector<Part*>& in);

// Raises the number at the end of the name by one, keeping zero-padded widths: bracket ->
// bracket_1, part 9 -> part 10, part_007 -> part_008, part_99 -> part_100, "" -> 1.
void IncrementNameSuffix(std::wstring& name);
void CollectPartNames(std::set<std::wstring>& names, const DataSet& set);
// The database's name generator (first free number, suffix kept, from 1) on the name.
bool MakePartNameUniqueInDatabase(std::wstring& name, const Database* database);
// A part of the application's main data set and all its virtual copies take the name, made
// unique first; any other part takes it unchanged, alone.
void RenamePartAndVirtualCopies(Part* part, const std::wstring& name);

// Copies (virtual copies when the flag is set) of the source group's parts, moved into the
// target data set when one is given, made into a new group.
std::shared_ptr<Group> CopyGroup(const std::shared_ptr<Group>& source, bool virtualCopies, DataSet* target);
std::shared_ptr<Group> CopyGroupAsVirtualCopies(const std::shared_ptr<Group>& source, DataSet* target);
std::shared_ptr<Group> CopyGroupAsCopies(const std::shared_ptr<Group>& source, DataSet* target);
// Each group once, at its first member, and the parts without a group, in input order.
void SplitPartsByGroup(std::vector<std::shared_ptr<Group>>& groups, std::vector<Part*>& ungrouped,
                       const std::vector<Part*>& parts);
void CollectGroupsOfDataSet(std::vector<std::shared_ptr<Group>>& groups, const DataSet& set);

// While parts are duplicated: the copies of each source group's members, made into new
// groups by CreateGroups or at the end of the scope.
class GroupCopyScope : private boost::noncopyable {
public:
    GroupCopyScope() = default;
    ~GroupCopyScope();
    // Nothing for a source part without a group.
    void Record(Part* source, Part* copy);
    void CreateGroups();

private:
    std::vector<std::pair<std::shared_ptr<Group>, std::vector<Part*>>> m_copies;
};

// Modes of the resolution: 0 keeps the selected parts of one mesh together, 1 gives every
// part its own mesh, 2 keeps parts together where the predicate holds.
using SharedMeshPredicate = std::function<bool(const Part& first, const Part& other)>;
void ResolveSharedMeshes(std::vector<Part*>& out, const std::vector<Part*>& in);
void ResolveSharedMeshesSecondMode(std::vector<Part*>& out, const std::vector<Part*>& in);
// Mode 2, together when the upper-left 3x3 of the placements are equal (positions may differ).
void ResolveSharedMeshesBySameOrientation(std::vector<Part*>& out, const std::vector<Part*>& in);
// Mode 2, together when the mesh is the same and so are the marked triangles.
void ResolveSharedMeshesBySameMarking(std::vector<Part*>& out, const std::vector<Part*>& in);
// Input parts lie in data sets. Parts of the main data set come out unchanged; otherwise
// the output holds the parts whose meshes the operation then changes.
void ResolveSharedMeshesByMode(std::vector<Part*>& out, const std::vector<Part*>& in, int32_t mode,
                               const SharedMeshPredicate& predicate);
// A copy of the part with a mesh of its own and the identity placement, named like the
// mesh's main part (made unique), moved into the main data set with the original mesh's
// history and an entry "From" the original's revision.
Part* MakeMainCopy(Part* part);

} // namespace CorvanCore
