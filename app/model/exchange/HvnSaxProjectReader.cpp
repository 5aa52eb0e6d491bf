#include "model/exchange/HvnSaxProjectReader.h"

#include "model/exchange/IHvnSaxProjectReporting.h"
#include "kernel/mesh/core/MStlBase.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXError.h"

void FillExchangeCompatibilityInfo(MSAXCompatibilityInfo& info)
{
    const std::wstring product = L"HvnStl";
    info.SetCurrentProduct(MSAXProductInfo(product, 1, 0, 0, 0));
    MSAXApplicationInfo application;
    application.m_product = product;
    application.m_externalMajor = 1;
    application.m_externalMinor = 0;
    application.m_externalFixed = 0;
    application.m_internalMajor = 1;
    application.m_internalMinor = 0;
    application.m_internalFixed = 0;
    application.m_internalBuild = 0;
    info.SetCurrentApplication(application);
    info.SetFileVersionInfo(MSAXFileVersionInfo(product, 1, 0));

    info.AddForwardCompatibleApplication(L"HvnVoxtaneKernel", 1, 0);
    info.AddForwardCompatibleApplication(L"HvnStl", 1, 0);
    info.AddForwardCompatibleApplication(L"QVKN", 1, 0);
    info.AddForwardCompatibleApplication(L"Corvan", 10, 0);
    info.AddForwardCompatibleApplication(L"Trivex", 4, 0);

    info.AddBackwardCompatibleApplication(L"HvnVoxtaneKernel", 1);
    info.AddBackwardCompatibleApplication(L"HvnStl", 1);
    info.AddBackwardCompatibleApplication(L"QVKN", 1);
    info.AddBackwardCompatibleApplication(L"Corvan", 10);
    info.AddBackwardCompatibleApplication(L"Trivex", 1);
}

HvnSaxProjectReader::HvnSaxProjectReader()
{
    m_builtInHandlers.push_back(std::make_unique<MSaxProjectObjectHandlerStl>());
    m_builtInHandlers.push_back(std::make_unique<MSaxProjectObjectHandlerPoint>());
    m_builtInHandlers.push_back(std::make_unique<MSaxProjectObjectHandlerLine>());
    m_builtInHandlers.push_back(std::make_unique<MSaxProjectObjectHandlerPlane>());
    for (auto& handler : m_builtInHandlers)
        AppendHandler(handler.get());
}

HvnSaxProjectReader::~HvnSaxProjectReader()
{
    // Objects may refer to the coordinate systems: let go of them first.
    m_objects.clear();
}

void HvnSaxProjectReader::AppendHandler(ISaxProjectObjectHandler* handler)
{
    if (!handler)
        return;
    handler->Reader = this;
    m_handlers.push_back(handler);
}

bool HvnSaxProjectReader::Read(const wchar_t* path)
{
    m_ownInfo = MSAXCompatibilityInfo();
    FillExchangeCompatibilityInfo(m_ownInfo);
    ErrorCode = ErrorNone;
    LibraryErrorCode = 0;
    LibraryErrorText.clear();
    if (m_readDone)
        return false;
    m_readDone = true;

    const IHvnSaxProjectReporting& reports = GetHvnSaxProjectReporting();
    const std::wstring file = path ? path : L"";
    try {
        MSAXReader reader;
        if (LogEnabled)
            reports.ReportIssue((L"HvnSaxProjectReader::Read - parsing " + file).c_str());
        reader.Parse(file.c_str(), this);
        reader.InitHelpersAfterLoading();
        m_fileInfo.IsFileCompatibilityWithApplication(m_ownInfo);
        if (LogEnabled)
            reports.ReportIssue(L"HvnSaxProjectReader::Read - parse successful");
        return true;
    } catch (const MSAXError::MSAXIncompatibleVersion& e) {
        ErrorCode = ErrorIncompatibleVersion;
        LibraryErrorCode = e.code;
        LibraryErrorText = e.message;
        if (LogEnabled)
            reports.ReportProblem(L"Incompatible version of the project file");
    } catch (const MSAXError::MGenericRead& e) {
        ErrorCode = ErrorRead;
        LibraryErrorCode = e.code;
        LibraryErrorText = e.message;
        if (LogEnabled)
            reports.ReportProblem(L"The error has occured during project file reading");
    } catch (...) {
        ErrorCode = ErrorRead;
        if (LogEnabled)
            reports.ReportProblem(L"Unknown exception is thrown");
    }
    return false;
}

bool HvnSaxProjectReader::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"CompatibilityInfo") {
        m_fileInfo = MSAXCompatibilityInfo();
        reader.PushTagHandler(&m_fileInfo);
        return true;
    }
    if (tag == L"Database" || tag == L"Transforms" || tag == L"Objects" || tag == L"Object")
        return true;
    if (tag == L"World") {
        m_worldMode = true;
        return true;
    }
    if (tag == L"CoordinateSystems") {
        m_worldMode = false;
        return true;
    }
    if (tag == L"CoordinateSystem") {
        if (m_worldMode) {
            reader.PushTagHandler(&m_world);
        } else {
            m_coordinateSystems.push_back(std::make_unique<HvnSaxCoordinateSystem>());
            reader.PushTagHandler(m_coordinateSystems.back().get());
        }
        return true;
    }
    const std::wstring parent = reader.GetParentTag(1);
    if (parent != L"Object" && parent != L"Objects")
        return false;
    for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it)
        if (*it && (*it)->GetTypeName() == tag)
            return (*it)->HandleTag(tag, reader);
    return false;
}

void HvnSaxProjectReader::AddObject(std::shared_ptr<ISaxProjectObject> object)
{
    if (object)
        m_objects.push_back(std::move(object));
}

const std::vector<MRegisteredID<MStlBase>>& HvnSaxProjectReader::GetMeshes()
{
    if (!m_meshes) {
        m_meshes = std::make_unique<std::vector<MRegisteredID<MStlBase>>>();
        for (const auto& object : m_objects)
            if (auto* stl = dynamic_cast<MSaxProjectObjectStl*>(object.get())) {
                stl->SetOwnsMesh(false);
                m_meshes->push_back(MRegisteredID<MStlBase>(stl->GetMeshID()));
            }
    }
    return *m_meshes;
}

const std::vector<StandAlonePoint>& HvnSaxProjectReader::GetPoints()
{
    if (!m_points) {
        m_points = std::make_unique<std::vector<StandAlonePoint>>();
        for (const auto& object : m_objects)
            if (auto* point = dynamic_cast<MSaxProjectObjectPoint*>(object.get()))
                m_points->push_back(point->Data);
    }
    return *m_points;
}

const std::vector<StandAlonePlane>& HvnSaxProjectReader::GetPlanes()
{
    if (!m_planes) {
        m_planes = std::make_unique<std::vector<StandAlonePlane>>();
        for (const auto& object : m_objects)
            if (auto* plane = dynamic_cast<MSaxProjectObjectPlane*>(object.get()))
                m_planes->push_back(plane->Data);
    }
    return *m_planes;
}

const MMTransformMatrix& HvnSaxProjectReader::GetMeshTransform(const MRegisteredID<MStlBase>& mesh) const
{
    for (const auto& object : m_objects) {
        auto* stl = dynamic_cast<MSaxProjectObjectStl*>(object.get());
        if (!stl || stl->GetMeshID() != mesh.value)
            continue;
        if (HvnSaxCoordinateSystem* system = stl->GetCoordinateSystem())
            return system->Transform;
        break;
    }
    return m_world.Transform;
}
