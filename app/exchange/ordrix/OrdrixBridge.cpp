#include "exchange/ordrix/OrdrixBridge.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "document/CorvanDoc.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "platform/win/modules/Module.h"
#include "ui/machines/buildtime/BuildTimeEstimator.h"

namespace Ordrix {

namespace {

using IsCommandAvailableEntry = bool (*)(const wchar_t* command);

// The library stays loaded once found: the order system calls into it for the whole run.
HMODULE& ProxyModule()
{
    static HMODULE module = nullptr;
    return module;
}

std::optional<bool>& ProbeResult()
{
    static std::optional<bool> result;
    return result;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    return CString(a.c_str()).CompareNoCase(b.c_str()) == 0;
}

std::vector<CorvanCore::Part*> PartsOf(CorvanCore::DataSet* set)
{
    std::vector<CorvanCore::Part*> parts;
    if (set)
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
            parts.push_back(part);
    return parts;
}

CorvanCore::Database* ApplicationDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// Only the self-learning path's refusals speak; the third kind of report stays silent.
class EstimateErrors : public buildtime::BuildTimeEstimatonErrorHandlerBase {
public:
    bool Report3() override { return true; }
};

} // namespace

ProxyAccess& Proxy()
{
    // LoadLibraryW takes a bare name from the program's own folder only, never a search path.
    static ProxyAccess access{[] {
                                  ProxyModule() = LoadLibraryW(L"Ordrix_Proxy.dll");
                                  return ProxyModule() != nullptr;
                              },
                              [](const std::wstring& command) {
                                  auto entry = reinterpret_cast<IsCommandAvailableEntry>(
                                      GetProcAddress(ProxyModule(), "OrdrixIsCommandAvailable"));
                                  return entry && entry(command.c_str());
                              }};
    return access;
}

void ForgetProbe()
{
    ProbeResult().reset();
}

bool IsOrdrixCommandAvailable(const std::wstring& command)
{
    if (!ProbeResult())
        ProbeResult() = Proxy().probe && Proxy().probe();
    return *ProbeResult() && Proxy().isAvailable && Proxy().isAvailable(command);
}

// ---- the import -----------------------------------------------------------------------------

PartsLoadingListener::PartsLoadingListener(CorvanCore::DataSet* set, ImportRequest& request)
    : m_set(set), m_request(request)
{
    for (CorvanCore::Part* part : PartsOf(set))
        m_known.insert(part);
}

ImportEntry* PartsLoadingListener::Find(const std::wstring& file) const
{
    for (ImportEntry& entry : m_request.entries)
        if (EqualsNoCase(entry.path, file))
            return &entry;
    return nullptr;
}

void PartsLoadingListener::OnPartsLoaded(const std::wstring& file, bool success)
{
    ImportEntry* entry = success ? Find(file) : nullptr;
    if (!entry)
        return;
    std::vector<CorvanCore::Part*> now = PartsOf(m_set);
    std::sort(now.begin(), now.end());
    for (CorvanCore::Part* part : now)
        if (m_known.insert(part).second)
            entry->parts.push_back(part);
}

bool ImportParts(ImportRequest& request, bool intoActivePlatform)
{
    CorvanCore::Database* db = ApplicationDatabase();
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!db || !document)
        return false;
    PartsLoadingListener listener(intoActivePlatform ? db->GetActiveDataSet() : db->GetMainDataSet(), request);
    std::vector<std::wstring> files;
    for (const ImportEntry& entry : request.entries)
        files.push_back(entry.path);
    auto operation = std::make_unique<OperationImport>(*document, files);
    ParametersImport& p = operation->GetParameters();
    p.partsLoadedCallback = &listener;
    p.filesGiven = true;
    p.placementMode = 0;
    p.readerOption = request.readerOption;
    p.preferenceCopy = true;
    p.meshReaderFlag = true;
    p.intoActiveDataSet = intoActivePlatform;
    p.projectFlag = false;
    p.deselectExisting = false;
    return RunImport(std::move(operation));
}

// ---- pictures and estimates -----------------------------------------------------------------

PictureWriter& PlatformPictureWriter()
{
    static PictureWriter writer;
    return writer;
}

bool SavePlatformPicture(CorvanCore::DataSet* set, const std::wstring& path)
{
    CorvanCore::Database* db = ApplicationDatabase();
    if (!set || !db || !PlatformPictureWriter())
        return false;
    struct Restore {
        CorvanCore::Database* db;
        CorvanCore::DataSet* previous;
        ~Restore()
        {
            if (db->GetActiveDataSet() != previous)
                db->ActivateDataSet(previous);
        }
    } restore{db, db->GetActiveDataSet()};
    if (db->GetActiveDataSet() != set)
        db->ActivateDataSet(set);
    return PlatformPictureWriter()(set, path, PictureParameters());
}

double EstimateBuildTime(const CorvanCore::DataSet* set)
{
    const MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr;
    const MSAXMachine definition = machine ? machine->GetMachineDefinition() : MSAXMachine();
    buildtime::BuildTimeEstimatorCached estimator(definition, std::make_unique<EstimateErrors>());
    double seconds = 0;
    return estimator.GetTotalBuildTime(seconds, set) ? seconds : 0.0;
}

} // namespace Ordrix
