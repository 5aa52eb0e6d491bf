// Tooling files: the tagged file's index, the quotation's tags of both kinds and the part
// tag with its embedded mesh, name and flags, as the document reads them.
#include <exception>
#include <memory>

#include "FuzzSupport.h"
#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "document/tooling/ToolingFiles.h"
#include "model/scene/parts/Part.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    try {
        MFileTagged file;
        if (!file.OPEN_READ(MFileName(path.c_str())))
            return 0;
        for (bool pe : {true, false}) {
            MPricoraData quotation;
            std::wstring error;
            quotation.Load(error, file, path, pe);
            if (MTag* tag = FindToolingTag(file, ToolingTagName(pe, "STLF"), 7)) {
                bool visible = false, selected = false;
                std::unique_ptr<CorvanCore::Part> part(ReadToolingPart(file, *tag, visible, selected));
            }
        }
        if (MTag* mode = FindToolingTag(file, "TLMODE", 2); mode && mode->GetSkip() >= 4) {
            int32_t value = 0;
            file.READ(&value, 1);
        }
        file.CLOSE();
    } catch (const std::exception&) {
    }
    return 0;
}
