#pragma once
// A platform of a Pennox machine and the connector machines its export matches, made in the
// running program the way the export's screen tests need them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/win/CodePage.h"
#include "slicing/formats/SliceFormatCodes.h"
#include "tools/creation/CreatePartShapes.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/TalbrookChapter.h"

namespace app_screen {

inline CorvanCore::Part* AddCube(CorvanCore::Database* db, CorvanCore::DataSet* platform, const std::wstring& name)
{
    CreatePart::Parameters cube;
    cube.type = 0;
    cube.values[0] = cube.values[1] = cube.values[2] = 10;
    auto* part = new CorvanCore::Part(CreatePart::BuildBody(cube, 10000.0).release());
    part->SetName(name);
    db->MoveItemToDataSet(platform, part, false);
    return part;
}

// A connector machine of the Pennox platform's envelope; jobs go into the folder only.
inline CPreferencesRPTalbrook* AddConnectorMachine(const std::wstring& name, const std::string& folder)
{
    auto* chapter =
        dynamic_cast<CPreferencesRPTalbrook*>(CPreferencesRP::GetInstance()->FindChapter(L"talbrook_machines"));
    if (!chapter)
        return nullptr;
    CPreferencesRPTalbrook::Machine* vat = chapter->AddMachine();
    vat->name->SetValue(name);
    vat->sizeX->SetValue(600);
    vat->sizeY->SetValue(500);
    vat->sizeZ->SetValue(400);
    chapter->isDestinationMachine->SetValue(false);
    chapter->destinationFolder->SetValue(hvn::win::Utf8ToWide(folder) + L"/out/");
    return chapter;
}

// A new platform of a Pennox machine with a cube on it, its build envelope in internal units
// (600 x 500 x 400 mm by default, the connector machine's).
inline CorvanCore::DataSet* AddPennoxPlatform(CorvanCore::Database* db, const std::wstring& machineName,
                                              bool generateSupport,
                                              std::array<int32_t, 3> envelope = {6000000, 5000000, 4000000})
{
    auto* platform = new CorvanCore::DataSet();
    db->AddDataSet(platform);
    auto* machine = new MachineLayer::MachineRP;
    MSAXMachine definition = machine->GetMachineDefinition();
    definition.SetName(machineName);
    definition.GetPostParameters().EnablePostProcessing = true;
    definition.GetPostParameters().format.Format = SliceFormat::Pennox;
    definition.GetPlatform().shape = MSAXMachinePlatform::Box;
    definition.GetPlatform().envelope.Dx = envelope[0];
    definition.GetPlatform().envelope.Dy = envelope[1];
    definition.GetPlatform().envelope.Dz = envelope[2];
    definition.GetExportPart().GenerateSupport = generateSupport;
    machine->SetMachineDefinition(definition);
    MachineLayer::SetMachine(platform, machine);
    AddCube(db, platform, L"pennox cube");
    return platform;
}

inline void RemovePlatform(CorvanCore::Database* db, CorvanCore::DataSet* platform)
{
    db->ActivateDataSet(db->GetMainDataSet());
    std::vector<CorvanCore::IDataItem*> items(platform->GetItems().begin(), platform->GetItems().end());
    for (CorvanCore::IDataItem* item : items)
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
            db->RemoveItem(part, false);
    db->RemoveItem(platform, false);
}

} // namespace app_screen
