#pragma once
// The framework's collections over the standard containers: arrays (CArray and the typed
// pointer arrays), lists walked by POSITION, and maps. Indexes are checked: a bad one
// throws std::out_of_range where the framework would assert.
#include <algorithm>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"


template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_v.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_v.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    void SetSize(INT_PTR size, INT_PTR = -1) { m_v.resize(static_cast<size_t>(std::max<INT_PTR>(size, 0))); }
    void FreeExtra() { m_v.shrink_to_fit(); }
    void RemoveAll() { m_v.clear(); }
    const TYPE& GetAt(INT_PTR i) const { return m_v.at(Index(i)); }
    TYPE& ElementAt(INT_PTR i) { return m_v.at(Index(i)); }
    void SetAt(INT_PTR i, ARG_TYPE value) { m_v.at(Index(i)) = value; }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return ElementAt(i); }
    TYPE* GetData() { return m_v.data(); }
    const TYPE* GetData() const { return m_v.data(); }
    void SetAtGrow(INT_PTR i, ARG_TYPE value)
    {
        if (i < 0)
            throw std::out_of_range("CArray index");
        if (static_cast<size_t>(i) >= m_v.size())
            m_v.resize(static_cast<size_t>(i) + 1);
        m_v[static_cast<size_t>(i)] = value;
    }
    INT_PTR Add(ARG_TYPE value)
    {
        m_v.push_back(value);
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& other)
    {
        const INT_PTR at = GetSize();
        m_v.insert(m_v.end(), other.m_v.begin(), other.m_v.end());
        return at;
    }
    void Copy(const CArray& other) { m_v = other.m_v; }
    void InsertAt(INT_PTR i, ARG_TYPE value, INT_PTR count = 1)
    {
        if (i < 0)
            throw std::out_of_range("CArray index");
        if (static_cast<size_t>(i) > m_v.size())
            m_v.resize(static_cast<size_t>(i));
        m_v.insert(m_v.begin() + i, static_cast<size_t>(std::max<INT_PTR>(count, 0)), value);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1)
    {
        if (i < 0 || count < 0 || static_cast<size_t>(i + count) > m_v.size())
            throw std::out_of_range("CArray index");
        m_v.erase(m_v.begin() + i, m_v.begin() + i + count);
    }
    typename std::vector<TYPE>::iterator begin() { return m_v.begin(); }
    typename std::vector<TYPE>::iterator end() { return m_v.end(); }
    typename std::vector<TYPE>::const_iterator begin() const { return m_v.begin(); }
    typename std::vector<TYPE>::const_iterator end() const { return m_v.end(); }

private:
    size_t Index(INT_PTR i) const
    {
        if (i < 0 || static_cast<size_t>(i) >= m_v.size())
            throw std::out_of_range("CArray index");
        return static_cast<size_t>(i);
    }
    std::vector<TYPE> m_v;
};

class CStringArray : public CArray<CString, LPCWSTR> {};
class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};

template <class BASE, class TYPE>
class CTypedPtrArray : public BASE {
public:
    TYPE GetAt(INT_PTR i) const { return static_cast<TYPE>(BASE::GetAt(i)); }
    TYPE& ElementAt(INT_PTR i) { return reinterpret_cast<TYPE&>(BASE::ElementAt(i)); }
    void SetAt(INT_PTR i, TYPE value) { BASE::SetAt(i, value); }
    INT_PTR Add(TYPE value) { return BASE::Add(value); }
    TYPE operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return ElementAt(i); }
};

// A list walked by POSITION: a position names one element and stays valid until that
// element is removed.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    using Node = typename std::list<TYPE>::iterator;

public:
    CList() = default;
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_l.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_l.empty(); }
    TYPE& GetHead() { return Front(); }
    TYPE& GetTail() { return Back(); }
    POSITION AddHead(ARG_TYPE value) { return Track(m_l.insert(m_l.begin(), value)); }
    POSITION AddTail(ARG_TYPE value) { return Track(m_l.insert(m_l.end(), value)); }
    TYPE RemoveHead()
    {
        TYPE v = Front();
        Erase(m_l.begin());
        return v;
    }
    TYPE RemoveTail()
    {
        TYPE v = Back();
        Erase(std::prev(m_l.end()));
        return v;
    }
    void RemoveAll()
    {
        m_l.clear();
        m_positions.clear();
    }
    POSITION GetHeadPosition() const { return m_l.empty() ? nullptr : PositionOf(const_cast<CList*>(this)->m_l.begin()); }
    POSITION GetTailPosition() const
    {
        return m_l.empty() ? nullptr : PositionOf(std::prev(const_cast<CList*>(this)->m_l.end()));
    }
    TYPE& GetNext(POSITION& pos)
    {
        Node n = NodeOf(pos);
        auto next = std::next(n);
        pos = next == m_l.end() ? nullptr : PositionOf(next);
        return *n;
    }
    TYPE& GetPrev(POSITION& pos)
    {
        Node n = NodeOf(pos);
        pos = n == m_l.begin() ? nullptr : PositionOf(std::prev(n));
        return *n;
    }
    TYPE& GetAt(POSITION pos) { return *NodeOf(pos); }
    void SetAt(POSITION pos, ARG_TYPE value) { *NodeOf(pos) = value; }
    void RemoveAt(POSITION pos) { Erase(NodeOf(pos)); }
    POSITION InsertBefore(POSITION pos, ARG_TYPE value) { return Track(m_l.insert(pos ? NodeOf(pos) : m_l.begin(), value)); }
    POSITION InsertAfter(POSITION pos, ARG_TYPE value)
    {
        return Track(m_l.insert(pos ? std::next(NodeOf(pos)) : m_l.end(), value));
    }
    POSITION Find(ARG_TYPE value, POSITION after = nullptr) const
    {
        auto* self = const_cast<CList*>(this);
        for (Node n = after ? std::next(self->NodeOf(after)) : self->m_l.begin(); n != self->m_l.end(); ++n)
            if (*n == value)
                return PositionOf(n);
        return nullptr;
    }
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0 || index >= GetCount())
            return nullptr;
        auto* self = const_cast<CList*>(this);
        return PositionOf(std::next(self->m_l.begin(), index));
    }

private:
    TYPE& Front()
    {
        if (m_l.empty())
            throw std::out_of_range("CList is empty");
        return m_l.front();
    }
    TYPE& Back()
    {
        if (m_l.empty())
            throw std::out_of_range("CList is empty");
        return m_l.back();
    }
    POSITION Track(Node n)
    {
        auto holder = std::make_unique<Node>(n);
        POSITION p = reinterpret_cast<POSITION>(holder.get());
        m_positions[&*n] = std::move(holder);
        return p;
    }
    POSITION PositionOf(Node n) const
    {
        auto it = m_positions.find(&*n);
        return it == m_positions.end() ? nullptr : reinterpret_cast<POSITION>(it->second.get());
    }
    Node NodeOf(POSITION pos)
    {
        if (!pos)
            throw std::out_of_range("null POSITION");
        return *reinterpret_cast<Node*>(pos);
    }
    void Erase(Node n)
    {
        m_positions.erase(&*n);
        m_l.erase(n);
    }
    std::list<TYPE> m_l;
    std::map<const TYPE*, std::unique_ptr<Node>> m_positions;
};

class CStringList : public CList<CString, LPCWSTR> {};
class CPtrList : public CList<void*, void*> {};
class CObList : public CList<CObject*, CObject*> {};

// A map walked by POSITION in key order.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
public:
    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_m.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_m.empty(); }
    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        auto it = m_m.find(key);
        if (it == m_m.end())
            return FALSE;
        value = it->second;
        return TRUE;
    }
    VALUE& operator[](ARG_KEY key) { return m_m[key]; }
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_m[key] = value; }
    BOOL RemoveKey(ARG_KEY key) { return m_m.erase(key) ? TRUE : FALSE; }
    void RemoveAll() { m_m.clear(); }
    POSITION GetStartPosition() const { return m_m.empty() ? nullptr : Encode(0); }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        const size_t i = reinterpret_cast<uintptr_t>(pos) - 1;
        if (!pos || i >= m_m.size())
            throw std::out_of_range("bad POSITION");
        auto it = std::next(m_m.begin(), static_cast<std::ptrdiff_t>(i));
        key = it->first;
        value = it->second;
        pos = i + 1 < m_m.size() ? Encode(i + 1) : nullptr;
    }

private:
    static POSITION Encode(size_t i) { return reinterpret_cast<POSITION>(static_cast<uintptr_t>(i + 1)); }
    std::map<KEY, VALUE> m_m;
};

class CMapStringToPtr : public CMap<CString, LPCWSTR, void*, void*> {};
class CMapStringToString : public CMap<CString, LPCWSTR, CString, LPCWSTR> {};
class CMapStringToOb : public CMap<CString, LPCWSTR, CObject*, CObject*> {};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
