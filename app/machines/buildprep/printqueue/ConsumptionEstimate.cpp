/*
 * Asks a print queue's estimation processor what a platform will consume and hands the figures to
 * the reports. EstimatePrintConsumptions chooses the processor from the communicator's cached
 * records, launches it into a temporary folder, waits for it and passes the single XML file found
 * there to the parser. During parsing EstimateReader compares the path of elements taken so far
 * with fixed paths, so a value lands in its field only where it is expected.
 * InstallReportConsumption connects this to the report services' slot, which finds the module anew
 * at each call. Within the estimate an exception ends as false, and the caller copies figures only
 * after true.
 */
#include "machines/buildprep/printqueue/ConsumptionEstimate.h"

#include <filesystem>

#include "common/files/FolderListing.h"
#include "machines/buildprep/printqueue/PrintQueueModule.h"
#include "machines/buildprep/printqueue/ProcessorLauncher.h"
#include "machines/buildprep/printqueue/QueueTexts.h"
#include "model/operations/ApplicationFiles.h"
#include "model/operations/CorvanException.h"
#include "reports/ReportServices.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/DebugOutput.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXPersist.h"

namespace printqueue {

namespace {

// The input and output formats a processor record must declare, besides the estimation kind, to be
// chosen.
const GUID kProjectLevel1 = {0x63101ECC, 0x8173, 0x482B, {0x9F, 0x7A, 0xEA, 0x41, 0x7A, 0xA5, 0xCB, 0xAD}};
const GUID kConsumptionXml = {0xB25BED69, 0xDFC7, 0x475E, {0xAE, 0x1A, 0x7A, 0x0D, 0xC9, 0x44, 0x0A, 0xBD}};

// Takes the elements of the estimate where they belong; the path of taken elements tells
// where an element stands.
class EstimateReader : public ISAXPersist {
public:
    // Holds a reference only: the estimation has to outlive the reader.
    explicit EstimateReader(PrintConsumptionEstimation& e) : m_e(e) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        // A refused element is never pushed, so m_path holds taken elements only and In can
        // compare it exactly.
        if (!Take(tag, r))
            return false;
        m_path.push_back(tag);
        return true;
    }
    void HandleEndTag(const std::wstring& tag) override
    {
        // Pops only for the innermost taken element; an end tag of another name leaves the path as
        // it is.
        if (!m_path.empty() && m_path.back() == tag)
            m_path.pop_back();
    }

private:
    // An exact match of length and names, not a prefix test: at root/Resin/MaterialInfo the path
    // {root, Resin} does not match, since 3 is not 2.
    bool In(std::initializer_list<const wchar_t*> path) const
    {
        if (m_path.size() != path.size())
            return false;
        size_t i = 0;
        for (const wchar_t* p : path)
            if (m_path[i++] != p)
                return false;
        return true;
    }
    // Needs a resin in the list. The callers all stand below a Resin element, and that is taken
    // only after its entry has been appended.
    ResinEstimate& Last() { return m_e.resins.back(); }
    // Decides by the current path whether an element is taken, and reads its value on the way. In
    // the returns with a comma the value is read first and the result is true regardless of what
    // was read.
    bool Take(const std::wstring& tag, MSAXReader& r)
    {
        const wchar_t* root = L"PlatformConsumptionEstimates";
        if (m_path.empty())
            return tag == root;
        if (In({root})) {
            if (tag == L"Resin") {
                // One entry per Resin element keeps the file's order; a Resin without content
                // leaves an entry with its zero defaults.
                m_e.resins.emplace_back();
                return true;
            }
            if (tag == L"BuildTimeInSeconds")
                return r.ReadValue(m_e.buildTimeInSeconds), true;
            if (tag == L"Error")
                return r.ReadValue(m_e.error), true;
            return tag == L"SupportResin";
        }
        if (In({root, L"Resin"})) {
            if (tag == L"ConsumptionInMg")
                return r.ReadValue(Last().consumptionInMg), true;
            return tag == L"MaterialInfo";
        }
        if (In({root, L"Resin", L"MaterialInfo"})) {
            if (tag == L"Name")
                return r.ReadValue(Last().name), true;
            if (tag == L"IsDigital")
                return r.ReadValue(Last().isDigital), true;
            return tag == L"RGBColor";
        }
        if (In({root, L"Resin", L"MaterialInfo", L"RGBColor"})) {
            // The pointer stays null for a tag that is no colour channel; the && then refuses the
            // element without reading it.
            float* value = tag == L"Red" ? &Last().red : tag == L"Green" ? &Last().green : tag == L"Blue" ? &Last().blue : nullptr;
            return value && (r.ReadValue(*value), true);
        }
        // ConsumptionInMg occurs under Resin as well; only the path tells the support figure from
        // a resin's.
        if (In({root, L"SupportResin"}) && tag == L"ConsumptionInMg")
            return r.ReadValue(m_e.supportConsumptionInMg), true;
        return false;
    }

    PrintConsumptionEstimation& m_e;
    std::vector<std::wstring> m_path;
};

} // namespace

// The estimation is not cleared first: resins are appended to those it already holds, so pass a
// fresh one.
void ReadPrintConsumptionEstimation(PrintConsumptionEstimation& estimation, const std::wstring& path)
{
    EstimateReader reader(estimation);
    MSAXReader parser;
    parser.Parse(path.c_str(), &reader);
}

bool EstimatePrintConsumptions(PrintQueueModule& module, CorvanCore::DataSet& set, PrintConsumptionEstimation& estimation)
{
    Communicator* communicator = module.GetCommunicator();
    if (!communicator)
        return false;
    // Declared outside the try so that the handler can remove the folder; it stays empty until the
    // folder has been made.
    std::wstring folder;
    try {
        const PrinterPtr printer = module.GetDataSetPrinter(set);
        if (!printer)
            throw CorvanException(QueueText(kTextNoSuchQueue));
        const ProcessorRecord* record = nullptr;
        // Kind and both formats must match; the first such record wins.
        for (const ProcessorRecord& r : communicator->GetProcessors(printer->queueId))
            if (SameGuid(r.kind, EstimationKind()) && SameGuid(r.inputFormat, kProjectLevel1) &&
                SameGuid(r.outputFormat, kConsumptionXml)) {
                record = &r;
                break;
            }
        if (!record)
            return false;
        folder = CreateUniqueTempFolder();
        const DispatchPtr queue = module.GetDataSetQueue(set);
        ProcessorLauncher launcher(queue, communicator->GetProcessorById(queue.Get(), record->id), &set);
        launcher.jobName = L"CorvanEstimatePrintConsumptions";
        launcher.outputFolder = folder;
        // The folder is listed as soon as Run returns, so the launcher has to wait for the
        // processor and leave the files in place; removing them is this function's task.
        launcher.keepOutputFolder = true;
        launcher.waitForCompletion = true;
        launcher.Run();
        const std::vector<std::wstring> files = ListFiles(hvn::PathInFolder(folder, L"*.xml"));
        bool read = false;
        // With no file or with two, the estimation stays untouched and the result is false.
        if (files.size() == 1) {
            ReadPrintConsumptionEstimation(estimation, files.front());
            read = true;
        }
        // The error_code overload keeps a folder that cannot be deleted from turning a good
        // estimate into a failure.
        std::error_code ignored;
        std::filesystem::remove_all(hvn::win::ToFsPath(folder), ignored);
        return read;
    } catch (...) {
        // A failure during parsing can leave the estimation partly filled, so its contents count
        // only when the result is true.
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(hvn::win::ToFsPath(folder), ignored);
        }
        ::OutputDebugStringW(L"Print queues: the consumption estimate failed\n");
        return false;
    }
}

void InstallReportConsumption(bool install)
{
    auto& slot = reports::GetReportServices().consumptionEstimate;
    if (!install) {
        slot = nullptr;
        return;
    }
    // Captures nothing: the module is looked up at each call, so the slot holds no pointer to a
    // module that may since have gone.
    slot = [](CorvanCore::DataSet* set, reports::PrintConsumptionEstimation& report) {
        PrintQueueModule* module = PrintQueueModule::Current();
        PrintConsumptionEstimation estimation;
        if (!set || !module || !EstimatePrintConsumptions(*module, *set, estimation))
            return false;
        // Both count milligrams and seconds.
        for (const ResinEstimate& resin : estimation.resins)
            report.materials.push_back({resin.name, double(resin.consumptionInMg)});
        report.supportAmount = estimation.supportConsumptionInMg;
        report.printSeconds = estimation.buildTimeInSeconds;
        report.error = estimation.error;
        return true;
    };
}

} // namespace printqueue
