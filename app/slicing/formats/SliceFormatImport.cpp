#include "slicing/formats/SliceFormatImport.h"

#include "common/progress/IStatusCallback.h"
#include "slicing/formats/CliFormat.h"
#include "slicing/formats/ClsFileReader.h"
#include "slicing/formats/ClsFormat.h"
#include "slicing/formats/DXFFormat.h"
#include "slicing/formats/FSFormat.h"
#include "slicing/formats/SCDBFormat.h"
#include "slicing/formats/SlcFormat.h"
#include "slicing/formats/SliFormat.h"
#include "slicing/formats/SliceFileFormats.h"
#include "slicing/formats/SliceFormatCodes.h"
#include "slicing/formats/SslFormat.h"
#include "slicing/formats/ZUVFileReader.h"
#include "slicing/layers/I2DSliceIO.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"

namespace {

// Default parameters but for the file's path and code.
void SetImportedParameters(M2DSliceStack& stack, const std::wstring& path, int16_t code)
{
    MSliceFileParameters parameters;
    parameters.fileName = MFileName(path.c_str());
    parameters.formatCode = uint16_t(code);
    stack.GetFileParameters() = parameters;
}

bool ReadZuv(const SliceImportRequest& request)
{
    ZUVFileReader reader(request.target);
    if (!reader.Read(MFileName(request.fileName.c_str())) || request.target->GetSliceCount() == 0)
        return false;
    SetImportedParameters(*request.target, request.fileName, SliceFormat::ZuvImport);
    return true;
}

bool ReadBySliceFileClass(const SliceImportRequest& request, int16_t code)
{
    RegisterSliceFileFormats();
    std::unique_ptr<I2DSliceIO> reader = I2DSliceIO::Create(code);
    if (!reader)
        return false;
    reader->bordersAsVectors = false;
    reader->convertOpenContours = true;
    return LoadSlicesFromFile(reader.get(), *request.target, MFileName(request.fileName.c_str()));
}

bool ReadCls(const SliceImportRequest& request)
{
    MFile file(MSliceFormat::FILE_BUFFER_SIZE);
    if (!file.OPEN_READ(MFileName(request.fileName.c_str())))
        return false;
    MCLSliceFileReader reader(file, request.target);
    const bool ok = reader.ReadClsFile() && request.target->GetSliceCount() > 0;
    if (ok)
        SetImportedParameters(*request.target, request.fileName, SliceFormat::Cls);
    file.CLOSE();
    return ok;
}

} // namespace

bool ReadSliceFileThroughFormat(const SliceImportRequest& request, MSliceFormat& format)
{
    if (!request.target)
        return false;
    // A file that does not open fails the scan.
    format.OpenRead(MFileName(request.fileName.c_str()));
    SliceLayerTable table;
    const bool ok = format.ReadLayerTable(table);
    if (ok) {
        M2DSliceStack& stack = *request.target;
        bool damaged = false;
        for (const auto& [z, entry] : table.layers) {
            M2DSlice slice;
            if (!format.SeekLayer(entry.position) || !format.ReadSlice(slice)) {
                // What was read stays, at the height the scan found rather than wherever the
                // record's unread height would put it.
                slice.SetZRange(M2DSliceZRange(z, 0, 2, 1));
                damaged = true;
            }
            M2DSliceStackSlice* layer = stack.GetOrCreateSlice(M2DSliceZRange(slice.GetHeight(), 0, 2, 1));
            if (layer)
                M2DSlice::Assign(*layer, slice, true);
        }
        if (damaged)
            IStatusCallback::STATUS_WARNING(L"Some layers of %s could not be read whole", request.fileName.c_str());
        MSliceFileParameters parameters;
        format.GetParameters(parameters);
        stack.GetFileParameters() = parameters;
    }
    format.Close();
    return ok;
}

std::unique_ptr<MSliceFormat> CreateSliceFormat(int16_t code)
{
    switch (code) {
    case SliceFormat::Cli:
    case SliceFormat::Cli8:
    case SliceFormat::Cli9:
        return std::make_unique<CliFormat>(false, 1);
    case SliceFormat::CliShortCommands:
        return std::make_unique<CliFormat>(false, 0);
    case SliceFormat::CliThreeLabels:
        return std::make_unique<CliFormat>(true, 1);
    case SliceFormat::Sli3d:
        return std::make_unique<SliFormat>();
    case SliceFormat::Slc3d:
        return std::make_unique<SlcFormat>();
    case SliceFormat::Ssl:
        return std::make_unique<SslFormat>();
    case SliceFormat::FandS:
        return std::make_unique<FSFormat>();
    case SliceFormat::Dxf2d:
        return std::make_unique<DXFFormat>();
    case SliceFormat::Cls:
        return std::make_unique<ClsFormat>();
    case SliceFormat::Zidu:
        return std::make_unique<SCDBFormat>();
    default:
        return nullptr;
    }
}

std::unique_ptr<MSliceFormat> CreateSliceFormat(int16_t code, int32_t bufferSize)
{
    std::unique_ptr<MSliceFormat> format = CreateSliceFormat(code);
    if (format && bufferSize > 0)
        format->SetBufferSize(unsigned(bufferSize));
    return format;
}

bool ReadSliceFileByFormat(const SliceImportRequest& request, int16_t code)
{
    if (!request.target)
        return false;
    switch (code) {
    case SliceFormat::ZuvImport:
        return ReadZuv(request);
    case SliceFormat::Sli3d:
    case SliceFormat::Slc3d:
        return ReadBySliceFileClass(request, code);
    case SliceFormat::Cls:
        return ReadCls(request);
    default: {
        const std::unique_ptr<MSliceFormat> format = CreateSliceFormat(code, request.bufferSize);
        return format && ReadSliceFileThroughFormat(request, *format);
    }
    }
}
