#pragma once
// The one list of machines the machine dialogs offer: the entry for no machine, the files of
// the user's machine folder and the printers of the print queues, each reading its
// definition once, when first asked. The print-queue client lends its printers through
// PrinterSourceSlot(); without it the list holds only the entry and the files.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/machines/MachineCatalogue.h"
#include "ui/machines/MachineFiles.h"

namespace CorvanCore {
class DataSet;
}

namespace buildprep {

using machines_ui::PrinterId;

// What the print-queue client answers about its printers.
class IPrinterSource {
public:
    struct Printer {
        PrinterId queueId{};
        std::wstring name;
    };
    virtual ~IPrinterSource() = default;
    virtual std::vector<Printer> Printers() = 0;
    // Fills `definition` with the machine file the queue hands out; false when it has none.
    // May throw a CorvanException when the queue cannot be reached.
    virtual bool GetMachineInformation(const PrinterId& queue, MSAXMachine& definition) = 0;
    // Whether the queue is listed now; throws "No such print queue." otherwise.
    virtual bool CheckQueue(const PrinterId& queue) = 0;
    virtual bool PlatformPrinter(CorvanCore::DataSet* platform, PrinterId& queue) = 0;
    virtual void SetPrinterMachine(const PrinterId& queue, const MSAXMachine& definition) = 0;
    // Attaches the printer's queue to the platform (a printer chosen), or detaches it (null).
    virtual void SetPlatformPrinter(CorvanCore::DataSet& platform, const PrinterId* queue) = 0;
};

// Set while the print-queue client runs; null otherwise.
IPrinterSource*& PrinterSourceSlot();

enum class ChoiceKind { NoMachine = 0, MachineFile = 1, Printer = 2 };

// Besides the dialogs' three questions: 0x08 drops the machines of the active list.
constexpr unsigned kChoicesWithoutActive = 0x08;

class MachineChoice : public machines_ui::MachineInformation {
public:
    static std::shared_ptr<MachineChoice> NoMachine();
    static std::shared_ptr<MachineChoice> File(std::wstring title, std::wstring path);
    static std::shared_ptr<MachineChoice> Printer(const PrinterId& queue, std::wstring name);
    ~MachineChoice() override;

    ChoiceKind Kind() const { return m_kind; }
    bool IsNoMachine() const override { return m_kind == ChoiceKind::NoMachine; }
    // A machine of the application's active list.
    bool IsActive() const override;
    bool IsNotPrinter() const override { return m_kind != ChoiceKind::Printer; }
    // Reads the definition on first use, from the file or through the print-queue client; a
    // failed read is kept too and never retried. Safe from the dialogs' loader threads.
    bool HasDefinition() override;
    MSAXMachine* Definition() override;
    // A printer whose queue is no longer listed offers its machine for reading only.
    bool IsReadOnly();
    std::wstring DisplayName() const override { return m_name; }
    std::wstring FilePath() const override { return m_path; }
    PrinterId PrinterIdentifier() const override { return m_queue; }

private:
    MachineChoice(ChoiceKind kind, std::wstring name, std::wstring path, const PrinterId& queue);
    void Load();

    ChoiceKind m_kind;
    std::wstring m_name;
    std::wstring m_path;
    PrinterId m_queue{};
    std::mutex m_loadMutex;
    bool m_loaded = false;
    std::unique_ptr<MSAXMachine> m_definition;
    bool m_readOnly = false;
};

using MachineChoices = std::vector<std::shared_ptr<MachineChoice>>;

// The entries the flags ask for, appended in this order: 0x10 the entry for no machine,
// 0x02 the files of the user folder, 0x04 the printers; 0x08 then drops the active ones.
MachineChoices BuildMachineChoices(unsigned flags, const machines_ui::MachineFolders& folders);
// Whether a comes before b: optionally active machines first, then printers after the rest,
// then names without regard to case.
bool CompareMachineChoices(const MachineChoice& a, const MachineChoice& b, bool activeFirst = false);
void SortMachineChoices(MachineChoices& choices, bool activeFirst = false);

// The dialogs' catalogue: sorted lists from the preferences' user folder.
class MachineChoiceCatalogue : public machines_ui::IMachineCatalogue {
public:
    machines_ui::MachineEntries Query(unsigned what) override;
    bool ConnectedPrinter(PrinterId& id) override;
    bool PlatformPrinter(CorvanCore::DataSet* platform, PrinterId& id) override;
    void SetPrinterMachine(const PrinterId& queue, const MSAXMachine& definition) override;
    void PlatformMachineChosen(CorvanCore::DataSet* platform, const PrinterId* queue) override;
};

// Fills the machine dialogs' catalogue slot (true) or empties it (false), unless another
// catalogue is there.
void InstallMachineChoices(bool install);

} // namespace buildprep
