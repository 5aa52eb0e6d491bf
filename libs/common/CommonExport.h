#pragma once
// Everything HvnSDK.Common exports carries HVN_COMMON_API.
#define HVN_COMMON_API __attribute__((visibility("default")))
