/*
 * Passes the export's connector choices to the installed backend, or answers with plain local
 * defaults when there is none. InitialiseFrom comes first, because the other holder calls reach
 * the backend only once the holder has state. Until then they clear the list, build the folder
 * from the holder's own fields or do nothing. The backend and the current holder are
 * function-level statics handed out by reference, so callers set them by assignment.
 */
#include "tools/creation/export/TalbrookDataHolder.h"

#include "machines/MSAXMachine.h"
#include "tools/creation/export/ExportTestDialog.h"

namespace ExportPlatform {

IConnectorBackend*& ConnectorBackend()
{
    static IConnectorBackend* backend = nullptr;
    return backend;
}

void TalbrookDataHolder::InitialiseFrom(const MSAXMachine& machine)
{
    if (IConnectorBackend* backend = ConnectorBackend()) {
        // State that is already there means an earlier preparation, so a second call does not
        // prepare the same export again.
        if (!state)
            backend->Prepare(*this, machine);
        return;
    }
    Rebuild(machine);
}

void TalbrookDataHolder::Rebuild(const MSAXMachine& machine)
{
    if (IConnectorBackend* backend = ConnectorBackend(); backend && state) {
        backend->Rematch(*this, machine);
        return;
    }
    entries.clear();
    if (entries.empty()) {
        intoFolder = true;
        send = false;
    }
}

bool TalbrookDataHolder::ApplyTo(MSAXMachine& machine) const
{
    if (IConnectorBackend* backend = ConnectorBackend(); backend && state)
        backend->Apply(*this, machine);
    return true;
}

std::wstring TalbrookDataHolder::OutputFolder() const
{
    if (IConnectorBackend* backend = ConnectorBackend(); backend && state)
        return backend->OutputFolder(*this);
    std::wstring out = intoFolder ? folder : CDlgExportTest::TemporaryFolder() + L"Pennox_Temp";
    // An empty folder stays empty, since a lone separator would name the root of the current
    // drive; "C:\out" becomes "C:\out\".
    if (!out.empty() && out.back() != L'\\' && out.back() != L'/')
        out += L'\\';
    return out;
}

bool TalbrookDataHolder::ValidateAndAdjustParams(MSAXMachine& machine)
{
    if (IConnectorBackend* backend = ConnectorBackend(); backend && state)
        return backend->Validate(*this, machine);
    // Sending without an entry is switched off quietly and does not refuse the dialog's OK.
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

void TalbrookDataHolder::Cancelled()
{
    if (IConnectorBackend* backend = ConnectorBackend(); backend && state)
        backend->Cancelled(*this);
}

std::vector<std::pair<const CorvanCore::Part*, std::wstring>> TalbrookDataHolder::SupportFiles() const
{
    if (IConnectorBackend* backend = ConnectorBackend(); backend && state)
        return backend->SupportFiles(*this);
    return {};
}

} // namespace ExportPlatform
