#include "reports/engine/model/OfficeDocModel.h"

#include <mutex>
#include <new>

#include "platform/com/ComServer.h"
#include "reports/engine/model/OfficeDispatchIds.h"

namespace reports {

namespace {

int32_t g_officeOleShares = 0;

std::function<void()>& OfficeCopyBufferClearer()
{
    static std::function<void()> clearer;
    return clearer;
}

// A variant argument owned for the length of one call.
struct OfficeArgument {
    VARIANT v;
    OfficeArgument() { VariantInit(&v); }
    explicit OfficeArgument(const std::wstring& text)
    {
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = hvn::com::AllocBstr(text);
        if (!v.bstrVal)
            AfxThrowOleException(E_OUTOFMEMORY);
    }
    explicit OfficeArgument(LONG value)
    {
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = value;
    }
    OfficeArgument(const OfficeArgument&) = delete;
    OfficeArgument& operator=(const OfficeArgument&) = delete;
    ~OfficeArgument() { VariantClear(&v); }
    VARIANT* ptr() { return &v; }
};

VARIANT* OfficeBool(bool value)
{
    return value ? CMSOfficeDocModel::True() : CMSOfficeDocModel::False();
}

// The collection member of an application (Documents, Workbooks) as a driver of its own.
void OfficeGetObject(COleDispatchDriver& from, DISPID id, COleDispatchDriver& into)
{
    IDispatch* dispatch = nullptr;
    from.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &dispatch, nullptr);
    if (!dispatch)
        AfxThrowOleException(E_POINTER);
    into.AttachDispatch(dispatch, TRUE);
}

// Workbooks.Open with the read-only, format and add-to-recent-files arguments; the others unset.
IDispatch* OfficeOpenWorkbook(COleDispatchDriver& application, const std::wstring& path, VARIANT* readOnly,
                              VARIANT* format, VARIANT* addToRecentFiles)
{
    COleDispatchDriver workbooks;
    OfficeGetObject(application, excelid::kAppWorkbooks, workbooks);
    OfficeArgument file(path);
    VARIANT* m = CMSOfficeDocModel::Missing();
    IDispatch* workbook = nullptr;
    workbooks.InvokeHelper(excelid::kWorkbooksOpen, DISPATCH_METHOD, VT_DISPATCH, &workbook,
                           reinterpret_cast<const BYTE*>(VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                             VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                                 VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT),
                           file.ptr(), m, readOnly, format, m, m, m, m, m, m, m, m, addToRecentFiles);
    return workbook;
}

} // namespace

// ---- shared part ---------------------------------------------------------------------------

BOOL CMSOfficeDocModel::ExceptionNotInstalled::GetErrorMessage(LPWSTR buffer, UINT size, UINT*) const
{
    if (buffer && size)
        buffer[0] = 0;
    return FALSE;
}

CMSOfficeDocModel::CMSOfficeDocModel()
{
    m_oleShare = 1;
    if (g_officeOleShares == 0)
        m_oleShare = AfxOleInit() ? 1 : 0;
    if (m_oleShare)
        ++g_officeOleShares;
}

CMSOfficeDocModel::~CMSOfficeDocModel()
{
    if (!m_oleShare)
        return;
    m_oleShare = 0;
    if (g_officeOleShares-- == 1)
        AfxOleTerm(FALSE);
}

int32_t CMSOfficeDocModel::GetOleShareCount()
{
    return g_officeOleShares;
}

VARIANT* CMSOfficeDocModel::Missing()
{
    static VARIANT missing = [] {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_ERROR;
        v.scode = DISP_E_PARAMNOTFOUND;
        return v;
    }();
    return &missing;
}

VARIANT* CMSOfficeDocModel::False()
{
    static VARIANT value = [] {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BOOL;
        v.boolVal = VARIANT_FALSE;
        return v;
    }();
    return &value;
}

VARIANT* CMSOfficeDocModel::True()
{
    static VARIANT value = [] {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BOOL;
        v.boolVal = VARIANT_TRUE;
        return v;
    }();
    return &value;
}

void CMSOfficeDocModel::SetError(const COleException& error)
{
    m_errorCode = error.m_sc;
    wchar_t buffer[256] = {};
    m_errorSource = error.GetErrorMessage(buffer, 256) ? std::wstring(buffer) : std::wstring();
    m_errorDescription.clear();
}

void CMSOfficeDocModel::SetError(const COleDispatchException& error)
{
    m_errorCode = error.m_scError;
    m_errorSource = error.m_strSource.str();
    m_errorDescription = error.m_strDescription.str();
}

void CMSOfficeDocModel::SetError(const _com_error& error)
{
    m_errorCode = error.Error();
    m_errorSource = error.ErrorMessage();
    m_errorDescription = error.Description();
}

std::wstring CMSOfficeDocModel::GetErrorText() const
{
    if (!m_errorSource.empty() && !m_errorDescription.empty())
        return m_errorSource + L". " + m_errorDescription;
    if (!m_errorSource.empty())
        return m_errorSource;
    return m_errorDescription;
}

void CMSOfficeDocModel::ClearError()
{
    m_errorCode = 0;
    m_errorSource.clear();
    m_errorDescription.clear();
}

bool CMSOfficeDocModel::Guarded(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const ExceptionNotInstalled& e) {
        SetError(e);
    } catch (const COleDispatchException& e) {
        SetError(e);
    } catch (const COleException& e) {
        SetError(e);
    } catch (const _com_error& e) {
        SetError(e);
    } catch (const std::bad_alloc&) {
        SetError(COleException(E_OUTOFMEMORY));
    }
    return false;
}

void CMSOfficeDocModel::StartServer(COleDispatchDriver& application, const wchar_t* progId, DISPID visibleId)
{
    COleException error;
    if (!application.CreateDispatch(progId, &error)) {
        if (error.m_sc == CO_E_CLASSSTRING)
            throw ExceptionNotInstalled();
        throw error;
    }
    application.SetProperty(visibleId, VT_BOOL, FALSE);
    ClearError();
}

void SetWordCopyBufferClearer(std::function<void()> clearer)
{
    OfficeCopyBufferClearer() = std::move(clearer);
}

// ---- Word ----------------------------------------------------------------------------------

CMSWordDocModel::~CMSWordDocModel()
{
    if (IsDocumentOpen())
        CloseDocument(false);
    if (IsApplicationStarted())
        ReleaseApplication();
}

bool CMSWordDocModel::StartApplication()
{
    if (m_errorCode < 0)
        return false;
    if (IsApplicationStarted())
        return true;
    Guarded([&] { StartServer(m_application, L"Word.Application", wordid::kAppVisible); });
    return m_errorCode >= 0 && IsApplicationStarted();
}

void CMSWordDocModel::ReleaseApplication()
{
    try {
        m_application.ReleaseDispatch();
    } catch (...) {
    }
}

bool CMSWordDocModel::CreateFromTemplate(const std::wstring& templatePath)
{
    if (m_errorCode < 0)
        return false;
    Guarded([&] {
        COleDispatchDriver documents;
        OfficeGetObject(m_application, wordid::kAppDocuments, documents);
        IDispatch* document = nullptr;
        if (templatePath.empty()) {
            documents.InvokeHelper(wordid::kDocumentsAdd, DISPATCH_METHOD, VT_DISPATCH, &document,
                                   reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT), Missing(), Missing());
        } else {
            OfficeArgument path(templatePath);
            documents.InvokeHelper(wordid::kDocumentsAdd, DISPATCH_METHOD, VT_DISPATCH, &document,
                                   reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT), path.ptr(), False());
        }
        m_document.AttachDispatch(document, TRUE);
    });
    return m_errorCode >= 0;
}

bool CMSWordDocModel::OpenDocument(const std::wstring& path, bool readOnly, bool addToRecentFiles)
{
    if (m_errorCode < 0)
        return false;
    return Guarded([&] {
        COleDispatchDriver documents;
        OfficeGetObject(m_application, wordid::kAppDocuments, documents);
        OfficeArgument file(path);
        VARIANT* m = Missing();
        IDispatch* document = nullptr;
        documents.InvokeHelper(wordid::kDocumentsOpen, DISPATCH_METHOD, VT_DISPATCH, &document,
                               reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT
                                                                 VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT
                                                                     VTS_PVARIANT VTS_PVARIANT),
                               file.ptr(), False(), OfficeBool(readOnly), OfficeBool(addToRecentFiles), m, m, m, m, m, m);
        m_document.AttachDispatch(document, TRUE);
    });
}

bool CMSWordDocModel::SaveAsWith(VARIANT* fileName, VARIANT* fileFormat)
{
    if (m_errorCode < 0 || !IsDocumentOpen())
        return false;
    return Guarded([&] {
        VARIANT* m = Missing();
        m_document.InvokeHelper(wordid::kDocSaveAs, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT
                                                                  VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT
                                                                      VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT),
                                fileName, fileFormat, m, m, m, m, m, m, m, m, m);
    });
}

bool CMSWordDocModel::SaveAsFormat(const std::wstring& path, int32_t fileFormat)
{
    OfficeArgument format(static_cast<LONG>(fileFormat));
    if (path.empty())
        return SaveAsWith(Missing(), format.ptr());
    OfficeArgument name(path);
    return SaveAsWith(name.ptr(), format.ptr());
}

bool CMSWordDocModel::SaveAs(const std::wstring& path)
{
    OfficeArgument name(path);
    return SaveAsWith(name.ptr(), Missing());
}

void CMSWordDocModel::CloseDocument(bool saveChanges)
{
    try {
        if (IsDocumentOpen())
            m_document.InvokeHelper(wordid::kDocClose, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                    reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT),
                                    OfficeBool(saveChanges), Missing(), Missing());
    } catch (...) {
    }
    m_document.ReleaseDispatch();
}

void CMSWordDocModel::ClearClipboard()
{
    if (const std::function<void()>& clearer = OfficeCopyBufferClearer())
        clearer();
}

// ---- Excel ---------------------------------------------------------------------------------

CExcelDocModel::~CExcelDocModel()
{
    if (IsDocumentOpen())
        CloseDocument(false);
    if (IsApplicationStarted())
        ReleaseApplication();
}

bool CExcelDocModel::StartApplication()
{
    if (m_errorCode < 0)
        return false;
    if (IsApplicationStarted())
        return true;
    Guarded([&] { StartServer(m_application, L"Excel.Application", excelid::kAppVisible); });
    return m_errorCode == 0;
}

void CExcelDocModel::ReleaseApplication()
{
    try {
        m_application.ReleaseDispatch();
    } catch (...) {
    }
}

bool CExcelDocModel::CreateFromTemplate(const std::wstring& templatePath)
{
    Guarded([&] {
        COleDispatchDriver workbooks;
        OfficeGetObject(m_application, excelid::kAppWorkbooks, workbooks);
        IDispatch* workbook = nullptr;
        if (templatePath.empty()) {
            workbooks.InvokeHelper(excelid::kWorkbooksAdd, DISPATCH_METHOD, VT_DISPATCH, &workbook,
                                   reinterpret_cast<const BYTE*>(VTS_VARIANT), Missing());
        } else {
            OfficeArgument path(templatePath);
            workbooks.InvokeHelper(excelid::kWorkbooksAdd, DISPATCH_METHOD, VT_DISPATCH, &workbook,
                                   reinterpret_cast<const BYTE*>(VTS_VARIANT), path.ptr());
        }
        m_workbook.AttachDispatch(workbook, TRUE);
        ClearError();
    });
    return m_errorCode == 0;
}

bool CExcelDocModel::OpenDocument(const std::wstring& path, bool readOnly, bool addToRecentFiles)
{
    if (!IsApplicationStarted() || m_errorCode < 0)
        return false;
    return Guarded([&] {
        m_workbook.AttachDispatch(OfficeOpenWorkbook(m_application, path, OfficeBool(readOnly), Missing(),
                                                     OfficeBool(addToRecentFiles)),
                                  TRUE);
        ClearError();
    });
}

bool CExcelDocModel::OpenTabText(const std::wstring& path)
{
    if (!IsApplicationStarted() || m_errorCode < 0)
        return false;
    return Guarded([&] {
        OfficeArgument tabs(static_cast<LONG>(1));
        m_workbook.AttachDispatch(OfficeOpenWorkbook(m_application, path, True(), tabs.ptr(), Missing()), TRUE);
        ClearError();
    });
}

bool CExcelDocModel::GetApplicationLong(DISPID id, int32_t& value)
{
    if (!IsApplicationStarted())
        return false;
    return Guarded([&] {
        LONG read = 0;
        m_application.GetProperty(id, VT_I4, &read);
        value = read;
    });
}

bool CExcelDocModel::SetApplicationLong(DISPID id, int32_t value)
{
    if (!IsApplicationStarted())
        return false;
    return Guarded([&] { m_application.SetProperty(id, VT_I4, static_cast<LONG>(value)); });
}

bool CExcelDocModel::SaveAsWith(const VARIANT* fileName, const VARIANT* fileFormat)
{
    if (m_errorCode < 0 || !IsDocumentOpen())
        return false;
    return Guarded([&] {
        const VARIANT* m = Missing();
        m_workbook.InvokeHelper(excelid::kWorkbookSaveAs, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                reinterpret_cast<const BYTE*>(VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                                  VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                                      VTS_VARIANT VTS_VARIANT VTS_VARIANT),
                                fileName, fileFormat, m, m, m, m, m, m, m, m, m);
        ClearError();
    });
}

bool CExcelDocModel::SaveAsFormat(const std::wstring& path, int32_t fileFormat)
{
    OfficeArgument format(static_cast<LONG>(fileFormat));
    if (path.empty())
        return SaveAsWith(Missing(), format.ptr());
    OfficeArgument name(path);
    return SaveAsWith(name.ptr(), format.ptr());
}

bool CExcelDocModel::SaveAs(const std::wstring& path)
{
    OfficeArgument name(path);
    return SaveAsWith(name.ptr(), Missing());
}

void CExcelDocModel::CloseDocument(bool saveChanges)
{
    if (!IsDocumentOpen())
        return;
    try {
        m_workbook.InvokeHelper(excelid::kWorkbookClose, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                reinterpret_cast<const BYTE*>(VTS_VARIANT VTS_VARIANT VTS_VARIANT),
                                OfficeBool(saveChanges), Missing(), Missing());
    } catch (...) {
    }
    m_workbook.ReleaseDispatch();
}

} // namespace reports
