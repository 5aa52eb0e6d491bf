#include "model/operations/DisplayNames.h"

#include <functional>
#include <vector>

#include "model/operations/ApplicationFiles.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/parts/UniquePartNames.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"

namespace CorvanCore {

namespace {

constexpr uint32_t kMainDataSetName = 35374;
constexpr uint32_t kNumberedDataSetName = 37273;
constexpr uint32_t kPartNameInUse = 34612;
constexpr uint32_t kPrinterDataSetName = 2192;

const IPrintQueuePrinters* g_printers = nullptr;

// From the current resource module, as the frame's own texts are.
std::wstring Text(uint32_t id)
{
    CString text;
    text.LoadString(id);
    return static_cast<LPCWSTR>(text);
}

// " (n)" after the name when several data sets of the database are alike, n the set's
// 1-based place among them.
void AppendPlaceAmongAlike(std::wstring& name, const DataSet* set, const std::function<bool(const DataSet*)>& alike)
{
    const Database* database = set->GetDatabase();
    if (!database)
        return;
    uint32_t count = 0, position = 0;
    for (const DataSet* other : database->GetDataSets()) {
        if (!alike(other))
            continue;
        ++count;
        if (other == set)
            position = count;
    }
    if (count > 1)
        name += hvn::win::FormatW(L" (%u)", position);
}

} // namespace

void InstallPrintQueuePrinters(const IPrintQueuePrinters* printers)
{
    g_printers = printers;
}

bool GetPrinterDataSetName(const DataSet* set, std::wstring& name)
{
    std::wstring printer;
    if (!g_printers || !set || !g_printers->GetAssignedPrinter(set, printer))
        return false;
    name = Text(kPrinterDataSetName) + printer;
    AppendPlaceAmongAlike(name, set, [&printer](const DataSet* other) {
        std::wstring assigned;
        return g_printers->GetAssignedPrinter(other, assigned) && assigned == printer;
    });
    return true;
}

bool GetMachineDataSetName(const DataSet* set, std::wstring& name)
{
    const MachineLayer::IMachine* machine = MachineLayer::GetMachine(set);
    if (!machine)
        return false;
    name = machine->GetName();
    AppendPlaceAmongAlike(name, set, [machineName = name](const DataSet* other) {
        std::wstring printer;
        if (g_printers && g_printers->GetAssignedPrinter(other, printer))
            return false;
        const MachineLayer::IMachine* m = MachineLayer::GetMachine(other);
        return m && m->GetName() == machineName;
    });
    return true;
}

std::wstring GetNumberedDataSetName(const Database* database, const DataSet* set, bool onlyWithoutMachine)
{
    uint32_t before = 0;
    if (database)
        for (const DataSet* other : database->GetDataSets()) {
            if (other == set)
                break;
            if (!onlyWithoutMachine || !MachineLayer::HasMachine(other))
                ++before;
        }
    return Text(kNumberedDataSetName) + hvn::win::FormatW(L" %u", before + 1);
}

std::wstring GetDataSetDisplayName(const DataSet* set)
{
    const Database* database = set ? set->GetDatabase() : nullptr;
    if (!set || (database && set == database->GetMainDataSet()))
        return Text(kMainDataSetName);
    std::wstring name;
    if (GetPrinterDataSetName(set, name) || GetMachineDataSetName(set, name))
        return name;
    return GetNumberedDataSetName(database, set, true);
}

std::wstring GetPartInstanceName(const Part* part, bool uniqueStyle)
{
    if (!part)
        return std::wstring();
    std::wstring name = part->GetName();
    const UniquePart* unique = part->GetUniquePart();
    if (!unique)
        return name;
    size_t position = 0, index = 0;
    for (const Part* copy : unique->GetParts()) {
        if (copy->GetDataSet() != part->GetDataSet())
            continue;
        ++index;
        if (copy == part)
            position = index;
    }
    if (position < 2)
        return name;
    if (!uniqueStyle)
        return name + hvn::win::FormatW(L"_%u", unsigned(position));
    const DataSet* set = part->GetDataSet();
    UniquePartNames names;
    names.InitUniquePartNames(set ? set->GetDatabase() : nullptr, 1, true, 1);
    // Each pass hands out the next free variant of the same name.
    std::wstring variant = name;
    for (size_t pass = 1; pass < position; ++pass) {
        variant = name;
        names.MakeUniquePartName(variant);
    }
    return variant;
}

bool ValidatePartName(const Part* part, const std::wstring& name)
{
    if (!part)
        return false;
    if (!ValidateComponentName(name, part->GetName()))
        return false;
    if (name == part->GetName())
        return true;
    const DataSet* set = part->GetDataSet();
    if (!set)
        return true;
    for (const IDataItem* item : set->GetItems()) {
        const auto* other = dynamic_cast<const Part*>(item);
        if (!other || other == part || other->IsRemoved() || other->GetUniquePart() == part->GetUniquePart())
            continue;
        if (other->GetName() == name) {
            AfxMessageBox(hvn::win::FormatW(Text(kPartNameInUse).c_str(), name.c_str()).c_str(), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    return true;
}

} // namespace CorvanCore
