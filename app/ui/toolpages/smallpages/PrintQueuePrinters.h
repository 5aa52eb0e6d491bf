#pragma once
// What the pages need of the print-queue module: the printer a data set (a build platform)
// is sent to. The module installs it while it runs with its communicator; without it there
// is no print queue.
#include <string>

namespace CorvanCore {
class DataSet;
}

class IPrintQueuePrinters {
public:
    virtual ~IPrintQueuePrinters() = default;
    // The image file of the printer the data set is sent to (empty when the printer has
    // none); false when the data set is sent to no printer.
    virtual bool GetDataSetPrinterImage(const CorvanCore::DataSet& set, std::wstring& imageFile) = 0;
};

// Not owned; null: no print queue.
void SetPrintQueuePrinters(IPrintQueuePrinters* printers);
IPrintQueuePrinters* GetPrintQueuePrinters();
