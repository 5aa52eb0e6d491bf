#pragma once
// Where the Fluxmere design-link program is installed, read from the machine's registry, and
// the mesh file the program and this one exchange; the document's import of that file.
#include <string>

namespace Fluxmere {

inline constexpr unsigned kSliverAnalysisCommand = 38806, kDesignLinkImportCommand = 38246;
inline constexpr unsigned kDesignLinkMissingText = 37873;
inline constexpr const wchar_t* kDesignLinkKey = L"Software\\Wow6432Node\\Fluxmere\\Fluxmere Design Link\\";
inline constexpr const wchar_t* kDesignLinkKeyNative = L"Software\\Fluxmere\\Fluxmere Design Link\\";
inline constexpr const wchar_t* kExchangeFileName = L"meshwise_xkq_temp.stl";

struct DesignLinkRecord {
    // The name of the newest installed version; empty when no sub-key name is a number above 0.
    std::wstring version;
    // The searched key followed by that name.
    std::wstring key;
    bool found = false;
    // The exchange mesh in the user's own temporary folder; empty when there is none.
    std::wstring exchangeFile;
    int flag = 1;
};

// The Wow6432Node key first, the native key when that has no versions; a key that cannot be
// opened counts as missing.
DesignLinkRecord LocateDesignLink();

// The document's design-link import: the exchange file as new parts (one undo step) when the
// program is installed, else the message that it is not.
void RunDesignLinkImport();

} // namespace Fluxmere
