#pragma once
// Everything HvnMFCA exports carries HVN_MFCA_API.
#define HVN_MFCA_API __attribute__((visibility("default")))
