// The grid layout file: arbitrary bytes load into a layout (windows 1 to 64 are mapped), and
// whatever loads is laid out, normalised, measured and saved again.
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "dyndialog/layout/GridLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    FILE* file = fmemopen(copy.data(), copy.size(), "rb");
    if (!file)
        return 0;
    std::map<HWND, HWND> handles;
    for (uintptr_t h = 1; h <= 64; ++h)
        handles[reinterpret_cast<HWND>(h)] = reinterpret_cast<HWND>(h + 0x100000);
    CGridLayout layout;
    const bool loaded = layout.Load(file, handles);
    std::fclose(file);
    if (!loaded)
        return 0;
    CGridItem* root = layout.GetRoot();
    root->m_rect = CRect(0, 0, 640, 480);
    // The windows do not exist: placing them fails quietly, the pass itself must not.
    root->Resize(root->m_rect, true);
    root->Resize(root->m_rect, false);
    layout.GetMinimum();
    root->_CheckSiblingIntegrity();
    std::vector<CGridIntersection> lines;
    root->GetIntersection(lines, 2);
    layout.MakeLayoutValid();
    if (FILE* out = std::tmpfile()) {
        layout.Save(out);
        std::fclose(out);
    }
    return 0;
}
