#include "shell/external/MExternalCommandFile.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files/Directory.h"
#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "document/parts/StlImportReport.h"
#include "common/MInternalUnits.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/shell/Shell.h"
#include "shell/startup/LanguageLibrary.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/MStreamText.h"
#include "xmlpersist/SAXError.h"

namespace {

// Values in the library's text forms; false for a text that is not one.
template <typename T>
bool ReadNumber(MSAXReader& reader, T& value)
{
    std::wstring text;
    if (!reader.ReadValue(text))
        return false;
    MStreamTextIn in(text);
    T read{};
    in >> read;
    if (in.fail())
        return false;
    value = read;
    return true;
}

bool ReadFlag(MSAXReader& reader, bool& value)
{
    std::wstring text;
    if (!reader.ReadValue(text))
        return false;
    MStreamTextIn in(text);
    in >> value;
    return true;
}

bool WriteText(MSAXWriter& writer, const wchar_t* tag, const std::wstring& value)
{
    return writer.WriteValue(tag, value);
}

bool WriteInt(MSAXWriter& writer, const wchar_t* tag, int32_t value)
{
    MStreamTextOut out;
    out << value << L' ';
    return writer.WriteValue(tag, out.str());
}

bool WriteFloat(MSAXWriter& writer, const wchar_t* tag, float value)
{
    return writer.WriteValue(tag, value, 6, false);
}

// "Filenames" and each "Filename" in it (appended in file order); false for another tag.
bool HandleFilenames(const std::wstring& tag, MSAXReader& reader, std::vector<std::wstring>& names)
{
    if (tag == L"Filenames")
        return true;
    std::wstring name;
    if (tag != L"Filename" || !reader.ReadValue(name))
        return false;
    names.push_back(name);
    return true;
}

bool WriteFilenames(MSAXWriter& writer, const std::vector<std::wstring>& names)
{
    MSAXTagWriter element(writer, L"Filenames");
    for (const std::wstring& name : names)
        if (!WriteText(writer, L"Filename", name))
            return false;
    return true;
}

// The tolerance's reset value: a tenth of a millimetre in internal units, rounded down.
uint32_t DefaultTolerance()
{
    return uint32_t(std::floor(StdBase::MInternalUnits::Get() * 0.1 + 1e-9));
}

constexpr UINT kCannotRun = 45150;
constexpr UINT kWrongRoot = 45151;
constexpr UINT kUnknownCommand = 45152;
constexpr UINT kMisplaced = 45153;
constexpr UINT kBadValue = 45154;
constexpr UINT kMissing = 45155;
constexpr UINT kNotWellFormed = 45156;
constexpr UINT kUnopenable = 45157;
constexpr UINT kTwoCommands = 45158;
constexpr UINT kOutsideCommands = 45159;
constexpr UINT kMissingFile = 45160;
constexpr UINT kNoPlainFile = 45161;

template <typename... Args>
std::wstring Text(UINT id, Args... arguments)
{
    CString format;
    LoadResourceString(format, id);
    CString text;
    text.Format(format, arguments...);
    return text.GetString();
}

void LogError(const std::wstring& text)
{
    MLogPlugIn& logger = MLogManager::GetPlugIn();
    if (logger.CanError())
        logger.Error(text.c_str());
}

// Shows a problem of a command file once, with the file's path, and logs it.
void ShowProblem(const std::wstring& problem, const std::wstring& path)
{
    const std::wstring text = Text(kCannotRun, problem.c_str(), path.c_str());
    LogError(text);
    MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

// Every name given, none of them empty.
bool NamesEveryFile(const std::vector<std::wstring>& names)
{
    return !names.empty() && std::none_of(names.begin(), names.end(), [](const std::wstring& n) { return n.empty(); });
}

// The document element: what this program writes, or the library's own root.
bool IsCommandFileRoot(const std::wstring& tag)
{
    const size_t colon = tag.rfind(L':');
    const std::wstring local = colon == std::wstring::npos ? tag : tag.substr(colon + 1);
    return local == L"ExternalCommands" || local == L"ProjectFile";
}

} // namespace

// ---------------------------------------------------------------- commands

IExternalCommand::~IExternalCommand() = default;

bool IExternalCommand::Execute()
{
    return false;
}

bool IExternalCommand::Refuse(const std::wstring& tag)
{
    if (!m_refused)
        m_refusedTag = tag;
    m_refused = true;
    return false;
}

bool IExternalCommand::RefuseValue(const std::wstring& tag)
{
    if (!m_refused)
        m_refusedValue = true;
    return Refuse(tag);
}

IExternalCommandFactory::~IExternalCommandFactory() = default;

void MExternalCommandOrdrixSetup::Reset()
{
    m_partsOrPlatform = true;
    m_login.clear();
    m_password.clear();
    m_elementIds.clear();
    m_refused = false;
    m_refusedTag.clear();
    m_refusedValue = false;
}

bool MExternalCommandOrdrixSetup::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == GetName() || tag == L"ElementIds")
        return true;
    if (tag == L"PartsOrPlatfrom")
        return ReadFlag(reader, m_partsOrPlatform) || RefuseValue(tag);
    if (tag == L"Login")
        return reader.ReadValue(m_login) || RefuseValue(tag);
    if (tag == L"Password")
        return reader.ReadValue(m_password) || RefuseValue(tag);
    if (tag == L"ElementId") {
        int32_t id = 0;
        if (!ReadNumber(reader, id))
            return RefuseValue(tag);
        m_elementIds.push_back(id);
        return true;
    }
    return Refuse(tag);
}

bool MExternalCommandOrdrixSetup::Write(MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, GetName());
    if (!writer.WriteValue(L"PartsOrPlatfrom", m_partsOrPlatform) || !WriteText(writer, L"Login", m_login) ||
        !WriteText(writer, L"Password", m_password))
        return false;
    MSAXTagWriter ids(writer, L"ElementIds");
    for (int32_t id : m_elementIds)
        if (!WriteInt(writer, L"ElementId", id))
            return false;
    return true;
}

void MExternalCommandLoadParts::Reset()
{
    m_filenames.clear();
    m_refused = false;
    m_refusedTag.clear();
    m_refusedValue = false;
}

bool MExternalCommandLoadParts::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == GetName())
        return true;
    return HandleFilenames(tag, reader, m_filenames) || Refuse(tag);
}

const wchar_t* MExternalCommandLoadParts::GetMissingElement() const
{
    return NamesEveryFile(m_filenames) ? nullptr : L"Filename";
}

bool MExternalCommandLoadParts::Write(MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, GetName());
    return WriteFilenames(writer, m_filenames);
}

void MExternalCommandLoadProjects::Reset()
{
    m_filenames.clear();
    m_projectClass.clear();
    m_refused = false;
    m_refusedTag.clear();
    m_refusedValue = false;
}

bool MExternalCommandLoadProjects::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == GetName())
        return true;
    if (tag == L"ProjectClass")
        return reader.ReadValue(m_projectClass) || RefuseValue(tag);
    return HandleFilenames(tag, reader, m_filenames) || Refuse(tag);
}

const wchar_t* MExternalCommandLoadProjects::GetMissingElement() const
{
    return NamesEveryFile(m_filenames) ? nullptr : L"Filename";
}

bool MExternalCommandLoadProjects::Write(MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, GetName());
    return WriteFilenames(writer, m_filenames) && WriteText(writer, L"ProjectClass", m_projectClass);
}

void MExternalCommandToolingLoadFile::Reset()
{
    m_toolingFilename.clear();
    m_projectFilename.clear();
    m_callerPath.clear();
    m_refused = false;
    m_refusedTag.clear();
    m_refusedValue = false;
}

bool MExternalCommandToolingLoadFile::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"ToolingFilename")
        return reader.ReadValue(m_toolingFilename) || RefuseValue(tag);
    if (tag == L"ProjectFilename")
        return reader.ReadValue(m_projectFilename) || RefuseValue(tag);
    if (tag == L"CallerPath")
        return reader.ReadValue(m_callerPath) || RefuseValue(tag);
    return Refuse(tag);
}

const wchar_t* MExternalCommandToolingLoadFile::GetMissingElement() const
{
    return m_toolingFilename.empty() ? L"ToolingFilename" : nullptr;
}

bool MExternalCommandToolingLoadFile::Write(MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, GetName());
    return WriteText(writer, L"ToolingFilename", m_toolingFilename) &&
           WriteText(writer, L"ProjectFilename", m_projectFilename) && WriteText(writer, L"CallerPath", m_callerPath);
}

void MExternalCommandToolingMoldSetup::Reset()
{
    m_projectFilename.clear();
    m_labelPart.clear();
    m_topSurfaceSetIndex = -1;
    m_generatePart = false;
    m_generateLowerCavity = true;
    m_generateUpperCavity = true;
    m_generateUndercuts = false;
    m_automaticSplit = false;
    m_filterDistance = 0.01f;
    m_filterAngle = 1.0f;
    m_moldLimits = MExternalMoldLimits{};
    m_moldLimits.tolerance = DefaultTolerance();
    m_callerPath.clear();
    m_refused = false;
    m_refusedTag.clear();
    m_refusedValue = false;
}

bool MExternalCommandToolingMoldSetup::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == GetName() || tag == L"Input" || tag == L"SetupParameters" || tag == L"MoldLimits")
        return true;
    if (tag == L"ProjectFilename")
        return reader.ReadValue(m_projectFilename) || RefuseValue(tag);
    if (tag == L"LabelPart")
        return reader.ReadValue(m_labelPart) || RefuseValue(tag);
    if (tag == L"CallerPath")
        return reader.ReadValue(m_callerPath) || RefuseValue(tag);
    if (tag == L"TopSurfaceSetIndex")
        return ReadNumber(reader, m_topSurfaceSetIndex) || RefuseValue(tag);
    struct Flag {
        const wchar_t* tag;
        bool MExternalCommandToolingMoldSetup::*member;
    };
    static const Flag flags[] = {
        {L"GeneratePart", &MExternalCommandToolingMoldSetup::m_generatePart},
        {L"GenerateLowerCavity", &MExternalCommandToolingMoldSetup::m_generateLowerCavity},
        {L"GenerateUpperCavity", &MExternalCommandToolingMoldSetup::m_generateUpperCavity},
        {L"GenerateUndercuts", &MExternalCommandToolingMoldSetup::m_generateUndercuts},
        {L"AutomaticSplit", &MExternalCommandToolingMoldSetup::m_automaticSplit},
    };
    for (const Flag& f : flags)
        if (tag == f.tag)
            return ReadFlag(reader, this->*f.member) || RefuseValue(tag);
    if (tag == L"FilterDistance")
        return ReadNumber(reader, m_filterDistance) || RefuseValue(tag);
    if (tag == L"FilterAngle")
        return ReadNumber(reader, m_filterAngle) || RefuseValue(tag);
    if (tag == L"MoldType") {
        uint32_t type = 0;
        if (!ReadNumber(reader, type) || type > 0xFF)
            return RefuseValue(tag);
        m_moldLimits.moldType = uint8_t(type);
        return true;
    }
    MExternalMoldLimits& m = m_moldLimits;
    const std::pair<const wchar_t*, uint32_t*> limits[] = {
        {L"X1", &m.x1},           {L"X2", &m.x2},           {L"Y1", &m.y1},
        {L"Y2", &m.y2},           {L"Z1", &m.z1},           {L"Z2", &m.z2},
        {L"XRadius", &m.xRadius}, {L"YRadius", &m.yRadius}, {L"NumberOfEdges", &m.numberOfEdges},
        {L"Tolerance", &m.tolerance},
    };
    for (const auto& [name, value] : limits)
        if (tag == name)
            return ReadNumber(reader, *value) || RefuseValue(tag);
    return Refuse(tag);
}

const wchar_t* MExternalCommandToolingMoldSetup::GetMissingElement() const
{
    return m_projectFilename.empty() ? L"ProjectFilename" : nullptr;
}

bool MExternalCommandToolingMoldSetup::Write(MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, GetName());
    {
        MSAXTagWriter input(writer, L"Input");
        if (!WriteText(writer, L"ProjectFilename", m_projectFilename) || !WriteText(writer, L"LabelPart", m_labelPart))
            return false;
    }
    {
        MSAXTagWriter setup(writer, L"SetupParameters");
        if (!WriteInt(writer, L"TopSurfaceSetIndex", m_topSurfaceSetIndex) ||
            !writer.WriteValue(L"GeneratePart", m_generatePart) ||
            !writer.WriteValue(L"GenerateLowerCavity", m_generateLowerCavity) ||
            !writer.WriteValue(L"GenerateUpperCavity", m_generateUpperCavity) ||
            !writer.WriteValue(L"GenerateUndercuts", m_generateUndercuts) ||
            !writer.WriteValue(L"AutomaticSplit", m_automaticSplit) ||
            !WriteFloat(writer, L"FilterDistance", m_filterDistance) || !WriteFloat(writer, L"FilterAngle", m_filterAngle))
            return false;
        MSAXTagWriter limits(writer, L"MoldLimits");
        const MExternalMoldLimits& m = m_moldLimits;
        const std::pair<const wchar_t*, uint32_t> values[] = {
            {L"MoldType", m.moldType}, {L"X1", m.x1},           {L"X2", m.x2},
            {L"Y1", m.y1},             {L"Y2", m.y2},           {L"Z1", m.z1},
            {L"Z2", m.z2},             {L"XRadius", m.xRadius}, {L"YRadius", m.yRadius},
            {L"NumberOfEdges", m.numberOfEdges}, {L"Tolerance", m.tolerance},
        };
        for (const auto& [name, value] : values)
            if (!writer.WriteValue(name, value))
                return false;
    }
    return WriteText(writer, L"CallerPath", m_callerPath);
}

// ---------------------------------------------------------------- the file

MExternalCommandFile::MExternalCommandFile() = default;

MExternalCommandFile::~MExternalCommandFile()
{
    Reset();
}

void MExternalCommandFile::Reset()
{
    m_commands.clear();
    m_caller.clear();
}

void MExternalCommandFile::AddCommand(IExternalCommand* command)
{
    if (command)
        m_commands.emplace_back(command);
}

bool MExternalCommandFile::ExecuteAll()
{
    for (const auto& command : m_commands)
        if (!command->Execute()) {
            LogError(std::wstring(L"External command ") + command->GetName() + L" failed");
            return false;
        }
    return true;
}

bool MExternalCommandFile::Problem(const std::wstring& text)
{
    if (m_problem.empty())
        m_problem = text;
    m_refused = true;
    return false;
}

bool MExternalCommandFile::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The document element the library puts around the file.
    if (reader.GetNumParentTags() == 0)
        return IsCommandFileRoot(tag) || Problem(Text(kWrongRoot, tag.c_str()));
    const std::wstring parent = reader.GetParentTag(1);
    if (tag == L"Caller")
        return reader.ReadValue(m_caller) || Problem(Text(kBadValue, tag.c_str(), parent.c_str()));
    if (tag == L"Commands")
        return true;
    if (tag == L"Command") {
        m_commandsInElement = 0;
        return parent == L"Commands" || Problem(Text(kOutsideCommands));
    }
    if (parent != L"Command")
        return Problem(Text(kMisplaced, tag.c_str(), parent.c_str()));
    // Exactly one command in each "Command".
    if (m_commandsInElement++ != 0)
        return Problem(Text(kTwoCommands));
    IExternalCommand* command = m_factory ? m_factory->Create(tag) : nullptr;
    if (!command)
        return Problem(Text(kUnknownCommand, tag.c_str()));
    m_commands.emplace_back(command);
    // The command handles the rest of its element (the reader resets it first).
    reader.PushTagHandler(command);
    return true;
}

bool MExternalCommandFile::Read(const std::wstring& path, IExternalCommandFactory* factory)
{
    m_factory = factory;
    m_refused = false;
    m_problem.clear();
    try {
        MSAXReader reader;
        reader.Parse(path.c_str(), this);
    } catch (const MSAXError::MParse& error) {
        Problem(Text(kNotWellFormed, error.line, error.column, error.detail.c_str()));
    } catch (const MSAXError::MFileOpenRead&) {
        static constexpr UINT why[] = {kMissingFile, kNoPlainFile, kUnopenable};
        Problem(Text(why[int(ClassifyUnopenableFile(path))]));
    } catch (const MSAXError::MGeneric& error) {
        Problem(error.message.empty() ? Text(kUnopenable) : error.message);
    } catch (...) {
        Problem(Text(kUnopenable));
    }
    m_factory = nullptr;
    for (const auto& command : m_commands) {
        if (command->WasRefused())
            Problem(Text(command->WasValueRefused() ? kBadValue : kMisplaced, command->GetRefusedTag().c_str(),
                         command->GetName()));
        else if (const wchar_t* missing = command->GetMissingElement())
            Problem(Text(kMissing, command->GetName(), missing));
    }
    if (!m_refused)
        return true;
    ShowProblem(m_problem, path);
    return false;
}

bool MExternalCommandFile::Write(MSAXWriter& writer) const
{
    if (!writer.WriteValue(L"Caller", m_caller))
        return false;
    MSAXTagWriter commands(writer, L"Commands");
    for (const auto& command : m_commands) {
        MSAXTagWriter element(writer, L"Command");
        if (!command->Write(writer))
            return false;
    }
    return true;
}

bool MExternalCommandFile::Write(const std::wstring& path) const
{
    try {
        MSAXWriter writer;
        writer.SetXMLEncoding(XML_ENCODING_UTF8);
        writer.SetProjectTag(L"ExternalCommands");
        writer.SetProjectNamespaceName(L"");
        if (!writer.OpenXMLBase64(path.c_str()))
            return false;
        const bool ok = Write(writer);
        return writer.Close() && ok;
    } catch (const MSAXError::MGeneric& error) {
        if (!error.message.empty())
            MessageBoxW(nullptr, (error.message + L" (" + path + L")").c_str(), nullptr, MB_OK | MB_ICONERROR);
        return false;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------- hand-over

bool HandOverCommandFile(const std::wstring& programPath, const std::wstring& arguments, const MExternalCommandFile& file,
                         bool passCaller)
{
    // Only a program named by an absolute path that exists and may run: the caller's path
    // comes from a file another program wrote.
    const std::string program = hvn::win::ToFsPath(std::wstring_view(programPath));
    struct stat st {};
    if (program.empty() || program.front() != '/' || ::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(program.c_str(), X_OK) != 0)
        return false;

    const std::wstring temporary = MDirectory::GetTemporaryFileName(L"cmd");
    if (temporary.empty())
        return false;
    if (!file.Write(temporary)) {
        ::unlink(hvn::win::ToFsPath(std::wstring_view(temporary)).c_str());
        return false;
    }
    std::vector<std::wstring> argv{programPath};
    if (!arguments.empty()) {
        int count = 0;
        if (LPWSTR* words = CommandLineToArgvW((L"x " + arguments).c_str(), &count)) {
            for (int i = 1; i < count; ++i)
                argv.emplace_back(words[i]);
            LocalFree(words);
        }
    }
    argv.push_back(temporary);
    if (passCaller) {
        argv.emplace_back(L"-caller");
        argv.push_back(file.GetCaller());
    }
    if (!hvn::win::StartProgram(programPath, argv, std::wstring())) {
        ::unlink(hvn::win::ToFsPath(std::wstring_view(temporary)).c_str());
        return false;
    }
    return true;
}
