// STL files from anywhere: the type test, the text reader and the binary reader, from the
// start of the input and embedded at an offset, with placement asked for.
#include <cstdint>
#include "FuzzSupport.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/formats/MStlRawTriangleImport.h"
#include "kernel/mesh/storage/MStlHybrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring name = hvn::win::Utf8ToWide(fuzz::InputPath());
    MFile file;
    if (!file.OPEN_READ(MFileName(name.c_str())))
        return 0;
    const bool ascii = ExamineStlFile(file).kind == StlFileKind::Text;
    {
        MStlBase mesh;
        StlReadReport report;
        mesh.ReadAsciiStl(file, 1, 1, nullptr, &report);
    }
    {
        MStlBase mesh;
        file.SEEK(0, 0);
        StlImportPlacement placement;
        placement.mode = size > 0 ? data[0] % 3 : 0;
        placement.boxWanted = size > 1 && (data[1] & 1);
        StlReadReport report;
        mesh.ReadStl(file, ascii ? 0 : 1, 0, &placement, nullptr, &report);
    }
    if (size > 3) {
        MStlBase mesh;
        mesh.GetHybrid().SetStorageState(data[2] % 3);
        file.SEEK(data[3] % 8, 0);
        mesh.ReadStl(file, 0, 0);
    }
    return 0;
}
