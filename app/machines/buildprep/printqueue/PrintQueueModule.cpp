#include "machines/buildprep/printqueue/PrintQueueModule.h"

#include <cstring>

#include "machines/buildprep/printqueue/ConsumptionEstimate.h"
#include "machines/buildprep/printqueue/MachineExchange.h"
#include "machines/buildprep/printqueue/PrintQueueCommands.h"
#include "machines/buildprep/printqueue/ProcessorLauncher.h"
#include "machines/buildprep/printqueue/QueueTexts.h"
#include "model/operations/CorvanException.h"
#include "model/operations/DisplayNames.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "platform/win/system/DebugOutput.h"
#include "ui/toolpages/smallpages/PrintQueuePrinters.h"

namespace printqueue {

namespace {

const wchar_t* const kQueueIdProperty = L"Zirov3I.QueueId";
const wchar_t* const kPrinterProperty = L"Zirov3I.Printer";

PrintQueueModule* g_module = nullptr;

void ToDebugger(const std::wstring& text) { ::OutputDebugStringW((L"Print queues: " + text + L"\n").c_str()); }

std::wstring ErrorText(const _com_error& e) { return e.Description().empty() ? e.ErrorMessage() : e.Description(); }

} // namespace

PrinterId ToPrinterId(const GUID& guid)
{
    PrinterId id{};
    static_assert(sizeof(GUID) == 16);
    std::memcpy(id.data(), &guid, 16);
    return id;
}

GUID FromPrinterId(const PrinterId& id)
{
    GUID guid{};
    std::memcpy(&guid, id.data(), 16);
    return guid;
}

// What the platform names and the logo page ask.
struct PrintQueueModule::Names : CorvanCore::IPrintQueuePrinters, ::IPrintQueuePrinters {
    explicit Names(PrintQueueModule& module) : module(module) {}
    bool GetAssignedPrinter(const CorvanCore::DataSet* set, std::wstring& printer) const override
    {
        const PrinterPtr p = set ? Held(*set) : nullptr;
        if (p)
            printer = p->name;
        return p != nullptr;
    }
    bool GetDataSetPrinterImage(const CorvanCore::DataSet& set, std::wstring& imageFile) override
    {
        PrinterPtr p;
        try {
            p = module.GetDataSetPrinter(const_cast<CorvanCore::DataSet&>(set));
        } catch (...) {
            return false;
        }
        if (p)
            imageFile = p->oemLogoPath;
        return p != nullptr;
    }
    // Names are asked on every repaint: only what is attached already counts.
    static PrinterPtr Held(const CorvanCore::DataSet& set)
    {
        const auto* held = dynamic_cast<const CorvanCore::PropertyShared<const printqueue::Printer>*>(set.GetProperty(kPrinterProperty));
        return held ? held->GetShared() : nullptr;
    }
    PrintQueueModule& module;
};

PrintQueueModule::PrintQueueModule()
{
    g_module = this;
    try {
        m_communicator = std::make_unique<Communicator>();
    } catch (const _com_error& e) {
        ToDebugger(ErrorText(e));
    } catch (const std::exception& e) {
        ToDebugger(CString(e.what()).GetString());
    }
    if (m_communicator) {
        m_names = std::make_unique<Names>(*this);
        CorvanCore::InstallPrintQueuePrinters(m_names.get());
        SetPrintQueuePrinters(m_names.get());
    }
    RemakeFrameCommands();
}

void PrintQueueModule::RemakeFrameCommands()
{
    m_commands.reset();
    m_commands = MakeFrameCommands(*this);
}

PrintQueueModule::~PrintQueueModule()
{
    m_commands.reset();
    if (m_names) {
        CorvanCore::InstallPrintQueuePrinters(nullptr);
        SetPrintQueuePrinters(nullptr);
    }
    m_communicator.reset();
    RemovePendingInputs();
    if (g_module == this)
        g_module = nullptr;
}

PrintQueueModule* PrintQueueModule::Current() { return g_module; }

PrinterPtr PrintQueueModule::GetDataSetPrinter(CorvanCore::DataSet& set)
{
    if (PrinterPtr held = Names::Held(set))
        return held;
    const auto* id = dynamic_cast<const CorvanCore::SimplePropertyValue<std::wstring>*>(set.GetProperty(kQueueIdProperty));
    if (!id || !m_communicator)
        return nullptr;
    const DispatchPtr queue = m_communicator->FindQueue(TextToGuid(id->GetValue()));
    if (!queue)
        return nullptr; // the identifier stays; a later question tries again
    AttachQueue(set, queue.Get());
    return Names::Held(set);
}

void PrintQueueModule::AttachQueue(CorvanCore::DataSet& set, IDispatch* queue)
{
    if (!m_communicator)
        return;
    const PrinterPtr printer = m_communicator->MakePrinter(queue);
    if (!printer)
        return;
    const std::wstring id = VariantToText(GetProperty(queue, dispid::QueueId).v);
    set.SetProperty(kPrinterProperty, new CorvanCore::PropertyShared<const printqueue::Printer>(printer));
    set.SetProperty(kQueueIdProperty, new CorvanCore::SimplePropertyValue<std::wstring>(id));
}

void PrintQueueModule::DetachPrinter(CorvanCore::DataSet& set)
{
    set.RemoveProperty(kPrinterProperty);
    set.RemoveProperty(kQueueIdProperty);
}

void PrintQueueModule::SetDataSetQueue(CorvanCore::DataSet& set, const GUID& queue)
{
    if (IsNullGuid(queue)) {
        DetachPrinter(set);
    } else {
        if (!m_communicator)
            throw CorvanException(QueueText(kTextNoSuchQueue));
        AttachQueue(set, m_communicator->GetQueue(queue).Get());
    }
    // The print menu's caption, its processors and the tool window follow the printer.
    // The printer is attached whatever the queue answers the menus.
    if (m_commands)
        try {
            m_commands->UpdateMenus();
            m_commands->UpdateToolWindow();
        } catch (const _com_error& e) {
            ToDebugger(ErrorText(e));
        } catch (const CorvanException& e) {
            ToDebugger(e.GetMessage());
        }
}

DispatchPtr PrintQueueModule::GetDataSetQueue(CorvanCore::DataSet& set)
{
    const PrinterPtr printer = GetDataSetPrinter(set);
    if (!printer || !m_communicator)
        throw CorvanException(QueueText(kTextNoSuchQueue));
    return m_communicator->GetQueue(printer->queueId);
}

std::vector<buildprep::IPrinterSource::Printer> PrintQueueModule::Printers()
{
    std::vector<buildprep::IPrinterSource::Printer> listed;
    if (!m_communicator)
        return listed;
    try {
        for (const PrinterPtr& p : m_communicator->GetPrinters())
            listed.push_back({ToPrinterId(p->queueId), p->name});
    } catch (const _com_error& e) {
        ToDebugger(ErrorText(e));
    } catch (const std::exception& e) {
        ToDebugger(CString(e.what()).GetString());
    }
    return listed;
}

bool PrintQueueModule::GetMachineInformation(const PrinterId& queue, MSAXMachine& definition)
{
    if (!m_communicator)
        return false;
    try {
        return printqueue::GetMachineInformation(*m_communicator, FromPrinterId(queue), definition);
    } catch (const _com_error& e) {
        throw CorvanException(ErrorText(e));
    }
}

bool PrintQueueModule::CheckQueue(const PrinterId& queue)
{
    if (!m_communicator)
        throw CorvanException(QueueText(kTextNoSuchQueue));
    try {
        m_communicator->GetQueue(FromPrinterId(queue));
    } catch (const _com_error& e) {
        throw CorvanException(ErrorText(e));
    }
    return true;
}

bool PrintQueueModule::PlatformPrinter(CorvanCore::DataSet* platform, PrinterId& queue)
{
    if (!platform)
        return false;
    const PrinterPtr printer = Names::Held(*platform);
    if (printer)
        queue = ToPrinterId(printer->queueId);
    return printer != nullptr;
}

void PrintQueueModule::SetPrinterMachine(const PrinterId& queue, const MSAXMachine& definition)
{
    if (!m_communicator)
        return;
    try {
        SetMachineInformation(*m_communicator, FromPrinterId(queue), definition);
    } catch (const _com_error& e) {
        throw CorvanException(ErrorText(e));
    }
}

void PrintQueueModule::SetPlatformPrinter(CorvanCore::DataSet& platform, const PrinterId* queue)
{
    if (!m_communicator)
        return;
    try {
        SetDataSetQueue(platform, queue ? FromPrinterId(*queue) : GUID{});
    } catch (const _com_error& e) {
        throw CorvanException(ErrorText(e));
    }
}

void InstallPrintQueueModule(bool install)
{
    static std::unique_ptr<PrintQueueModule> module;
    if (install && !module) {
        if (CorvanCore::GetPreference<bool>(L"Module_Settings/Modules_Zirov3i", L"disable", false))
            return;
        module = std::make_unique<PrintQueueModule>();
        if (module->GetCommunicator())
            buildprep::PrinterSourceSlot() = module.get();
        InstallReportConsumption(true);
    } else if (!install && module) {
        InstallReportConsumption(false);
        if (buildprep::PrinterSourceSlot() == module.get())
            buildprep::PrinterSourceSlot() = nullptr;
        module.reset();
    }
}

} // namespace printqueue
