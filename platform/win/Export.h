#pragma once
// Visibility of the platform layer's own symbols (the tree builds with hidden visibility).
#define HVN_PLATFORM_API __attribute__((visibility("default")))
