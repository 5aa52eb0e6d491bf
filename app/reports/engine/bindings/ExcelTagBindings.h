#pragma once
// Tag bindings of a linked workbook: for every tagged cell the tag, the worksheet and the
// cell address. "##name##" cells are workbook values (the workbook computes them and the
// quotation reads them back), "%%name%%" cells quotation values (the quotation writes them).
// The lists are kept ordered by tag without regard to case; equal tags keep the order in
// which they were inserted. Their stream form is part of the quotation file.
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "platform/com/Automation.h"

class MFile;

namespace reports {

class ISavableElement {
public:
    virtual ~ISavableElement() = default;
    virtual bool Save(MFile& stream) const = 0;
    virtual bool Load(MFile& stream) = 0;
    virtual bool Check(int32_t first, int32_t second) const = 0;
    virtual bool Check() const = 0;
};

class MExcelTagAddressBinding : public ISavableElement {
public:
    MExcelTagAddressBinding() = default;
    MExcelTagAddressBinding(std::wstring tag, int32_t sheet, std::wstring address, std::wstring value = {})
        : m_tag(std::move(tag)), m_sheet(sheet), m_address(std::move(address)), m_value(std::move(value))
    {
    }

    // Tag length, tag (UTF-8), sheet, address length, address (UTF-8). A tag or address of
    // more than 65535 bytes is refused (false, nothing written) rather than cut.
    bool Save(MFile& stream) const override;
    // False on a short read or when a length passes what the stream has left; the binding
    // keeps its earlier content then.
    bool Load(MFile& stream) override;
    bool Check(int32_t, int32_t) const override { return true; }
    bool Check() const override { return true; }

    const std::wstring& GetTag() const { return m_tag; }
    int32_t GetSheet() const { return m_sheet; }
    const std::wstring& GetAddress() const { return m_address; }
    // In memory only, never stored.
    const std::wstring& GetValue() const { return m_value; }
    void SetValue(std::wstring value) { m_value = std::move(value); }

    // The list order: tags compared without regard to case, by case-folded UTF-16 units.
    bool operator<(const MExcelTagAddressBinding& other) const;

private:
    std::wstring m_tag;
    int32_t m_sheet = 0;
    std::wstring m_address;
    std::wstring m_value;
};

// Case-folded UTF-16 comparison of two tags (<0, 0, >0).
int CompareTagsNoCase(const std::wstring& a, const std::wstring& b);

template <class Element, class Container>
class MSavableListBase {
public:
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;

    virtual ~MSavableListBase() = default;

    // The first element whose tag equals the element's tag without regard to case.
    virtual iterator Find(const Element& element)
    {
        const iterator it = m_items.lower_bound(element);
        return (it != m_items.end() && !(element < *it)) ? it : m_items.end();
    }
    virtual const_iterator Find(const Element& element) const
    {
        const const_iterator it = m_items.lower_bound(element);
        return (it != m_items.end() && !(element < *it)) ? it : m_items.end();
    }
    virtual bool IsEmpty() const { return m_items.empty(); }
    // After the elements with an equal tag.
    virtual void Insert(const Element& element) { m_items.insert(m_items.upper_bound(element), element); }
    virtual void Erase(iterator position) { m_items.erase(position); }
    virtual void Clear() { m_items.clear(); }
    virtual iterator Begin() { return m_items.begin(); }
    virtual const_iterator Begin() const { return m_items.begin(); }
    virtual iterator End() { return m_items.end(); }
    virtual const_iterator End() const { return m_items.end(); }
    // A 4-byte count, then the elements in list order.
    virtual bool Save(MFile& stream) const;
    // Replaces the content; stops at the first element it cannot read (false), keeping the
    // ones read before it. A count that the stream's remaining bytes cannot hold is refused
    // before anything is read.
    virtual bool Load(MFile& stream);
    virtual bool CheckElements(int32_t first, int32_t second) const
    {
        for (const Element& e : m_items)
            if (!e.Check(first, second))
                return false;
        return true;
    }

    size_t Size() const { return m_items.size(); }

protected:
    Container m_items;
};

template <class Element>
class MSavableMultiList : public MSavableListBase<Element, std::multiset<Element>> {};

class MExcelTagAddressList : public MSavableMultiList<MExcelTagAddressBinding> {
public:
    // Removes every binding of the tag (case ignored); how many went.
    virtual size_t Remove(const std::wstring& tag);
};

// Stream helpers the list template uses.
bool SaveBindingCount(MFile& stream, uint32_t count);
bool LoadBindingCount(MFile& stream, uint32_t& count);

template <class Element, class Container>
bool MSavableListBase<Element, Container>::Save(MFile& stream) const
{
    if (m_items.size() > UINT32_MAX || !SaveBindingCount(stream, uint32_t(m_items.size())))
        return false;
    for (const Element& e : m_items)
        if (!e.Save(stream))
            return false;
    return true;
}

template <class Element, class Container>
bool MSavableListBase<Element, Container>::Load(MFile& stream)
{
    m_items.clear();
    uint32_t count = 0;
    if (!LoadBindingCount(stream, count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        Element e;
        if (!e.Load(stream))
            return false;
        Insert(e);
    }
    return true;
}

// A cell value as text: empty for an empty, null or error value, else the run time's
// conversion to a string. The value is cleared afterwards.
std::wstring VariantToText(VARIANT& value);
// A cell value as the user reads it: "<Empty>", "%d", "%f", the currency, the date as
// "d-m-yyyy HhMmSs", the string, or "<Unknown: type>".
std::wstring VariantToDisplayText(const VARIANT& value);

} // namespace reports
