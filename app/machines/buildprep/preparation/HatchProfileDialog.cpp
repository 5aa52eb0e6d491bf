#include "machines/buildprep/preparation/HatchProfileDialog.h"

#include "document/DocumentHooks.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/preparation/VolumeRemovalWizard.h"
#include "model/scene/database/DataSet.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"

namespace {

CorvanCore::Database* Database()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

const std::wstring* ProfileText(const CorvanCore::Part* part)
{
    auto* value = dynamic_cast<CorvanCore::SimplePropertyValue<std::wstring>*>(
        part->GetProperty(ZUV::Profile::PROFILE_PROPERTY));
    return value ? &value->GetValue() : nullptr;
}

MStlRevisionSystem::MGuid Parsed(const std::wstring& text)
{
    MStlRevisionSystem::MGuid guid;
    if (!guid.FromString(text))
        guid = MStlRevisionSystem::MGuid();
    return guid;
}

} // namespace

namespace buildprep {

const MSAXZuvSlicer* ActiveZuvSlicer()
{
    const MachineLayer::IMachine* machine = MachineLayer::GetActiveMachine(Database());
    return machine ? &machine->GetMachineDefinition().GetZuvSlicer() : nullptr;
}

void RunHatchProfileDialog()
{
    ZUV::UI::Dialog::HatchProfile dialog(AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return;
    ZUV::Profile::Parameters choices;
    dialog.GetHatchProfileAssignments(choices);
    ZUV::Profile::ExecuteAssignment(choices.partProfiles);
}

void InstallPreparationActions(bool install)
{
    using FrameHandling::Action;
    FrameHandling::RegisterFrameAction(Action::HatchProfile,
                                       install ? FrameHandling::FrameActionRun([](int64_t, int64_t, int64_t) {
                                           RunHatchProfileDialog();
                                       })
                                               : nullptr);
    InstallVolumeRemovalWizard(install);
}

} // namespace buildprep

namespace ZUV::UI::Dialog {

HatchProfile::HatchProfile(CWnd* parent) : CDlgPartPropertiesSelect(0, parent) {}

HatchProfile::~HatchProfile()
{
    // A dialog ended any other way than by its buttons leaves no part green.
    RestoreMaterials();
}

BOOL HatchProfile::OnInitDialog()
{
    // The base builds the list from the columns and choices filled here.
    FillLists();
    return CDlgPartPropertiesSelect::OnInitDialog();
}

void HatchProfile::FillLists()
{
    m_firstText = L"Part";
    m_firstWidth = 183;
    m_secondText = L"ZUV profile";
    m_secondWidth = 128;
    SetWindowText(L"Hatch profiles");
    m_choices.RemoveAll();
    m_rowProfiles.clear();
    m_parts.clear();
    const MSAXZuvSlicer* slicer = buildprep::ActiveZuvSlicer();
    if (!slicer)
        return;
    for (const auto& [id, profile] : slicer->Profiles)
        m_choices.Add(CString(profile->PartProfile.Name.c_str()));
    // In the order the base lists them, so that row and part indices agree.
    if (CorvanCore::Database* database = Database())
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetActiveDataSet()))
            m_parts.push_back(part);
    for (const CorvanCore::Part* part : m_parts) {
        if (const std::wstring* text = ProfileText(part))
            m_rowProfiles.push_back(Parsed(*text));
        else if (!slicer->DefaultProfile.empty())
            m_rowProfiles.push_back(Parsed(slicer->DefaultProfile));
        else
            m_rowProfiles.emplace_back();
    }
}

CString HatchProfile::GetValueText(int index)
{
    const MSAXZuvSlicer* slicer = buildprep::ActiveZuvSlicer();
    if (!slicer || index < 0 || size_t(index) >= m_rowProfiles.size())
        return CString();
    for (const auto& [id, profile] : slicer->Profiles)
        if (Parsed(profile->PartProfile.ID) == m_rowProfiles[size_t(index)])
            return CString(profile->PartProfile.Name.c_str());
    return CString();
}

void HatchProfile::ApplyValueText(int index, const CString& text)
{
    const MSAXZuvSlicer* slicer = buildprep::ActiveZuvSlicer();
    if (!slicer || index < 0 || size_t(index) >= m_rowProfiles.size())
        return;
    // Of two profiles of one name the first in the machine's order counts.
    for (const auto& [id, profile] : slicer->Profiles)
        if (profile->PartProfile.Name == text.GetString()) {
            m_rowProfiles[size_t(index)] = Parsed(profile->PartProfile.ID);
            return;
        }
}

void HatchProfile::OnReportItemChanged(const NMLISTVIEW& change)
{
    if (!((change.uOldState ^ change.uNewState) & LVIS_SELECTED))
        return;
    RestoreMaterials();
    MCtrlReport& report = GetReport();
    for (int item = 0; item < report.GetItemCount(); ++item)
        if (report.GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED)
            if (const MCtrlReportRow* row = report.GET_ROW(item))
                Highlight(static_cast<CorvanCore::Part*>(row->GET_DATA()));
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

void HatchProfile::Highlight(CorvanCore::Part* part)
{
    if (!part)
        return;
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
    if (!material)
        return;
    m_savedMaterials.try_emplace(part, *material);
    material->SetColorRgb(0.0f, 1.0f, 0.0f);
    material->SetShowMeshColors(false);
}

void HatchProfile::RestoreMaterials()
{
    for (auto& [part, saved] : m_savedMaterials)
        if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part))
            *material = saved;
    m_savedMaterials.clear();
}

void HatchProfile::OnOK()
{
    RestoreMaterials();
    DocumentHooks::GetCommandHost().RedrawAllViews();
    CDlgPartPropertiesSelect::OnOK();
}

void HatchProfile::OnCancel()
{
    RestoreMaterials();
    DocumentHooks::GetCommandHost().RedrawAllViews();
    CDlgPartPropertiesSelect::OnCancel();
}

void HatchProfile::GetHatchProfileAssignments(ZUV::Profile::Parameters& out) const
{
    out.partProfiles.clear();
    for (size_t i = 0; i < m_parts.size() && i < m_rowProfiles.size(); ++i)
        out.partProfiles[m_parts[i]] = m_rowProfiles[i];
    out.dataSet = m_parts.empty() ? nullptr : m_parts.front()->GetDataSet();
}

} // namespace ZUV::UI::Dialog
