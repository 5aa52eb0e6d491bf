/*
 * Carries parts, platforms, machines, assembly groups and slice stacks between the scene's
 * database and a project's, in both directions. Links made along the way pair scene objects with
 * project objects, and later steps find their partners through them: unique parts are linked
 * first, then platforms, then instances, and groups come last. Export lends property sets to the
 * project, while import moves them over or copies borrowed ones. An import of platforms also
 * relies on links made earlier by the same bridge.
 */
#include "model/operations/commands/ProjectModelBridge.h"

#include <memory>
#include <set>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/parts/PartMaterialColours.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "machines/MSAXMachine.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/parts/UniquePartNames.h"
#include "platform/win/Format.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/properties/PersistentProperties.h"

ImportedSliceSlots& GetImportedSliceSlots()
{
    static ImportedSliceSlots slots;
    return slots;
}

namespace {

// Export: the project object gets the name and link record and borrows the property set.
void LendCard(const HvnAM::Object& from, HvnAM::Object& to)
{
    to.SetName(from.GetName());
    if (from.GetIDCard() && to.GetIDCard())
        to.GetIDCard()->CopyFrom(*from.GetIDCard());
    // The false leaves ownership with the scene object, which has to keep the set alive for as
    // long as the project object uses it.
    to.SetProperties(from.GetProperties(), false);
}

// Import: the scene object takes the name, link record and property set over; a set the
// project object only borrows (from an earlier export) is copied instead.
void TakeCard(HvnAM::Object& from, HvnAM::Object& to)
{
    to.SetName(from.GetName());
    if (from.GetIDCard() && to.GetIDCard())
        to.GetIDCard()->CopyFrom(*from.GetIDCard());
    PersistentProperties* properties = from.GetProperties();
    if (!properties)
        return;
    if (!from.OwnsProperties()) {
        to.SetProperties(new PersistentProperties(*properties), true);
        return;
    }
    // The source gives up ownership before the target takes it, so the set never has two owners.
    // The source still refers to the set as a borrower, so taking the same card a second time ends
    // in the copy above.
    from.SetProperties(properties, false);
    to.SetProperties(properties, true);
}

bool SameLink(const HvnAM::Object& a, const HvnAM::Object& b)
{
    return a.GetIDCard() && b.GetIDCard() && a.GetIDCard()->globalGuid == b.GetIDCard()->globalGuid;
}

// The part's material packed as the colour record: written, and its flag cleared, only when
// a value differs.
void ExportColours(CorvanCore::Part& part, HvnAM::UniquePart& project)
{
    const auto* material = dynamic_cast<const CorvanCore::PartMaterial*>(CorvanCore::GetPartMaterialProperty(&part));
    if (!material)
        return;
    MStlDisplayAttributes packed;
    CorvanCore::PackMaterialColours(material->GetColors(), packed);
    HvnAM::ColourRecord record;
    record.colours[0] = packed.material0;
    record.colours[1] = packed.colour;
    record.colours[2] = packed.material2;
    record.colours[3] = packed.material3;
    record.shininess = packed.materialValue;
    if (record == project.Colour)
        return;
    project.Colour = record;
    project.ColourFromFile = false;
}

std::wstring AssemblyName(const CorvanCore::Group& group)
{
    return hvn::win::FormatW(L"Assembly%u", group.GetIdentity());
}

std::vector<CorvanCore::Part*> PartsOf(const CorvanCore::DataSet& set)
{
    std::vector<CorvanCore::Part*> parts;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(&set))
        parts.push_back(part);
    return parts;
}

} // namespace

ProjectModelBridge::ProjectModelBridge(HvnAM::Database& project, CorvanCore::Database& scene)
    : m_project(project), m_scene(scene)
{
}

void ProjectModelBridge::LinkUniquePart(CorvanCore::UniquePart* scene, HvnAM::UniquePart* project)
{
    // Both directions are set together, since export looks up by scene object and import by
    // project object. A later link for the same key replaces the earlier one.
    m_toProjectPart[scene] = project;
    m_toScenePart[project] = scene;
}

void ProjectModelBridge::LinkPlatform(CorvanCore::DataSet* scene, HvnAM::Platform* project)
{
    m_toPlatform[scene] = project;
    m_toDataSet[project] = scene;
}

void ProjectModelBridge::LinkPart(CorvanCore::Part* part, HvnAM::Instance* instance)
{
    m_toInstance[part] = instance;
    m_toPart[instance] = part;
}

HvnAM::UniquePart* ProjectModelBridge::FindProjectUniquePart(const CorvanCore::UniquePart* scene) const
{
    // Uses find because operator[] would insert a null entry for an unknown key. A null result
    // makes ExportDataSet pass over a part whose unique part was not linked.
    const auto found = m_toProjectPart.find(scene);
    return found == m_toProjectPart.end() ? nullptr : found->second;
}

HvnAM::Platform* ProjectModelBridge::FindPlatform(const CorvanCore::DataSet* scene) const
{
    const auto found = m_toPlatform.find(scene);
    return found == m_toPlatform.end() ? nullptr : found->second;
}

HvnAM::Instance* ProjectModelBridge::FindInstance(const CorvanCore::Part* part) const
{
    const auto found = m_toInstance.find(part);
    return found == m_toInstance.end() ? nullptr : found->second;
}

CorvanCore::Part* ProjectModelBridge::FindPart(const HvnAM::Instance* instance) const
{
    const auto found = m_toPart.find(instance);
    return found == m_toPart.end() ? nullptr : found->second;
}

void ProjectModelBridge::LinkMainDataSetParts()
{
    std::set<const MStlBase*> seen;
    for (CorvanCore::Part* part : PartsOf(*m_scene.GetMainDataSet())) {
        CorvanCore::UniquePart* unique = part->GetUniquePart();
        // Keyed by mesh: of several parts sharing one, only the first is linked. A part without a
        // unique part is passed over before its mesh counts as seen.
        if (!unique || !seen.insert(part->GetStl()).second)
            continue;
        HvnAM::UniquePart* project = m_project.GetOrCreateUniquePart(part->GetStl());
        LinkUniquePart(unique, project);
        LendCard(*unique->GetObject(), *project);
    }
}

// Each pass feeds the next: unique parts must be linked before instances can refer to them, the
// platform must exist before it can take instances, and the instances must be linked before the
// groups look up their members.
void ProjectModelBridge::ExportDataSet(CorvanCore::DataSet& set)
{
    const std::vector<CorvanCore::Part*> parts = PartsOf(set);
    std::set<const CorvanCore::UniquePart*> done;
    for (CorvanCore::Part* part : parts) {
        CorvanCore::UniquePart* unique = part->GetUniquePart();
        if (!unique || !done.insert(unique).second)
            continue;
        HvnAM::UniquePart* project = m_project.GetOrCreateUniquePart(part->GetStl());
        LinkUniquePart(unique, project);
        // The unique part takes the name of the first part that uses it, set before LendCard
        // copies it. With parts cube and lid sharing one unique part, the project's unique part is
        // named cube, while the instances below are named cube and lid.
        unique->GetObject()->SetName(part->GetName());
        LendCard(*unique->GetObject(), *project);
        ExportColours(*part, *project);
    }
    ExportPlatform(set);
    HvnAM::Platform* platform = FindPlatform(&set);
    for (CorvanCore::Part* part : parts) {
        HvnAM::UniquePart* project = FindProjectUniquePart(part->GetUniquePart());
        if (!project)
            continue;
        HvnAM::Instance* instance = platform->AddInstance(project);
        LinkPart(part, instance);
        part->GetObject()->SetName(part->GetName());
        LendCard(*part->GetObject(), *instance);
        instance->Transform = part->GetTransformation();
    }
    // Groups of parts travel as assembly groups; each member's instance names its group.
    std::set<const CorvanCore::Group*> groups;
    for (CorvanCore::Part* part : parts) {
        const std::shared_ptr<CorvanCore::Group>& group = part->GetGroup();
        if (!group || !groups.insert(group.get()).second)
            continue;
        const std::shared_ptr<HvnAM::Group> assembly = platform->GetGroups().Add(AssemblyName(*group));
        for (CorvanCore::Part* member : group->GetMembers())
            if (HvnAM::Instance* instance = FindInstance(member))
                HvnAM::Groups::Join(*instance, *assembly);
    }
    // Imported slice sets lend their stacks.
    if (const ImportedSliceSlots& slots = GetImportedSliceSlots(); slots.list)
        for (HvnAM::SliceSet& slices : slots.list(set))
            m_project.AddSliceSet(std::move(slices));
}

void ProjectModelBridge::ExportPlatform(CorvanCore::DataSet& set)
{
    HvnAM::Platform* platform = FindPlatform(&set);
    if (!platform) {
        platform = m_project.CreatePlatform().get();
        LinkPlatform(&set, platform);
    }
    LendCard(*set.GetObject(), *platform);
    for (MachineLayer::IMachine* machine : CorvanCore::DataSetQuery<MachineLayer::IMachine>(&set)) {
        *platform->GetOrCreateMachine() = machine->GetMachineDefinition();
        // Only the first machine of the set is copied. Without one, GetOrCreateMachine is not
        // called and the platform's machine stays as it was.
        break;
    }
}

// Places one more copy of a unique part the scene already has. It needs that unique part's link
// and at least one scene part using it, the source of the copy; otherwise it returns null and the
// scene is unchanged.
CorvanCore::Part* ProjectModelBridge::ImportPlatformInstance(HvnAM::Instance& instance, CorvanCore::DataSet* target)
{
    const auto found = m_toScenePart.find(instance.GetUniquePart());
    if (found == m_toScenePart.end() || found->second->GetParts().empty())
        return nullptr;
    CorvanCore::Part* copy = found->second->GetParts().front()->CreateVirtualCopy();
    LinkPart(copy, &instance);
    TakeCard(instance, *copy->GetObject());
    // Name and transformation come from the instance and replace whatever the copy brought from
    // its source part; the name is used as given, without the uniqueness step that Import applies
    // to its own parts.
    copy->SetName(instance.GetName());
    copy->SetTransformation(instance.Transform);
    m_scene.MoveItemToDataSet(target, copy, false);
    return copy;
}

// New unique parts come before platforms, since a platform instance is made as a copy of a part
// from that step or of one linked earlier. Loose meshes and new unique parts are imported whatever
// the flags say; slices and platforms switch the other two steps.
void ProjectModelBridge::Import(const std::wstring& sourceName, bool toActive, bool slices, bool platforms)
{
    CorvanCore::DataSet* target = toActive ? m_scene.GetActiveDataSet() : m_scene.GetMainDataSet();
    CorvanCore::UniquePartNames names;
    names.InitUniquePartNames(&m_scene, 1, true, 1);
    const auto uniqueName = [&names](const std::wstring& proposed) {
        std::wstring name = proposed.empty() ? std::wstring(L"Part") : proposed;
        names.MakeUniquePartName(name);
        return name;
    };

    for (HvnAM::StandAloneMesh& loose : m_project.GetStandAloneMeshes()) {
        if (!loose.Mesh)
            continue;
        // Calling release passes the mesh to the new part and leaves the entry empty, so a second
        // import skips it.
        auto* part = new CorvanCore::Part(loose.Mesh.release());
        part->SetTransformation(loose.Transform);
        part->SetName(uniqueName(L"Part"));
        CorvanCore::TakeMeshMaterialIntoPart(part);
        m_scene.MoveItemToDataSet(target, part, false);
    }

    for (const auto& project : m_project.GetUniqueParts()) {
        if (!project->IsNew)
            continue;
        // Cleared at once, so a repeated import makes no second part.
        project->IsNew = false;
        MStlBase* mesh = project->TakeMesh();
        // A unique part without a mesh still gets a scene part, on an empty mesh, so that its
        // instances find something to copy.
        auto* part = new CorvanCore::Part(mesh ? mesh : new MStlBase());
        LinkUniquePart(part->GetUniquePart(), project.get());
        TakeCard(*project, *part->GetUniquePart()->GetObject());
        part->SetTransformation(project->MeshTransform);
        part->SetName(uniqueName(project->GetName()));
        CorvanCore::TakeMeshMaterialIntoPart(part);
        m_scene.MoveItemToDataSet(target, part, false);
    }

    // Each slice stack of the project becomes an imported slice set where it was placed,
    // with its name, or named after the file when it has none.
    if (const ImportedSliceSlots& slots = GetImportedSliceSlots(); slices && target && slots.add)
        for (const HvnAM::SliceSet& set : m_project.GetSliceSets())
            if (set.Stack)
                slots.add(*target, set, sourceName);

    if (!platforms)
        return;
    // With the main data set active, each new data set is activated: the last one stays.
    const bool follow = m_scene.GetActiveDataSet() == m_scene.GetMainDataSet();
    for (const auto& platform : m_project.GetPlatforms()) {
        // A data set with the platform's identity link is replaced by it.
        const std::vector<CorvanCore::DataSet*> sets = m_scene.GetDataSets();
        // The loop runs over a copy of the list, because RemoveItem changes the database's own. It
        // has to come before the new set takes the platform's link record; afterwards the new set
        // would match and be removed as well.
        for (CorvanCore::DataSet* set : sets)
            if (set != m_scene.GetMainDataSet() && SameLink(*set->GetObject(), *platform))
                m_scene.RemoveItem(set, false);

        auto* set = new CorvanCore::DataSet();
        m_scene.AddDataSet(set);
        LinkPlatform(set, platform.get());
        TakeCard(*platform, *set->GetObject());
        if (const MSAXMachine* definition = platform->GetMachine()) {
            auto* machine = new MachineLayer::MachineRP();
            machine->SetMachineDefinition(*definition);
            m_scene.MoveItemToDataSet(set, machine, false);
        }

        for (const auto& instance : platform->GetInstances())
            ImportPlatformInstance(*instance, set);
        for (const auto& assembly : platform->GetGroups().GetGroups()) {
            std::vector<CorvanCore::Part*> members;
            for (const HvnAM::Instance* instance : platform->GetGroups().GetMembers(*assembly))
                if (CorvanCore::Part* part = FindPart(instance))
                    members.push_back(part);
            // Instances that could not be imported have no part here, so an assembly of two with
            // one missing yields one member and no group.
            if (members.size() > 1)
                CorvanCore::Group::Create(members);
        }
        // The value of follow was settled before the loop: after the first activation the main
        // data set is no longer the active one, and a test made here would stop following at the
        // second platform.
        if (follow)
            m_scene.ActivateDataSet(set);
    }
}
