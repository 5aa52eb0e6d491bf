/*
 * Saves a data set to a temporary project file and submits it to the server as a print job.
 * SubmitPlatform writes the file on the calling thread, then has SubmitPrintJob create the job
 * object, fill in its properties and submit it on a worker. The file's fate depends on the
 * outcome: a failure removes it before the exception goes on, a success keeps it until the client
 * closes.
 */
#include "machines/buildprep/printqueue/PrintJob.h"

#include <filesystem>

#include "machines/buildprep/printqueue/PrintQueueModule.h"
#include "machines/buildprep/printqueue/ProcessorLauncher.h"
#include "machines/buildprep/printqueue/QueueTexts.h"
#include "machines/buildprep/printqueue/WorkerThread.h"
#include "model/operations/ApplicationFiles.h"
#include "model/operations/CorvanException.h"
#include "platform/com/ComServer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Paths.h"

namespace printqueue {

namespace {

void SubmitPrintJob(PrintQueueModule& module, CorvanCore::DataSet& set, const PrintProject& project,
                    const std::wstring& file)
{
    // The worker joins an apartment of its own for the job it makes.
    const WorkerApartment apartment;
    IUnknown* unknown = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_PrintJob, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (FAILED(hr))
        throw _com_error(hr);
    void* object = nullptr;
    hr = unknown->QueryInterface(IID_IPrintJob, &object);
    // The interface obtained by the query has its own reference, so the first one can go whatever
    // the query returned.
    unknown->Release();
    if (FAILED(hr) && hr != E_NOINTERFACE)
        throw _com_error(hr);
    const DispatchPtr job = DispatchPtr::Attach(static_cast<IDispatch*>(object));
    PutProperty(job.Get(), dispid::PrintName, Variant::Text(L"3D Print"));
    // The files go in as an array, here of one path, and by reference assignment, which is why
    // PutProperty is not used.
    Invoke(job.Get(), dispid::PrintFiles, DISPATCH_PROPERTYPUTREF, {TextArray({file})});
    PutProperty(job.Get(), dispid::PrintTitle, Variant::Text(project.title));
    const PrinterPtr printer = module.GetDataSetPrinter(set);
    if (!printer)
        throw CorvanException(QueueText(kTextNoSuchQueue));
    PutProperty(job.Get(), dispid::PrintQueueId, Variant::Text(GuidToText(printer->queueId)));
    PutProperty(job.Get(), dispid::PrintFolder, Variant::Text(project.folder));
    // Submitted last, once the job has its files, title, queue and folder.
    CallMethod(job.Get(), dispid::PrintSubmit);
}

} // namespace

void SubmitPlatform(PrintQueueModule& module, CorvanCore::DataSet& set, const PrintProject& project)
{
    const ProjectFiles& files = ProjectFilesSlot();
    // Checked before a file is made, so this refusal leaves nothing behind.
    if (!files.save)
        throw CorvanException(QueueText(kTextUnsupportedInput));
    const std::wstring file = CreateUniqueTempFile(L"Corvan", L".HvnAMX");
    if (file.empty())
        throw CorvanException("No temporary file could be made.");
    try {
        files.save(&set, file, 1);
        // The lambda refers to locals of this function, so it relies on the call lasting until the
        // worker has finished. The cleanup below also needs the worker's exception to arrive here.
        RunInWorkerThread(AfxGetApp(), [&] { SubmitPrintJob(module, set, project, file); });
    } catch (...) {
        // Removal uses an error_code so that the original exception is the one that reaches the
        // caller.
        std::error_code ignored;
        std::filesystem::remove(hvn::win::ToFsPath(file), ignored);
        throw;
    }
    // The queue reads the file after Submit has returned: it stays until the client ends.
    KeepUntilClientCloses(file);
}

} // namespace printqueue
