#pragma once
// What the system says about itself, as the Windows queries would report it: version and
// edition, process architecture, processor, memory, screen and disk. Filled from uname,
// /proc, sysinfo and statvfs; tests inject facts of their own.
#include <cstdint>
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 1
#define VER_NT_DOMAIN_CONTROLLER 2
#define VER_NT_SERVER 3

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_MIPS 1
#define PROCESSOR_ARCHITECTURE_ALPHA 2
#define PROCESSOR_ARCHITECTURE_PPC 3
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF

namespace hvn::win {

struct SystemFacts {
    // Version record (extended form) and product information.
    bool versionAvailable = true;
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    DWORD majorVersion = 10;
    DWORD minorVersion = 0;
    DWORD buildNumber = 0;
    std::wstring servicePack; // e.g. "Service Pack 1"
    WORD servicePackMajor = 0;
    WORD servicePackMinor = 0;
    WORD suiteMask = 0;
    BYTE productType = VER_NT_WORKSTATION;
    DWORD productCode = 0;
    // Metrics asked for XP editions.
    bool mediaCenter = false;
    bool tabletPc = false;
    bool starter = false;
    // A 32-bit process on a 64-bit system.
    bool wow64 = false;
    // Processor, as the system information reports it.
    WORD processorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
    DWORD processorType = 0;
    WORD processorLevel = 0;    // family
    WORD processorRevision = 0; // model in the high byte, stepping in the low
    DWORD processorCount = 1;
    std::wstring processorName;
    std::wstring processorVendor;
    std::wstring processorIdentifier;
    // Memory in bytes.
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalCommit = 0;
    uint64_t availableCommit = 0;
    // Screen.
    int screenWidth = 1920;
    int screenHeight = 1080;
    int bitsPerPixel = 32;
    int planes = 1;
    int rasterCaps = 0; // 0x0100: palette device
    int paletteSize = 0;
};

// The facts now: injected ones when a test set them, else the system's (memory fresh).
HVN_PLATFORM_API SystemFacts GetSystemFacts();
// Facts for tests; null returns to the system's.
HVN_PLATFORM_API void SetSystemFactsForTesting(const SystemFacts* facts);
// Bytes available to the caller on the volume of a path; false when it cannot be asked.
HVN_PLATFORM_API bool FreeDiskSpace(const std::wstring& path, uint64_t& freeBytes);

} // namespace hvn::win
