#include "platform/tests/TempFolder.h"
#include "exchange/converter/HvnConvertInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/win/CodePage.h"

namespace {

namespace fs = std::filesystem;
using Client = MHvnConvertInterface3;

// A script folder for the stand-in converter, given to it through the environment.
class StandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = m_temp.Path();
        // The last argument overwrites the value an earlier test of this process set, which would
        // name that test's folder.
        setenv("CORVAN_STANDIN_DIR", m_dir.c_str(), 1);
    }

    // An existing script is truncated, so a test can change an answer between two requests. The
    // temporary stream closes at the end of the statement, so the file is complete before the next
    // request goes out. Binary mode keeps bytes such as the "\r\n" of the version answer as given.
    void Script(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    // Each copy's log, keyed by its process id.
    std::map<int, std::vector<std::string>> Copies() const
    {
        // The map sorts by process id, and the tests read begin() as the copy started first and
        // the entry after it as the spare. That reading depends on ids growing from one start to
        // the next.
        std::map<int, std::vector<std::string>> copies;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            const std::string name = entry.path().filename().string();
            // A match at position 0 means the name starts with the prefix; the scripts lie in the
            // same folder and are passed over here.
            if (name.rfind("copy-", 0) != 0)
                continue;
            std::ifstream in(entry.path());
            // Dropping the five characters of "copy-" leaves the process id in front, and stoi
            // stops at the first character that is no digit. The entry is created even if the log
            // is still empty, so a started copy counts.
            std::vector<std::string>& lines = copies[std::stoi(name.substr(5))];
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        return copies;
    }
    static std::wstring StandIn() { return hvn::win::Utf8ToWide(CORVAN_CONVERTER_STANDIN); }

    testsupport::TempFolder m_temp{"converter-standin-"};
    fs::path m_dir;
};

TEST_F(StandInTest, WithoutConverterEveryQueryAnswersOneAndNothingStarts)
{
    Script("no-connect", "");
    for (const std::wstring& path : {std::wstring(), StandIn(), std::wstring(L"/nonexistent/converter")}) {
        Client client(path);
        // Starts as success so that the checks below prove the client wrote the code itself.
        Client::EResultCode result = Client::eSuccess;
        EXPECT_EQ(client.GetVersion(&result), L"");
        EXPECT_EQ(result, Client::eNoConverter);
        EXPECT_TRUE(client.GetImportedFormats(&result).empty());
        EXPECT_EQ(result, Client::eNoConverter);
        EXPECT_EQ(client.GetFileFormatName(L"/tmp/a.igs", &result), L"");
        EXPECT_EQ(result, Client::eNoConverter);
    }
    // Only the copy that would not connect was started, and it sent nothing.
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies.begin()->second.size(), 1u);
}

TEST_F(StandInTest, VersionQueryFollowsTheProtocolAndCleansUp)
{
    // The blanks and the line break around the number are there to be trimmed: the query has to
    // return exactly "8.1.2".
    Script("get-version.answer", "<answer><version>  8.1.2\r\n</version></answer>");
    std::wstring workFolder;
    {
        // The inner scope destroys the client before the checks that follow it, because the work
        // folder is removed and the copies are told to close at that point.
        Client client(StandIn());
        workFolder = client.WorkFolder();
        // The mask leaves the nine permission bits, which must equal owner read, write and
        // execute: group and others get no access to the work folder.
        EXPECT_EQ(fs::status(hvn::win::WideToUtf8(workFolder)).permissions() & fs::perms::all, fs::perms::owner_all);
        Client::EResultCode result = Client::eBusy;
        EXPECT_EQ(client.GetVersion(&result), L"8.1.2");
        EXPECT_EQ(result, Client::eSuccess);
        // The answer file goes as soon as it has been read, not with the work folder at the end.
        EXPECT_FALSE(fs::exists(hvn::win::WideToUtf8(workFolder) + "/version.xml"));
    }
    EXPECT_FALSE(fs::exists(hvn::win::WideToUtf8(workFolder)));

    // The first copy served the request; the spare was started after it; both were closed.
    const auto copies = Copies();
    // Two copies for a single query. The first log has five lines: arguments, the request, its
    // line feed, close, its line feed. The spare has three, since it went from its arguments
    // straight to close. Each command and its line feed are logged as separate messages.
    ASSERT_EQ(copies.size(), 2u);
    const std::vector<std::string>& first = copies.begin()->second;
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0].rfind("args: continuous /", 0), 0u) << first[0];
    EXPECT_EQ(first[1], "msg: get-version \"" + hvn::win::WideToUtf8(workFolder) + "/version.xml\"");
    EXPECT_EQ(first[2], "msg: <LF>");
    EXPECT_EQ(first[3], "msg: close");
    EXPECT_EQ(first[4], "msg: <LF>");
    const std::vector<std::string>& spare = std::next(copies.begin())->second;
    ASSERT_EQ(spare.size(), 3u);
    EXPECT_EQ(spare[1], "msg: close");
}

TEST(ConverterReplyTest, RepliesReadAsLeadingIntegers)
{
    // Leading blanks and a sign are accepted and reading stops at the first other character, so "3
    // done" gives 3. Text without a leading number gives -1, which is nonzero and so cannot pass
    // for success, and a number too large for int is held at INT_MAX.
    const struct {
        const wchar_t* reply;
        int value;
    } cases[] = {{L"0", 0},   {L" 7", 7},     {L"+5", 5},
                 {L"-2", -2}, {L"3 done", 3}, {L"", -1},
                 {L"x0", -1}, {L"-", -1},     {L"99999999999999999999", INT_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(Client::ParseReply(c.reply), c.value) << hvn::win::WideToUtf8(c.reply);
}

TEST_F(StandInTest, FailedExchangesAnswerEight)
{
    Client client(StandIn());
    Client::EResultCode result = Client::eSuccess;
    // A nonzero reply, then a zero reply with no answer file written.
    Script("get-version.reply", " 7");
    EXPECT_EQ(client.GetVersion(&result), L"");
    EXPECT_EQ(result, Client::eCommunicationFailure);
    fs::remove(m_dir / "get-version.reply");
    EXPECT_EQ(client.GetVersion(&result), L"");
    EXPECT_EQ(result, Client::eCommunicationFailure);
    // A malformed answer, and a path the command line cannot carry (nothing is sent then).
    Script("get-file-format.answer", "<format>igs");
    EXPECT_EQ(client.GetFileFormatName(L"/tmp/a.igs", &result), L"");
    EXPECT_EQ(result, Client::eCommunicationFailure);
    // Paths travel between double quotes in the command, so a quote inside the path would end the
    // argument early.
    EXPECT_EQ(client.GetFileFormatName(L"/tmp/a\".igs", &result), L"");
    EXPECT_EQ(result, Client::eCommunicationFailure);
    // An unknown file: an empty name with success.
    Script("get-file-format.answer", "<answer><format></format></answer>");
    // An unknown format and a failure both return an empty name; the result code is what tells
    // them apart. This query also shows that the client still serves after four failed exchanges.
    EXPECT_EQ(client.GetFileFormatName(L"/tmp/a.xyz", &result), L"");
    EXPECT_EQ(result, Client::eSuccess);
}

TEST_F(StandInTest, SpareTakesOverAndAKilledCopyIsRestarted)
{
    Script("get-version.answer", "<version>9.0</version>");
    Client client(StandIn());
    Client::EResultCode result = Client::eSuccess;
    EXPECT_EQ(client.GetVersion(&result), L"9.0");
    // Let the spare connect and greet, so that the next request swaps it in.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The spare's log still holds one line at the later check, so this query too was answered by
    // the first copy. The swap comes after the answer: the first copy is closed and the spare
    // takes its place.
    EXPECT_EQ(client.GetVersion(&result), L"9.0");
    auto copies = Copies();
    ASSERT_EQ(copies.size(), 2u);
    const auto& first = copies.begin()->second;
    // The last line is the line feed that follows close, so close itself stands second from the
    // end.
    EXPECT_EQ(first.at(first.size() - 2), "msg: close");

    // The spare now serves; kill it between requests: the next request starts a new copy.
    const int serving = std::next(copies.begin())->first;
    kill(serving, SIGKILL);
    // Gives the system time to end the process, so that the next request meets a copy that is
    // already gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(client.GetVersion(&result), L"9.0");
    EXPECT_EQ(result, Client::eSuccess);
    copies = Copies();
    // The restarted copy makes three. Its own spare may or may not have written its log yet, hence
    // no exact count.
    EXPECT_GE(copies.size(), 3u);
    EXPECT_EQ(copies[serving].size(), 1u); // its arguments only: it never saw a command

    // A spare that dies before it is used is replaced by the next request.
    const size_t before = copies.size();
    // Looks for the idle spare: a copy whose log holds its arguments and nothing else, leaving out
    // the killed one, whose log looks the same.
    int spare = 0;
    for (const auto& [pid, lines] : copies)
        if (lines.size() == 1 && pid != serving)
            spare = pid;
    // Has to stop the test here: kill with process id 0 would signal the whole process group, the
    // test included.
    ASSERT_NE(spare, 0);
    kill(spare, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(client.GetVersion(&result), L"9.0");
    // Exactly one more log: the serving copy lives on and answers, and just the dead spare is
    // replaced.
    EXPECT_EQ(Copies().size(), before + 1);
}

TEST_F(StandInTest, FormatListsTakeNamesTitlesAndFilters)
{
    // Covers the irregular shapes of a list: a title outside any format, which is ignored, a
    // format without a title, filters with blanks around them, and a format without a name, which
    // is still listed.
    Script("get-imported-formats.answer",
           "<formats><title>stray</title>"
           "<format name=\"iges\"><filter> *.igs </filter><filter>*.iges</filter></format>"
           "<format name=\"step\"><title> STEP files </title><filter>*.stp</filter></format>"
           "<format><title>nameless</title></format></formats>");
    Client client(StandIn());
    Client::EResultCode result = Client::eBusy;
    const std::vector<Client::MFormatInfo> formats = client.GetImportedFormats(&result);
    EXPECT_EQ(result, Client::eSuccess);
    ASSERT_EQ(formats.size(), 3u);
    EXPECT_EQ(formats[0].name, L"iges");
    // With no title of its own, a format shows its name as title.
    EXPECT_EQ(formats[0].title, L"iges");
    EXPECT_EQ(formats[0].filters, (std::vector<std::wstring>{L"*.igs", L"*.iges"}));
    EXPECT_EQ(formats[1].title, L"STEP files");
    EXPECT_EQ(formats[2].name, L"");
    EXPECT_EQ(formats[2].title, L"nameless");
}

} // namespace

namespace {

// The proof depends on the time, so the configuration test needs a clock that stands still. It
// returns the same seconds as the proof test passes, which is why both expect the same digits for
// "pw".
long long FixedClock()
{
    return 1700000000;
}

TEST(ConverterConfigurationTest, ProofDropsLeadingZerosOfEachByte)
{
    // Digest bytes 08 ... 04 ... 0a ... come out as "8", "4" and "a".
    EXPECT_EQ(Client::PasswordProof(L"", 1700000000), L"8fd27df03daa1783950cbaf96e07234df5c565");
    EXPECT_EQ(Client::PasswordProof(L"pw", 1700000000), L"5491f58b7d069e13639b32cdec7704fad4da0039");
}

TEST(ConverterConfigurationTest, ConfigurationIsUtf16WithElementsInOrder)
{
    // An empty path means no converter, but the client still has capabilities and can write its
    // configuration.
    Client client(L"");
    // A reference into the client, so the changes made in the loop reach the next
    // WriteConfiguration call.
    Client::MCapabilities& c = client.Capabilities();
    c.hierarchies = true;
    c.cad_info = true;
    c.language = L"en-us";
    c.dwg_password = L"pw";
    // The clock belongs to the class and not to this client, so it stays in force until it is set
    // back below.
    Client::SetClockForTesting(FixedClock);
    const std::string path =
        client.WorkFolder().empty() ? std::string() : hvn::win::WideToUtf8(client.WorkFolder()) + "/configuration.xml";
    // Unit 3 has no text of its own here: the element is still written, but empty, so the order
    // and number of elements do not change.
    for (const auto& [units, text] : {std::pair{1, "millimeters"}, {2, "inches"}, {3, ""}}) {
        c.measurement_units = units;
        client.WriteConfiguration(hvn::win::Utf8ToWide(path));
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string file = bytes.str();
        ASSERT_GE(file.size(), 2u);
        // FF FE is the byte order mark of little-endian UTF-16. It is cut off before decoding, as
        // it is not part of the XML text.
        EXPECT_EQ(file.substr(0, 2), "\xFF\xFE");
        // The whole text is compared, so a moved, missing or extra element fails the test. The
        // password element carries the proof for "pw", not the password.
        EXPECT_EQ(hvn::win::WideToUtf8(hvn::win::Utf16LEToWide(file.substr(2))),
                  std::string("<?xml version=\"1.0\" encoding=\"UTF-16\" ?><capabilities>"
                              "<hierarchies>true</hierarchies><volume_meshes>false</volume_meshes>"
                              "<surface_colors>false</surface_colors><vertex_colors>false</vertex_colors>"
                              "<curves>false</curves><cad_info>true</cad_info><language>en-us</language>"
                              "<measurement_units>") +
                      text +
                      "</measurement_units>"
                      "<dwg_password>5491f58b7d069e13639b32cdec7704fad4da0039</dwg_password>"
                      "<show_progress_window_during_batch_conversion>false"
                      "</show_progress_window_during_batch_conversion></capabilities>");
    }
    // Takes the fixed clock away again; otherwise later tests in this process would run with it.
    Client::SetClockForTesting(nullptr);
    EXPECT_THROW(client.WriteConfiguration(L"/nonexistent/folder/configuration.xml"),
                 Client::MExceptionCommunicationFailure);
}

} // namespace

namespace {

// Every report as one line, in order; the final one wakes the waiter.
class RecordingReporter : public Client::MConversionReporterInterface {
public:
    // A file still present is recorded as a line ahead of the final one, so a test that compares
    // the exact list from Wait() fails and shows which file was left.
    void ConversionSucceeded(const std::wstring& path) override
    {
        // What a caller may meet as soon as it hears the end: the conversion's shared work
        // files already gone, so its next conversion's files are its own.
        if (!m_workFolder.empty())
            for (const char* name : {"/log.xml", "/configuration.xml"})
                if (fs::exists(m_workFolder + name))
                    Add(std::string("Left ") + name);
        Final("Succeeded " + hvn::win::WideToUtf8(path));
    }
    // Switches on the leftover check in ConversionSucceeded. Call it before the conversion starts:
    // the member is set without the lock and read on the thread that reports.
    void WatchWorkFolder(const std::wstring& folder) { m_workFolder = hvn::win::WideToUtf8(folder); }
    void ConversionFailed(Client::EResultCode code) override { Final("Failed " + std::to_string(code)); }
    void LogMessageInfo(const std::wstring& t) override { Add("Info " + hvn::win::WideToUtf8(t)); }
    void LogMessageWarning(const std::wstring& t) override { Add("Warning " + hvn::win::WideToUtf8(t)); }
    void LogMessageError(const std::wstring& t) override { Add("Error " + hvn::win::WideToUtf8(t)); }
    void ParseReport(const std::wstring& t) override { Add("Parse " + hvn::win::WideToUtf8(t)); }

    // Returns a copy taken under the lock. The predicate covers a final report that came before
    // the call, and spurious wake-ups. After 30 seconds it returns what there is, so a missing
    // final report shows as a wrong list and not as a hang.
    std::vector<std::string> Wait()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_done.wait_for(lock, std::chrono::seconds(30), [this] { return m_final; });
        return m_reports;
    }

private:
    // Reports may come from a conversion's thread while the test thread reads the list, so both go
    // through the lock.
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_reports.push_back(line);
    }
    void Final(const std::string& line)
    {
        // Add takes the lock itself and std::mutex is not recursive, so it has to return before
        // the guard below is made. The line is in the list before m_final is set, so a woken
        // waiter finds it.
        Add(line);
        std::lock_guard<std::mutex> guard(m_lock);
        m_final = true;
        // Notifies with the lock still held. Wait() cannot return until it is released, so a test
        // cannot destroy the reporter, a local variable, while the notification is under way.
        m_done.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_done;
    std::vector<std::string> m_reports;
    bool m_final = false;
    std::string m_workFolder;
};

TEST_F(StandInTest, ConversionsReportTheLogThenOneFinalReport)
{
    // The message without a type and the one of type "chatter" must not reach the reporter; the
    // other three arrive in file order and trimmed.
    const std::string log = "<log><message type=\"warning\"> units guessed </message><message>untyped</message>"
                            "<message type=\"chatter\">odd</message><message type=\"error\">face 7 open</message>"
                            "<message type=\"parse_report\">2 bodies</message></log>";
    Client client(StandIn());
    const std::string work = hvn::win::WideToUtf8(client.WorkFolder());
    // Reply 3 passes through as the failure code, while 5 is turned into 8. A zero reply succeeds
    // only together with a log: without one it is a failed exchange, also 8. Where there is a log,
    // its messages come before the final report, even if the conversion failed.
    const struct {
        const char* reply;
        bool writesLog;
        std::vector<std::string> reports;
    } cases[] = {
        {"3", true, {"Warning units guessed", "Error face 7 open", "Parse 2 bodies", "Failed 3"}},
        {"0",
         true,
         {"Warning units guessed", "Error face 7 open", "Parse 2 bodies", "Succeeded " + work + "/result.qvkn"}},
        {"0", false, {"Failed 8"}},
        {"5", true, {"Warning units guessed", "Error face 7 open", "Parse 2 bodies", "Failed 8"}},
    };
    for (const auto& c : cases) {
        Script("interactive-convert.reply", c.reply);
        if (c.writesLog)
            Script("interactive-convert.answer", log);
        else
            fs::remove(m_dir / "interactive-convert.answer");
        // A new reporter for each case, because reports add up and the final flag is never
        // cleared.
        RecordingReporter reporter;
        client.ConvertForImport(reporter, L"/data/a b.igs");
        EXPECT_EQ(reporter.Wait(), c.reports) << "reply " << c.reply;
        EXPECT_FALSE(fs::exists(work + "/log.xml"));
        EXPECT_FALSE(fs::exists(work + "/configuration.xml"));
    }
    const auto copies = Copies();
    const std::vector<std::string>& first = copies.begin()->second;
    // Entry 0 is the arguments, so entry 1 is the first command, that of the first case. The
    // quotes keep "a b.igs" together as one argument.
    EXPECT_EQ(first.at(1), "msg: interactive-convert \"/data/a b.igs\" qvkn \"" + work +
                               "/result.qvkn\" /capabilities \"" + work + "/configuration.xml\" /log_file \"" + work +
                               "/log.xml\"");
    // A refused path is also told to the reporter, so a caller that waits for a final report gets
    // one.
    RecordingReporter refused;
    client.ConvertForImport(refused, L"/data/a\".igs");
    EXPECT_EQ(refused.Wait(), std::vector<std::string>{"Failed 8"});
}

TEST_F(StandInTest, ClientIsBusyWhileAConversionRunsOnItsThread)
{
    Script("interactive-convert.answer", "<log/>");
    // Holds the conversion open for 400 ms, long enough for the version query and the second
    // conversion to find the client occupied.
    Script("interactive-convert.delay-ms", "400");
    Script("get-version.answer", "<version>9.0</version>");
    Client client(StandIn());
    // Declared after the client and so destroyed before it. The test has to see the final report
    // through Wait() before this scope ends, or the conversion would report to an object that is
    // gone.
    RecordingReporter reporter;
    reporter.WatchWorkFolder(client.WorkFolder());
    client.StartConversion(L"/data/a.igs", reporter);
    Client::EResultCode result = Client::eSuccess;
    EXPECT_EQ(client.GetVersion(&result), L"");
    EXPECT_EQ(result, Client::eBusy);
    RecordingReporter second;
    client.StartConversion(L"/data/b.igs", second);
    // The refusal reaches the second reporter as code 7, and the conversion already running is not
    // disturbed.
    EXPECT_EQ(second.Wait(), std::vector<std::string>{"Failed 7"});
    EXPECT_EQ(reporter.Wait(), std::vector<std::string>{"Succeeded " + hvn::win::WideToUtf8(client.WorkFolder()) +
                                                        "/result.qvkn"});
    // Asked directly after the final report with no pause: by the time a caller hears the end, the
    // client must be free again.
    EXPECT_EQ(client.GetVersion(&result), L"9.0");
    EXPECT_EQ(result, Client::eSuccess);

    Client none(L"");
    RecordingReporter without;
    none.StartConversion(L"/data/a.igs", without);
    EXPECT_EQ(without.Wait(), std::vector<std::string>{"Failed 1"});
}

// A converter that stops answering holds nothing: after the reply limit, or at Cancel, the
// conversion fails with its own code, the silent copy is ended, and the next request is served.
TEST_F(StandInTest, ASilentConverterIsEndedAfterTheLimitOrAtCancel)
{
    Script("interactive-convert.answer", "<log/>");
    Script("get-version.answer", "<version>9.0</version>");
    // The first case lets a limit of 300 ms run out and ends with 9. The second keeps the normal
    // limit and cancels after 200 ms, ending with 10.
    const struct {
        bool cancel;
        const char* final;
    } cases[] = {{false, "Failed 9"}, {true, "Failed 10"}};
    for (const auto& c : cases) {
        // Clears the logs of the previous case, so that the count of commands below covers this
        // case's copies alone.
        for (const auto& entry : fs::directory_iterator(m_dir))
            if (entry.path().filename().string().rfind("copy-", 0) == 0)
                fs::remove(entry.path());
        // A minute of silence, far above the ten seconds allowed below, so the test can pass only
        // if the client stops waiting by itself.
        Script("interactive-convert.delay-ms", "60000");
        Client client(StandIn());
        EXPECT_EQ(client.ReplyLimit(), Client::kReplyMs);
        client.SetReplyLimit(c.cancel ? Client::kReplyMs : 300);
        const auto start = std::chrono::steady_clock::now();
        RecordingReporter reporter;
        client.StartConversion(L"/data/a.igs", reporter);
        if (c.cancel) {
            // Lets the command reach the converter first, so that Cancel meets a running
            // conversion and the command is in the log.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            client.Cancel();
        }
        EXPECT_EQ(reporter.Wait(), std::vector<std::string>{c.final}) << "cancel " << c.cancel;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        int asked = 0;
        for (const auto& [pid, lines] : Copies())
            for (const std::string& line : lines)
                if (line.rfind("msg: interactive-convert", 0) == 0) {
                    ++asked;
                    // Signal 0 delivers nothing and merely asks whether the process exists. An
                    // ended child that nobody has waited for still exists, so this also requires
                    // that the client has collected it.
                    EXPECT_NE(kill(pid, 0), 0) << "the silent copy still runs";
                }
        // The command was sent once: a conversion that was given up is not handed to another copy.
        EXPECT_EQ(asked, 1);
        fs::remove(m_dir / "interactive-convert.delay-ms");
        Client::EResultCode result = Client::eBusy;
        EXPECT_EQ(client.GetVersion(&result), L"9.0");
        EXPECT_EQ(result, Client::eSuccess);
    }
}

} // namespace

// The export's conversion: batch, its options from a parameters file of no parameters, the
// result through the synchronous reporter; the client's own files go afterwards.
TEST_F(StandInTest, BatchConversionsTakeAParametersFileAndReportSynchronously)
{
    Client client(StandIn());
    const std::string work = hvn::win::WideToUtf8(client.WorkFolder());
    const std::string input = (m_dir / "in.qvkn").string(), output = (m_dir / "out.stp").string();
    Script("in.qvkn", "mesh bytes");
    Script("batch-convert.answer", "<log><message type=\"info\">done</message></log>");
    Script("batch-convert.copy", "");
    // Both variables start with values the conversion must replace, so an untouched one is
    // noticed.
    std::wstring result = L"unchanged";
    Client::EResultCode code = Client::eCommunicationFailure;
    // Writes into the two variables above, which therefore have to outlive it. They can be read as
    // soon as Convert returns, with no waiting.
    Client::MSynchronousConversionReporter reporter(result, &code);
    client.Convert(L"step", hvn::win::Utf8ToWide(output), hvn::win::Utf8ToWide(input), reporter, false);
    EXPECT_EQ(code, Client::eSuccess);
    EXPECT_EQ(result, hvn::win::Utf8ToWide(output));
    std::ifstream written(output, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "mesh bytes");
    for (const char* name : {"/parameters.xml", "/log.xml", "/configuration.xml"})
        EXPECT_FALSE(fs::exists(work + name)) << name;
    const auto copies = Copies();
    const std::vector<std::string>& lines = copies.begin()->second;
    EXPECT_EQ(lines.at(1), "msg: batch-convert \"" + input + "\" step \"" + output + "\" /parameters \"" + work +
                               "/parameters.xml\" /capabilities \"" + work + "/configuration.xml\" /log_file \"" +
                               work + "/log.xml\"");

    // The same reporter and variables serve a second, failing conversion: the code becomes 4, and
    // the path of the first success must not remain in the result.
    Script("batch-convert.reply", "4");
    client.Convert(L"step", hvn::win::Utf8ToWide(output), hvn::win::Utf8ToWide(input), reporter, false);
    EXPECT_EQ(int(code), 4);
    EXPECT_TRUE(result.empty());
}

TEST_F(StandInTest, EveryFormatsBatchParametersAreAskedAndOneFormatsGoWithAConversion)
{
    Client client(StandIn());
    const std::string work = hvn::win::WideToUtf8(client.WorkFolder());
    // The answer goes to the first path of this command, parameters.xml; the last one,
    // configuration.xml, is the client's own input to the converter.
    Script("get-every-format-batch-parameters-list.first-answer",
           "<parameter_lists><format name=\"step\"><parameter id=\"sew\"><type>boolean</type><value>true</value>"
           "</parameter></format></parameter_lists>");
    Client::EResultCode code = Client::eBusy;
    Client::MParameterLists lists = client.GetEveryFormatBatchParametersList(&code);
    ASSERT_EQ(code, Client::eSuccess);
    ASSERT_EQ(lists.count(L"step"), 1u);
    EXPECT_TRUE(lists[L"step"].GetBoolean(L"sew"));
    EXPECT_EQ(Copies().begin()->second.at(1), "msg: get-every-format-batch-parameters-list \"" + work +
                                                  "/parameters.xml\" /capabilities \"" + work +
                                                  "/configuration.xml\"");
    for (const char* name : {"/parameters.xml", "/configuration.xml"})
        EXPECT_FALSE(fs::exists(work + name)) << name;

    // The conversion's parameters file holds the format's list as it stands.
    lists[L"step"].SetBoolean(L"sew", false);
    Script("in.qvkn", "mesh");
    Script("batch-convert.copy", "");
    // Keeps a copy of the parameters file for the check below, since the client deletes its own
    // after the conversion.
    Script("batch-convert.save", "2");
    Script("batch-convert.answer", "<log/>");
    std::wstring result;
    Client::MSynchronousConversionReporter reporter(result, &code);
    client.Convert(L"step", hvn::win::Utf8ToWide((m_dir / "out.stp").string()),
                   hvn::win::Utf8ToWide((m_dir / "in.qvkn").string()), reporter, false, &lists[L"step"]);
    EXPECT_EQ(code, Client::eSuccess);
    std::ifstream saved(m_dir / "batch-convert.saved", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(saved), {});
    // Skips the two bytes of the byte order mark. The size is tested first because substr(2)
    // throws on a shorter string.
    const std::string text = bytes.size() > 2 ? hvn::win::WideToUtf8(hvn::win::Utf16LEToWide(bytes.substr(2))) : "";
    EXPECT_NE(text.find("<parameters><parameter id=\"sew\"><name></name><description></description><value>false"
                        "</value><type>boolean</type>"),
              std::string::npos)
        << text;

    // An answer that is no parameters file is a failed exchange.
    Script("get-every-format-batch-parameters-list.first-answer", "<parameter_lists><format");
    // A document that breaks off yields an empty map together with the failure code, not the lists
    // of an earlier call.
    EXPECT_TRUE(client.GetEveryFormatBatchParametersList(&code).empty());
    EXPECT_EQ(code, Client::eCommunicationFailure);
}
