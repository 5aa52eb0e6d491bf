#include "ui/mainframe/support/SupportRequestContents.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/files/Directory.h"
#include "base/settings/MRegKey.h"
#include "base/system/SystemInfo.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "ui/mainframe/profiles/SettingsProfileFile.h"
#include "xmlpersist/zip/MZipArchive.h"

namespace fs = std::filesystem;

namespace {

using SettingsProfile::Text;

constexpr int kDefaultLevel = -1;
const wchar_t* const kCrlf = L"\r\n";
const wchar_t* const kUninstallKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::wstring Escaped(const std::wstring& value)
{
    std::wstring out;
    out.reserve(value.size());
    for (wchar_t c : value) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::wstring Paragraph(const std::wstring& label, const wchar_t* cls, const std::wstring& value)
{
    return L"<p>" + label + L": <span class=\"" + cls + L"\">" + Escaped(value) + L"</span></p>";
}

bool Exists(const std::wstring& path)
{
    std::error_code ec;
    return fs::exists(hvn::win::ToFsPath(path), ec);
}

void Remove(const std::wstring& path)
{
    std::error_code ignored;
    fs::remove(hvn::win::ToFsPath(path), ignored);
}

std::wstring NamePart(const std::wstring& path)
{
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// A text entry: UTF-16 little-endian code units without a byte-order mark.
bool AddText(MZipArchive& zip, const std::string& name, const std::wstring& text)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() * 2);
    for (char32_t c : std::u32string(text.begin(), text.end())) {
        auto unit = [&](uint16_t u) {
            bytes.push_back(uint8_t(u & 0xFF));
            bytes.push_back(uint8_t(u >> 8));
        };
        if (c >= 0x10000) {
            c -= 0x10000;
            unit(uint16_t(0xD800 + (c >> 10)));
            unit(uint16_t(0xDC00 + (c & 0x3FF)));
        } else {
            unit(uint16_t(c));
        }
    }
    try {
        MZipFile file = zip.FileOpenWrite(name, kDefaultLevel);
        // The archive throws when a write fails.
        if (!bytes.empty())
            zip.FileWriteBuffer(file, bytes.data(), unsigned(bytes.size()));
        return zip.FileCloseWrite(file);
    } catch (const MZipArchiveError::MGeneric&) {
        return false;
    }
}

bool AddFileOrInfo(MZipArchive& zip, const std::wstring& folder, const std::wstring& file)
{
    if (file.empty())
        return AddText(zip, hvn::win::WideToUtf8(folder) + "\\Info.txt", L"Default values are used");
    return zip.AddFile(file, folder + L"\\" + NamePart(file), kDefaultLevel);
}

bool AddPictures(MZipArchive& zip, const SupportSources& sources)
{
    if (!sources.pictures)
        return false;
    const std::wstring base = MDirectory::GetTemporaryFileName(L"sup");
    if (base.empty())
        return false;
    Remove(base);
    const std::wstring scene = base + L"_scene.bmp", screen = base + L"_screen.bmp";
    if (Exists(scene) || Exists(screen))
        return false;
    bool ok = sources.pictures(scene, screen) && zip.AddFile(scene, L"Pictures\\Picture_scene.bmp", kDefaultLevel) &&
              zip.AddFile(screen, L"Pictures\\Picture_screen.bmp", kDefaultLevel);
    Remove(scene);
    Remove(screen);
    return ok;
}

bool AddEntries(MZipArchive& zip, const SupportRequest& request, const SupportSources& sources)
{
    if (request.guiProfile &&
        (!sources.haveGuiProfile || !AddFileOrInfo(zip, L"GuiProfiles", sources.guiProfileFile)))
        return false;
    if (request.history) {
        std::wstring text;
        if (!BuildInstallationHistory(text, sources.wow64) ||
            !AddText(zip, "InstallationHistory\\InstallationHistory.txt", text))
            return false;
    }
    if (request.preferences &&
        (!sources.preferenceSetKnown || !AddFileOrInfo(zip, L"Preferences", sources.preferenceFile)))
        return false;
    if (request.pictures && !AddPictures(zip, sources))
        return false;
    return true;
}

} // namespace

SupportFacts GatherSupportFacts(const std::wstring& converterVersion)
{
    SupportFacts facts;
    facts.programVersion = SettingsProfile::ProgramVersion();
    facts.converterVersion = converterVersion;
    MSystemInfo system;
    facts.operatingSystem = system.GET_OS_DESCRIPTION();
    facts.processor = system.GET_PROCESSOR_NAME();
    return facts;
}

std::string BuildRequestHtml(const SupportRequest& r, const SupportFacts& f)
{
    std::wstring h;
    auto line = [&](const std::wstring& text) { h += text + kCrlf; };
    line(L"<html>");
    line(L"  <head>");
    line(L"    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">");
    line(L"    <!-- styles for identifying fields -->");
    line(L"    <style type=\"text/css\">");
    line(L"      <!--");
    for (const wchar_t* cls : {L"cBE", L"cKK", L"cC4", L"c8D", L"cG0", L"c74", L"cFE"})
        line(std::wstring(L"      ") + cls + L" {generic-family: \"monospace\";}");
    line(L"      -->");
    line(L"    </style>");
    line(L"    <title>Corvan Support Request</title>");
    line(L"  </head>");
    line(L"  <body>");
    line(L"     <p>Corvan: <span class=\"cBE\">" + Escaped(f.programVersion) + L" " + Text(41451) + L"</span></p>");
    if (!f.converterVersion.empty())
        line(L"     " + Paragraph(Text(41432), L"cBE", f.converterVersion));
    line(L"     " + Paragraph(Text(40849), L"cKK", r.firstName));
    line(L"     " + Paragraph(Text(40850), L"cC4", r.lastName));
    line(L"     " + Paragraph(Text(40848), L"c8D", r.company));
    line(L"     " + Paragraph(Text(1528), L"cG0", r.email));
    const std::wstring phone = Paragraph(Text(1530), L"c74", r.phone);
    line(r.phone.empty() ? L"<!-- " + phone + L" -->" : L"     " + phone);
    line(L"     " + Paragraph(Text(1529), L"cFE", r.description));
    line(L"     " + Paragraph(Text(1525), L"cFE", f.operatingSystem));
    line(L"     " + Paragraph(Text(1526), L"cFE", f.processor));
    line(L"  </body>");
    line(L"</html>");
    return hvn::win::WideToUtf8(h);
}

std::wstring BuildRequestMailBody(const SupportRequest& r, const SupportFacts& f)
{
    std::wstring body = L"Corvan: " + f.programVersion + L" " + Text(41451);
    auto add = [&](unsigned label, const std::wstring& value) { body += kCrlf + Text(label) + L": " + value; };
    if (!f.converterVersion.empty())
        add(41432, f.converterVersion);
    add(1525, f.operatingSystem);
    add(1526, f.processor);
    add(40849, r.firstName);
    add(40850, r.lastName);
    add(40848, r.company);
    add(1528, r.email);
    if (!r.phone.empty())
        add(1530, r.phone);
    add(1529, r.description);
    return body;
}

bool BuildInstallationHistory(std::wstring& text, [[maybe_unused]] bool wow64)
{
    text = L"------- Installation history -------";
    // Our registry has only the default view. A 32-bit program on 64-bit Windows would list
    // the 64-bit view after it, under "x64 applications"; opening the default key a second
    // time under that heading would only repeat the same entries.
    text += L"\r\n--------- x86 applications ---------";
    MRegKey uninstall(kUninstallKey, MRegKey(HKEY_LOCAL_MACHINE, 0));
    if (!uninstall)
        return false;
    std::vector<std::wstring> names;
    uninstall.GetSubKeyNames(names);
    for (const std::wstring& name : names) {
        MRegKey entry(name.c_str(), uninstall);
        if (!entry)
            return false;
        std::wstring publisher;
        entry.GetRegStr(L"Publisher", publisher);
        if (publisher.find(L"Harrowgrove") == std::wstring::npos)
            continue;
        std::wstring display, version, date;
        entry.GetRegStr(L"DisplayName", display);
        entry.GetRegStr(L"DisplayVersion", version);
        entry.GetRegStr(L"InstallDate", date);
        if (display.empty() && version.empty() && date.empty())
            continue;
        text += L"\r\nApplication name:    " + display + L"\r\nApplication version: " + version +
                L"\r\nInstallation date:   " + date + L"\r\n------------------------------------";
    }
    return true;
}

bool SaveSupportZip(const std::wstring& path, const std::string& html, const SupportRequest& request,
                    const SupportSources& sources)
{
    bool ok = false;
    {
        MZipArchive zip;
        if (!zip.OpenArchiveWrite(path))
            return false;
        try {
            MZipFile file = zip.FileOpenWrite("request.html", kDefaultLevel);
            if (!html.empty())
                zip.FileWriteBuffer(file, reinterpret_cast<const unsigned char*>(html.data()), unsigned(html.size()));
            ok = zip.FileCloseWrite(file);
        } catch (const MZipArchiveError::MGeneric&) {
            ok = false;
        }
        ok = ok && AddEntries(zip, request, sources);
        ok = zip.CloseArchive() && ok;
    }
    if (!ok)
        Remove(path);
    return ok;
}

std::wstring BuildAdditionalInfoZip(const std::wstring& htmlPath, const SupportRequest& request,
                                    const SupportSources& sources)
{
    if (!request.AnyOption())
        return std::wstring();
    const size_t nameStart = htmlPath.find_last_of(L"\\/") + 1;
    const size_t dot = htmlPath.find(L'.', nameStart);
    std::wstring path = htmlPath.substr(0, dot) + L"_additional_info.zip";
    if (Exists(path)) {
        path = MDirectory::GetTemporaryFileName(L"sup");
        if (path.empty())
            return std::wstring();
        Remove(path);
        path += L".zip";
    }
    bool ok = false;
    {
        MZipArchive zip;
        if (!zip.OpenArchiveWrite(path))
            return std::wstring();
        ok = AddEntries(zip, request, sources);
        ok = zip.CloseArchive() && ok;
    }
    if (!ok) {
        Remove(path);
        return std::wstring();
    }
    return path;
}
