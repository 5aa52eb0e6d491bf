#pragma once
// The program's side of the order-management bridge: whether an Ordrix command is offered
// (the proxy library probed once per run, a missing one never reached), and the services the
// order system calls through the plug-in object: the import that tells for each file which
// parts it made, pictures, exports as additive-manufacturing projects, opening files, the
// build-time estimate, undo points and the history checks of files to import.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document/parts/OperationImport.h"
#include "ordrixproxy/OrdrixPlugin.h"

namespace CorvanCore {
class DataSet;
class IDataItem;
class Part;
} // namespace CorvanCore

namespace Ordrix {

// ---- the proxy ------------------------------------------------------------------------------

// How the proxy is reached: `probe` loads the library from the program's folder only (by its
// full path, never through a search path) and answers whether it is there; `isAvailable`
// asks it about a command.
struct ProxyAccess {
    std::function<bool()> probe;
    std::function<bool(const std::wstring& command)> isAvailable;
};
ProxyAccess& Proxy();
// The next question probes again (tests).
void ForgetProbe();

// Whether the library is there; it is probed only once.
bool IsProxyInstalled();
// False for every command while the library is missing.
bool IsOrdrixCommandAvailable(const std::wstring& command);

// ---- the import -----------------------------------------------------------------------------

using ImportEntry = ORDRIX::ImportEntry;
using ImportRequest = ORDRIX::ImportRequest;

// Hands each file's notification the parts that appeared in the data set since the one
// before: every new part goes to exactly one file.
class PartsLoadingListener : public IPartsLoadedCallback {
public:
    PartsLoadingListener(CorvanCore::DataSet* set, ImportRequest& request);
    void OnPartsLoaded(const std::wstring& file, bool success) override;
    // The first entry whose path is the name, letter case aside; null when none is.
    ImportEntry* Find(const std::wstring& file) const;

private:
    CorvanCore::DataSet* m_set;
    ImportRequest& m_request;
    std::set<CorvanCore::Part*> m_known;
};

// The request's files through the program's import, into the active platform or the main
// data set; true when the import ran.
bool ImportParts(ImportRequest& request, bool intoActivePlatform);

// ---- pictures and estimates -----------------------------------------------------------------

struct PictureParameters {
    int width = 480;
    int height = 360;
    int view = 7;
    int jpegQuality = 99;
};
// Draws a data set into a picture file; filled by the picture subsystem (empty: no pictures).
using PictureWriter =
    std::function<bool(CorvanCore::DataSet* set, const std::wstring& path, const PictureParameters& parameters)>;
PictureWriter& PlatformPictureWriter();
// Draws one part of its data set into a picture file, the same way.
using PartPictureWriterSlot =
    std::function<bool(CorvanCore::Part* part, const std::wstring& path, const PictureParameters& parameters)>;
PartPictureWriterSlot& PartPictureWriter();

bool SavePartPicture(CorvanCore::Part* part, const std::wstring& path);

// The data set's picture drawn while it is the active one; the platform active before is
// active again afterwards, whatever the drawing did.
bool SavePlatformPicture(CorvanCore::DataSet* set, const std::wstring& path);

// Seconds by the machine's build-time method (its default definition when the data set has
// no machine): the three components summed, else the self-learning fit; the fit directly;
// 0 for any other method or when neither gives a time.
double EstimateBuildTime(const CorvanCore::DataSet* set);

// ---- exports and files ----------------------------------------------------------------------

// The part as an additive-manufacturing project of its own: its history records the file
// (event 56), its mesh gets a new revision, and unless `asIs` the mesh goes out under the
// part's name and in its material colour.
bool ExportPart(CorvanCore::Part* part, const std::wstring& path, bool asIs);
// The data set as an additive-manufacturing project, active or not; its history records the
// file (event 10).
bool ExportPlatform(CorvanCore::DataSet* set, const std::wstring& path);
// An additive-manufacturing project's platforms and parts into the program; false when the
// file cannot be read (nothing is added then).
bool ImportAmProjectFile(const std::wstring& path);
// A project of this program, or another product's project read as an additive-manufacturing
// project, or an additive-manufacturing project; true with the first item it added. Any
// other file: false, nothing changed.
bool LoadFile(CorvanCore::IDataItem*& item, const std::wstring& path);

// ---- the program's state --------------------------------------------------------------------

// The main window makes a new platform the active one, which is returned.
CorvanCore::DataSet* GetActivePlatform();
// An undo step for what the order system changed; the document is modified.
bool MarkModified();

// ---- the plug-in object ---------------------------------------------------------------------

// The services above as the order system calls them; one object for the program's run.
ORDRIX::IOrdrixPlugin& Plugin();
// At start-up: hands the object to the proxy when the proxy is installed; true then.
bool AttachPlugin();
// At exit: the proxy lets go of it.
void DetachPlugin();

} // namespace Ordrix
