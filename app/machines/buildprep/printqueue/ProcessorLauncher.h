#pragma once
// Runs one of a queue's processors for a data set: the data set written in the format the
// processor reads, a job made by the queue with the file and the processor, started, and,
// when a result is expected, polled every 200 ms until it finishes and its result read
// back. The blocking part runs on a worker while the interface keeps dispatching.
#include <functional>
#include <string>
#include <vector>

#include "machines/buildprep/printqueue/Communicator.h"

namespace CorvanCore {
class DataSet;
}

namespace printqueue {

// How the project-model formats are written and read (levels 1 to 5); the shell fills it
// with the application's project save and load. A failure throws CorvanException.
struct ProjectFiles {
    std::function<void(CorvanCore::DataSet* set, const std::wstring& path, int level)> save;
    std::function<void(CorvanCore::DataSet* set, const std::wstring& path, int level)> load;
};
ProjectFiles& ProjectFilesSlot();

// Input files of jobs that go on alone after their start: they stay until the client
// closes (RemovePendingInputs), since the processor may read them at any time.
void RemovePendingInputs();
void KeepUntilClientCloses(const std::wstring& file);

const GUID& EstimationKind();
// The first estimation processor reading the level-1 project format with no output, else
// the last of them; null without one. Records with bit 0 of their flags are skipped.
const ProcessorRecord* FindEstimationProcessor(const std::vector<ProcessorRecord>& records);
const ProcessorRecord* FindProcessorOfKind(const std::vector<ProcessorRecord>& records, const GUID& kind);
bool HasProcessorOfKind(const std::vector<ProcessorRecord>& records, const GUID& kind);

class ProcessorLauncher {
public:
    ProcessorLauncher(DispatchPtr queue, DispatchPtr processor, CorvanCore::DataSet* set);
    virtual ~ProcessorLauncher() = default;

    // Returns when the job was started (and, when waited for, finished and read back) or
    // when the user declined to choose an output folder; throws otherwise. Temporary files
    // and folders of a waited run are gone when it returns or throws.
    void Run();
    // The talk with the job, on the worker thread.
    void RunJob(const std::vector<std::wstring>& inputs, const std::vector<GUID>& processors);
    bool ChooseOutputFolder();

    std::wstring outputFolder;
    std::wstring jobName = L"CorvanProcess";
    bool keepOutputFolder = false;
    bool waitForCompletion = false;
    // The folder question; the shell's folder browser unless a test replaces it.
    std::function<bool(std::wstring& folder)> askFolder;

private:
    DispatchPtr m_queue;
    DispatchPtr m_processor;
    CorvanCore::DataSet* m_set;
};

} // namespace printqueue
