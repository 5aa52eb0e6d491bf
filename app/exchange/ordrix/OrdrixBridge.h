#pragma once
// The program's side of the order-management bridge: whether an Ordrix command is offered
// (the proxy library probed once per run, a missing one never reached), the import that
// tells for each file which parts it made, the platform picture with the active platform
// kept, and the build-time estimate the order system asks for.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document/parts/OperationImport.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace Ordrix {

// ---- the proxy ------------------------------------------------------------------------------

// How the proxy is reached: `probe` loads the library from the program's folder only and
// answers whether it is there; `isAvailable` asks it about a command.
struct ProxyAccess {
    std::function<bool()> probe;
    std::function<bool(const std::wstring& command)> isAvailable;
};
ProxyAccess& Proxy();
// The next question probes again (tests).
void ForgetProbe();

// False for every command while the library is missing; the library is probed only once.
bool IsOrdrixCommandAvailable(const std::wstring& command);

// ---- the import -----------------------------------------------------------------------------

struct ImportEntry {
    std::wstring path;
    std::vector<CorvanCore::Part*> parts; // filled by the import
};
struct ImportRequest {
    std::vector<ImportEntry> entries;
    int32_t readerOption = 1;
};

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

// The data set's picture drawn while it is the active one; the platform active before is
// active again afterwards, whatever the drawing did.
bool SavePlatformPicture(CorvanCore::DataSet* set, const std::wstring& path);

// Seconds by the machine's build-time method (its default definition when the data set has
// no machine): the three components summed, else the self-learning fit; the fit directly;
// 0 for any other method or when neither gives a time.
double EstimateBuildTime(const CorvanCore::DataSet* set);

} // namespace Ordrix
