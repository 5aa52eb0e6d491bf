#include "exchange/jobtool/JobTool.h"

#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <system_error>
#include <unistd.h>

#include "base/logging/MLogManager.h"
#include "document/export/SceneExports.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Environment.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "xmlpersist/xml/MXMLWriter.h"

namespace JobTool {

namespace {

constexpr const wchar_t* kJobNamespace = L"http://www.harrowgrove.com/Quenly/2.0/Job";
constexpr const wchar_t* kValuesNamespace = L"http://www.harrowgrove.com/Quenly/2.0/ParameterValues";
constexpr const wchar_t* kWorkflowNamespace = L"http://www.harrowgrove.com/Quenly/2.0/Workflow";
constexpr const wchar_t* kSchemaInstance = L"http://www.w3.org/2001/XMLSchema-instance";
// Another process may take a name between the system's pick and our exclusive creation.
constexpr int kNameAttempts = 16;

std::wstring Text(unsigned id, const wchar_t* fallback)
{
    CString text;
    return text.LoadString(id) ? std::wstring(text.GetString()) : std::wstring(fallback);
}

void Trace(const std::wstring& operation, const wchar_t* outcome)
{
    MLogPlugIn& logger = MLogManager::GetPlugIn();
    if (logger.CanTrace())
        logger.Trace((operation + outcome).c_str());
}

// A new file in the temporary folder: the system's unique name with `extension` appended,
// created here exclusively so that no other process can have it or slip a link in. The
// system's own empty file stays until then: removed first, the same name would come back
// at once, and a name taken with the extension would come back for ever.
bool MakeTemporaryFile(const wchar_t* prefix, const wchar_t* extension, std::wstring& path)
{
    wchar_t folder[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH, folder) == 0)
        return false;
    std::vector<std::wstring> placeholders;
    bool made = false;
    for (int attempt = 0; attempt < kNameAttempts && !made; ++attempt) {
        wchar_t name[MAX_PATH + 1] = {};
        if (GetTempFileNameW(folder, prefix, 0, name) == 0)
            break;
        placeholders.push_back(name);
        const std::wstring candidate = std::wstring(name) + extension;
        const int fd = ::open(hvn::win::ToFsPath(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            path = candidate;
            made = true;
        } else if (errno != EEXIST) {
            break;
        }
    }
    DeleteFilesQuietly(placeholders);
    return made;
}

JobXmlElement Element(const wchar_t* localName, const wchar_t* prefix)
{
    JobXmlElement element;
    element.localName = localName;
    element.prefix = prefix;
    return element;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    return CString(a.c_str()).CompareNoCase(b.c_str()) == 0;
}

bool ReadString(HKEY key, const wchar_t* valueName, std::wstring& text)
{
    return hvn::win::ReadRegistryString(key, nullptr, valueName, text);
}

std::vector<CorvanCore::Part*> SelectedPlatformParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (!database || !database->GetActiveDataSet())
        return parts;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetActiveDataSet()))
        if (part->IsSelected())
            parts.push_back(part);
    return parts;
}

} // namespace

// ---- the job file ---------------------------------------------------------------------------

bool JobXmlElement::Write(MXMLWriter& writer) const
{
    const std::wstring name = QualifiedName();
    if (!writer.WriteStartTag(name.c_str()))
        return false;
    for (const JobXmlAttribute& attribute : attributes)
        if (!writer.WriteAttribute(attribute.name.c_str(), attribute.value.c_str()))
            return false;
    for (const JobXmlElement& child : children)
        if (!child.Write(writer))
            return false;
    return writer.WriteEndTag(name.c_str());
}

JobXmlElement BuildJobDocument(const std::vector<std::wstring>& inputFiles)
{
    JobXmlElement inputs = Element(L"ParameterInputfileValue", L"pv");
    inputs.attributes.push_back({L"ParameterId", L"Quenly.DefaultInputFiles"});
    for (const std::wstring& file : inputFiles) {
        JobXmlElement external = Element(L"ExternalFile", L"pv");
        external.attributes.push_back({L"URI", file});
        inputs.children.push_back(external);
    }
    JobXmlElement values = Element(L"ParameterValues", L"pv");
    values.children.push_back(inputs);

    JobXmlElement job = Element(L"Job", L"");
    job.attributes = {{L"xmlns", kJobNamespace},
                      {L"xmlns:pv", kValuesNamespace},
                      {L"xmlns:wf", kWorkflowNamespace},
                      {L"xmlns:xsi", kSchemaInstance}};
    job.children.push_back(Element(L"WorkFlowParameters", L"wf"));
    job.children.push_back(values);
    return job;
}

bool WriteQuenlyJobFile(const std::vector<std::wstring>& inputFiles, std::wstring& jobFile)
{
    std::wstring path;
    try {
        const JobXmlElement job = BuildJobDocument(inputFiles);
        if (!MakeTemporaryFile(L"job", L".xml", path))
            return false;
        // A job file cut short would hand the tool half a job: any refused write is a failure.
        MXMLWriter writer(XML_ENCODING_UTF16);
        bool written = writer.Open(path.c_str());
        written = written && job.Write(writer);
        written = writer.Close() && written;
        if (written) {
            jobFile = path;
            return true;
        }
    } catch (const std::exception&) {
    }
    if (!path.empty())
        DeleteFilesQuietly({path});
    return false;
}

// ---- the registry walk ----------------------------------------------------------------------

bool WalkSubKeys(HKEY root, const std::wstring& path, REGSAM view, ISubKeyOperator& visitor)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return false;
    DWORD count = 0;
    bool ok = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr) == ERROR_SUCCESS;
    for (DWORD index = 0; ok && index < count && visitor.Continue(); ++index) {
        wchar_t name[4096] = {};
        DWORD chars = 4095;
        if (RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            ok = false;
            break;
        }
        HKEY sub = nullptr;
        const std::wstring subPath = path + L"\\" + std::wstring(name, chars);
        if (RegOpenKeyExW(root, subPath.c_str(), 0, KEY_READ | view, &sub) != ERROR_SUCCESS) {
            ok = false;
            break;
        }
        visitor.Visit(sub, std::wstring(name, chars));
        RegCloseKey(sub);
    }
    RegCloseKey(key);
    return ok;
}

void QuenlySubKeyOperator::Visit(HKEY key, const std::wstring& name)
{
    // Only version keys such as 3.1 describe an installation; 3.1.2 and the like do not.
    static const std::wregex kVersion(L"\\d+\\.\\d+");
    if (!std::regex_match(name, kVersion))
        return;
    std::wstring version, location;
    if (!ReadString(key, L"Version", version) || !ReadString(key, L"Front End location", location))
        return;
    m_found = location;
    m_continue = false;
}

// ---- the front end --------------------------------------------------------------------------

std::wstring FrontEndPreference()
{
    return PreferenceValue<std::wstring>(kPreferenceChapter, kPreferenceTag);
}

void SetFrontEndPreference(const std::wstring& path)
{
    SetPreferenceValue<std::wstring>(kPreferenceChapter, kPreferenceTag, path);
}

bool IsQuenlyFrontEndValid()
{
    const std::wstring value = FrontEndPreference();
    if (value.empty())
        return false;
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(hvn::win::ToFsPath(value), error);
    if (error || !std::filesystem::is_regular_file(path, error))
        return false;
    return EqualsNoCase(hvn::win::Utf8ToWide(path.filename().string()), kFrontEndName);
}

void LocateQuenlyFrontEnd()
{
    if (IsQuenlyFrontEndValid())
        return;
    // A 64-bit process sees one view; a 32-bit one under WOW64 would also search the 64-bit
    // view, and no such process runs here.
    for (REGSAM view : {REGSAM(0)}) {
        QuenlySubKeyOperator visitor;
        WalkSubKeys(HKEY_LOCAL_MACHINE, kRegistryKey, view, visitor);
        if (!visitor.FoundPath().empty()) {
            SetFrontEndPreference(visitor.FoundPath());
            return;
        }
    }
}

bool StartQuenlyFrontEnd(const std::wstring& jobFile)
{
    // An argument vector, never a command line: a path with quotes or blanks stays one argument.
    const std::wstring frontEnd = FrontEndPreference();
    return hvn::win::StartProgram(frontEnd, {frontEnd, jobFile}, std::wstring(), nullptr, 1);
}

// ---- the send -------------------------------------------------------------------------------

Exports& CurrentExports()
{
    static Exports exports{[](const std::wstring& path) { return ExportSceneAsAmProject(path); },
                           [](CorvanCore::Part* part, const std::wstring& path) {
                               return ExportPartAsAmProject(part, path);
                           }};
    return exports;
}

std::function<void()>& ShowFrontEndPreferences()
{
    static std::function<void()> show;
    return show;
}

void DeleteFilesQuietly(const std::vector<std::wstring>& files)
{
    for (const std::wstring& file : files) {
        std::error_code ignored;
        std::filesystem::remove(hvn::win::ToFsPath(file), ignored);
    }
}

bool ExportJobData(DataType type, std::vector<std::wstring>& files)
{
    const auto next = [&files](std::wstring& path) {
        if (!MakeTemporaryFile(L"~TMP", AM_PROJECT_EXTENSION, path))
            return false;
        files.push_back(path);
        return true;
    };
    std::wstring path;
    switch (type) {
    case DataType::Platform:
        return next(path) && CurrentExports().platform && CurrentExports().platform(path);
    case DataType::SelectedParts:
        for (CorvanCore::Part* part : SelectedPlatformParts())
            if (!next(path) || !CurrentExports().part || !CurrentExports().part(part, path))
                return false;
        return true;
    }
    return false;
}

void ProcessError(ErrorType error, DataType type, const std::vector<std::wstring>& files,
                  const std::wstring& jobFile, const std::wstring& operation)
{
    if (int(error) > int(ErrorType::FrontEnd))
        return;
    // The job file is removed whenever it was made: a job naming deleted files is no use.
    if (!jobFile.empty())
        DeleteFilesQuietly({jobFile});
    DeleteFilesQuietly(files);
    Trace(operation, L": Failed");
    const std::wstring text = type == DataType::SelectedParts
                                  ? Text(33, L"The selected parts could not be sent to Quenly.")
                                  : Text(32, L"The platform could not be sent to Quenly.");
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
}

void SendData(DataType type)
{
    LocateQuenlyFrontEnd();
    while (!IsQuenlyFrontEndValid()) {
        const std::wstring text =
            Text(27, L"The Quenly front end (quenlyexec.exe) was not found. Choose it in the preferences?");
        if (AfxMessageBox(text.c_str(), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return;
        // Without a way to the page the question would come back for ever.
        if (!ShowFrontEndPreferences())
            return;
        ShowFrontEndPreferences()();
    }
    const std::wstring operation = type == DataType::Platform ? Text(28, L"Sending the platform to Quenly")
                                                              : Text(29, L"Sending the selected parts to Quenly");
    Trace(operation, L": Finished");
    std::vector<std::wstring> files;
    if (!ExportJobData(type, files)) {
        ProcessError(ErrorType::DataFiles, type, files, std::wstring(), operation);
        return;
    }
    std::wstring jobFile;
    if (!WriteQuenlyJobFile(files, jobFile)) {
        ProcessError(ErrorType::JobFile, type, files, std::wstring(), operation);
        return;
    }
    if (!StartQuenlyFrontEnd(jobFile)) {
        ProcessError(ErrorType::FrontEnd, type, files, jobFile, operation);
        return;
    }
    Trace(operation, L": Succeeded");
}

} // namespace JobTool
