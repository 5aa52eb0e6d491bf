#pragma once
// Converts between the scene model and the additive-manufacturing project database: a data
// set becomes a platform with one unique part per distinct mesh and one instance per part;
// a project database becomes parts, virtual copies and data sets. Identity cards travel
// across: the exporting side lends its property sets, the importing side takes them over.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/projectmodel/database/AMDatabase.h"

namespace CorvanCore {
class Database;
class DataSet;
class Part;
class UniquePart;
} // namespace CorvanCore

// The slice viewer's imported slice sets, reached through the functions it installs at
// start-up: listing a data set's sets (their stacks lent, with name and placement) and
// adding a project's slice set to a data set as one, named after the file read when it has
// no name of its own. While they are empty, data sets export no slice sets and a project's
// slice stacks are not imported.
struct ImportedSliceSlots {
    std::function<std::vector<HvnAM::SliceSet>(CorvanCore::DataSet&)> list;
    std::function<void(CorvanCore::DataSet&, const HvnAM::SliceSet&, const std::wstring& sourceName)> add;
};
ImportedSliceSlots& GetImportedSliceSlots();

class ProjectModelBridge {
public:
    // Both databases stay the caller's.
    ProjectModelBridge(HvnAM::Database& project, CorvanCore::Database& scene);
    ProjectModelBridge(const ProjectModelBridge&) = delete;
    ProjectModelBridge& operator=(const ProjectModelBridge&) = delete;

    // The distinct meshes of the main data set's parts as linked project unique parts.
    void LinkMainDataSetParts();
    // Fills the project database with the set: unique parts, its platform, one instance per
    // part, one assembly group per group of parts, the stacks of its imported slice sets.
    void ExportDataSet(CorvanCore::DataSet& set);
    // Loose meshes and new unique parts become parts of the active (toActive) or the main
    // data set, and with `slices` each slice stack an imported slice set there, placed and
    // named as it was saved (after `sourceName`, the file read, when it has no name); with
    // `platforms` each platform becomes a data set,
    // replacing one with the same identity link.
    void Import(const std::wstring& sourceName, bool toActive, bool slices, bool platforms);

    void LinkUniquePart(CorvanCore::UniquePart* scene, HvnAM::UniquePart* project);
    void LinkPlatform(CorvanCore::DataSet* scene, HvnAM::Platform* project);

    HvnAM::UniquePart* FindProjectUniquePart(const CorvanCore::UniquePart* scene) const;
    HvnAM::Platform* FindPlatform(const CorvanCore::DataSet* scene) const;
    HvnAM::Instance* FindInstance(const CorvanCore::Part* part) const;
    CorvanCore::Part* FindPart(const HvnAM::Instance* instance) const;

private:
    void ExportPlatform(CorvanCore::DataSet& set);
    void LinkPart(CorvanCore::Part* part, HvnAM::Instance* instance);
    CorvanCore::Part* ImportPlatformInstance(HvnAM::Instance& instance, CorvanCore::DataSet* target);

    HvnAM::Database& m_project;
    CorvanCore::Database& m_scene;
    std::map<const CorvanCore::UniquePart*, HvnAM::UniquePart*> m_toProjectPart;
    std::map<const HvnAM::UniquePart*, CorvanCore::UniquePart*> m_toScenePart;
    std::map<const CorvanCore::DataSet*, HvnAM::Platform*> m_toPlatform;
    std::map<const HvnAM::Platform*, CorvanCore::DataSet*> m_toDataSet;
    std::map<const CorvanCore::Part*, HvnAM::Instance*> m_toInstance;
    std::map<const HvnAM::Instance*, CorvanCore::Part*> m_toPart;
};
