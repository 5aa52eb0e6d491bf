#include "document/import/ConverterHolder.h"

#include <log4cxx/level.h>

#include <algorithm>
#include <chrono>

#include "exchange/converter/InstalledConverters.h"
#include "model/operations/undo/LogUtilities.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace ImportExport {

void Callback::Finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_changed.notify_all();
}

void Callback::ConversionSucceeded(const std::wstring& outputPath)
{
    resultPath = outputPath;
    resultCode = MHvnConvertInterface3::eSuccess;
    Finish();
}

void Callback::ConversionFailed(MHvnConvertInterface3::EResultCode code)
{
    resultCode = code;
    Finish();
}

void Callback::LogMessageInfo(const std::wstring& text) { messages.emplace_back(text, log4cxx::Level::INFO_INT); }
void Callback::LogMessageWarning(const std::wstring& text) { messages.emplace_back(text, log4cxx::Level::WARN_INT); }
void Callback::LogMessageError(const std::wstring& text) { messages.emplace_back(text, log4cxx::Level::ERROR_INT); }
void Callback::ParameterValue(const std::wstring& text) { parameterValues += text + L"\n"; }
void Callback::ParseReport(const std::wstring& text) { parseReport = text; }
void Callback::TriangulationReport(const std::wstring& text) { triangulationReport = text; }

void Callback::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    resultPath.clear();
    resultCode = MHvnConvertInterface3::eCommunicationFailure;
    parameterValues.clear();
    parseReport.clear();
    triangulationReport.clear();
    messages.clear();
    m_done = false;
}

bool Callback::IsDone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
}

bool Callback::WaitDone(unsigned ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_done; });
}

void Callback::ReplayMessages() const
{
    for (const auto& [text, level] : messages)
        CorvanCore::LogUtilities::LogMultilineMessage(text, level);
}

} // namespace ImportExport

namespace {

ConverterHolder*& Current()
{
    static ConverterHolder* holder = nullptr;
    return holder;
}

std::wstring ResourceText(unsigned id)
{
    CString text;
    text.LoadString(id);
    return static_cast<LPCWSTR>(text);
}

constexpr unsigned kNoConverter = 41447;
constexpr unsigned kFilesWord = 41382;

} // namespace

ConverterHolder::ConverterHolder(const std::wstring& executablePath)
{
    if (!executablePath.empty())
        m_client = std::make_unique<MHvnConvertInterface3>(executablePath);
    Current() = this;
}

ConverterHolder::~ConverterHolder()
{
    // The client closes the converter's copies before the holder is gone.
    m_client.reset();
    if (Current() == this)
        Current() = nullptr;
}

ConverterHolder* ConverterHolder::Get() { return Current(); }

namespace {
std::unique_ptr<ConverterHolder>& StartedHolder()
{
    static std::unique_ptr<ConverterHolder> holder;
    return holder;
}
} // namespace

void ConverterHolder::Start()
{
    const std::vector<MInstalledConverter> installed =
        ListInstalledVersions(MCADImportFunctions::GetInstalledConverters());
    const MInstalledConverter* chosen = ChooseInstalledConverter(installed, std::wstring());
    StartedHolder() = std::make_unique<ConverterHolder>(chosen ? chosen->executablePath : std::wstring());
}

void ConverterHolder::Stop() { StartedHolder().reset(); }

MHvnConvertInterface3* ConverterHolder::GetConverter()
{
    return m_client && m_client->HasConverter() ? m_client.get() : nullptr;
}

std::wstring ConverterHolder::Version()
{
    if (!m_versionAsked && GetConverter()) {
        MHvnConvertInterface3::EResultCode result = MHvnConvertInterface3::eSuccess;
        m_version = m_client->GetVersion(&result);
        // A busy converter is asked again next time.
        m_versionAsked = result != MHvnConvertInterface3::eBusy;
        if (result != MHvnConvertInterface3::eSuccess)
            m_version.clear();
    }
    return m_version;
}

std::wstring ConverterHolder::FilterEntries(const std::wstring& filter)
{
    MHvnConvertInterface3* client = GetConverter();
    if (!client)
        return std::wstring();
    MHvnConvertInterface3::EResultCode result = MHvnConvertInterface3::eSuccess;
    const std::vector<MHvnConvertInterface3::MFormatInfo> formats = client->GetImportedFormats(&result);
    if (result != MHvnConvertInterface3::eSuccess)
        return std::wstring();
    std::wstring words = ResourceText(kFilesWord);
    if (words.empty())
        words = L"files";
    std::wstring entries;
    std::wstring known = filter;
    for (const MHvnConvertInterface3::MFormatInfo& format : formats) {
        std::wstring patterns;
        for (const std::wstring& pattern : format.filters) {
            // A pattern of the filter's own syntax would break its fields.
            if (pattern.empty() || pattern.find(L'|') != std::wstring::npos || known.find(pattern) != std::wstring::npos)
                continue;
            patterns += (patterns.empty() ? L"" : L";") + pattern;
            known += L";" + pattern;
        }
        if (!patterns.empty())
            entries += format.title + L" " + words + L" (" + patterns + L")|" + patterns + L"|";
    }
    return entries;
}

void ConverterHolder::WarnNoConverter(const std::wstring& path)
{
    std::wstring text = ResourceText(kNoConverter);
    if (text.empty())
        text = L"No CAD converter is installed.";
    AfxMessageBox((text + L"\n\n" + path).c_str(), MB_OK | MB_ICONWARNING);
}

int ConverterHolder::RunConversion(const std::wstring& inputPath)
{
    MHvnConvertInterface3* client = GetConverter();
    if (!client) {
        WarnNoConverter(inputPath);
        return MHvnConvertInterface3::eNoConverter;
    }
    m_callback.Reset();
    client->StartConversion(inputPath, m_callback);
    // The user cannot start a second import meanwhile; the windows still repaint, and the
    // converter's own dialog can talk to them.
    CWnd* main = AfxGetMainWnd();
    HWND window = main ? main->GetSafeHwnd() : nullptr;
    if (window)
        ::EnableWindow(window, FALSE);
    while (!m_callback.WaitDone(20)) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    if (window)
        ::EnableWindow(window, TRUE);
    return m_callback.resultCode;
}
