// A processor run against a recording queue and job: what the job is told, how it is
// polled and closed, and what becomes of the temporary files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "machines/buildprep/printqueue/ProcessorLauncher.h"
#include "machines/buildprep/tests/FakeQueueServer.h"
#include "model/operations/CorvanException.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Clock.h"

namespace {

using namespace printqueue;
using namespace printqueue_test;
namespace fs = std::filesystem;

const std::wstring kAmx = L"{63101ECC-8173-482B-9F7A-EA417AA5CBAD}";
const std::wstring kProcessorId = L"{00000000-0000-0000-0000-0000000000B1}";

class ProcessorLauncherTest : public ::testing::Test {
protected:
    ProcessorLauncherTest()
    {
        queue = Make(log, L"queue", IID_IQueue);
        job = Make(log, L"job", IID_IProcessJob);
        processor = Make(log, L"processor", IID_IProcessor);
        processor->Text(dispid::ProcessorId, kProcessorId);
        queue->members[dispid::QueueCreateJob] = [this](const std::vector<Variant>& arguments,
                                                        VARIANT* result) -> HRESULT {
            jobNames.push_back(VariantToText(arguments.at(0).v));
            const Variant made = Object(job);
            return VariantCopy(result, &made.v);
        };
        job->members[dispid::JobStart] = [this](const std::vector<Variant>&, VARIANT*) {
            if (onStart)
                onStart();
            return S_OK;
        };
        job->Nothing(dispid::JobUpdate);
        job->Nothing(dispid::JobClose);
        job->Text(dispid::JobErrorText, L"out of resin");
        job->members[dispid::JobStatus] = [this](const std::vector<Variant>&, VARIANT* result) {
            result->vt = VT_I4;
            result->lVal = statuses.size() > 1 ? statuses.front() : statuses.back();
            if (statuses.size() > 1 && ++reads % 3 == 0)
                statuses.erase(statuses.begin());
            return S_OK;
        };
        ProjectFilesSlot().save = [this](CorvanCore::DataSet*, const std::wstring& path, int level) {
            saved.push_back(path);
            levels.push_back(level);
        };
        ProjectFilesSlot().load = [this](CorvanCore::DataSet*, const std::wstring& path, int level) {
            loaded.push_back(path);
            levels.push_back(level);
        };
    }
    ~ProcessorLauncherTest() override
    {
        ProjectFilesSlot() = {};
        RemovePendingInputs();
        for (FakeObject* o : {queue, job, processor})
            o->Release();
    }
    void Formats(const std::wstring& input, const std::wstring& output)
    {
        processor->Text(dispid::ProcessorInputFormat, input);
        processor->Text(dispid::ProcessorOutputFormat, output);
    }
    ProcessorLauncher Launcher()
    {
        return ProcessorLauncher(DispatchPtr::Share(queue), DispatchPtr::Share(processor), nullptr);
    }
    bool Written(DISPID id) { return job->written.count(id) != 0; }
    std::wstring OutputFolder() { return VariantToText(job->written.at(dispid::JobOutputFolder).v); }

    hvn::win::VirtualClockScope clock;
    CallLog log;
    FakeObject *queue, *job, *processor;
    std::vector<LONG> statuses{0x100};
    int reads = 0;
    std::function<void()> onStart;
    std::vector<std::wstring> jobNames, saved, loaded;
    std::vector<int> levels;
};

TEST_F(ProcessorLauncherTest, WithoutFormatsTheJobOnlyGetsItsProcessor)
{
    struct Case {
        bool wait;
        LONG options;
        int updates;
    } cases[] = {{false, 195, 0}, {true, 203, 1}};
    for (const Case& c : cases) {
        log.calls.clear();
        job->written.clear();
        Formats(L"", L"");
        ProcessorLauncher launcher = Launcher();
        launcher.waitForCompletion = c.wait;
        launcher.jobName = L"CorvanConfigurePlatform";
        launcher.Run();
        EXPECT_EQ(jobNames.back(), L"CorvanConfigurePlatform");
        EXPECT_FALSE(Written(dispid::JobInputs));
        EXPECT_FALSE(Written(dispid::JobOutputFolder));
        const std::vector<Variant> ids = ArrayElements(job->written.at(dispid::JobProcessorIds).v);
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(VariantToText(ids[0].v), L"{00000000-0000-0000-0000-0000000000B1}");
        EXPECT_EQ(VariantToInt(job->written.at(dispid::JobOptions).v), c.options);
        EXPECT_EQ(log.Count(L"job", dispid::JobUpdate), c.updates);
        EXPECT_EQ(log.Count(L"job", dispid::JobClose), c.updates);
        EXPECT_TRUE(saved.empty());
    }
}

TEST_F(ProcessorLauncherTest, FailedAndAbortedJobs)
{
    Formats(L"", L"");
    struct Case {
        std::vector<LONG> statuses;
        std::string error;
        bool closed;
    } cases[] = {
        {{0, -1}, "out of resin", true},
        {{0, 0x800}, "Processing was aborted.", false},
    };
    for (const Case& c : cases) {
        log.calls.clear();
        statuses = c.statuses;
        reads = 0;
        ProcessorLauncher launcher = Launcher();
        launcher.waitForCompletion = true;
        std::string error;
        try {
            launcher.Run();
        } catch (const CorvanException& e) {
            const std::wstring& message = e.GetMessage();
            error.assign(message.begin(), message.end());
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(log.Count(L"job", dispid::JobClose), c.closed ? 1 : 0);
        EXPECT_EQ(log.Count(L"job", dispid::JobUpdate), 2);
    }
}

TEST_F(ProcessorLauncherTest, ResultsAreReadBackFromAFreshFolder)
{
    Formats(kAmx, L"{177D1154-2932-4BD3-A32C-6186112C2331}"); // writes level 4
    for (int results : {1, 2}) {
        saved.clear();
        loaded.clear();
        onStart = [this, results] {
            for (int i = 0; i < results; ++i)
                std::ofstream(hvn::win::ToFsPath(OutputFolder() + L"/r" + std::to_wstring(i) + L".HvnAMX")) << "x";
            std::ofstream(hvn::win::ToFsPath(OutputFolder() + L"/notes.txt")) << "x";
        };
        ProcessorLauncher launcher = Launcher();
        if (results == 1) {
            launcher.Run();
            ASSERT_EQ(loaded.size(), 1u);
            EXPECT_EQ(fs::path(hvn::win::ToFsPath(loaded[0])).filename(), "r0.HvnAMX");
            EXPECT_EQ(levels, (std::vector<int>{1, 4}));
        } else {
            try {
                launcher.Run();
                ADD_FAILURE();
            } catch (const CorvanException& e) {
                EXPECT_EQ(e.GetMessage(), L"Unexpected processor output.");
            }
            EXPECT_TRUE(loaded.empty());
        }
        EXPECT_EQ(VariantToInt(job->written.at(dispid::JobOptions).v), 203);
        // The input went to the job; it and the folder are gone afterwards.
        const std::vector<Variant> inputs = ArrayElements(job->written.at(dispid::JobInputs).v);
        ASSERT_EQ(inputs.size(), 1u);
        EXPECT_EQ(VariantToText(inputs[0].v), saved.at(0));
        EXPECT_FALSE(fs::exists(hvn::win::ToFsPath(saved[0])));
        EXPECT_FALSE(fs::exists(hvn::win::ToFsPath(OutputFolder())));
        levels.clear();
    }
}

TEST_F(ProcessorLauncherTest, InputsOfJobsLeftRunningStayUntilTheClientCloses)
{
    Formats(kAmx, L"");
    ProcessorLauncher launcher = Launcher();
    launcher.Run();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(fs::exists(hvn::win::ToFsPath(saved[0])));
    RemovePendingInputs();
    EXPECT_FALSE(fs::exists(hvn::win::ToFsPath(saved[0])));
}

TEST_F(ProcessorLauncherTest, RefusedRunsMakeNoJob)
{
    // An input format the program cannot write.
    Formats(L"{12345678-0000-0000-0000-000000000000}", L"");
    try {
        Launcher().Run();
        ADD_FAILURE();
    } catch (const CorvanException& e) {
        EXPECT_EQ(e.GetMessage(), L"Unsupported input format.");
    }
    // An output the program does not read: the user declines the folder.
    Formats(L"", L"{12345678-0000-0000-0000-000000000000}");
    ProcessorLauncher declined = Launcher();
    declined.askFolder = [](std::wstring&) { return false; };
    declined.Run();
    EXPECT_TRUE(jobNames.empty());
    // A job without processors is refused before the queue is asked.
    EXPECT_THROW(Launcher().RunJob({}, {}), std::invalid_argument);
    EXPECT_TRUE(jobNames.empty());
}

TEST(ProcessorRecords, EstimationAndKindLookups)
{
    const GUID amx = TextToGuid(kAmx), other = TextToGuid(L"{177D1154-2932-4BD3-A32C-6186112C2331}");
    auto record = [](int n, GUID kind, GUID input, GUID output, LONG flags) {
        ProcessorRecord r;
        r.id = GUID{uint32_t(n), 0, 0, {}};
        r.kind = kind;
        r.inputFormat = input;
        r.outputFormat = output;
        r.flags = flags;
        return r;
    };
    const GUID est = EstimationKind();
    const std::vector<ProcessorRecord> records = {
        record(1, est, amx, other, 0), record(2, est, amx, GUID{}, kProcessorHidden),
        record(3, est, other, GUID{}, 0), record(4, est, amx, other, 0),
    };
    ASSERT_TRUE(FindEstimationProcessor(records));
    EXPECT_EQ(FindEstimationProcessor(records)->id.Data1, 4u); // no usable one without output: the last
    std::vector<ProcessorRecord> withPlain = records;
    withPlain.push_back(record(5, est, amx, GUID{}, 0));
    EXPECT_EQ(FindEstimationProcessor(withPlain)->id.Data1, 5u);
    EXPECT_EQ(FindProcessorOfKind(records, est)->id.Data1, 1u);
    EXPECT_FALSE(HasProcessorOfKind(records, amx));
    EXPECT_FALSE(FindEstimationProcessor({record(2, est, amx, GUID{}, kProcessorHidden)}));
}

} // namespace
