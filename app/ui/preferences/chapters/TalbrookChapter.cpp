#include "ui/preferences/chapters/TalbrookChapter.h"

#include "ui/preferences/CPreferencesRP.h"

CPreferencesRPTalbrook::Machine::Machine() : CPreferenceElementOwningComposite(L"Machine")
{
    name = Simple<std::wstring>(L"name");
    sizeX = Simple<double>(L"size_x");
    sizeY = Simple<double>(L"size_y");
    sizeZ = Simple<double>(L"size_z");
    networkId = Simple<std::wstring>(L"network_id");
    folderJobs = Simple<std::wstring>(L"folder_jobs");
    folderProfiles = Simple<std::wstring>(L"folder_profiles");
}

CPreferencesRPTalbrook::CPreferencesRPTalbrook() : CPreferencesChapterRP(L"talbrook_machines")
{
    machines = AddElement<MachineList>(L"machines");
    machine = AddSimple<std::wstring>(L"machine", std::wstring());
    destinationFolder = AddSimple<std::wstring>(L"destination_folder", std::wstring());
    isDestinationDisk = AddSimple<bool>(L"is_destination_disk", true);
    isDestinationMachine = AddSimple<bool>(L"is_destination_machine", true);
}

void CPreferencesRPTalbrook::ResetToDefaults()
{
    CPreferencesChapterRP::ResetToDefaults();
    machines->Clear();
    machine->SetValue(std::wstring());
    destinationFolder->SetValue(std::wstring());
    isDestinationDisk->SetValue(true);
    isDestinationMachine->SetValue(true);
}

CPreferencesRPTalbrook::Machine* CPreferencesRPTalbrook::FindMachine(const std::wstring& wanted) const
{
    for (CPreferenceItem* item : machines->GetItems()) {
        auto* m = static_cast<Machine*>(item);
        if (m->name->GetValue() == wanted)
            return m;
    }
    return nullptr;
}

CPreferencesRPTalbrook::Machine* CPreferencesRPTalbrook::AddMachine()
{
    return static_cast<Machine*>(machines->CreateItem());
}

CPreferencesRPTalbrook* TalbrookChapter()
{
    return dynamic_cast<CPreferencesRPTalbrook*>(CPreferencesRP::GetInstance()->FindChapter(L"talbrook_machines"));
}
