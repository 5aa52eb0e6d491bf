#pragma once
// Owning forms of the library's composite and root, which only refer to the elements they
// list: for groups of values that are items of a collection or parts of an outside document.
#include <memory>
#include <utility>
#include <vector>

#include "ui/preferences/elements/PreferenceElements.h"

template <class Base>
class CPreferenceOwning : public Base {
public:
    explicit CPreferenceOwning(const wchar_t* tag) : Base(tag) {}
    CPreferenceOwning(const CPreferenceOwning&) = delete;
    CPreferenceOwning& operator=(const CPreferenceOwning&) = delete;

protected:
    template <class E, class... Args>
    E* Add(Args&&... args)
    {
        auto e = std::make_unique<E>(std::forward<Args>(args)...);
        E* raw = e.get();
        this->_Insert(raw);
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

using CPreferenceElementOwningComposite = CPreferenceOwning<CPreferenceElementComposite>;
