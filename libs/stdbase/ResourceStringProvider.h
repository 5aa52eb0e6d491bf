#pragma once
// The standard-base library's text hook: one replaceable provider that every lookup goes to.
// Installation belongs to start-up, before other threads look texts up.
#include <string>

#include "common/strings/ResoureStringProviderBase.h"
#include "stdbase/StdBaseExport.h"

// Installs provider (null uninstalls; not owned) and returns the one installed before.
HVN_STDBASE_API ResoureStringProviderBase* SetResourceStringProvider(ResoureStringProviderBase* provider);
// False, text unchanged, without a provider; else the provider's answer.
HVN_STDBASE_API bool HvnLoadString(std::wstring& text, unsigned int id);
