/*
 * Turns analysis results into triangle colours and writes a coloured mesh to a binary STL file.
 * The file is built under a temporary name, so the target path is touched only after a complete
 * write.
 */
#include "tooling/quotation/ui/analysis/ResultExport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "platform/win/CodePage.h"

namespace quotation::analysis_ui {

// The lowest set mark bit decides: marks 6 (binary 110) give bit 1 and the second colour. A marked
// triangle without bits counts as bit 0; from bit 2 up the colour stays as it is.
void ColourMarkedTriangles(MStlBase& mesh, const IStlMarkTriangles& marking, MStlColor first, MStlColor second)
{
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (!marking.IsMarked(t))
            return;
        const uint8_t bits = marking.GetMarks(t);
        int lowest = 0;
        if (bits != 0)
            while (!(bits & (1u << lowest)))
                ++lowest;
        if (lowest == 0)
            SetTriangleColor(mesh, t, first & 0x00FFFFFFu);
        else if (lowest == 1)
            SetTriangleColor(mesh, t, second & 0x00FFFFFFu);
    });
}

// Red lands in the low byte: (1, 0.5, 0) gives 255, 128 and 0, so 0x0080FF. Values outside 0 to 1
// are clamped.
MStlColor ColourToColorref(float red, float green, float blue)
{
    const auto byte = [](float v) {
        return MStlColor(std::clamp(std::floor(double(v) * 255.0 + 0.5), 0.0, 255.0));
    };
    return byte(red) | byte(green) << 8 | byte(blue) << 16;
}

ExportOutcome WriteColouredStl(MStlBase& mesh, const std::wstring& path)
{
    const std::wstring temporary = path + L".part";
    MFile file(262144);
    if (!file.OPEN_WRITE(MFileName(temporary.c_str())))
        return ExportOutcome::CannotOpen;
    MStlBinaryWriter writer(&file, true);
    bool ok = writer.WriteMesh(&mesh, 1.0) && writer.WriteFacetCount();
    writer.Close();
    file.CLOSE();
    // Checked after closing, so that an error in writing the last buffered data counts too.
    ok = ok && file.GET_RESULT() == 0;
    std::error_code error;
    const std::filesystem::path from(hvn::win::WideToUtf8(temporary)), to(hvn::win::WideToUtf8(path));
    if (ok)
        std::filesystem::rename(from, to, error);
    if (!ok || error) {
        std::filesystem::remove(from, error);
        return ExportOutcome::WriteFailed;
    }
    return ExportOutcome::Written;
}

} // namespace quotation::analysis_ui
