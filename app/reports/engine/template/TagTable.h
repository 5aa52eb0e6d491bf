#pragma once
// A concrete parser's tag table: tag name (case ignored) to its value function and picture
// flag. Each parser keeps one, built on first use and read-only afterwards.
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "reports/engine/template/DocGenParser.h"

namespace reports {

template <class Parser>
class MDocGenTagTable {
public:
    // On entry `value` holds the tag name as ParseTagName resolved it; a text entry leaves
    // the replacement text in it, a picture entry the path of the picture file.
    using ValueFunction = std::function<bool(Parser&, std::wstring& value, MSViewParams& parameters)>;
    struct Entry {
        ValueFunction value;
        bool picture = false;
    };

    MDocGenTagTable() = default;
    MDocGenTagTable(std::initializer_list<std::pair<const std::wstring, Entry>> entries) : m_entries(entries) {}
    // For tables built in steps before their first use.
    void Add(const std::wstring& name, Entry entry) { m_entries[name] = std::move(entry); }

    const Entry* Find(const std::wstring& name) const
    {
        const auto it = m_entries.find(name);
        return it == m_entries.end() ? nullptr : &it->second;
    }

    // FindTag and GetTagValue of a parser whose table this is.
    bool FindTag(const std::wstring& name, bool& picture) const
    {
        const Entry* entry = Find(name);
        picture = entry && entry->picture;
        return entry != nullptr;
    }
    bool GetTagValue(Parser& parser, const std::wstring& name, std::wstring& value, MSViewParams& parameters) const
    {
        const Entry* entry = Find(name);
        return entry && entry->value && entry->value(parser, value, parameters);
    }

private:
    std::map<std::wstring, Entry, tags::LessNoCase> m_entries;
};

} // namespace reports
