#include "common/memory/SizeMappedAllocator.h"

SizeMappedAllocator<StdBase::LocalLocking> g_mmtransforms_hvn_memory_allocator;
