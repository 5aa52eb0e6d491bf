#pragma once
// One running Office application (Word or Excel, started by programmatic id as an automation
// server) and one open document or workbook, driven late-bound by dispatch identifier. The
// models share the process's OLE initialisation: the first one alive initialises it and the
// last one to go ends it. An automation failure is recorded (code, source, description) and
// the operation answers false; a Word model then refuses all further work, an Excel model
// until a create, open or save succeeds again.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/mfc/AfxOle.h"

namespace reports {

class CMSOfficeDocModel {
public:
    // Raised inside a start when the programmatic id is not registered.
    class ExceptionNotInstalled : public COleException {
    public:
        ExceptionNotInstalled() : COleException(-1) {}
        BOOL GetErrorMessage(LPWSTR buffer, UINT size, UINT* helpContext = nullptr) const override;
    };

    CMSOfficeDocModel();
    CMSOfficeDocModel(const CMSOfficeDocModel&) = delete;
    CMSOfficeDocModel& operator=(const CMSOfficeDocModel&) = delete;
    virtual ~CMSOfficeDocModel();

    virtual bool StartApplication() = 0;
    virtual void ReleaseApplication() = 0;
    virtual bool IsApplicationStarted() const = 0;
    // An empty path makes a blank document or workbook.
    virtual bool CreateFromTemplate(const std::wstring& templatePath) = 0;
    virtual bool OpenDocument(const std::wstring& path, bool readOnly, bool addToRecentFiles) = 0;
    virtual bool SaveAsFormat(const std::wstring& path, int32_t fileFormat) = 0;
    virtual bool SaveAs(const std::wstring& path) = 0;
    virtual void CloseDocument(bool saveChanges) = 0;
    virtual bool IsDocumentOpen() const = 0;

    void SetError(const COleException& error);
    void SetError(const COleDispatchException& error);
    void SetError(const _com_error& error);
    // "source. description", or whichever of the two is there.
    std::wstring GetErrorText() const;
    int32_t GetErrorCode() const { return m_errorCode; }
    const std::wstring& GetErrorSource() const { return m_errorSource; }
    const std::wstring& GetErrorDescription() const { return m_errorDescription; }
    void ClearError();
    // Whether this model holds a share of the process's OLE initialisation; without it no
    // Office application can be reached.
    bool HasOleShare() const { return m_oleShare != 0; }
    static int32_t GetOleShareCount();

    // The process-wide argument values: missing (VT_ERROR DISP_E_PARAMNOTFOUND), false, true.
    // They are handed out by reference to servers, which must not change them.
    static VARIANT* Missing();
    static VARIANT* False();
    static VARIANT* True();

protected:
    // Runs an automation step; an exception of the automation layer is recorded and gives
    // false.
    bool Guarded(const std::function<void()>& step);
    // Attaches the application of the programmatic id and hides it.
    void StartServer(COleDispatchDriver& application, const wchar_t* progId, DISPID visibleId);

    int32_t m_errorCode = 0;
    std::wstring m_errorSource;
    std::wstring m_errorDescription;
    int32_t m_oleShare = 0;
};

class CMSWordDocModel : public CMSOfficeDocModel {
public:
    CMSWordDocModel() = default;
    ~CMSWordDocModel() override;

    bool StartApplication() override;
    void ReleaseApplication() override;
    bool IsApplicationStarted() const override { return m_application.m_lpDispatch != nullptr; }
    bool CreateFromTemplate(const std::wstring& templatePath) override;
    bool OpenDocument(const std::wstring& path, bool readOnly, bool addToRecentFiles) override;
    bool SaveAsFormat(const std::wstring& path, int32_t fileFormat) override;
    bool SaveAs(const std::wstring& path) override;
    void CloseDocument(bool saveChanges) override;
    bool IsDocumentOpen() const override { return m_document.m_lpDispatch != nullptr; }
    // Empties the buffer the reports' copy and paste steps go through. That buffer is the
    // Word application's own, never the desktop clipboard, so a report run does not wipe
    // what the user copied.
    virtual void ClearClipboard();

    COleDispatchDriver& Application() { return m_application; }
    COleDispatchDriver& Document() { return m_document; }

protected:
    bool SaveAsWith(VARIANT* fileName, VARIANT* fileFormat);

    COleDispatchDriver m_application;
    COleDispatchDriver m_document;
};

class CExcelDocModel : public CMSOfficeDocModel {
public:
    CExcelDocModel() = default;
    ~CExcelDocModel() override;

    bool StartApplication() override;
    void ReleaseApplication() override;
    bool IsApplicationStarted() const override { return m_application.m_lpDispatch != nullptr; }
    bool CreateFromTemplate(const std::wstring& templatePath) override;
    bool OpenDocument(const std::wstring& path, bool readOnly, bool addToRecentFiles) override;
    bool SaveAsFormat(const std::wstring& path, int32_t fileFormat) override;
    bool SaveAs(const std::wstring& path) override;
    void CloseDocument(bool saveChanges) override;
    bool IsDocumentOpen() const override { return m_workbook.m_lpDispatch != nullptr; }
    // Tab-separated text, read-only, as a workbook of one sheet.
    bool OpenTabText(const std::wstring& path);
    // An integer property of the application; false, with the failure recorded, when it
    // cannot be reached.
    bool GetApplicationLong(DISPID id, int32_t& value);
    bool SetApplicationLong(DISPID id, int32_t value);

    COleDispatchDriver& Application() { return m_application; }
    COleDispatchDriver& Workbook() { return m_workbook; }

protected:
    bool SaveAsWith(const VARIANT* fileName, const VARIANT* fileFormat);

    COleDispatchDriver m_application;
    COleDispatchDriver m_workbook;
};

// The private copy buffer of the Word stand-in: it installs how to empty it; without one,
// ClearClipboard has nothing to empty.
void SetWordCopyBufferClearer(std::function<void()> clearer);

} // namespace reports
