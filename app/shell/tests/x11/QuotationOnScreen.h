// What the quotation's screen cases share.
#pragma once

#include <cstdint>
#include <string>

#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "document/tooling/ToolingFiles.h"
#include "tooling/quotation/PricoraCalc.h"

// The quotation written as a reference for the automatic tuning: in its tuning phase, its
// goal twice its price. The quotation itself is left as it was.
inline bool WriteTuningReference(MPricoraData& quotation, const std::wstring& path)
{
    CPricoraCalc& calc = quotation.Calculation();
    const bool phase = calc.tuningPhase;
    const int32_t goal = calc.quotationGoal;
    const std::wstring name = quotation.fileName;
    calc.tuningPhase = true;
    calc.quotationGoal = int32_t(calc.GetQuotation() * 2.0f) + 100;
    MFileTagged file;
    std::wstring error;
    const bool written = file.OPEN_WRITE(MFileName(path.c_str())) && quotation.Save(file, error, path, false);
    file.CLOSE();
    calc.tuningPhase = phase;
    calc.quotationGoal = goal;
    quotation.fileName = name;
    return written;
}
