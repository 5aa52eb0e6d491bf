#pragma once
// Where a progress gets its delegate when the operation names none: the process-wide
// shared provider, else the stub that stands for "nobody listens".
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "common/progress/ProgressDelegate.h"

namespace ProgressDelegateProvider {

using ProviderFunction = boost::function<boost::shared_ptr<IProgressDelegate>(const ProgressInfo&)>;

HVN_COMMON_API ProviderFunction GetSharedProvider();
// Installed at start-up and shut-down only; an empty function uninstalls.
HVN_COMMON_API void SetSharedProvider(ProviderFunction provider);
// The provider's answer (possibly empty); empty without a provider.
HVN_COMMON_API boost::shared_ptr<IProgressDelegate> ProvideDelegate(const ProgressInfo& info);
// The one stub instance of the process.
HVN_COMMON_API boost::shared_ptr<IProgressDelegate> GetStubDelegate();

} // namespace ProgressDelegateProvider
