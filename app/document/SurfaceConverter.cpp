/*
 * Converts IGES or VDA surface files to STL by running an external program, and keeps the settings
 * for it in the preferences. Loading and storing go through one chapter and the same key names, so
 * the two functions have to change together. A run first builds the whole parameter text, then
 * writes it to a temporary file, starts the program with that file as its argument, waits for it
 * and deletes the file. The program's folder is looked up in the current user's registry on each
 * run.
 */
#include "document/parts/SurfaceConverter.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "document/FileNameParts.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/Environment.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Process.h"
#include "platform/win/files/Registry.h"

namespace {

constexpr const wchar_t* CHAPTER = L"Import/Converter";

std::string Narrow(const std::wstring& text)
{
    return hvn::win::WideToUtf8(text);
}

// Six decimals, so 0.05 becomes "0.050000" and anything below half a millionth is written as zero.
std::string Real(float value)
{
    return Narrow(hvn::win::FormatW(L"%f", double(value)));
}

// The converter folder: "InstallPath" of the import key when all three keys exist.
std::wstring ConverterFolder()
{
    const wchar_t* const keys[] = {L"SOFTWARE\\Harrowgrove", L"SOFTWARE\\Harrowgrove\\CorvanV",
                                   L"SOFTWARE\\Harrowgrove\\CorvanV\\Import"};
    std::wstring folder;
    for (const wchar_t* name : keys) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, name, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::wstring();
        // Comparing pointers is enough here, because name is copied from the same array. The first
        // two keys are opened just to prove that they exist.
        if (name == keys[2]) {
            wchar_t buffer[1024] = {};
            // String sizes count two bytes per character.
            DWORD type = 0, size = DWORD(1023 * 2);
            if (RegQueryValueExW(key, L"InstallPath", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) ==
                    ERROR_SUCCESS &&
                (type == REG_SZ || type == REG_EXPAND_SZ))
                folder.assign(buffer, std::min<size_t>(size / 2, 1023));
            // The registry's size may include the terminator: seven characters stored with one
            // give size 16, so eight characters are assigned and the last is dropped here. A value
            // stored without a terminator passes unchanged.
            while (!folder.empty() && folder.back() == L'\0')
                folder.pop_back();
        }
        RegCloseKey(key);
    }
    return folder;
}

} // namespace

void LoadConverterSettings(ConverterSettings& s)
{
    using CorvanCore::GetPreference;
    const ConverterSettings d;
    s.tolerance1 = GetPreference<float>(CHAPTER, L"tolerance_1", d.tolerance1);
    s.tolerance2 = GetPreference<float>(CHAPTER, L"tolerance_2", d.tolerance2);
    s.tolerance3 = GetPreference<float>(CHAPTER, L"tolerance_3", d.tolerance3);
    s.tolerance4 = GetPreference<float>(CHAPTER, L"tolerance_4", d.tolerance4);
    // Switches are kept as integers. Any nonzero value counts as on, and the fallback is off
    // rather than the value in d.
    s.switch1 = GetPreference<int32_t>(CHAPTER, L"switch_1", 0) != 0;
    s.switch2 = GetPreference<int32_t>(CHAPTER, L"switch_2", 0) != 0;
    s.switch3 = GetPreference<int32_t>(CHAPTER, L"switch_3", 0) != 0;
    s.switch4 = GetPreference<int32_t>(CHAPTER, L"switch_4", 0) != 0;
    s.switch5 = GetPreference<int32_t>(CHAPTER, L"switch_5", 0) != 0;
    s.mode = GetPreference<int32_t>(CHAPTER, L"mode", d.mode);
    s.choice1 = GetPreference<int32_t>(CHAPTER, L"choice_1", d.choice1);
    s.choice2 = GetPreference<int32_t>(CHAPTER, L"choice_2", d.choice2);
    s.loaded = true;
}

void StoreConverterSettings(const ConverterSettings& s)
{
    // Without a preferences object the settings are silently not stored; the caller gets no sign
    // of it.
    CorvanCore::IPreferences* p = CorvanCore::IPreferences::GetInstance();
    if (!p)
        return;
    p->SetValue(CHAPTER, L"tolerance_1", s.tolerance1);
    p->SetValue(CHAPTER, L"tolerance_2", s.tolerance2);
    p->SetValue(CHAPTER, L"tolerance_3", s.tolerance3);
    p->SetValue(CHAPTER, L"tolerance_4", s.tolerance4);
    p->SetValue(CHAPTER, L"switch_1", int32_t(s.switch1));
    p->SetValue(CHAPTER, L"switch_2", int32_t(s.switch2));
    p->SetValue(CHAPTER, L"switch_3", int32_t(s.switch3));
    p->SetValue(CHAPTER, L"switch_4", int32_t(s.switch4));
    p->SetValue(CHAPTER, L"switch_5", int32_t(s.switch5));
    p->SetValue(CHAPTER, L"mode", s.mode);
    p->SetValue(CHAPTER, L"choice_1", s.choice1);
    p->SetValue(CHAPTER, L"choice_2", s.choice2);
}

// Swaps the extension, dot included, for ".stl": "C:\in\part.igs" loses four characters and
// becomes "C:\in\part.stl". A path without an extension just gains one.
std::wstring ConverterStlPath(const std::wstring& inputPath)
{
    const std::wstring extension = filenameparts::ExtensionOf(inputPath);
    return inputPath.substr(0, inputPath.size() - extension.size()) + L".stl";
}

// Builds the complete text in memory. An empty result means refusal, for an unknown kind or a path
// with a line break, and RunSurfaceConverter relies on that to stop before it creates a file.
std::string MakeConverterParameters(const std::wstring& outputPath, const ConverterSettings& s,
                                    const std::wstring& inputShortPath, int32_t kind)
{
    if (kind != SurfaceFileIges && kind != SurfaceFileVda)
        return std::string();
    // One line a field: a path with a line break would add fields of its own.
    for (const std::wstring* path : {&outputPath, &inputShortPath})
        if (path->find_first_of(L"\r\n") != std::wstring::npos)
            return std::string();
    std::string out = "<T  11\n<F  14\n<C\n<N\n<D 16#0000\n<P 1\n<E\n";
    if (kind == SurfaceFileIges)
        out += "<I 11   xxxxxxxxxxxxxxxx xxxxxxxxxxxxxxxx\n"
               "<I 27   0000000000000000 0000000000100001\n"
               "<I  0   xxxxxxxxxxxxxxxx xxxxxxxxxxxxxxxx\n";
    auto bit = [](bool on) { return on ? '1' : '0'; };
    // The leading std::string makes each following char append as text instead of being added as a
    // number. The field has 16 binary digits: with only switch1 and switch5 on it reads
    // 0000000010001001. switch4 is not among them; it goes into field 23.
    out += std::string("<O 2#") + "000000" + bit(s.switch2) + '0' + bit(s.switch1) + bit(s.switch3) + "00" +
           bit(s.switch5) + "001\n";
    out += "[ 1]" + Narrow(inputShortPath) + "\n";
    out += "[ 2]" + Narrow(outputPath) + "\n";
    out += "[ 3]Y\n[ 5]\n[ 6]\n[ 7]*\n[ 8]*\n";
    out += "[ 9]" + std::to_string(s.choice1) + "\n";
    out += "[10]1\n[11]\n[12]N\n[13]*\n[14]*\n[15]*\n[16]1.0\n[17]N\n[18]*\n[19]*\n[20]*\n";
    // A stored choice of 0 is written as 3; other values pass through as they are.
    out += "[22]" + std::to_string(s.choice2 == 0 ? 3 : s.choice2) + "\n";
    out += std::string("[23]") + (s.switch4 ? 'Y' : 'N') + "\n";
    // The tolerances do not follow their own numbering: fields 24 to 27 take tolerance 1, 4, 3 and
    // 2.
    out += "[24]" + Real(s.tolerance1) + "\n";
    out += "[25]" + Real(s.tolerance4) + "\n";
    out += "[26]" + Real(s.tolerance3) + "\n";
    out += "[27]" + Real(s.tolerance2) + "\n";
    out += "[28]N\n[30]\n[31]\n";
    return out;
}

// Returns true once the program has started. The exit code is not examined, so a caller that needs
// the STL must check for the file itself.
bool RunSurfaceConverter(const std::wstring& outputPath, const ConverterSettings& settings,
                         const std::wstring& inputShortPath, int32_t kind)
{
    const std::string parameters = MakeConverterParameters(outputPath, settings, inputShortPath, kind);
    if (parameters.empty())
        return false;
    // A new file made exclusively for us: nobody can have prepared it.
    wchar_t folder[MAX_PATH] = {}, file[MAX_PATH] = {};
    // Passing 0 as the unique number makes Windows pick a name and create the file, so from here
    // on every path must reach the DeleteFileW below.
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"~hvn", 0, file))
        return false;
    const std::string fsPath = hvn::win::ToFsPath(std::wstring_view(file));
    bool written = false;
    if (FILE* f = std::fopen(fsPath.c_str(), "wb")) {
        written = std::fwrite(parameters.data(), 1, parameters.size(), f) == parameters.size();
        // fclose comes first in the expression so that the file is closed even after a short
        // write. Its result counts too, since buffered data may fail to reach the disk only at
        // that point.
        written = std::fclose(f) == 0 && written;
    }
    bool started = false;
    if (written) {
        const std::wstring installFolder = ConverterFolder();
        // A kind other than these two has already ended in an empty parameter text, so the second
        // name can stand for VDA.
        const std::wstring name = kind == SurfaceFileIges ? L"IGTOSTL.EXE" : L"VDTOSTL.EXE";
        // The program and its one argument as a vector: no shell sees the paths.
        const std::wstring program = installFolder.empty() ? name : installFolder + L"\\" + name;
        std::shared_ptr<hvn::win::IProcess> process;
        started = hvn::win::StartProgram(program, {program, std::wstring(L"@") + file}, std::wstring(), &process);
        // The program reads its parameters from the temporary file, which therefore has to outlive
        // the process.
        if (started && process)
            process->Wait(INFINITE);
    }
    DeleteFileW(file);
    return started;
}
