// The file dialog's preview of an STL file from anywhere: the input read as the cached
// picture beside the file (".mmp", a 24-bit BMP), which must save and load back pixel for
// pixel, and drawn as an STL file straight from its bytes (ASCII or binary) into a small
// picture, as the preview does without building a mesh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "document/dialogs/StlPreview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    const std::wstring saved = path + L".mmp";
    PreviewDib picture;
    if (picture.Load(path) && picture.Save(saved)) {
        PreviewDib again;
        if (!again.Load(saved) || again.GetWidth() != picture.GetWidth() || again.GetHeight() != picture.GetHeight())
            std::abort();
        for (int32_t y = 0; y < picture.GetHeight(); ++y)
            for (int32_t x = 0; x < picture.GetWidth(); ++x)
                if (again.GetPixel(x, y) != picture.GetPixel(x, y))
                    std::abort();
    }
    std::remove(hvn::win::WideToUtf8(saved).c_str());
    PreviewDib drawn;
    if (RenderStlPreview(24, 24, drawn, path, PreviewBackground{}) &&
        (drawn.GetWidth() != 24 || drawn.GetHeight() != 24))
        std::abort();
    return 0;
}
