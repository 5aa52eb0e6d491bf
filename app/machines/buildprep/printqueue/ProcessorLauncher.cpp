/*
 * Runs a processor on a data set: Run writes the data set to a temporary file in the processor's
 * input format, has RunJob create and start the job on a worker, and loads a readable result back.
 * The free functions pick a processor out of a queue's records. Two static objects are shared: the
 * save and load functions, which must be filled before a project format can be written, and the
 * list of input files that outlive their launch. A scope object ends the wait cursor and removes
 * temporary files on every way out of Run.
 */
#include "machines/buildprep/printqueue/ProcessorLauncher.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "common/files/FolderListing.h"
#include "dyndialog/topics/MControlChoosers.h"
#include "machines/buildprep/printqueue/QueueTexts.h"
#include "machines/buildprep/printqueue/WorkerThread.h"
#include "model/operations/ApplicationFiles.h"
#include "model/operations/CorvanException.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/Environment.h"

namespace printqueue {

namespace {

// RunJob sends the second value when it will poll the job and the first when it leaves right after
// the start. They differ in one bit only (203 - 195 = 8).
constexpr LONG kOptionsStart = 195, kOptionsWait = 203;
constexpr LONG kStatusFinished = 0x100, kStatusAborted = 0x800;
constexpr DWORD kPollMs = 200;

const GUID kEstimation = {0x6F10334D, 0x6BF0, 0x4AD8, {0x80, 0x02, 0xC4, 0xA5, 0x23, 0x86, 0x29, 0x64}};
const GUID kProjectLevel1 = {0x63101ECC, 0x8173, 0x482B, {0x9F, 0x7A, 0xEA, 0x41, 0x7A, 0xA5, 0xCB, 0xAD}};

// A file that cannot be deleted is dropped from the list all the same, since the error is ignored
// and the list cleared. The one instance is a function static, so its destructor deletes what is
// left at program end.
struct PendingInputs {
    std::mutex lock;
    std::vector<std::wstring> files;
    ~PendingInputs() { RemoveAll(); }
    void RemoveAll()
    {
        std::lock_guard g(lock);
        for (const std::wstring& f : files) {
            std::error_code ignored;
            std::filesystem::remove(hvn::win::ToFsPath(f), ignored);
        }
        files.clear();
    }
};

PendingInputs& Pending()
{
    static PendingInputs pending;
    return pending;
}

// The project-model level of a format (1 to 5), 0 for the XML formats.
int FormatLevel(const GUID& format)
{
    static const GUID levels[] = {
        kProjectLevel1,
        {0xFE9517AB, 0xC620, 0x4E3F, {0x9B, 0x60, 0x81, 0x24, 0xD7, 0x2D, 0x09, 0xC2}},
        {0x772DC3DA, 0xB057, 0x41F1, {0xB7, 0x50, 0x70, 0xF3, 0x7E, 0xA9, 0xA5, 0x34}},
        {0x177D1154, 0x2932, 0x4BD3, {0xA3, 0x2C, 0x61, 0x86, 0x11, 0x2C, 0x23, 0x31}},
        {0xC32103AE, 0x5ED6, 0x40EF, {0xA8, 0x7D, 0x19, 0x9A, 0x9C, 0x44, 0x28, 0xF0}},
    };
    // The position gives the level, so the order of the table matters: a match at index 2 returns
    // 3. An identifier outside the table gives 0, which Run takes as nothing to save or load.
    for (int i = 0; i < 5; ++i)
        if (SameGuid(levels[i], format))
            return i + 1;
    return 0;
}

// Removes what a run made, however it ends.
struct RunScope {
    std::wstring inputFile;
    // Only a folder that Run created itself may go here, because the destructor deletes it with
    // everything in it; a folder the user chose stays out.
    std::wstring outputFolder;
    bool keepInput = false;
    // Stays null until the wait cursor is about to begin, so an earlier exit does not end a cursor
    // that was never started.
    CWinApp* app = nullptr;
    ~RunScope()
    {
        if (app)
            app->EndWaitCursor();
        std::error_code ignored;
        if (!inputFile.empty() && !keepInput)
            std::filesystem::remove(hvn::win::ToFsPath(inputFile), ignored);
        if (!outputFolder.empty())
            std::filesystem::remove_all(hvn::win::ToFsPath(outputFolder), ignored);
    }
};

} // namespace

ProjectFiles& ProjectFilesSlot()
{
    static ProjectFiles files;
    return files;
}

void RemovePendingInputs() { Pending().RemoveAll(); }

void KeepUntilClientCloses(const std::wstring& file)
{
    std::lock_guard g(Pending().lock);
    Pending().files.push_back(file);
}

const GUID& EstimationKind() { return kEstimation; }

// The result points into the given vector and is valid only as long as that vector is unchanged.
// With two matches that both have an output the second is returned; a match without output ends
// the search at once.
const ProcessorRecord* FindEstimationProcessor(const std::vector<ProcessorRecord>& records)
{
    const ProcessorRecord* last = nullptr;
    for (const ProcessorRecord& r : records) {
        if ((r.flags & kProcessorHidden) || !SameGuid(r.kind, kEstimation) || !SameGuid(r.inputFormat, kProjectLevel1))
            continue;
        if (IsNullGuid(r.outputFormat))
            return &r;
        last = &r;
    }
    return last;
}

const ProcessorRecord* FindProcessorOfKind(const std::vector<ProcessorRecord>& records, const GUID& kind)
{
    for (const ProcessorRecord& r : records)
        if (!(r.flags & kProcessorHidden) && SameGuid(r.kind, kind))
            return &r;
    return nullptr;
}

bool HasProcessorOfKind(const std::vector<ProcessorRecord>& records, const GUID& kind)
{
    return FindProcessorOfKind(records, kind) != nullptr;
}

ProcessorLauncher::ProcessorLauncher(DispatchPtr queue, DispatchPtr processor, CorvanCore::DataSet* set)
    : m_queue(std::move(queue)), m_processor(std::move(processor)), m_set(set)
{
}

// The current output folder is offered as the starting point and is replaced only when a folder
// was chosen, so declining leaves it as it was.
bool ProcessorLauncher::ChooseOutputFolder()
{
    std::wstring folder = outputFolder;
    bool chosen = false;
    if (askFolder) {
        chosen = askFolder(folder);
    } else {
        CWinApp* app = AfxGetApp();
        CString picked;
        chosen = MControls::BrowseForFolder(app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr,
                                            CString(QueueText(kTextChooseOutputFolder).c_str()),
                                            CString(outputFolder.c_str()), picked);
        folder = picked.GetString();
    }
    if (!chosen)
        return false;
    outputFolder = folder;
    return true;
}

void ProcessorLauncher::Run()
{
    if (!m_processor)
        throw _com_error(E_POINTER);
    const GUID input = TextToGuid(VariantToText(GetProperty(m_processor.Get(), dispid::ProcessorInputFormat).v));
    const GUID output = TextToGuid(VariantToText(GetProperty(m_processor.Get(), dispid::ProcessorOutputFormat).v));
    const bool hasOutput = !IsNullGuid(output);
    const bool readBack = hasOutput && IsSupportedFormat(output);
    RunScope scope;
    // A result that can be read back goes to a private folder without asking the user, and forces
    // waiting, since there is nothing to read until the job has finished.
    if (readBack) {
        outputFolder = scope.outputFolder = CreateUniqueTempFolder();
        // Asked before the input file is written, so declining costs no save and leaves nothing
        // behind. With keepOutputFolder set the folder is used as it stands, even when empty.
        waitForCompletion = true;
    } else if (hasOutput && !keepOutputFolder && !ChooseOutputFolder()) {
        return;
    }
    // A processor with a null input format reads no file: the path stays empty and RunJob gets an
    // empty input list.
    if (!IsNullGuid(input)) {
        const std::wstring extension = FormatExtension(input);
        if (extension.empty())
            throw CorvanException(QueueText(kTextUnsupportedInput));
        scope.inputFile = CreateUniqueTempFile(L"Corvan", extension);
        if (scope.inputFile.empty())
            throw CorvanException("No temporary file could be made.");
        // The XML formats carry nothing in this program: the processor gets the empty file.
        if (const int level = FormatLevel(input)) {
            const ProjectFiles& files = ProjectFilesSlot();
            if (!files.save)
                throw CorvanException(QueueText(kTextUnsupportedInput));
            files.save(m_set, scope.inputFile, level);
        }
    }
    scope.app = AfxGetApp();
    if (scope.app)
        scope.app->BeginWaitCursor();
    const std::wstring inputFile = scope.inputFile;
    // The lambda borrows this object and the local path, so both must outlive the worker's run.
    // The steps below also count on the job having been started, or finished when waited for.
    RunInWorkerThread(scope.app, [this, &inputFile] {
        const GUID id = TextToGuid(VariantToText(GetProperty(m_processor.Get(), dispid::ProcessorId).v));
        RunJob(inputFile.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{inputFile}, {id});
    });
    // Reached only if the launch did not throw; after a failure keepInput is still false and the
    // scope deletes the file.
    if (!waitForCompletion && !scope.inputFile.empty()) {
        // The job reads its input after this returns: keep the file until the client ends.
        scope.keepInput = true;
        KeepUntilClientCloses(scope.inputFile);
    }
    if (readBack) {
        // The folder was new and empty, so exactly one file with the output extension must be the
        // result. None or several are refused rather than guessed at.
        const std::vector<std::wstring> found = ListFiles(hvn::PathInFolder(outputFolder, L"*" + FormatExtension(output)));
        if (found.size() != 1)
            throw CorvanException(QueueText(kTextUnexpectedOutput));
        if (const int level = FormatLevel(output)) {
            const ProjectFiles& files = ProjectFilesSlot();
            if (files.load)
                files.load(m_set, found.front(), level);
        }
    }
}

// Everything is set on the job before it is started. The inputs and the output folder are left
// untouched on the job when there are none.
void ProcessorLauncher::RunJob(const std::vector<std::wstring>& inputs, const std::vector<GUID>& processors)
{
    if (processors.empty())
        throw std::invalid_argument("No processors specified.");
    if (!m_queue)
        throw _com_error(E_POINTER);
    const Variant made = CallMethod(m_queue.Get(), dispid::QueueCreateJob, {Variant::Text(jobName)});
    const DispatchPtr job = VariantToInterface(made.v, IID_IProcessJob);
    IDispatch* j = job.Get();
    if (!inputs.empty())
        PutProperty(j, dispid::JobInputs, TextArray(inputs));
    std::vector<std::wstring> ids;
    for (const GUID& p : processors)
        ids.push_back(GuidToText(p));
    PutProperty(j, dispid::JobProcessorIds, TextArray(ids));
    PutProperty(j, dispid::JobOptions, Variant::Int(waitForCompletion ? kOptionsWait : kOptionsStart));
    if (!outputFolder.empty())
        PutProperty(j, dispid::JobOutputFolder, Variant::Text(outputFolder));
    CallMethod(j, dispid::JobStart);
    if (!waitForCompletion)
        return;
    // Each call asks the job again, so two checks in the same round may see different values.
    auto status = [j] { return VariantToInt(GetProperty(j, dispid::JobStatus).v); };
    try {
        for (;;) {
            const DWORD began = ::GetTickCount();
            CallMethod(j, dispid::JobUpdate);
            if (status() < 0)
                throw CorvanException(VariantToText(GetProperty(j, dispid::JobErrorText).v));
            // Tested before the abort bit, so a status of 0x900, with both bits set, counts as
            // finished.
            if (status() & kStatusFinished) {
                CallMethod(j, dispid::JobClose);
                return;
            }
            // The status may have turned negative since the check above; such a value is left to
            // the next round, which reports the job's error text.
            if (const LONG s = status(); s >= 0 && (s & kStatusAborted))
                throw std::runtime_error("Processing was aborted.");
            const DWORD spent = ::GetTickCount() - began; // wraps at 32 bits like the ticks
            // The pause fills the round up to 200 ms: after 50 ms of calls it sleeps 150, after
            // 250 ms not at all. Ticks going from 0xFFFFFFF0 to 0x10 still give 32.
            if (spent < kPollMs)
                ::Sleep(kPollMs - spent);
        }
    } catch (...) {
        // A job that says it was aborted is closed already; any other is closed here. A
        // failed job's negative status has every high bit set, the abort bit among them,
        // and it is not an abort.
        bool aborted = false;
        // Errors while asking or closing are swallowed here, so that they do not replace the
        // failure being reported.
        try {
            const LONG last = status();
            aborted = last >= 0 && (last & kStatusAborted) != 0;
            if (!aborted)
                CallMethod(j, dispid::JobClose);
        } catch (...) {
        }
        // Rethrows the exception that ended the polling, not one caught in the inner block.
        throw;
    }
}

} // namespace printqueue
