#include "stdbase/ResourceStringProvider.h"

namespace {
ResoureStringProviderBase* g_provider = nullptr;
}

ResoureStringProviderBase* SetResourceStringProvider(ResoureStringProviderBase* provider)
{
    ResoureStringProviderBase* old = g_provider;
    g_provider = provider;
    return old;
}

bool HvnLoadString(std::wstring& text, unsigned int id)
{
    return g_provider != nullptr && g_provider->Load(text, id);
}
