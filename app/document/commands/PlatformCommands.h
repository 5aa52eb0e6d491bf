#pragma once
// The document's platform commands: new, copied and filled platforms, parts added or moved
// onto a platform, the platform's machine, unloading and saving a platform. What they ask
// through dialogs that live above the document comes through IPlatformDialogs; questions
// are message boxes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MSAXMachine;
namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore
namespace MachineLayer {
class IMachine;
}


class IPlatformDialogs {
public:
    virtual ~IPlatformDialogs() = default;
    // The machine selection dialog for the data set: false on Cancel; on OK `machine` holds
    // the chosen definition, or null for none.
    virtual bool SelectMachine(CorvanCore::DataSet* set, std::unique_ptr<MSAXMachine>& machine) = 0;
    // The add-part dialog: false on Cancel; on OK the chosen parts of the part list.
    virtual bool ChoosePartsToAdd(std::vector<CorvanCore::Part*>& parts) = 0;
    // Whether a modeless tool dialog that works on the active platform is visible.
    virtual bool IsModelessPlatformDialogVisible() const { return false; }
    // Whether the part's mesh carries a support structure (by default the attachments').
    virtual bool PartHasSupport(const CorvanCore::Part* part) const;
    // Asks whether the platform's supports may be deleted; by default only a platform none
    // of whose parts carries a support says yes, so that no support goes unasked.
    virtual bool ConfirmDeleteSupports(CorvanCore::DataSet* platform);
    // The machine setup: the user's machines, the active ones, the library.
    virtual void ShowMachineSetup() {}
    // The properties of the active platform's machine, applied where the user chooses.
    virtual void ShowActiveMachineProperties() {}
    // Asks for the machine of a new project: false on Cancel; on OK `machine` holds the
    // chosen definition, or null for none.
    virtual bool ChooseNewProjectMachine(std::unique_ptr<MSAXMachine>&) { return false; }
    // A new machine item holding the definition, updated once, owned by the caller (by
    // default the application's own item).
    virtual MachineLayer::IMachine* CreateMachineItem(const MSAXMachine& definition);
};
// Not owned; null removes them (the commands then do nothing that needs a dialog).
void InstallPlatformDialogs(IPlatformDialogs* dialogs);
// The supports' own question before a platform's supports go, filled by the support editing:
// it asks once and removes them on OK; false when the user declines. ConfirmDeleteSupports
// asks it when it is set.
std::function<bool(CorvanCore::DataSet* platform)>& ConfirmDeleteSupportsQuestion();
IPlatformDialogs* GetPlatformDialogs();

// The n-th platform (counted from 0, the part list not counted); null when there is none.
CorvanCore::DataSet* GetPlatformByIndex(uint32_t index);

// Saves the data set by the file's extension: ".amf" as AMF, ".HvnAMX" as an
// additive-manufacturing project, a format the outside converter writes through it;
// anything else becomes a platform file.
bool SavePlatformFile(CorvanCore::DataSet* set, const std::wstring& path);

// The preference that stops the unload question ("Platforms"/"unload_never_ask").
inline constexpr const wchar_t* PLATFORM_PREFERENCES = L"Platforms";
inline constexpr const wchar_t* UNLOAD_NEVER_ASK = L"unload_never_ask";
