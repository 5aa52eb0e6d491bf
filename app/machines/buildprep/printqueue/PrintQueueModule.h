#pragma once
// The print-queue client as the rest of the program meets it: one module per program run
// owning the server connection; it lends the machine dialogs its printers, tells the
// platform names and the logo page which printer a data set is sent to, and keeps that
// attachment on the data set ("Zirov3I.QueueId" with the server's own text,
// "Zirov3I.Printer" the shared description, copied with the data set).
#include <memory>
#include <string>

#include "machines/buildprep/MachineChoices.h"
#include "machines/buildprep/printqueue/Communicator.h"

namespace printqueue {

using buildprep::PrinterId;
class PrintQueueCommands;

class PrintQueueModule : public buildprep::IPrinterSource {
public:
    // A connection that cannot be made leaves the module without one: it then lists and
    // attaches nothing.
    PrintQueueModule();
    ~PrintQueueModule() override;
    // The module of this run; null when there is none.
    static PrintQueueModule* Current();

    Communicator* GetCommunicator() { return m_communicator.get(); }
    // The print menu, its commands and the tool window for the attached main frame, made
    // again (none without a frame).
    void RemakeFrameCommands();
    PrintQueueCommands* GetCommands() { return m_commands.get(); }

    // The data set's printer; a data set that has only the queue's identifier (a copied
    // or reopened one) is attached again once its queue is listed.
    PrinterPtr GetDataSetPrinter(CorvanCore::DataSet& set);
    // Describes the queue's printer and attaches it; nothing changes without one.
    void AttachQueue(CorvanCore::DataSet& set, IDispatch* queue);
    static void DetachPrinter(CorvanCore::DataSet& set);
    // The null GUID detaches; another identifier attaches ("No such print queue." when it is
    // not listed).
    void SetDataSetQueue(CorvanCore::DataSet& set, const GUID& queue);
    // "No such print queue." without a printer or when its queue has left the list.
    DispatchPtr GetDataSetQueue(CorvanCore::DataSet& set);

    std::vector<Printer> Printers() override;
    // The queue's machine file; false when it has none.
    bool GetMachineInformation(const PrinterId& queue, MSAXMachine& definition) override;
    bool CheckQueue(const PrinterId& queue) override;
    bool PlatformPrinter(CorvanCore::DataSet* platform, PrinterId& queue) override;
    void SetPrinterMachine(const PrinterId& queue, const MSAXMachine& definition) override;
    // SetDataSetQueue with the printer's queue, or the null GUID for another machine.
    void SetPlatformPrinter(CorvanCore::DataSet& platform, const PrinterId* queue) override;

private:
    std::unique_ptr<Communicator> m_communicator;
    std::unique_ptr<PrintQueueCommands> m_commands;
    struct Names;
    std::unique_ptr<Names> m_names;
};

PrinterId ToPrinterId(const GUID& guid);
GUID FromPrinterId(const PrinterId& id);

// Makes the module (true) unless "Module_Settings/Modules_Zirov3i" "disable" is set, or
// ends it (false); the shell calls it at start-up and at the end.
void InstallPrintQueueModule(bool install);

} // namespace printqueue
