#pragma once
// Registers the slice-file classes with the factory of I2DSliceIO: codes 0, 8, 9 and 36
// long-command CLI, 35 short-command CLI, 3 SLI, 4 SLC, 44 and 45 KBL, 46 ZUV/SLM.
// Safe to call more than once.
void RegisterSliceFileFormats();
