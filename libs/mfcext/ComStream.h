#pragma once
// Read-only COM streams over memory the stream does not own (typically a module resource),
// so images decode without a copy. The memory must outlive the last reference; the optional
// release callback hears when that reference goes.
#include <boost/function.hpp>

#include "mfcext/MfcExtExport.h"
#include "platform/com/ComBase.h"
#include "platform/win/modules/Resource.h"

namespace MFCA {

// Null data answers null; otherwise a stream with one reference the caller owns.
HVN_MFCA_API IStream* CreateMemoryComStream(const void* data, unsigned int size,
                                            const boost::function<void(const void*)>& release);
HVN_MFCA_API IStream* CreateMemoryComStream(const void* data, unsigned int size);
// Type first, then name; null when the resource cannot be found or loaded.
HVN_MFCA_API IStream* CreateResourceComStream(LPCWSTR type, LPCWSTR name, HINSTANCE module, WORD language);

} // namespace MFCA
