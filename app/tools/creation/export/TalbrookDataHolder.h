#pragma once
// What the export dialog shows for a machine that hands its jobs to the machine connector
// (slice format 43): the connector's entries (machines it can send to), the one chosen, whether
// the export goes into the connector's folder and whether it is sent on, and that folder. The
// connector itself lives above this module and installs itself at start-up; without it the
// list stays empty and nothing is sent.
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MSAXMachine;
namespace CorvanCore {
class Part;
}

namespace ExportPlatform {

class TalbrookDataHolder {
public:
    std::vector<std::wstring> entries;
    std::wstring selection;
    // Export into `folder` (else a folder of the temporary folder); send the job on.
    bool intoFolder = true;
    bool send = false;
    std::wstring folder;
    // The installed connector's own data for this export, freed with the holder.
    std::shared_ptr<void> state;

    // From the machine's connector settings; none are kept here, so nothing is listed.
    void InitialiseFrom(const MSAXMachine& machine);
    // The connector's entries again (none).
    void Rebuild(const MSAXMachine& machine);
    // What the dialog chose, for the machine copy.
    bool ApplyTo(MSAXMachine& machine) const;
    // The folder the export writes into, ending with a separator.
    std::wstring OutputFolder() const;
    // The check before the dialog closes: sending needs an entry.
    bool ValidateAndAdjustParams(MSAXMachine& machine);
    // Each part whose profile names a support parameter file, with that file, in the
    // connector's part order; none without the connector.
    std::vector<std::pair<const CorvanCore::Part*, std::wstring>> SupportFiles() const;
    // The dialog was cancelled.
    void Cancelled();
};

// The connector proper: it fills the holder's fields from its own data and takes the dialog's
// choices back.
class IConnectorBackend {
public:
    virtual ~IConnectorBackend() = default;
    // Once per export, for a machine that uses the connector.
    virtual void Prepare(TalbrookDataHolder& holder, const MSAXMachine& machine) = 0;
    // The connector's machine list again.
    virtual void Rematch(TalbrookDataHolder& holder, const MSAXMachine& machine) = 0;
    // The machine or a destination changed in the dialog.
    virtual void Apply(const TalbrookDataHolder& holder, MSAXMachine& machine) = 0;
    virtual std::wstring OutputFolder(const TalbrookDataHolder& holder) const = 0;
    // The check on OK; false keeps the dialog open.
    virtual bool Validate(TalbrookDataHolder& holder, MSAXMachine& machine) = 0;
    // The export ended without running: what the preparation changed goes back.
    virtual void Cancelled(TalbrookDataHolder& /*holder*/) {}
    virtual std::vector<std::pair<const CorvanCore::Part*, std::wstring>>
    SupportFiles(const TalbrookDataHolder& /*holder*/) const
    {
        return {};
    }
};
// Not owned; null: no connector.
IConnectorBackend*& ConnectorBackend();

// The holder of the running export (null outside it); the export dialog works on it.
TalbrookDataHolder*& CurrentConnector();

// The machine hands its jobs to the connector: post-processing on and slice format 43.
bool UsesConnector(const MSAXMachine& machine);

} // namespace ExportPlatform
