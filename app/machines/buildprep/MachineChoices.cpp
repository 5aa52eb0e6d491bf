#include "machines/buildprep/MachineChoices.h"

#include <algorithm>
#include <cwctype>

#include "common/files/FolderListing.h"
#include "common/files/MFileName.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "ui/machines/MachineSelectionDialog.h"

namespace buildprep {

IPrinterSource*& PrinterSourceSlot()
{
    static IPrinterSource* source = nullptr;
    return source;
}

MachineChoice::MachineChoice(ChoiceKind kind, std::wstring name, std::wstring path, const PrinterId& queue)
    : m_kind(kind), m_name(std::move(name)), m_path(std::move(path)), m_queue(queue)
{
}

MachineChoice::~MachineChoice() = default;

std::shared_ptr<MachineChoice> MachineChoice::NoMachine()
{
    return std::shared_ptr<MachineChoice>(
        new MachineChoice(ChoiceKind::NoMachine, machines_ui::NoMachineName(), {}, PrinterId{}));
}

std::shared_ptr<MachineChoice> MachineChoice::File(std::wstring title, std::wstring path)
{
    return std::shared_ptr<MachineChoice>(
        new MachineChoice(ChoiceKind::MachineFile, std::move(title), std::move(path), PrinterId{}));
}

std::shared_ptr<MachineChoice> MachineChoice::Printer(const PrinterId& queue, std::wstring name)
{
    return std::shared_ptr<MachineChoice>(new MachineChoice(ChoiceKind::Printer, std::move(name), {}, queue));
}

bool MachineChoice::IsActive() const { return machines_ui::ActiveMachines().Contains(m_name); }

void MachineChoice::Load()
{
    // Called under the load lock; the outcome is kept whatever it is, and a throwing printer
    // counts as read too, so that a dialog asking again does not reach the queue again.
    if (m_loaded)
        return;
    m_loaded = true;
    if (m_kind == ChoiceKind::MachineFile) {
        auto definition = std::make_unique<MSAXMachine>();
        if (definition->Load(MFileName(m_path.c_str()), false))
            m_definition = std::move(definition);
    } else if (m_kind == ChoiceKind::Printer) {
        IPrinterSource* source = PrinterSourceSlot();
        if (!source)
            return;
        auto definition = std::make_unique<MSAXMachine>();
        if (!source->GetMachineInformation(m_queue, *definition))
            return;
        m_definition = std::move(definition);
        m_readOnly = !source->CheckQueue(m_queue);
    }
}

bool MachineChoice::HasDefinition()
{
    if (m_kind == ChoiceKind::NoMachine)
        return false;
    std::lock_guard lock(m_loadMutex);
    Load();
    return m_definition != nullptr;
}

MSAXMachine* MachineChoice::Definition()
{
    std::lock_guard lock(m_loadMutex);
    Load();
    return m_definition.get();
}

bool MachineChoice::IsReadOnly()
{
    std::lock_guard lock(m_loadMutex);
    Load();
    return m_readOnly;
}

MachineChoices BuildMachineChoices(unsigned flags, const machines_ui::MachineFolders& folders)
{
    MachineChoices choices;
    if (flags & machines_ui::kCatalogueNoMachine)
        choices.push_back(MachineChoice::NoMachine());
    if (flags & machines_ui::kCatalogueMachineFiles) {
        for (const std::wstring& file : hvn::FilesWithExtension(folders.userFolder, folders.extension)) {
            const std::wstring title = file.substr(0, file.size() - folders.extension.size());
            choices.push_back(MachineChoice::File(title, machines_ui::JoinPath(folders.userFolder, file)));
        }
    }
    if (flags & machines_ui::kCataloguePrinters) {
        if (IPrinterSource* source = PrinterSourceSlot())
            for (const IPrinterSource::Printer& printer : source->Printers())
                choices.push_back(MachineChoice::Printer(printer.queueId, printer.name));
    }
    if (flags & kChoicesWithoutActive)
        std::erase_if(choices, [](const std::shared_ptr<MachineChoice>& c) { return c->IsActive(); });
    return choices;
}

bool CompareMachineChoices(const MachineChoice& a, const MachineChoice& b, bool activeFirst)
{
    if (activeFirst) {
        const bool activeA = a.IsActive(), activeB = b.IsActive();
        if (activeA != activeB)
            return activeA;
    }
    if (a.IsNotPrinter() != b.IsNotPrinter())
        return a.IsNotPrinter();
    const std::wstring& x = a.DisplayName();
    const std::wstring& y = b.DisplayName();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](wchar_t l, wchar_t r) {
        return std::towlower(wint_t(l)) < std::towlower(wint_t(r));
    });
}

void SortMachineChoices(MachineChoices& choices, bool activeFirst)
{
    // Stable: entries equal by name keep the order they were found in.
    std::stable_sort(choices.begin(), choices.end(),
                     [activeFirst](const std::shared_ptr<MachineChoice>& a, const std::shared_ptr<MachineChoice>& b) {
                         return CompareMachineChoices(*a, *b, activeFirst);
                     });
}

namespace {

// The dialogs own their entries alone; the list shares them.
class SharedEntry : public machines_ui::MachineInformation {
public:
    explicit SharedEntry(std::shared_ptr<MachineChoice> choice) : m_choice(std::move(choice)) {}
    bool IsNoMachine() const override { return m_choice->IsNoMachine(); }
    bool IsActive() const override { return m_choice->IsActive(); }
    bool IsNotPrinter() const override { return m_choice->IsNotPrinter(); }
    bool HasDefinition() override { return m_choice->HasDefinition(); }
    MSAXMachine* Definition() override { return m_choice->Definition(); }
    std::wstring DisplayName() const override { return m_choice->DisplayName(); }
    std::wstring FilePath() const override { return m_choice->FilePath(); }
    PrinterId PrinterIdentifier() const override { return m_choice->PrinterIdentifier(); }

private:
    std::shared_ptr<MachineChoice> m_choice;
};

CorvanCore::DataSet* ActivePlatform()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

MachineChoiceCatalogue& TheCatalogue()
{
    static MachineChoiceCatalogue catalogue;
    return catalogue;
}

} // namespace

machines_ui::MachineEntries MachineChoiceCatalogue::Query(unsigned what)
{
    machines_ui::MachineFolders folders;
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        folders = machines_ui::FoldersFromPreferences(*preferences);
    MachineChoices choices = BuildMachineChoices(what, folders);
    SortMachineChoices(choices);
    machines_ui::MachineEntries entries;
    entries.reserve(choices.size());
    for (std::shared_ptr<MachineChoice>& choice : choices)
        entries.push_back(std::make_unique<SharedEntry>(std::move(choice)));
    return entries;
}

bool MachineChoiceCatalogue::ConnectedPrinter(PrinterId& id) { return PlatformPrinter(ActivePlatform(), id); }

bool MachineChoiceCatalogue::PlatformPrinter(CorvanCore::DataSet* platform, PrinterId& id)
{
    IPrinterSource* source = PrinterSourceSlot();
    return source && platform && source->PlatformPrinter(platform, id);
}

void MachineChoiceCatalogue::SetPrinterMachine(const PrinterId& queue, const MSAXMachine& definition)
{
    if (IPrinterSource* source = PrinterSourceSlot())
        source->SetPrinterMachine(queue, definition);
}

void MachineChoiceCatalogue::PlatformMachineChosen(CorvanCore::DataSet* platform, const PrinterId* queue)
{
    if (IPrinterSource* source = PrinterSourceSlot(); source && platform)
        source->SetPlatformPrinter(*platform, queue);
}

void InstallMachineChoices(bool install)
{
    machines_ui::IMachineCatalogue*& slot = machines_ui::CatalogueSlot();
    if (install && !slot)
        slot = &TheCatalogue();
    else if (!install && slot == &TheCatalogue())
        slot = nullptr;
}

} // namespace buildprep
