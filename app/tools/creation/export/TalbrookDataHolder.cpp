#include "tools/creation/export/TalbrookDataHolder.h"

#include "machines/MSAXMachine.h"
#include "tools/creation/export/ExportTestDialog.h"

namespace ExportPlatform {

void TalbrookDataHolder::InitialiseFrom(const MSAXMachine& machine) { Rebuild(machine); }

void TalbrookDataHolder::Rebuild(const MSAXMachine&)
{
    entries.clear();
    if (entries.empty()) {
        intoFolder = true;
        send = false;
    }
}

bool TalbrookDataHolder::ApplyTo(MSAXMachine&) const { return true; }

std::wstring TalbrookDataHolder::OutputFolder() const
{
    std::wstring out = intoFolder ? folder : CDlgExportTest::TemporaryFolder() + L"Pennox_Temp";
    if (!out.empty() && out.back() != L'\\' && out.back() != L'/')
        out += L'\\';
    return out;
}

bool TalbrookDataHolder::ValidateAndAdjustParams(MSAXMachine& machine)
{
    if (send && entries.empty())
        send = false;
    return ApplyTo(machine);
}

TalbrookDataHolder*& CurrentConnector()
{
    static TalbrookDataHolder* holder = nullptr;
    return holder;
}

bool UsesConnector(const MSAXMachine& machine)
{
    return machine.GetPostParameters().EnablePostProcessing && machine.GetPostParameters().format.Format == 43;
}

} // namespace ExportPlatform
