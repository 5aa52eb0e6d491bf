#pragma once
// Part containers (".cvx", ".ndo"): a four-byte signature, optionally enciphered with a
// password, optionally compressed, around a tagged stream of visual objects whose meshes
// become parts. Reading unpacks into a private temporary file and imports from there.
#include <cstdint>
#include <string>
#include <vector>

#include "common/files/MFileName.h"
#include "platform/mfc/CString.h"

class CCorvanDoc;
class MFile;
namespace CorvanCore {
class Database;
class Part;
} // namespace CorvanCore

// Message numbers of the container reader.
enum PartContainerMessage : unsigned {
    kContainerWriteError = 1411,
    kContainerNotAContainer = 34969,
    kContainerWrongPassword = 34970,
    kContainerCannotOpen = 34971,
};

// Opens a part container and adds its meshes as parts. `database` null: the document's.
// A non-empty password is used unchanged; ".ndo" files use the built-in password
// setting; else the password dialog asks (not with `noDialogs` or `unattended`). A file
// that gave parts goes into the recent files unless the load was unattended. `declined`,
// when given, tells that the person turned the load down (no mesh chosen, or Cancel on the
// save question): nothing was loaded, and nothing failed either.
bool LoadPartContainer(CorvanCore::Database* database, CString password, CCorvanDoc* document, MFileName file,
                       int storageKind, bool noDialogs, bool intoActiveDataSet, bool unattended, bool recordUndo,
                       bool* declined = nullptr);

// Turns the object stream that starts at the stream's position into parts. `sourceName`,
// the container's file name with extension, goes into each new part's history; `made`, when
// given, the number of parts made (none when the person chose none); `declined` as above.
bool ImportCvxObjects(MFile& stream, CorvanCore::Database* database, CCorvanDoc* document, int storageKind,
                      bool noDialogs, bool intoActiveDataSet, bool unattended, bool recordUndo,
                      const std::wstring& sourceName = std::wstring(), int* made = nullptr,
                      bool* declined = nullptr);

// The built-in password of ".ndo" containers, a setting (six decimal digits): the value set
// here, else the preference "Import"/"ndo_password". It only reads, is never logged and
// never writes a container.
void SetNdoContainerPassword(const CString& password);
CString GetNdoContainerPassword();

// The password as the cipher takes it: 8-bit characters of the system code page.
std::string ContainerPasswordBytes(const CString& password);

// The password question of enciphered containers (OK and text, else cancelled); the
// default asks through the password dialog.
struct ContainerPasswordPrompt {
    bool ok = false;
    CString password;
};
using ContainerPasswordAsker = ContainerPasswordPrompt (*)(const std::wstring& fileName);
void SetContainerPasswordAsker(ContainerPasswordAsker asker);

// Chooses among several meshes of a container: one flag per mesh, all false when the
// person cancelled; none installed: all. With single selection one mesh at most is taken.
struct CvxMeshOffer {
    std::wstring name;
    int32_t triangles = -1; // -1 when the file does not say
};
using CvxMeshChooser = std::vector<bool> (*)(const std::vector<CvxMeshOffer>& meshes, bool singleSelection);
void SetCvxMeshChooser(CvxMeshChooser chooser);

// Document routines that load part files.
// Opens any supported file chosen by the user (project-like, STL, ".cvx", imports).
bool OpenDocumentFile(CCorvanDoc& document, const std::wstring& path, int storageKind);
// Adds the parts of an STL or ".cvx" file to the current scene (recent part files).
bool LoadPartFileIntoScene(CCorvanDoc& document, const std::wstring& path);
// Whether OpenDocumentFile opens a file of this extension (with its dot, any case): projects,
// part files, STL, compressed meshes and part containers.
bool OpensAsDocumentFile(const std::wstring& extension);
// The file types of File.Project.Load: the language library's entries ("description|
// patterns") of projects, then of the other files the open dialog names, each kept only when
// it is well formed and OpenDocumentFile opens every one of its patterns; joined by "|" and
// ended by "||".
std::wstring ProjectLoadFilter();
// The first three bytes of a four-byte colour (memory order) scaled by the factor,
// truncated and kept within a byte; the fourth kept.
uint32_t ScaleColourBytes(uint32_t colour, float factor);
// 64-bit size of a file, 0 when it cannot be opened.
int64_t PartFileSize(const std::wstring& path);
