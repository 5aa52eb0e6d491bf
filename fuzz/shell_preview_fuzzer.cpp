// Project files as the desktop's thumbnailer meets them: any bytes through the project
// plug-in's thumbnail and tip, at a square and a stretched size.
#include <string>

#include "FuzzSupport.h"
#include "shellext/PluginCorvan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    PluginCorvan plugin;
    plugin.SetFiles({path});
    for (const SIZE wanted : {SIZE{64, 64}, SIZE{17, 130}}) {
        plugin.SetSize(&wanted);
        if (HBITMAP bitmap = plugin.GetThumbnail(path))
            DeleteObject(bitmap);
    }
    std::wstring tip;
    plugin.GetTipText(tip, path);
    return 0;
}
