#include "ui/toolpages/assemblies/AssemblyTreeItems.h"

#include "document/CorvanDoc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/ApplicationFiles.h"
#include "model/operations/DisplayNames.h"
#include "model/operations/assemblies/AssemblyHelpers.h"
#include "model/operations/assemblies/AssemblyPermissions.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/Part.h"
#include "ui/toolpages/partlist/RenameWithDialog.h"

namespace {

constexpr int32_t kUserUnit = 1;
// The notification that the part names changed.
constexpr int32_t kNamesChanged = 25;

void AnnounceRename()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    PostDocumentNotification(kNamesChanged, document, nullptr);
    if (document)
        document->SetModifiedAndRefresh();
}

} // namespace

const std::wstring& AssemblyTreeItemPart::GetName() const { return m_part->GetName(); }

bool AssemblyTreeItemPart::Rename()
{
    PartNameValidator validator(m_part);
    std::wstring name;
    if (!AskNewName(m_part->GetName(), validator, name))
        return false;
    m_part->SetName(name);
    AnnounceRename();
    return true;
}

bool AssemblyTreeItemPart::IsVisible() const { return m_part->IsVisible(); }
void AssemblyTreeItemPart::SetVisible(bool visible) { m_part->SetVisible(visible); }
bool AssemblyTreeItemPart::IsSelected() const { return m_part->IsSelected(); }
void AssemblyTreeItemPart::SetSelected(bool selected) { m_part->SetSelected(selected); }
int32_t AssemblyTreeItemPart::GetTriangleCount() const { return Operations::GetPartTriangleCount(m_part); }

int32_t AssemblyTreeItemPart::GetShellCount() const
{
    // Counting shells would load a compact or on-disk mesh only to show a number.
    MStlBase* mesh = m_part->GetStl();
    if (mesh && mesh->GetHybrid().GetState() != MStlStorageState::Standard)
        return -1;
    return Operations::GetPartShellCount(m_part);
}

double AssemblyTreeItemPart::GetSurfaceArea() const
{
    return Operations::GetPartSurfaceAreaWithSubParts(m_part, kUserUnit);
}

double AssemblyTreeItemPart::GetVolume() const { return Operations::GetPartVolumeWithSubParts(m_part, kUserUnit); }
void AssemblyTreeItemPart::AddTo(AssemblySelection& selection) const { selection.parts.push_back(m_part); }

int32_t AssemblyTreeItemPart::GetPermissions() const
{
    const HvnAM::Assembly* assembly = m_part->GetStl() ? HvnAM::GetAssemblyInfo(m_part->GetStl(), false) : nullptr;
    if (!assembly)
        return Operations::kAllAssemblyPermissions;
    return Operations::GetAssemblyPermission(Operations::kAssemblyPermissions, assembly->GetProperties(),
                                             Operations::kAllAssemblyPermissions);
}

const std::wstring& AssemblyTreeItemSubPart::GetName() const { return m_subPart->GetComponent()->GetName(); }

bool AssemblyTreeItemSubPart::Rename()
{
    HvnAM::AssemblyComponent* component = m_subPart->GetComponent();
    AssemblyNameValidator validator(component);
    std::wstring name;
    if (!AskNewName(component->GetName(), validator, name))
        return false;
    component->SetName(name);
    AnnounceRename();
    return true;
}

bool AssemblyTreeItemSubPart::IsVisible() const { return m_subPart->IsVisible(); }
void AssemblyTreeItemSubPart::SetVisible(bool visible) { m_subPart->SetVisible(visible); }
bool AssemblyTreeItemSubPart::IsSelected() const { return m_subPart->IsSelected(); }
void AssemblyTreeItemSubPart::SetSelected(bool selected) { m_subPart->SetSelected(selected); }

int32_t AssemblyTreeItemSubPart::GetTriangleCount() const
{
    return int32_t(
        Operations::GetComponentStatistic(m_subPart->GetComponent(), Operations::ComponentStatistic::Triangles, false));
}

int32_t AssemblyTreeItemSubPart::GetShellCount() const
{
    return int32_t(
        Operations::GetComponentStatistic(m_subPart->GetComponent(), Operations::ComponentStatistic::Shells, false));
}

double AssemblyTreeItemSubPart::GetSurfaceArea() const
{
    return Operations::FixedToUnitArea(Operations::GetComponentStatistic(
        m_subPart->GetComponent(), Operations::ComponentStatistic::SurfaceArea, false));
}

double AssemblyTreeItemSubPart::GetVolume() const
{
    return Operations::FixedToUnitVolume(
        Operations::GetComponentStatistic(m_subPart->GetComponent(), Operations::ComponentStatistic::Volume, false));
}

void AssemblyTreeItemSubPart::AddTo(AssemblySelection& selection) const
{
    selection.components.emplace_back(m_subPart->GetOwner(), m_subPart->GetComponent());
}

int32_t AssemblyTreeItemSubPart::GetPermissions() const
{
    return Operations::GetAssemblyPermission(Operations::kAssemblyComponentPermissions,
                                             m_subPart->GetComponent()->GetProperties(),
                                             Operations::kAllAssemblyPermissions);
}

bool PartNameValidator::IsValidName(const std::wstring& name) { return CorvanCore::ValidatePartName(m_part, name); }

bool AssemblyNameValidator::IsValidName(const std::wstring& name)
{
    return ::ValidateComponentName(name, m_component->GetName());
}
