#pragma once
// Projects in and out of the model: the version record that decides which reader takes a
// file, the reader of older files that a later module installs, the save types and the path a save dialog's answer resolves to, and the installation of
// the document's project readers and writer behind its open and save.
#include <functional>
#include <string>
#include <vector>

#include "document/CorvanDoc.h"

class MSAXFileVersionInfo;

namespace CorvanCore {
class ISAXReadContext;
}

// Which reader takes a file of the version record.
enum class ProjectFormat { Legacy, Current, Refused };
ProjectFormat RouteProjectVersion(const MSAXFileVersionInfo& version);

// Reads only the compatibility header of the file; a file the persistence library refuses
// shows its message and answers false, its text in `failure` when given.
bool ReadProjectFileVersion(MSAXFileVersionInfo& version, const std::wstring& path,
                            CorvanCore::ISAXReadContext& context, std::wstring* failure = nullptr);

// The reader of the older project format (the legacy reader unless another is set); without
// one such files are refused with a message.
using LegacyProjectReader = std::function<bool(CCorvanDoc& document, const CString& path, int memoryState,
                                               CCorvanDoc::LoadOptions options, bool autoConfirm,
                                               bool intoMainDataSet, bool legacyFlag)>;
void SetLegacyProjectReader(LegacyProjectReader reader);

// The types a project save offers, in the save dialog's order.
struct ProjectSaveType {
    std::wstring description;
    std::wstring extension;
};
std::vector<ProjectSaveType> ProjectSaveTypes();
// The dialog's name with the default extension appended unless it ends with it (exact
// comparison), then its extension replaced by the chosen entry's.
std::wstring ResolveSavePath(const std::wstring& chosen, const std::wstring& defaultExtension,
                             const std::wstring& entryExtension);

// The application's recent lists and project path, as the document changes them; the
// shell installs them. Empty slots do nothing.
struct ProjectPathHooks {
    std::function<void(const std::wstring&)> addRecentProject;
    std::function<void(const std::wstring&)> addRecentPart;
    // The application's current project path (the host's project name sets it).
    std::function<std::wstring()> currentProjectPath;
    // The active module (4: the fixture-design module, whose saves always ask).
    std::function<int()> activeModule;
    // A product line that keeps its work in files of its own (the jewellery line's jobs):
    // the project saves write that instead; the answer is the save's.
    std::function<bool()> productLineSave;
};
ProjectPathHooks& GetProjectPathHooks();

// The document takes the project's path: the application's current project, the document's
// path and title (the file's title), the recent lists.
void NameDocumentAfterProject(CCorvanDoc& document, const std::wstring& path);

// Opens projects and part files, part containers and saves through the document's own
// project code (SetDocumentProjectFiles).
void InstallDocumentProjectFiles();
