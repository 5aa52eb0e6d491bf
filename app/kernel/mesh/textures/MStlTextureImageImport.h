#pragma once
// Pictures into texture bitmaps: a square power-of-two bitmap, opaque, rows from bottom
// to top, with the picture's own aspect ratio kept beside it.
#include <cstdint>

#include "kernel/mesh/textures/MStlTextureImage.h"

// The side used for a picture whose larger side is n pixels (2 to 1024).
int32_t TextureSideForPictureSize(int64_t n);

// False when the file cannot be read as a picture (or is too large); the image is then
// left as it was.
bool LoadTextureImage(MStlTextureImage& image, const wchar_t* path);
