#pragma once
// The names the user sees for platforms (view tabs, part list, automation) and for
// virtual copies of parts, and the check of a part's new name.
#include <string>

namespace CorvanCore {
class Database;
class DataSet;
class Part;

// Text 35374 for the main data set; else the printer name, the machine name or the
// numbered name, in that order of preference.
std::wstring GetDataSetDisplayName(const DataSet* set);
// The print-queue module's printers as the names need them; the module installs it while it
// has a connection to its printers (not owned; null: no printers, the default).
class IPrintQueuePrinters {
public:
    virtual ~IPrintQueuePrinters() = default;
    // The name of the printer the data set is assigned to; false when it is assigned to none.
    virtual bool GetAssignedPrinter(const DataSet* set, std::wstring& printer) const = 0;
};
void InstallPrintQueuePrinters(const IPrintQueuePrinters* printers);

// Text 2192 and the printer the data set is assigned to, with " (n)", n its 1-based place
// among the database's data sets assigned to that printer, when there are several. False
// when it is assigned to none.
bool GetPrinterDataSetName(const DataSet* set, std::wstring& name);
// The machine's name, with " (n)", n its 1-based place among the data sets whose machines
// have that name (those assigned to a printer not counted), when there are several. False
// without a machine.
bool GetMachineDataSetName(const DataSet* set, std::wstring& name);
// Text 37273, a blank and 1 plus the number of data sets before it (with
// `onlyWithoutMachine`, only those without a machine count).
std::wstring GetNumberedDataSetName(const Database* database, const DataSet* set, bool onlyWithoutMachine);

// The part's name, told apart when it is the n-th (n >= 2) virtual copy in its data set:
// with `uniqueStyle` the database's name generator applied n - 1 times, else "_n" added.
std::wstring GetPartInstanceName(const Part* part, bool uniqueStyle);

// The rename check: the component rules, then 34612 when another part of the data set
// that does not share the mesh already carries the name. Virtual copies may share a name.
bool ValidatePartName(const Part* part, const std::wstring& name);

} // namespace CorvanCore
