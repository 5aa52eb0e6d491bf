#pragma once
// A singly linked list of pool nodes, new elements at the head; the list owns its nodes.
#include <utility>

#include "kernel/boolean/numbers/HvnRationalMemory.h"

template <class T>
class SingleListElement : public HvnRational::RationalMemObject {
public:
    template <class... Args>
    explicit SingleListElement(SingleListElement* next_, Args&&... args)
        : next(next_), value(std::forward<Args>(args)...)
    {
    }

    SingleListElement* next;
    T value;
};

template <class T>
class SingleList : public HvnRational::RationalMemObject {
public:
    using Element = SingleListElement<T>;

    SingleList() = default;
    SingleList(const SingleList&) = delete;
    SingleList& operator=(const SingleList&) = delete;
    ~SingleList() override { Clear(); }

    // The new element, now the head.
    template <class... Args>
    Element* Push(Args&&... args)
    {
        m_head = new Element(m_head, std::forward<Args>(args)...);
        return m_head;
    }
    // An element made elsewhere (with new), now the head; the list owns it from here.
    void Link(Element* e) noexcept
    {
        e->next = m_head;
        m_head = e;
    }
    // Every element back to the pool.
    void Clear() noexcept
    {
        while (Element* e = m_head) {
            m_head = e->next;
            delete e;
        }
    }
    // Lets go of every element without destroying it: they stay in their pool's chunks
    // until it releases everything.
    void Forget() noexcept { m_head = nullptr; }
    Element* GetHead() const { return m_head; }
    bool IsEmpty() const { return m_head == nullptr; }

    class Iterator {
    public:
        explicit Iterator(Element* e) : m_e(e) {}
        T& operator*() const { return m_e->value; }
        T* operator->() const { return &m_e->value; }
        Iterator& operator++()
        {
            m_e = m_e->next;
            return *this;
        }
        bool operator==(const Iterator& o) const { return m_e == o.m_e; }

    private:
        Element* m_e;
    };
    Iterator begin() const { return Iterator(m_head); }
    Iterator end() const { return Iterator(nullptr); }

private:
    Element* m_head = nullptr;
};
