#pragma once
// The client of the outside CAD converter program. It starts the program with the words
// "qqq continuous" and a pipe name, talks to it one command at a time over a message pipe
// (a command message, then a line-feed message, then an integer reply), keeps a second copy
// warm so that a replacement has finished starting when it is swapped in, and exchanges
// larger answers through XML files in a private work folder of its own.
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "exchange/converter/ConverterParameters.h"

namespace hvn::win {
class IProcess;
class MessagePipe;
} // namespace hvn::win

class MHvnConvertInterface3 {
public:
    enum EResultCode {
        eSuccess = 0,
        eNoConverter = 1,
        eUnableToReadBatchParametersFile = 5,
        eUnableToWriteBatchParametersFile = 6,
        eBusy = 7,
        eCommunicationFailure = 8,
        // The converter stayed silent longer than the reply limit; that copy was ended.
        eTimedOut = 9,
        // Cancel was asked while the converter worked; that copy was ended.
        eCancelled = 10,
    };

    class MException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    class MExceptionCommunicationFailure : public MException {
    public:
        MExceptionCommunicationFailure() : MException("failure during communication with HvnConvert") {}
    };

    using MParameters = MConverterParameters;
    using MParameterLists = MConverterParameterLists;

    // The lists of a parameters file ("format" elements holding "parameter" elements, the
    // converter's own answer among them); eUnableToReadBatchParametersFile and none when it
    // cannot be read as XML.
    static MParameterLists ReadBatchParameterLists(const std::wstring& filePath, EResultCode* result);
    // Both write UTF-16 with its byte-order mark, replacing the file; the first failure stops
    // them with eUnableToWriteBatchParametersFile (the part written stays).
    static void WriteBatchParameterLists(const MParameterLists& lists, const std::wstring& filePath,
                                         EResultCode* result);
    // One format's list, the file a batch conversion takes.
    static void WriteBatchParametersFile(const MParameters& list, const std::wstring& filePath, EResultCode* result);

    struct MFormatInfo {
        std::wstring name;
        std::wstring title;
        std::vector<std::wstring> filters;
    };

    // What the configuration file tells the converter.
    struct MCapabilities {
        bool hierarchies = false;
        bool volume_meshes = false;
        bool surface_colors = false;
        bool vertex_colors = false;
        bool curves = false;
        bool cad_info = false;
        std::wstring language;
        int measurement_units = 0; // 1 millimetres, 2 inches, else none
        std::wstring dwg_password;
        bool show_progress_window_during_batch_conversion = false;
    };

    // The receiver of one conversion: any number of messages in log order, then exactly one
    // of the two final reports.
    class MConversionReporterInterface {
    public:
        virtual ~MConversionReporterInterface() = default;
        virtual void ConversionSucceeded(const std::wstring& outputPath) = 0;
        virtual void ConversionFailed(EResultCode code) = 0;
        virtual void LogMessageInfo(const std::wstring&) {}
        virtual void LogMessageWarning(const std::wstring&) {}
        virtual void LogMessageError(const std::wstring&) {}
        virtual void ParameterValue(const std::wstring&) {}
        virtual void ParseReport(const std::wstring&) {}
        virtual void TriangulationReport(const std::wstring&) {}
    };

    // An empty path, or a program that cannot be started or does not connect, gives a
    // client without converter: every operation then answers eNoConverter.
    explicit MHvnConvertInterface3(const std::wstring& executablePath);
    ~MHvnConvertInterface3();
    MHvnConvertInterface3(const MHvnConvertInterface3&) = delete;
    MHvnConvertInterface3& operator=(const MHvnConvertInterface3&) = delete;

    bool HasConverter() const { return !m_executable.empty(); }
    const std::wstring& WorkFolder() const { return m_workFolder; }
    MCapabilities& Capabilities() { return m_capabilities; }

    std::wstring GetVersion(EResultCode* result);
    std::vector<MFormatInfo> GetImportedFormats(EResultCode* result);
    std::vector<MFormatInfo> GetExportedFormats(EResultCode* result);
    // Empty with eSuccess when the converter does not know the file.
    std::wstring GetFileFormatName(const std::wstring& filePath, EResultCode* result);
    // The default batch parameters of every format the converter knows.
    MParameterLists GetEveryFormatBatchParametersList(EResultCode* result);

    // A reporter for a conversion that runs on the caller's thread: the final report goes
    // into the caller's result (the output path, empty on failure) and code, the messages to
    // the loggers "HvnConvert.log", "HvnConvert.import_parameters", "HvnConvert.parse_report"
    // and "HvnConvert.triangulation_report".
    class MSynchronousConversionReporter : public MConversionReporterInterface {
    public:
        MSynchronousConversionReporter(std::wstring& result, EResultCode* code) : m_result(result), m_code(code) {}
        void ConversionSucceeded(const std::wstring& outputPath) override;
        void ConversionFailed(EResultCode code) override;
        void LogMessageInfo(const std::wstring& text) override;
        void LogMessageWarning(const std::wstring& text) override;
        void LogMessageError(const std::wstring& text) override;
        void ParameterValue(const std::wstring& text) override;
        void ParseReport(const std::wstring& text) override;
        void TriangulationReport(const std::wstring& text) override;

    private:
        std::wstring& m_result;
        EResultCode* m_code;
    };

    // One conversion on this thread into `outputPath` in the named format: interactive (the
    // converter may ask through its own dialog) or batch (its options from a parameters
    // file holding `parameters`, none: the converter's defaults). The converter's failures
    // 2, 3 and 4 are reported, any other failure throws MExceptionCommunicationFailure.
    // Makes no entry checks.
    void Convert(const std::wstring& format, const std::wstring& outputPath, const std::wstring& inputPath,
                 MConversionReporterInterface& reporter, bool interactive = true,
                 const MParameters* parameters = nullptr);
    // Converts into the work folder's "result.qvkn"; every failure is reported, none thrown.
    void ConvertForImport(MConversionReporterInterface& reporter, const std::wstring& inputPath);
    // The import's conversion on a thread of its own; returns at once. The reporter is
    // called on that thread and must live until its final report; the client is busy until
    // then. Without converter, or while busy, the final report comes at once.
    void StartConversion(const std::wstring& inputPath, MConversionReporterInterface& reporter);
    bool IsBusy() const { return m_busy; }
    // Ends the wait of the conversion StartConversion began (from any thread): the working
    // copy is ended and the conversion fails with eCancelled.
    void Cancel() { m_cancel = true; }
    // The longest the converter may stay silent on one command before its copy is ended and
    // the command fails with eTimedOut.
    void SetReplyLimit(unsigned ms) { m_replyMs = ms; }
    unsigned ReplyLimit() const { return m_replyMs; }

    // Writes the configuration file of the capabilities (UTF-16 with its byte-order mark);
    // throws MExceptionCommunicationFailure when it cannot be written whole.
    void WriteConfiguration(const std::wstring& filePath) const;
    // The proof the "dwg_password" element carries: the SHA-1 of the UTF-16LE password
    // followed by the decimal UTC seconds, each byte as lowercase hex without leading zero.
    static std::wstring PasswordProof(const std::wstring& password, long long utcSeconds);
    // The clock the proof takes its seconds from; null returns to the system clock.
    static void SetClockForTesting(long long (*clock)());

    // Reads a formats answer; throws MExceptionCommunicationFailure when it is unreadable.
    static std::vector<MFormatInfo> ParseFormatList(const std::wstring& filePath);
    // The integer a reply message's text begins with (blanks and a sign allowed), else -1.
    static int ParseReply(const std::wstring& reply);

    // How long a starting converter may take to connect, and a closing one to end.
    static constexpr unsigned kConnectMs = 60000;
    static constexpr unsigned kCloseMs = 5000;
    // The default reply limit: long enough for a large model and a person in the
    // converter's own dialog, short enough that a hung converter does not hold the program.
    static constexpr unsigned kReplyMs = 600000;

private:
    struct Instance {
        std::shared_ptr<hvn::win::IProcess> process;
        std::unique_ptr<hvn::win::MessagePipe> pipe;
        bool Empty() const { return !process && !pipe; }
    };

    void RunHvnConvert(Instance& instance);
    int SendCommand(const std::wstring& commandLine);
    bool WriteMessage(Instance& instance, const std::wstring& text);
    void CloseHvnConvert(Instance& instance);
    // A copy that stopped answering is ended without the close request it would not read;
    // the warm spare, when there is one, takes its place.
    void DropSilentCopy();
    // The entry checks every query makes; false with the result set when it must not go on.
    bool MayStart(EResultCode* result) const;
    std::wstring WorkFile(const wchar_t* name) const;
    void ParseLog(const std::wstring& logPath, MConversionReporterInterface& reporter) const;
    std::vector<MFormatInfo> GetFormats(const wchar_t* command, EResultCode* result);

    std::wstring m_executable;
    MCapabilities m_capabilities;
    Instance m_current;
    Instance m_spare;
    bool m_greeted = false;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<unsigned> m_replyMs{kReplyMs};
    // Why the last command got no reply: eTimedOut, eCancelled, else eCommunicationFailure.
    std::atomic<int> m_silence{eCommunicationFailure};
    std::wstring m_workFolder;
    unsigned m_pipeSerial = 0;
    std::thread m_conversion;
};
