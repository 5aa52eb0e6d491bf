#include "slicing/formats/SliceFileFormats.h"

#include <mutex>

#include "slicing/formats/M2DSliceIO_cli.h"
#include "slicing/formats/M2DSliceIO_kbl.h"
#include "slicing/formats/M2DSliceIO_slc.h"
#include "slicing/formats/M2DSliceIO_sli.h"
#include "slicing/formats/M2DSliceIO_zuv.h"

void RegisterSliceFileFormats()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int16_t code : {0, 8, 9, 36})
            I2DSliceIO::RegisterFormat(code, [] { return std::make_unique<M2DSliceIO_cli>(true); });
        I2DSliceIO::RegisterFormat(35, [] { return std::make_unique<M2DSliceIO_cli>(false); });
        I2DSliceIO::RegisterFormat(3, [] { return std::make_unique<M2DSliceIO_sli_3ds>(); });
        I2DSliceIO::RegisterFormat(4, [] { return std::make_unique<M2DSliceIO_slc>(); });
        for (int16_t code : {44, 45})
            I2DSliceIO::RegisterFormat(code, [] {
                auto kbl = std::make_unique<M2DSliceIO_kbl>();
                kbl->optionFlag = true;
                return kbl;
            });
        I2DSliceIO::RegisterFormat(46, [] { return std::make_unique<M2DSliceIO_zuv>(); });
    });
}
