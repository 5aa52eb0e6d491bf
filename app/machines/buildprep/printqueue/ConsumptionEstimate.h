#pragma once
// The material and time a platform's build takes, as the print queue's estimation
// processor computes them: the platform is sent, the processor writes one XML file, and the
// file is read into a PrintConsumptionEstimation for the reports.
#include <string>
#include <vector>

namespace CorvanCore {
class DataSet;
}

namespace printqueue {

class PrintQueueModule;

struct ResinEstimate {
    std::wstring name;
    bool isDigital = false;
    float red = 0, green = 0, blue = 0;
    float consumptionInMg = 0;
};

struct PrintConsumptionEstimation {
    std::vector<ResinEstimate> resins; // in the file's order
    float supportConsumptionInMg = 0;
    int buildTimeInSeconds = 0;
    std::wstring error; // the processor's own failure, empty without one
};

// Parses the file; elements out of place are skipped with their content. Throws the
// persistence library's errors for a file that cannot be read.
void ReadPrintConsumptionEstimation(PrintConsumptionEstimation& estimation, const std::wstring& path);

// True when the estimation processor ran and its one XML file was read; false without such
// a processor, when it left several files, or on any failure (its text to the debugger).
bool EstimatePrintConsumptions(PrintQueueModule& module, CorvanCore::DataSet& set, PrintConsumptionEstimation& estimation);

// The reports' consumption figures (tags ModelResin, EstimatedModel and the like) from the
// current module's estimate: filled while a module is installed, emptied with it.
void InstallReportConsumption(bool install);

} // namespace printqueue
