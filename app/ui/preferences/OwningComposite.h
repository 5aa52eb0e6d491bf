#pragma once
// A composite element that owns the elements it lists (the library's composite only refers to
// them), for groups of values that are items of a collection or parts of an outside document.
#include <memory>
#include <utility>
#include <vector>

#include "ui/preferences/PreferenceElements.h"

class CPreferenceElementOwningComposite : public CPreferenceElementComposite {
public:
    explicit CPreferenceElementOwningComposite(const wchar_t* tag) : CPreferenceElementComposite(tag) {}
    CPreferenceElementOwningComposite(const CPreferenceElementOwningComposite&) = delete;
    CPreferenceElementOwningComposite& operator=(const CPreferenceElementOwningComposite&) = delete;

protected:
    template <class E, class... Args>
    E* Add(Args&&... args)
    {
        auto e = std::make_unique<E>(std::forward<Args>(args)...);
        E* raw = e.get();
        _Insert(raw);
        m_owned.push_back(std::move(e));
        return raw;
    }
    template <class T>
    CPreferenceElementSimple<T>* Simple(const wchar_t* tag, T value = T{})
    {
        return Add<CPreferenceElementSimple<T>>(tag, std::move(value));
    }

private:
    std::vector<std::unique_ptr<CPreferenceElement>> m_owned;
};
