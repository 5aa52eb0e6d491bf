#pragma once
// The proxy's meeting point with the program: the program hands it, at start-up, the object
// through which the order system imports, exports, pictures and estimates parts and
// platforms (`IOrdrixPlugin`), and asks it which of the order system's commands are offered.
// The program's types are only named here, never used: the proxy passes them through.
#include <string>
#include <vector>

#include "ordrixproxy/OrdrixProxy.h"

namespace CorvanCore {
class DataSet;
class IDataItem;
class Part;
} // namespace CorvanCore

namespace ORDRIX {

// Files the order system asks the program to import; each entry's part list is filled by
// the import with the parts that file gave.
struct ImportEntry {
    std::wstring path;
    std::vector<CorvanCore::Part*> parts;
};
struct ImportRequest {
    std::vector<ImportEntry> entries;
    // The mesh storage kind handed to the readers.
    int readerOption = 1;
};

class ORDRIX_PROXY_API IOrdrixPlugin {
public:
    virtual ~IOrdrixPlugin();
    // True when the import ran.
    virtual bool ImportParts(ImportRequest& request, bool intoActivePlatform) = 0;
    virtual bool SavePartPicture(CorvanCore::Part* part, const std::wstring& path) = 0;
    virtual bool SavePlatformPicture(CorvanCore::DataSet* set, const std::wstring& path) = 0;
    // As an additive-manufacturing project; `asIs` leaves out the preparation of the mesh.
    virtual bool ExportPart(CorvanCore::Part* part, const std::wstring& path, bool asIs) = 0;
    virtual bool ExportPlatform(CorvanCore::DataSet* set, const std::wstring& path) = 0;
    // True when the file added something; `item` is then the first item it added.
    virtual bool LoadFile(CorvanCore::IDataItem*& item, const std::wstring& path) = 0;
    virtual CorvanCore::DataSet* GetActivePlatform() = 0;
    // Seconds.
    virtual double EstimateBuildTime(CorvanCore::DataSet* set) = 0;
    virtual bool MarkModified() = 0;
    // Drops, after asking, the files that carry history the program would not bring along.
    virtual void FilterHistoryFiles(std::vector<std::wstring>& files) = 0;
    virtual bool ConfirmHistoryFile(const std::wstring& path) = 0;
};

class ORDRIX_PROXY_API COrdrixPlugin {
public:
    static COrdrixPlugin& GetInstance();

    // Whether the order system offers the command.
    bool IsCommandAvailable(const std::wstring& command) const;
    // The order system's side: the commands it offers.
    void SetAvailableCommands(std::vector<std::wstring> commands) { m_commands = std::move(commands); }

    // The program's object, kept until it is detached (null); the program keeps it alive.
    void Attach(IOrdrixPlugin* plugin) { m_plugin = plugin; }
    IOrdrixPlugin* GetPlugin() const { return m_plugin; }

private:
    COrdrixPlugin() = default;
    IOrdrixPlugin* m_plugin = nullptr;
    std::vector<std::wstring> m_commands;
};

} // namespace ORDRIX
