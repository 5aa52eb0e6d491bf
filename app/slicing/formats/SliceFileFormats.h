#pragma once
#include <string>

// Registers the slice-file classes with the factory of I2DSliceIO: codes 0, 8, 9 and 36
// long-command CLI, 35 short-command CLI, 3 SLI, 4 SLC, 44 and 45 KBL, 46 ZUV/SLM.
// Safe to call more than once.
void RegisterSliceFileFormats();

// The slice viewer's file-type code of an upper-case extension (letter case counts); 0 when
// no row's text equals it. A row whose text the language library lacks matches nothing.
int SliceFileTypeCode(const std::wstring& extension);
