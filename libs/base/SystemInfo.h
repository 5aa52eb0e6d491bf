#pragma once
// The machine in words: operating system and edition, processor, memory, screen, disk;
// version resources of modules and files; texts of Windows error numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "base/BaseExport.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/Types.h"
#include "platform/win/modules/Version.h"

class HVN_BASE_API MSystemInfo {
public:
    enum OS_TYPES : int32_t {
        OS_UNKNOWN = 0, OS_WIN32S = 1, OS_WIN95 = 2, OS_WIN98 = 3, OS_WINME = 4, OS_NT35 = 5, OS_NT351 = 6,
        OS_NT4 = 7, OS_WIN2000 = 8, OS_WINXP = 9, OS_WIN2003 = 10, OS_VISTA = 11, OS_WIN2008 = 12, OS_WIN7 = 13,
        OS_WIN2012 = 14, OS_WIN8 = 15
    };
    enum COLOR_TYPES : int32_t {
        COLOR_16 = 0, COLOR_256 = 1, COLOR_PALETTE = 2, COLOR_OTHER = 3, COLOR_24 = 4, COLOR_32 = 5
    };

    MSystemInfo();

    OS_TYPES GET_OS_TYPE() const { return m_osType; }
    int32_t GET_OS_EDITION() const { return m_osEdition; }
    const std::wstring& GET_OS_DESCRIPTION() const { return m_osDescription; }
    std::wstring GET_OS_STRING() const;
    bool IS_OS_WIN98() const { return m_osType == OS_WIN98; }
    bool IS_OS_NT() const;
    bool IS_TERMINAL_SERVER() const { return m_terminalServer; }
    DWORD GET_PLATFORM() const { return m_platform; }

    WORD GET_PROCESSOR() const { return m_processor; }
    WORD GET_PROCESSOR_LEVEL() const { return m_processorLevel; }
    DWORD GET_NUM_PROCESSOR_CORES() const { return m_processorCount; }
    std::wstring GET_PROCESSOR_STRING() const;
    std::wstring GET_PROCESSOR_STRING2() const;
    std::wstring GET_PROCESSOR_STRING3() const;
    std::wstring GET_PROCESSOR_LEVEL_STRING() const;
    const std::wstring& GET_PROCESSOR_NAME() const { return m_processorName; }

    static int64_t GET_PHYSICAL_MEMORY();
    static int64_t GET_FREE_PHYSICAL_MEMORY();
    static int64_t GET_VIRTUAL_MEMORY();
    static int64_t GET_FREE_VIRTUAL_MEMORY();
    static void GET_RESOLUTION(int& width, int& height);
    static COLOR_TYPES GET_COLOR_DEPTH();
    // The given device context's depth; the screen's for a null one.
    static COLOR_TYPES GET_COLOR_DEPTH(HDC dc);
    static bool IS_HTML_HELP_INSTALLED();

    uint64_t GET_FREE_DISK_SPACE(const wchar_t* path) const;
    // The browser control's version as (major, minor, platform or revision, build).
    bool GET_IE_VERSION(DWORD& major, DWORD& minor, DWORD& third, DWORD& fourth) const;

protected:
    void GetSystemConfig();
    void GetProcessorConfig();

private:
    OS_TYPES m_osType;
    int32_t m_osEdition;
    DWORD m_platform;
    std::wstring m_osDescription;
    bool m_terminalServer;
    WORD m_processor;
    WORD m_processorLevel;
    DWORD m_processorCount;
    std::wstring m_processorName;
    std::wstring m_vendor;
    std::wstring m_identifier;
};

class HVN_BASE_API MVersionInfo {
public:
    MVersionInfo();
    MVersionInfo(const MVersionInfo& other) = default;
    MVersionInfo& operator=(const MVersionInfo& other) = default;
    virtual ~MVersionInfo() = default;

    // Null: the program itself.
    bool GET_MODULE_VERSION_INFO(const wchar_t* moduleName);
    bool GET_FILE_VERSION_INFO(const wchar_t* path);
    // Part 0 major, 1 minor, 2 build, 3 revision; 0 for any other.
    DWORD GET_VERSION_VALUE(DWORD part) const;
    DWORD GET_PRODUCT_VERSION_VALUE(DWORD part) const;
    bool GET_VALUE(const wchar_t* name, std::wstring& value) const;
    // format with four numbers chosen by the digits "1"-"4" of parts (major, minor, build, revision).
    std::wstring GET_FILE_VERSION(const wchar_t* format, const wchar_t* parts);

    bool operator==(const MVersionInfo& other) const;
    bool operator<(const MVersionInfo& other) const;
    bool operator>(const MVersionInfo& other) const { return other < *this; }

    const VS_FIXEDFILEINFO& GetFixedInfo() const { return m_fixed; }

private:
    bool _Read(const wchar_t* path);
    static DWORD _Part(DWORD ms, DWORD ls, DWORD part);

    VS_FIXEDFILEINFO m_fixed;
    std::vector<uint8_t> m_block;
    WORD m_language;
    WORD m_codePage;
};

class HVN_BASE_API MSysError {
public:
    MSysError() : m_code(0) { m_text[0] = 0; }
    // The system's text of code (0xFFFFFFFF: the thread's last error) in at most size - 1
    // units without trailing line ends; true when the system knows the code.
    static bool Fill(wchar_t* buffer, UINT size, DWORD code);
    bool Fill(DWORD code);
    DWORD GetCode() const { return m_code; }
    const wchar_t* GetText() const { return m_text; }

private:
    DWORD m_code;
    wchar_t m_text[200];
};

// The thread's last error, never 0 (1 when there was none).
HVN_BASE_API DWORD HvnGetLastError();
