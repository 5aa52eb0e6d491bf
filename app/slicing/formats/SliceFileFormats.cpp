#include "slicing/formats/SliceFileFormats.h"

#include <mutex>

#include "common/strings/LoadResourceText.h"
#include "slicing/formats/M2DSliceIO_cli.h"
#include "slicing/formats/M2DSliceIO_kbl.h"
#include "slicing/formats/M2DSliceIO_slc.h"
#include "slicing/formats/M2DSliceIO_sli.h"
#include "slicing/formats/M2DSliceIO_zuv.h"
#include "slicing/formats/SliceFormatCodes.h"

void RegisterSliceFileFormats()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int16_t code : {SliceFormat::Cli, SliceFormat::Cli8, SliceFormat::Cli9, SliceFormat::CliThreeLabels})
            I2DSliceIO::RegisterFormat(code, [] { return std::make_unique<M2DSliceIO_cli>(true); });
        I2DSliceIO::RegisterFormat(SliceFormat::CliShortCommands, [] { return std::make_unique<M2DSliceIO_cli>(false); });
        I2DSliceIO::RegisterFormat(SliceFormat::Sli3d, [] { return std::make_unique<M2DSliceIO_sli_3ds>(); });
        I2DSliceIO::RegisterFormat(SliceFormat::Slc3d, [] { return std::make_unique<M2DSliceIO_slc>(); });
        for (int16_t code : {SliceFormat::Kbl, SliceFormat::KblAlternative})
            I2DSliceIO::RegisterFormat(code, [] {
                auto kbl = std::make_unique<M2DSliceIO_kbl>();
                kbl->optionFlag = true;
                return kbl;
            });
        I2DSliceIO::RegisterFormat(SliceFormat::ZuvSlm, [] { return std::make_unique<M2DSliceIO_zuv>(); });
    });
}

int SliceFileTypeCode(const std::wstring& extension)
{
    if (extension.empty())
        return 0;
    for (const SliceFileTypeRow& row : kSliceFileTypeRows)
        if (LoadResourceText(row.extensionText) == extension)
            return row.code;
    return 0;
}
