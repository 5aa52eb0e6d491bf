#pragma once
// What the machine dialogs need of the machine connections module: the catalogue of
// machines (the files of the user's folder, the 3D printers the print module knows, the
// entry for no machine) and the Kyvern printer manager. The module fills the slots; the
// dialogs only read them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MSAXMachine;
namespace CorvanCore {
class DataSet;
}

namespace machines_ui {

using PrinterId = std::array<uint8_t, 16>;

class MachineInformation {
public:
    virtual ~MachineInformation() = default;
    virtual bool IsNoMachine() const = 0;
    virtual bool IsActive() const = 0;
    virtual bool IsNotPrinter() const = 0;
    // Loads the definition on first use; a failed load may throw a CorvanException. May
    // run on a worker thread for printer entries.
    virtual bool HasDefinition() = 0;
    // Null without a loaded definition.
    virtual MSAXMachine* Definition() = 0;
    virtual std::wstring DisplayName() const = 0;
    virtual std::wstring FilePath() const = 0;
    virtual PrinterId PrinterIdentifier() const = 0;
};

using MachineEntries = std::vector<std::unique_ptr<MachineInformation>>;

enum CatalogueQuery : unsigned {
    kCatalogueMachineFiles = 0x02,
    kCataloguePrinters = 0x04,
    kCatalogueNoMachine = 0x10,
};

class IMachineCatalogue {
public:
    virtual ~IMachineCatalogue() = default;
    virtual MachineEntries Query(unsigned what) = 0;
    // The printer connected to the platform the dialog works on, if any.
    virtual bool ConnectedPrinter(PrinterId& id) = 0;
    // The printer connected to a platform, if any.
    virtual bool PlatformPrinter(CorvanCore::DataSet*, PrinterId&) { return false; }
    // The print module takes the edited machine of a printer; may throw a CorvanException
    // when the printer cannot be reached.
    virtual void SetPrinterMachine(const PrinterId&, const MSAXMachine&) {}
    // The platform's machine was chosen: a printer's (its id) or another (null). The print
    // module attaches or detaches the platform's printer; may throw a CorvanException.
    virtual void PlatformMachineChosen(CorvanCore::DataSet*, const PrinterId*) {}
};

class IKyvernManager {
public:
    virtual ~IKyvernManager() = default;
    virtual bool IsConnected() = 0;
    // Connects to the printer the definition's Kyvern settings name.
    virtual bool Connect(const MSAXMachine& definition) = 0;
    virtual std::wstring ErrorText() = 0;
    // Copies the definition's Kyvern platform settings to the Kyvern preferences and tells
    // the application the machine changed.
    virtual void ApplySettings(const MSAXMachine& definition) = 0;
};

} // namespace machines_ui
