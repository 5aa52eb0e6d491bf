#pragma once
// Everything HvnSDK.FileIO exports carries HVN_FILEIO_API.
#define HVN_FILEIO_API __attribute__((visibility("default")))
