#pragma once
// The hand-over to the job and label-planning tool Quenly: the parts to send are written
// into temporary AM project files, a job file lists them, and the tool's front end is started
// with the job file. The front end is found through the preference "Quenly/
// quenly_gui_executable" or, when that names no valid front end, the tool's installation
// records in the registry.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/files/Registry.h"

namespace CorvanCore {
class Part;
}
class MXMLWriter;

namespace JobTool {

// What a send hands over: the whole active platform, or its selected parts one file each.
enum class DataType { Platform = 0, SelectedParts = 1 };
// The step of a send that failed.
enum class ErrorType { DataFiles = 0, JobFile = 1, FrontEnd = 2 };

inline constexpr const wchar_t* kPreferenceChapter = L"Quenly";
inline constexpr const wchar_t* kPreferenceTag = L"quenly_gui_executable";
inline constexpr const wchar_t* kFrontEndName = L"quenlyexec.exe";
inline constexpr const wchar_t* kRegistryKey = L"SOFTWARE\\Harrowgrove\\Quenly";
// The caption of the preferences page that holds the front end's path.
inline constexpr unsigned kPreferencesPage = 40618;

// ---- the job file ---------------------------------------------------------------------------

struct JobXmlAttribute {
    std::wstring name;
    std::wstring value;
};

// A value: added children are copies, so a child is complete before it is added.
struct JobXmlElement {
    std::wstring localName;
    std::wstring prefix;
    std::vector<JobXmlAttribute> attributes;
    std::vector<JobXmlElement> children;

    std::wstring QualifiedName() const { return prefix.empty() ? localName : prefix + L":" + localName; }
    // False as soon as the writer refuses a call.
    bool Write(MXMLWriter& writer) const;
};

// The job document naming the input files in their order.
JobXmlElement BuildJobDocument(const std::vector<std::wstring>& inputFiles);
// Writes the job document into a new file of the temporary folder ("job....tmp.xml"), made
// exclusively; false (nothing left behind) when it cannot be written whole.
bool WriteQuenlyJobFile(const std::vector<std::wstring>& inputFiles, std::wstring& jobFile);

// ---- the registry walk ----------------------------------------------------------------------

// A visitor of the sub-keys of one key; the walk stops as soon as it says so.
class ISubKeyOperator {
public:
    virtual ~ISubKeyOperator() = default;
    virtual bool Continue() const = 0;
    virtual void Visit(HKEY key, const std::wstring& name) = 0;
};

// Each sub-key of root\path in enumeration order, opened for reading in `view`
// (0 or KEY_WOW64_64KEY) while the operator goes on; false when the key cannot be opened or
// read, or a sub-key fails to open (the walk stops there).
bool WalkSubKeys(HKEY root, const std::wstring& path, REGSAM view, ISubKeyOperator& visitor);

// Takes the "Front End location" of the first sub-key named like "2.0" (digits, a point,
// digits) that has both "Version" and "Front End location".
class QuenlySubKeyOperator : public ISubKeyOperator {
public:
    bool Continue() const override { return m_continue; }
    void Visit(HKEY key, const std::wstring& name) override;
    const std::wstring& FoundPath() const { return m_found; }

private:
    bool m_continue = true;
    std::wstring m_found;
};

// ---- the front end --------------------------------------------------------------------------

std::wstring FrontEndPreference();
void SetFrontEndPreference(const std::wstring& path);
// The preference names an existing regular file called quenlyexec.exe (any letter case).
bool IsQuenlyFrontEndValid();
// Fills the preference from the registry when it is not valid already.
void LocateQuenlyFrontEnd();
// Starts the front end with the job file as its one argument, without waiting.
bool StartQuenlyFrontEnd(const std::wstring& jobFile);

// ---- the send -------------------------------------------------------------------------------

// The AM project exports a send writes through; tests put stand-ins in.
struct Exports {
    std::function<bool(const std::wstring& path)> platform;
    std::function<bool(CorvanCore::Part* part, const std::wstring& path)> part;
};
Exports& CurrentExports();

// Deletes each file, passing over those that cannot be deleted.
void DeleteFilesQuietly(const std::vector<std::wstring>& files);
// Writes the data files of a send, listing each before it is written; false at the first
// failure (the files listed so far stay for the caller to remove).
bool ExportJobData(DataType type, std::vector<std::wstring>& files);
// Removes what a failed send wrote and tells the user.
void ProcessError(ErrorType error, DataType type, const std::vector<std::wstring>& files,
                  const std::wstring& jobFile, const std::wstring& operation);
// The whole send of the commands "Velmora.SendPlatform" and "Velmora.SendSelectedParts".
void SendData(DataType type);

// Opens the preferences at the job tool's page; the shell fills it (none: nothing opens).
std::function<void()>& ShowFrontEndPreferences();

} // namespace JobTool
