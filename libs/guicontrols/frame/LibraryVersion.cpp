/*
 * Registers a version block for the library from the constructor of a global object, then reads
 * the language back through the ordinary version calls. Both sides use GuiLibraryFileName as the
 * key, so the name must stay the same for the lookup to find the block.
 */
#include "guicontrols/frame/LibraryVersion.h"

#include <vector>

#include "platform/win/modules/Version.h"

namespace {

struct RegisterAtLoad {
    RegisterAtLoad()
    {
        VS_FIXEDFILEINFO fixed{};
        fixed.dwSignature = VS_FFI_SIGNATURE;
        fixed.dwStrucVersion = 0x00010000;
        // The high word is the major number and the low word the minor one, so this is 1.0.
        fixed.dwFileVersionMS = fixed.dwProductVersionMS = 0x00010000;
        fixed.dwFileOS = 0x00040004;  // VOS_NT_WINDOWS32
        fixed.dwFileType = 2;         // VFT_DLL
        hvn::win::VersionStrings strings;
        strings.values[L"FileDescription"] = L"HvnGUI";
        strings.values[L"InternalName"] = L"HvnGUI";
        hvn::win::RegisterVersionBlock(GuiLibraryFileName(), hvn::win::BuildVersionBlock(fixed, strings));
    }
} g_register_at_load;

} // namespace

const wchar_t* GuiLibraryFileName()
{
    return L"libHvnGUI.so";
}

WORD GuiLibraryLanguage()
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(GuiLibraryFileName(), &handle);
    if (size == 0)
        return 0;
    std::vector<uint8_t> block(size);
    if (!GetFileVersionInfoW(GuiLibraryFileName(), handle, size, block.data()))
        return 0;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) || !value || length < 4)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(value);
    // A translation entry is a language word followed by a code-page word, low byte first: bytes
    // 09 04 give 0x0409.
    return WORD(bytes[0] | (bytes[1] << 8));
}
