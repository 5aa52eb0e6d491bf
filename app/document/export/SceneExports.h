#pragma once
// Exports that go through the project persistence rather than a format writer of their own:
// one mesh as project XML, an additive-manufacturing project (".HvnAMX") or AMF, and a data
// set (the scene) as AMF or an additive-manufacturing project. None shows a message; the
// callers report a false result.
#include <string>
#include <vector>

class MStlBase;
namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

// The extension of additive-manufacturing project files.
inline constexpr const wchar_t* AM_PROJECT_EXTENSION = L".HvnAMX";

// The packed project XML; without a mesh the file holds no mesh object.
bool ExportMeshAsProjectXml(const std::wstring& path, MStlBase* mesh);
// A project file whose only content is the mesh; the mesh stays the caller's.
bool ExportMeshAsAmProject(const std::wstring& path, MStlBase* mesh);
// The part's mesh under the part's name, which the mesh gives back afterwards.
bool ExportPartAsAmProject(CorvanCore::Part* part, const std::wstring& path);
// Compressed AMF of one object referring to the mesh; the mesh stays the caller's.
bool ExportMeshAsAmf(const std::wstring& path, MStlBase* mesh);
// The data set with its parts, as AMF or as a project, under the status text 34830.
bool ExportDataSetAsAmf(CorvanCore::DataSet* set, const std::wstring& path);
bool ExportDataSetAsAmProject(CorvanCore::DataSet* set, const std::wstring& path);
// The same for the application's active data set.
bool ExportSceneAsAmf(const std::wstring& path);
bool ExportSceneAsAmProject(const std::wstring& path);

// After a platform file was saved: when the active data set holds imported slice sets, the
// information 2119 that the file does not keep them.
void ShowSavedSceneNotice();
// The parts as the document's project file, with the machine of their data set.
bool WritePartsAsProjectFile(const std::vector<CorvanCore::Part*>& parts, const std::wstring& path);
bool WritePartsAsProjectFile(CorvanCore::Part* part, const std::wstring& path);
// The data set as a platform file with its meshes; the platform's history records the file
// (event 10), each of its unique parts too (event 56).
bool WritePlatformAsProjectFile(CorvanCore::DataSet* set, const std::wstring& path);
