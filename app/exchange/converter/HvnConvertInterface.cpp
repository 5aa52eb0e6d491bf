/*
 * Drives an external converter program through a message pipe: a command goes out as text, a
 * decimal number comes back, and longer answers arrive as XML files in a work folder of the
 * client's own. Two copies of the program are kept, the one in use and a spare that takes over
 * once it has greeted or when the current one falls silent. Queries run on the caller's thread and
 * StartConversion's work on a second one; both use the same copies and file names, so a busy flag
 * turns new calls away while a conversion runs. Queries end in a result code, background
 * conversions in one final report.
 */
#include "exchange/converter/HvnConvertInterface.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwctype>
#include <ctime>
#include <ftw.h>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include <log4cxx/logger.h>

#include "common/Sha1.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Environment.h"
#include "platform/win/system/MessagePipe.h"
#include "platform/win/system/Process.h"
#include "platform/win/system/Threads.h"
#include "xmlpersist/xml/MXMLExpat.h"
#include "xmlpersist/xml/MXMLWriter.h"

namespace {

// Replies are short decimal texts; anything longer is outside the protocol.
constexpr size_t kReplyLimit = 2046;
// A greeting is read whole and dropped; it may say anything of modest size.
constexpr size_t kGreetingLimit = 64 * 1024;

std::wstring Trimmed(const std::wstring& text)
{
    const wchar_t* blanks = L" \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    // For a text of blanks alone `first` is npos, and substr would throw.
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Nothing is escaped, so a path with a quote in it has to be refused before it gets here, as
// GetFileFormatName and Convert do.
std::wstring Quoted(const std::wstring& path)
{
    return L"\"" + path + L"\"";
}

// An answer file that goes when the query ends, whatever its outcome.
class AnswerFile {
public:
    // A file left from an earlier command goes first; otherwise its old answer could be read as
    // the new one when the converter writes none.
    explicit AnswerFile(std::wstring path) : m_path(std::move(path)) { std::remove(Fs().c_str()); }
    ~AnswerFile() { std::remove(Fs().c_str()); }
    // A copy would remove the file a second time, perhaps when the next answer already stands
    // there.
    AnswerFile(const AnswerFile&) = delete;
    AnswerFile& operator=(const AnswerFile&) = delete;
    const std::wstring& Path() const { return m_path; }

private:
    std::string Fs() const { return hvn::win::ToFsPath(std::wstring_view(m_path)); }
    std::wstring m_path;
};

// Returning 0 keeps nftw going, so an entry that cannot be removed does not stop the rest of the
// clean-up.
int RemoveEntry(const char* path, const struct stat*, int, FTW*)
{
    remove(path);
    return 0;
}

// The work folder and everything in it; links inside are removed, never followed.
void RemoveFolderTree(const std::wstring& folder)
{
    // FTW_DEPTH delivers a folder after its contents, which is needed because remove fails on a
    // folder that is not empty. 16 limits the folders nftw holds open at a time. An empty name
    // means that MakeWorkFolder failed and there is nothing to remove.
    if (!folder.empty())
        nftw(hvn::win::ToFsPath(std::wstring_view(folder)).c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// A folder of this client alone in the temporary folder: unique even for two clients of one
// thread, and closed to other users.
std::wstring MakeWorkFolder()
{
    wchar_t temp[1024] = {};
    const DWORD length = GetTempPathW(1024, temp);
    // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small, hence
    // both tests.
    std::wstring base = length > 0 && length < 1024 ? std::wstring(temp, length) : std::wstring(L"/tmp/");
    if (base.back() != L'/')
        base += L'/';
    std::string pattern = hvn::win::ToFsPath(std::wstring_view(base)) + "MHvnConvertInterface3_" +
                          std::to_string(GetCurrentThreadId()) + "_XXXXXX";
    // mkdtemp replaces the X characters in place, so `pattern` holds the real name afterwards. The
    // empty result on failure makes the constructor give up the converter.
    if (!mkdtemp(pattern.data()))
        return {};
    return hvn::win::Utf8ToWide(pattern);
}

// The trimmed text of the last element of one name ("version", "format"); empty without one.
class LastElementReader : public MXMLExpatEx {
public:
    // Only the pointer is kept, so the tag text must outlive the reader; the callers pass
    // literals.
    explicit LastElementReader(const wchar_t* tag) : m_tag(tag) {}
    std::wstring text;

protected:
    bool _HandleTag(const std::wstring& tag, const std::vector<std::wstring>&) override
    {
        std::wstring value;
        // Each match overwrites the one before, which is how the last one wins.
        if (tag == m_tag && ReadValue(value))
            text = Trimmed(value);
        return true;
    }

private:
    const wchar_t* m_tag;
};

// A title or filter belongs to the "format" element started last. Filters add up in file order,
// while a second title replaces the first.
class FormatListReader : public MXMLExpatEx {
public:
    std::vector<MHvnConvertInterface3::MFormatInfo> formats;

protected:
    bool _HandleTag(const std::wstring& tag, const std::vector<std::wstring>& attributes) override
    {
        if (tag == L"format") {
            formats.emplace_back();
            if (attributes.size() >= 2 && attributes[0] == L"name")
                formats.back().name = attributes[1];
            return true;
        }
        // Ahead of the first format there is nothing to fill, and back() on an empty vector is
        // undefined.
        if (formats.empty())
            return true;
        std::wstring text;
        ReadValue(text);
        if (tag == L"title")
            formats.back().title = Trimmed(text);
        else if (tag == L"filter")
            formats.back().filters.push_back(Trimmed(text));
        return true;
    }
};

// Reads an answer file; an unopenable or malformed one is a failed exchange.
void ReadAnswer(MXMLExpat& reader, const std::wstring& path)
{
    bool opened = false;
    try {
        opened = reader.Parse(path.c_str());
    } catch (...) {
        // The reader's parse errors are of its own kind; any of them means a bad answer.
        opened = false;
    }
    // The query functions catch MException, so each way of failing has to leave here as this one
    // kind.
    if (!opened)
        throw MHvnConvertInterface3::MExceptionCommunicationFailure();
}

// Hands messages on while the log is being parsed, so those ahead of a malformed place have
// reached the reporter before the parse fails. Other elements and kinds not listed below are
// passed over.
class LogReader : public MXMLExpatEx {
public:
    explicit LogReader(MHvnConvertInterface3::MConversionReporterInterface& reporter) : m_reporter(reporter) {}

protected:
    bool _HandleTag(const std::wstring& tag, const std::vector<std::wstring>& attributes) override
    {
        if (tag != L"message" || attributes.size() < 2 || attributes[0] != L"type")
            return true;
        std::wstring text;
        ReadValue(text);
        text = Trimmed(text);
        const std::wstring& kind = attributes[1];
        if (kind == L"info")
            m_reporter.LogMessageInfo(text);
        else if (kind == L"warning")
            m_reporter.LogMessageWarning(text);
        else if (kind == L"error")
            m_reporter.LogMessageError(text);
        else if (kind == L"parameter_value")
            m_reporter.ParameterValue(text);
        else if (kind == L"parse_report")
            m_reporter.ParseReport(text);
        else if (kind == L"triangulation_report")
            m_reporter.TriangulationReport(text);
        return true;
    }

private:
    MHvnConvertInterface3::MConversionReporterInterface& m_reporter;
};

// Holds the final report back until the conversion has let go of its work files (the log and
// capabilities files are shared by every conversion of the client), then clears the client's
// busy flag before the caller's reporter hears it, so that the caller may use the client again
// as soon as it does without a late clean-up removing the files of its next conversion.
class ReporterWrapper : public MHvnConvertInterface3::MConversionReporterInterface {
public:
    ReporterWrapper(std::atomic<bool>& busy, MHvnConvertInterface3::MConversionReporterInterface& reporter)
        : m_busy(busy), m_reporter(reporter)
    {
    }
    void ConversionSucceeded(const std::wstring& outputPath) override
    {
        // The first final report counts. A failure reported afterwards, as by the handler in
        // StartConversion, does not undo a success.
        if (!m_final) {
            m_final = true;
            m_output = outputPath;
        }
    }
    void ConversionFailed(MHvnConvertInterface3::EResultCode code) override
    {
        if (!m_final) {
            m_final = true;
            m_failure = code;
        }
    }
    // The conversion is over: the caller hears how it ended (a failure if it never said).
    void Deliver()
    {
        m_busy = false;
        // m_failure keeps eSuccess unless a failure was reported, so together with m_final it
        // marks a success.
        if (m_final && m_failure == MHvnConvertInterface3::eSuccess)
            m_reporter.ConversionSucceeded(m_output);
        else
            m_reporter.ConversionFailed(m_final ? m_failure : MHvnConvertInterface3::eCommunicationFailure);
    }
    // Messages pass through at once, on the conversion's thread; only the final report waits for
    // Deliver.
    void LogMessageInfo(const std::wstring& text) override { m_reporter.LogMessageInfo(text); }
    void LogMessageWarning(const std::wstring& text) override { m_reporter.LogMessageWarning(text); }
    void LogMessageError(const std::wstring& text) override { m_reporter.LogMessageError(text); }
    void ParameterValue(const std::wstring& text) override { m_reporter.ParameterValue(text); }
    void ParseReport(const std::wstring& text) override { m_reporter.ParseReport(text); }
    void TriangulationReport(const std::wstring& text) override { m_reporter.TriangulationReport(text); }

private:
    std::atomic<bool>& m_busy;
    MHvnConvertInterface3::MConversionReporterInterface& m_reporter;
    bool m_final = false;
    std::wstring m_output;
    MHvnConvertInterface3::EResultCode m_failure = MHvnConvertInterface3::eSuccess;
};

// Null stands for the system clock. The pointer is shared by all clients and has no lock, so set
// it while no conversion is running.
long long (*g_clock)() = nullptr;

long long UtcSeconds()
{
    return g_clock ? g_clock() : static_cast<long long>(std::time(nullptr));
}

// Returns literals, so the pointers kept in WriteConfiguration's table stay valid.
const wchar_t* Flag(bool value)
{
    return value ? L"true" : L"false";
}

void SetResult(MHvnConvertInterface3::EResultCode* result, MHvnConvertInterface3::EResultCode value)
{
    if (result)
        *result = value;
}

} // namespace

// Starts the first copy at once, so a program that cannot run shows here. The constructor does not
// throw for that: it empties m_executable, and from then on MayStart answers eNoConverter.
MHvnConvertInterface3::MHvnConvertInterface3(const std::wstring& executablePath)
    : m_executable(executablePath), m_workFolder(MakeWorkFolder())
{
    if (m_executable.empty())
        return;
    try {
        if (m_workFolder.empty())
            throw MExceptionCommunicationFailure();
        RunHvnConvert(m_current);
    } catch (const MException&) {
        m_executable.clear();
    }
}

MHvnConvertInterface3::~MHvnConvertInterface3()
{
    // The conversion thread uses the copies; it ends before they are closed.
    if (m_conversion.joinable())
        m_conversion.join();
    CloseHvnConvert(m_current);
    std::swap(m_current, m_spare);
    CloseHvnConvert(m_current);
    // Goes last, after the copies that write to it have been closed. A conversion's result file
    // lies in this folder too, so the caller must have taken it before the client is destroyed.
    RemoveFolderTree(m_workFolder);
}

void MHvnConvertInterface3::RunHvnConvert(Instance& instance)
{
    // This is a logic_error and no MException, so the handlers around the calls let it through.
    if (!instance.Empty())
        throw std::logic_error("MHvnConvertInterface3::RunHvnConvert has been called on initialized class");
    // Two listening sockets cannot share a name, so each copy gets a serial number too.
    const std::wstring name = L"\\\\.\\pipe\\HvnConvert." + std::to_wstring(GetCurrentProcessId()) + L"." +
                              std::to_wstring(GetCurrentThreadId()) + L"." + std::to_wstring(++m_pipeSerial);
    DWORD error = 0;
    // The pipe must exist before the program starts, because its path is one of the program's
    // arguments.
    std::unique_ptr<hvn::win::MessagePipe> pipe = hvn::win::MessagePipe::Create(name, error);
    if (!pipe)
        throw MExceptionCommunicationFailure();
    std::shared_ptr<hvn::win::IProcess> process;
    const std::vector<std::wstring> arguments{L"qqq", L"continuous", hvn::win::Utf8ToWide(pipe->Path())};
    if (!hvn::win::StartProgram(m_executable, arguments, L"", &process, 1) || !process)
        throw MExceptionCommunicationFailure();
    // Lets the wait for the connection see that the program has already quit.
    const auto alive = [&process] {
        DWORD code = 0;
        return !process->Ended(code);
    };
    if (!pipe->WaitForPeer(kConnectMs, process->Id(), alive)) {
        // A copy that never connected would otherwise linger unseen.
        process->Terminate(1);
        process->Wait(kCloseMs);
        throw MExceptionCommunicationFailure();
    }
    // The instance is filled only now, with the peer connected; a failure above leaves it empty,
    // and the caller can simply try again.
    instance.process = std::move(process);
    instance.pipe = std::move(pipe);
}

// Sends UTF-16LE whatever the width of wchar_t. An instance without a pipe counts as a failed
// write.
bool MHvnConvertInterface3::WriteMessage(Instance& instance, const std::wstring& text)
{
    const std::string bytes = hvn::win::WideToUtf16LE(text);
    return instance.pipe && instance.pipe->Write(bytes.data(), bytes.size());
}

// Returns the converter's number, or -1 if no usable reply came; m_silence then tells a cancel or
// a timeout from a broken exchange. The steps are: replace a dead copy, read the greeting if it is
// still due, send, read the reply, then look after the spare.
int MHvnConvertInterface3::SendCommand(const std::wstring& commandLine)
{
    // The reason left by an earlier command must not pass for this one's.
    m_silence = eCommunicationFailure;
    DWORD code = 0;
    // A copy that ended between two commands is replaced before anything is written to it.
    if (m_current.Empty() || (m_current.process && m_current.process->Ended(code))) {
        m_current.process.reset();
        m_current.pipe.reset();
        m_greeted = false;
        try {
            RunHvnConvert(m_current);
        } catch (const MException&) {
            return -1;
        }
    }
    if (!m_current.process || !m_current.pipe)
        return -1;
    std::shared_ptr<hvn::win::IProcess> process = m_current.process;
    // Ends a wait early on a cancel or when the program quits. It holds its own share of the
    // process and so does not depend on what m_current holds.
    const auto alive = [this, process] {
        DWORD ended = 0;
        return !m_cancel && !process->Ended(ended);
    };
    // The limit counts from each wait's start: a converter that answers its greeting late
    // still gets the whole limit for the command.
    const auto silent = [this](bool read) {
        if (read)
            return false;
        // The cancel is tested first, because the process is still running then and would look
        // timed out. A copy that ended by itself keeps eCommunicationFailure and stays in place
        // for the next call to replace.
        if (m_cancel)
            m_silence = eCancelled;
        else if (DWORD ended = 0; !m_current.process->Ended(ended))
            m_silence = eTimedOut;
        else
            return true;
        // A late reply from this copy would be read as the answer to the next command, so the copy
        // cannot be used again.
        DropSilentCopy();
        return true;
    };
    std::string message;
    // A copy's first message is its greeting. Taken for a reply, it would shift all later answers
    // by one command.
    if (!m_greeted) {
        if (silent(m_current.pipe->Read(message, kGreetingLimit, m_replyMs, alive)))
            return -1;
        m_greeted = true;
    }
    int result = -1;
    if (!WriteMessage(m_current, commandLine) || !WriteMessage(m_current, L"\n"))
        return -1;
    if (silent(m_current.pipe->Read(message, kReplyLimit, m_replyMs, alive)))
        return -1;
    // Clearing the lowest bit drops an odd last byte, since UTF-16 needs pairs: of 5 bytes 4 are
    // read.
    result = ParseReply(hvn::win::Utf16LEToWide(message.substr(0, message.size() & ~size_t(1))));

    // A spare that died while waiting would never greet; it is replaced like an empty one.
    if (m_spare.process && m_spare.process->Ended(code)) {
        m_spare.process.reset();
        m_spare.pipe.reset();
    }
    // The reply is already in `result`, so a spare that fails to start does not spoil this
    // command; the next one tries again.
    if (m_spare.Empty()) {
        try {
            RunHvnConvert(m_spare);
        } catch (const MException&) {
        }
    } else if (m_spare.pipe && m_spare.pipe->MessageWaiting()) {
        // The waiting message is the spare's greeting, so that copy is ready. The used copy is
        // closed and its emptied slot becomes the spare's, to be filled after a later command.
        CloseHvnConvert(m_current);
        std::swap(m_current, m_spare);
        // The greeting has been noticed but not read; the next command must take it off the pipe
        // first.
        m_greeted = false;
    }
    return result;
}

// Ends the copy without asking, as one that does not answer would not act on "close" either. The
// spare moves up; if there is none, the next SendCommand finds m_current empty and starts a copy.
void MHvnConvertInterface3::DropSilentCopy()
{
    if (m_current.process) {
        m_current.process->Terminate(1);
        m_current.process->Wait(kCloseMs);
    }
    m_current.process.reset();
    m_current.pipe.reset();
    m_greeted = false;
    std::swap(m_current, m_spare);
}

// Asks the copy to close and terminates it only if it is still running after kCloseMs. The results
// of the writes do not matter, since a copy that missed the request ends by the second way. An
// empty instance is allowed.
void MHvnConvertInterface3::CloseHvnConvert(Instance& instance)
{
    if (instance.process) {
        WriteMessage(instance, L"close");
        WriteMessage(instance, L"\n");
        if (!instance.process->Wait(kCloseMs)) {
            instance.process->Terminate(1);
            instance.process->Wait(kCloseMs);
        }
        instance.process.reset();
    }
    // The pipe goes after the process because it carries the close request.
    instance.pipe.reset();
}

// Reads a leading number and ignores what follows: " 12abc" gives 12 and "-3" gives -3, while "",
// "-" and "ok" give -1, the same as no reply.
int MHvnConvertInterface3::ParseReply(const std::wstring& reply)
{
    size_t at = 0;
    while (at < reply.size() && std::iswspace(reply[at]))
        ++at;
    bool negative = false;
    if (at < reply.size() && (reply[at] == L'+' || reply[at] == L'-'))
        negative = reply[at++] == L'-';
    if (at >= reply.size() || reply[at] < L'0' || reply[at] > L'9')
        return -1;
    long long value = 0;
    // A hostile run of digits saturates instead of overflowing.
    for (; at < reply.size() && reply[at] >= L'0' && reply[at] <= L'9'; ++at)
        value = std::min<long long>(value * 10 + (reply[at] - L'0'), 1LL << 31);
    // The loop stops growing at 2147483648, one past INT_MAX, so that the lowest int can still be
    // reached with a minus sign; without one the clamp brings it down to 2147483647.
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Sets eSuccess when it lets the call through, so the queries touch the result again only on
// failure.
bool MHvnConvertInterface3::MayStart(EResultCode* result) const
{
    if (m_executable.empty()) {
        SetResult(result, eNoConverter);
        return false;
    }
    // Keeps queries away from the copies and files the conversion thread is using. The flag is
    // tested here and set later in StartConversion, so calls on one client must not come from two
    // threads at once.
    if (m_busy) {
        SetResult(result, eBusy);
        return false;
    }
    SetResult(result, eSuccess);
    return true;
}

// The names are fixed, so two operations at the same time would overwrite each other's files; the
// busy flag rules that out.
std::wstring MHvnConvertInterface3::WorkFile(const wchar_t* name) const
{
    return m_workFolder + L"/" + name;
}

std::wstring MHvnConvertInterface3::GetVersion(EResultCode* result)
{
    if (!MayStart(result))
        return {};
    const AnswerFile answer(WorkFile(L"version.xml"));
    try {
        // Only 0 is success. A timeout, a dead copy and an error number from the converter all
        // become eCommunicationFailure for a query.
        if (SendCommand(L"get-version " + Quoted(answer.Path())) != 0)
            throw MExceptionCommunicationFailure();
        LastElementReader reader(L"version");
        ReadAnswer(reader, answer.Path());
        return reader.text;
    } catch (const MException&) {
        SetResult(result, eCommunicationFailure);
        return {};
    }
}

// Serves the commands whose answer is a list of formats; `command` goes out as it is, ahead of the
// quoted answer path.
std::vector<MHvnConvertInterface3::MFormatInfo> MHvnConvertInterface3::GetFormats(const wchar_t* command,
                                                                                  EResultCode* result)
{
    if (!MayStart(result))
        return {};
    const AnswerFile answer(WorkFile(L"formats.xml"));
    try {
        if (SendCommand(std::wstring(command) + L" " + Quoted(answer.Path())) != 0)
            throw MExceptionCommunicationFailure();
        return ParseFormatList(answer.Path());
    } catch (const MException&) {
        SetResult(result, eCommunicationFailure);
        return {};
    }
}

std::vector<MHvnConvertInterface3::MFormatInfo> MHvnConvertInterface3::GetImportedFormats(EResultCode* result)
{
    return GetFormats(L"get-imported-formats", result);
}

std::vector<MHvnConvertInterface3::MFormatInfo> MHvnConvertInterface3::GetExportedFormats(EResultCode* result)
{
    return GetFormats(L"get-exported-formats", result);
}

std::wstring MHvnConvertInterface3::GetFileFormatName(const std::wstring& filePath, EResultCode* result)
{
    if (!MayStart(result))
        return {};
    // The command line has no escape for a quote inside a path.
    if (filePath.find(L'"') != std::wstring::npos) {
        SetResult(result, eCommunicationFailure);
        return {};
    }
    const AnswerFile answer(WorkFile(L"format.xml"));
    try {
        if (SendCommand(L"get-file-format " + Quoted(filePath) + L" " + Quoted(answer.Path())) != 0)
            throw MExceptionCommunicationFailure();
        // An answer without a "format" element gives an empty name while the result stays
        // eSuccess, so the caller has to look at both.
        LastElementReader reader(L"format");
        ReadAnswer(reader, answer.Path());
        return reader.text;
    } catch (const MException&) {
        SetResult(result, eCommunicationFailure);
        return {};
    }
}

MHvnConvertInterface3::MParameterLists MHvnConvertInterface3::GetEveryFormatBatchParametersList(EResultCode* result)
{
    if (!MayStart(result))
        return {};
    const AnswerFile answer(WorkFile(L"parameters.xml"));
    const AnswerFile configuration(WorkFile(L"configuration.xml"));
    try {
        WriteConfiguration(configuration.Path());
        if (SendCommand(L"get-every-format-batch-parameters-list " + Quoted(answer.Path()) + L" /capabilities " +
                        Quoted(configuration.Path())) != 0)
            throw MExceptionCommunicationFailure();
        EResultCode read = eSuccess;
        // This function reports by code and not by exception; the code is turned into one so that
        // all failures end in the handler below.
        MParameterLists lists = ReadBatchParameterLists(answer.Path(), &read);
        if (read != eSuccess)
            throw MExceptionCommunicationFailure();
        return lists;
    } catch (const MException&) {
        SetResult(result, eCommunicationFailure);
        return {};
    }
}

std::vector<MHvnConvertInterface3::MFormatInfo> MHvnConvertInterface3::ParseFormatList(const std::wstring& filePath)
{
    FormatListReader reader;
    ReadAnswer(reader, filePath);
    // A format without a title is shown under its name, so the title is empty only if the name is
    // too.
    for (MFormatInfo& format : reader.formats)
        if (format.title.empty())
            format.title = format.name;
    return reader.formats;
}

// Hashes the password followed directly by the decimal seconds: "abc" and 1000 are hashed as
// "abc1000" in UTF-16LE.
std::wstring MHvnConvertInterface3::PasswordProof(const std::wstring& password, long long utcSeconds)
{
    const std::string bytes = hvn::win::WideToUtf16LE(password + std::to_wstring(utcSeconds));
    hvn::Sha1 sha;
    sha.Update(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    sha.Final();
    std::wstring proof;
    wchar_t digits[4];
    for (int i = 0; i < 20; ++i) {
        // "%x" does not pad, so a byte below 16 gives one digit (0x0A becomes "a") and the proof
        // has 20 to 40 characters.
        std::swprintf(digits, 4, L"%x", static_cast<unsigned>(sha.Digest()[i]));
        proof += digits;
    }
    return proof;
}

void MHvnConvertInterface3::SetClockForTesting(long long (*clock)())
{
    g_clock = clock;
}

// The proof contains the current second, so the file is written anew for each command that takes
// it.
void MHvnConvertInterface3::WriteConfiguration(const std::wstring& filePath) const
{
    const MCapabilities& c = m_capabilities;
    const wchar_t* units = c.measurement_units == 1 ? L"millimeters" : c.measurement_units == 2 ? L"inches" : L"";
    // Needs a name of its own: `elements` holds bare pointers, and those into a temporary would be
    // invalid by the time the table is written.
    const std::wstring proof = PasswordProof(c.dwg_password, UtcSeconds());
    const std::pair<const wchar_t*, const wchar_t*> elements[] = {
        {L"hierarchies", Flag(c.hierarchies)},
        {L"volume_meshes", Flag(c.volume_meshes)},
        {L"surface_colors", Flag(c.surface_colors)},
        {L"vertex_colors", Flag(c.vertex_colors)},
        {L"curves", Flag(c.curves)},
        {L"cad_info", Flag(c.cad_info)},
        {L"language", c.language.c_str()},
        {L"measurement_units", units},
        {L"dwg_password", proof.c_str()},
        {L"show_progress_window_during_batch_conversion", Flag(c.show_progress_window_during_batch_conversion)},
    };
    MXMLWriter writer(XML_ENCODING_UTF16);
    bool ok = false;
    try {
        ok = writer.Open(filePath.c_str()) && writer.WriteStartTag(L"capabilities");
        for (const auto& [tag, text] : elements)
            ok = ok && writer.WriteTaggedCharacterData(tag, text);
        ok = ok && writer.WriteEndTag(L"capabilities");
    } catch (const std::exception&) {
        // A language code or password the encoder refuses is no writable configuration.
        ok = false;
    }
    // Close stands first so that it runs after a failure too, and its own failure counts.
    ok = writer.Close() && ok;
    if (!ok)
        throw MExceptionCommunicationFailure();
}

void MHvnConvertInterface3::ParseLog(const std::wstring& logPath, MConversionReporterInterface& reporter) const
{
    LogReader reader(reporter);
    ReadAnswer(reader, logPath);
}

namespace {

void LogTo(const char* name, const log4cxx::LevelPtr& level, const std::wstring& text)
{
    const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(name);
    // forcedLog writes without looking at the level, so the level has to be tested first.
    if (logger->isEnabledFor(level))
        logger->forcedLog(level, text, log4cxx::spi::LocationInfo::getLocationUnavailable());
}

} // namespace

void MHvnConvertInterface3::MSynchronousConversionReporter::ConversionSucceeded(const std::wstring& outputPath)
{
    if (m_code)
        *m_code = eSuccess;
    m_result = outputPath;
}

// Clears the path as well, so that no earlier success is left in the result.
void MHvnConvertInterface3::MSynchronousConversionReporter::ConversionFailed(EResultCode code)
{
    if (m_code)
        *m_code = code;
    m_result.clear();
}

void MHvnConvertInterface3::MSynchronousConversionReporter::LogMessageInfo(const std::wstring& text)
{
    LogTo("HvnConvert.log", log4cxx::Level::getInfo(), text);
}

void MHvnConvertInterface3::MSynchronousConversionReporter::LogMessageWarning(const std::wstring& text)
{
    LogTo("HvnConvert.log", log4cxx::Level::getWarn(), text);
}

void MHvnConvertInterface3::MSynchronousConversionReporter::LogMessageError(const std::wstring& text)
{
    LogTo("HvnConvert.log", log4cxx::Level::getError(), text);
}

// Parameter values and the two reports go to loggers of their own, so the logging configuration
// can route or silence them apart from the messages.
void MHvnConvertInterface3::MSynchronousConversionReporter::ParameterValue(const std::wstring& text)
{
    LogTo("HvnConvert.import_parameters", log4cxx::Level::getInfo(), text);
}

void MHvnConvertInterface3::MSynchronousConversionReporter::ParseReport(const std::wstring& text)
{
    LogTo("HvnConvert.parse_report", log4cxx::Level::getInfo(), text);
}

void MHvnConvertInterface3::MSynchronousConversionReporter::TriangulationReport(const std::wstring& text)
{
    LogTo("HvnConvert.triangulation_report", log4cxx::Level::getInfo(), text);
}

// Blocks until the converter has replied. Replies 0 and 2 to 4 end in a call of the reporter,
// everything else in an exception, so a caller has to handle both.
void MHvnConvertInterface3::Convert(const std::wstring& format, const std::wstring& outputPath,
                                    const std::wstring& inputPath, MConversionReporterInterface& reporter,
                                    bool interactive, const MParameters* parameters)
{
    // The command line has no escape for a quote inside a path, nor a blank in a format name.
    for (const std::wstring* path : {&outputPath, &inputPath})
        if (path->find(L'"') != std::wstring::npos)
            throw MExceptionCommunicationFailure();
    if (format.empty() || format.find_first_of(L" \t\r\n\"") != std::wstring::npos)
        throw MExceptionCommunicationFailure();
    const AnswerFile log(WorkFile(L"log.xml"));
    const AnswerFile configuration(WorkFile(L"configuration.xml"));
    WriteConfiguration(configuration.Path());
    const std::wstring files =
        L" /capabilities " + Quoted(configuration.Path()) + L" /log_file " + Quoted(log.Path());
    int reply = -1;
    // The interactive command takes no parameter file, so `parameters` is ignored here.
    if (interactive) {
        reply = SendCommand(L"interactive-convert " + Quoted(inputPath) + L" " + format + L" " + Quoted(outputPath) +
                            files);
    } else {
        // The file lasts to the end of this block, which is after the converter's reply.
        const AnswerFile parametersFile(WorkFile(L"parameters.xml"));
        EResultCode written = eSuccess;
        // Null stands for an empty list; the file is written all the same, because the command
        // names it.
        WriteBatchParametersFile(parameters ? *parameters : MParameters(), parametersFile.Path(), &written);
        if (written != eSuccess)
            throw MExceptionCommunicationFailure();
        reply = SendCommand(L"batch-convert " + Quoted(inputPath) + L" " + format + L" " + Quoted(outputPath) +
                            L" /parameters " + Quoted(parametersFile.Path()) + files);
    }
    // The log is read before the reply is judged, so the reporter gets the messages ahead of the
    // final report. A missing or malformed log throws here even if the reply was 0.
    ParseLog(log.Path(), reporter);
    // Replies 2 to 4 are cast straight to EResultCode, so the enumeration must keep the
    // converter's numbers for them. -1 and 1 fall through to the exception.
    if (reply == 0)
        reporter.ConversionSucceeded(outputPath);
    else if (reply >= 2 && reply <= 4)
        reporter.ConversionFailed(static_cast<EResultCode>(reply));
    else
        throw MExceptionCommunicationFailure();
}

void MHvnConvertInterface3::ConvertForImport(MConversionReporterInterface& reporter, const std::wstring& inputPath)
{
    try {
        // The result is not an AnswerFile and so outlives this call. Its name is the same for each
        // import, so the caller must be done with it before starting the next one.
        Convert(L"qvkn", WorkFile(L"result.qvkn"), inputPath, reporter);
    } catch (const MException&) {
        // A cancel, a timeout and a broken exchange arrive as the same exception; m_silence tells
        // them apart.
        reporter.ConversionFailed(static_cast<EResultCode>(m_silence.load()));
    }
}

void MHvnConvertInterface3::StartConversion(const std::wstring& inputPath, MConversionReporterInterface& reporter)
{
    EResultCode result = eSuccess;
    if (!MayStart(&result)) {
        reporter.ConversionFailed(result);
        return;
    }
    // Assigning to a std::thread that is still joinable would call std::terminate. The busy flag
    // is down already, so at most the earlier conversion's final report is being waited for.
    if (m_conversion.joinable())
        m_conversion.join();
    // Set before the thread starts: Deliver clears the flag on that thread, and setting it
    // afterwards could leave the client busy for good.
    m_busy = true;
    // A cancel meant for an earlier conversion must not stop this one.
    m_cancel = false;
    try {
        // The path is copied, but the reporter is only referred to: it must live until its final
        // report has returned.
        m_conversion = std::thread([this, inputPath, &reporter] {
            ReporterWrapper wrapper(m_busy, reporter);
            try {
                ConvertForImport(wrapper, inputPath);
            } catch (...) {
                // Out of memory or a reporter that threw: the caller still gets its final
                // report and the client is free again.
                wrapper.ConversionFailed(eCommunicationFailure);
            }
            try {
                // An exception that left the thread's function would end the program. If the final
                // report throws, the reporter gets one plain failure instead, and whatever that
                // throws is dropped.
                wrapper.Deliver();
            } catch (...) {
                try {
                    reporter.ConversionFailed(eCommunicationFailure);
                } catch (...) {
                }
            }
        });
    } catch (const std::system_error&) {
        // The thread never ran, so no wrapper will clear the flag or report the end.
        m_busy = false;
        reporter.ConversionFailed(eCommunicationFailure);
    }
}
