/*
 * Keeps one process-wide table from tag name to text function behind a mutex, and answers the
 * header parser's queries from it. RegisterHeaderTextTag does both adding and removing, while
 * FindTag and GetTagValue each look the name up anew, so a tag removed between the two calls is
 * found by the first and refused by the second.
 */
#include "reports/engine/template/HeaderTags.h"

#include <map>
#include <mutex>

namespace reports {
namespace {

struct HeaderTagRegistry {
    std::mutex lock;
    std::map<std::wstring, HeaderTextFunction, tags::LessNoCase> functions;
};

HeaderTagRegistry& Registry()
{
    static HeaderTagRegistry registry;
    return registry;
}

HeaderTextFunction Lookup(const std::wstring& name)
{
    HeaderTagRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto it = registry.functions.find(name);
    return it == registry.functions.end() ? HeaderTextFunction() : it->second;
}

} // namespace

void RegisterHeaderTextTag(const std::wstring& name, HeaderTextFunction function)
{
    HeaderTagRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // An empty function removes the name instead of being stored, so an empty result from Lookup
    // can only mean that the tag is not registered.
    if (function)
        registry.functions[name] = std::move(function);
    else
        registry.functions.erase(name);
}

void UnregisterHeaderTextTag(const std::wstring& name)
{
    RegisterHeaderTextTag(name, HeaderTextFunction());
}

bool MDocGenHeaderParser::FindTag(const std::wstring& name, bool& picture)
{
    picture = false;
    return static_cast<bool>(Lookup(name));
}

bool MDocGenHeaderParser::GetTagValue(const std::wstring& name, std::wstring& value, MSViewParams&)
{
    // The function is copied out of the registry so that it runs without the lock held.
    const HeaderTextFunction function = Lookup(name);
    if (!function)
        return false;
    value = name;
    return function(value);
}

} // namespace reports
