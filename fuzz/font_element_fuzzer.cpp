// A font element of a settings file: arbitrary bytes parsed as the document whose element
// holds a font sized in millimetres, and the same children offered to a plain font; what
// is read is written again.
#include <cstdint>
#include <cwchar>
#include <string>

#include "FuzzSupport.h"
#include "guicontrols/drawing/MLogFont.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

struct FontRoot : ISAXPersist {
    ISAXPersist* font = nullptr;
    bool HandleTag(const std::wstring&, MSAXReader& reader) override
    {
        reader.PushTagHandler(font);
        return true;
    }
};

// Every face name read must stay terminated inside its record.
void Touch(const MLogFont& font)
{
    const LOGFONTW f = font.GetLogFont();
    if (wcsnlen(f.lfFaceName, 32) >= 32)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (fuzz::IsZipInput(data, size) || !fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    MFontMillimeters sized;
    FontRoot root;
    root.font = &sized;
    fuzz::ParseInput(path, root);
    Touch(sized);
    MLogFont plain;
    fuzz::ParseInput(path, plain);
    Touch(plain);
    MSAXWriter writer;
    if (writer.OpenXMLBase64(path.c_str())) {
        sized.WriteFont(L"Font", writer);
        writer.Close();
    }
    return 0;
}
