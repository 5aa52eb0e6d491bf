/*
 * Applies a sequence of owned transforms as one. Points run through the elements from back to
 * front, and the inverse runs from front to back to undo them in the opposite order. Copying
 * clones the elements, and Clear deletes them.
 */
#include "kernel/geometry/transforms/MMTransformStack.h"

#include <new>
#include <utility>

MMTransformStack::MMTransformStack(const MMTransformStack& other) : MMTransform(other)
{
    try {
        for (const MMTransform* t : other.m_elements) {
            MMTransform* copy = t->Clone();
            if (!copy)
                throw std::bad_alloc();
            m_elements.push_back(copy);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the clones
        // already stored are deleted here.
        Clear();
        throw;
    }
}

MMTransformStack& MMTransformStack::operator=(const MMTransformStack& other)
{
    if (this != &other) {
        // Cloning comes first, so an exception leaves this stack's elements untouched. After the
        // swap the local copy holds the old elements and deletes them on leaving the block.
        MMTransformStack copy(other);
        std::swap(m_elements, copy.m_elements);
    }
    return *this;
}

MMTransformStack::~MMTransformStack()
{
    Clear();
}

void MMTransformStack::Clear()
{
    for (MMTransform* t : m_elements)
        delete t;
    m_elements.clear();
}

void MMTransformStack::Append(MMTransform* t)
{
    if (t)
        m_elements.push_back(t);
}

bool MMTransformStack::Transform(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool isVector) const
{
    out = in;
    // Each element gets the same object as input and output, so it must cope with that. With "add
    // 1" in front and "times 2" at the back, 3 becomes 6, then 7. On false, out holds the result
    // so far.
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it)
        if (!(*it)->Transform(out, out, isVector))
            return false;
    return true;
}

bool MMTransformStack::InverseTransform(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool isVector) const
{
    out = in;
    for (const MMTransform* t : m_elements)
        if (!t->InverseTransform(out, out, isVector))
            return false;
    return true;
}

MMTransform* MMTransformStack::Clone() const
{
    return NewCopy(*this);
}

bool MMTransformStack::GetMatrix(float m[16]) const
{
    (void)m;
    return false;
}

// The inverse of a product is the product of the inverses in reverse order, so the ends are
// inverted and swapped while moving inwards. With three elements, 0 and 2 trade places and 1 is
// inverted where it stands. An empty stack returns true.
bool MMTransformStack::Invert()
{
    std::size_t i = 0, j = m_elements.size();
    while (i + 1 < j) {
        --j;
        if (!m_elements[i]->Invert() || !m_elements[j]->Invert())
            return false;
        std::swap(m_elements[i], m_elements[j]);
        ++i;
    }
    if (i + 1 == j)
        return m_elements[i]->Invert();
    return true;
}

// Tests the elements one by one, so a transform followed by its inverse does not count as
// identity, while an empty stack does.
bool MMTransformStack::IsIdentity() const
{
    for (const MMTransform* t : m_elements)
        if (!t->IsIdentity())
            return false;
    return true;
}

bool MMTransformStack::IsEqual(const MMTransformStack& other) const
{
    if (m_elements.size() != other.m_elements.size())
        return false;
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        if (!AreTransformsEqual(*m_elements[i], *other.m_elements[i]))
            return false;
    return true;
}
