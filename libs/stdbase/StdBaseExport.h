#pragma once
// Everything HvnStdBase exports carries HVN_STDBASE_API.
#define HVN_STDBASE_API __attribute__((visibility("default")))
