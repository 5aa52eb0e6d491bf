#pragma once
// Reads one machine slice file into a slice stack by its format code: ZUV layer files
// through the ZUV import, SLI and SLC through the slice-file classes, CLS through the
// powder-bed reader, every other code through the slice-format class the code names.
#include <cstdint>
#include <memory>
#include <string>

#include "slicing/formats/MSliceFormat.h"

class M2DSliceStack;

struct SliceImportRequest {
    std::wstring fileName;
    // Receives the layers and, where the route sets them, the file parameters; not owned.
    M2DSliceStack* target = nullptr;
    // A positive size replaces the format's file buffer before the file is opened; 0, -1
    // (and any other size below 1) keep MSliceFormat::FILE_BUFFER_SIZE.
    int32_t bufferSize = -1;
};

// The slice-format class of a code (CLI 0, 8, 9, 35, 36; SLI 3; SLC 4; SSL 5; F&S 6; DXF
// 15; CLS 16; SCDB 33), or null.
std::unique_ptr<MSliceFormat> CreateSliceFormat(int16_t code);
// CreateSliceFormat with the request's buffer size applied.
std::unique_ptr<MSliceFormat> CreateSliceFormat(int16_t code, int32_t bufferSize);

// Adds the file's layers to the target stack (a layer at a height the stack has replaces
// that layer's content; equal heights in the file: the later wins). True when the file was
// read; the stack's parameters then come from the file (the format classes) or are the
// defaults with the path and the code (CLS, ZUV), and stay as they were otherwise. SLI and
// SLC give the slice-file reader's result and leave the parameters to it. DXF and SCDB
// cannot be read, an unknown code touches nothing: false. Layers added before a failure
// stay. A layer that cannot be read whole keeps what was read, at the height the scan
// found for it, and is reported.
bool ReadSliceFileByFormat(const SliceImportRequest& request, int16_t code);
// The route of the format classes with the format given (its buffer as it stands).
bool ReadSliceFileThroughFormat(const SliceImportRequest& request, MSliceFormat& format);
