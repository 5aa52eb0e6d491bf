#pragma once
// Per-element values addressed by each element's mask index, kept in blocks of 1024
// values so that growing never moves a value and never needs one large allocation.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// Block storage of values of type V, 1024 per block.
template <class V>
class MBlockStorage {
public:
    static constexpr uint32_t BLOCK_SHIFT = 10;
    static constexpr uint32_t BLOCK_SIZE = 1u << BLOCK_SHIFT;
    static constexpr uint32_t BLOCK_MASK = BLOCK_SIZE - 1;

    MBlockStorage() = default;
    MBlockStorage(const MBlockStorage&) = delete;
    MBlockStorage& operator=(const MBlockStorage&) = delete;
    ~MBlockStorage() { Destroy(); }

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    size_t GetBlockCount() const { return m_blocks.size(); }

    V& operator[](uint32_t i) { return m_blocks[i >> BLOCK_SHIFT][i & BLOCK_MASK]; }
    const V& operator[](uint32_t i) const { return m_blocks[i >> BLOCK_SHIFT][i & BLOCK_MASK]; }

    void Reserve(uint32_t n)
    {
        while (m_capacity < n) {
            if (m_blocks.size() == m_blocks.capacity())
                m_blocks.reserve(std::max<size_t>(m_blocks.size() + m_blocks.size() / 2, m_blocks.size() + 1));
            V* block = static_cast<V*>(::operator new(sizeof(V) * BLOCK_SIZE));
            m_blocks.push_back(block);
            m_capacity += BLOCK_SIZE;
        }
    }

    void Resize(uint32_t n, const V& fill)
    {
        if (n == m_count)
            return;
        if (n > m_count) {
            Reserve(n);
            for (uint32_t i = m_count; i < n; ++i)
                new (&(*this)[i]) V(fill);
        } else if constexpr (!std::is_trivially_destructible_v<V>) {
            for (uint32_t i = n; i < m_count; ++i)
                (*this)[i].~V();
        }
        m_count = n;
        Fit();
    }

    void CopyFrom(const MBlockStorage& source)
    {
        if (&source == this)
            return;
        if (source.m_count < m_count)
            Resize(source.m_count, V());
        for (uint32_t i = 0; i < m_count; ++i)
            (*this)[i] = source[i];
        if (source.m_count > m_count) {
            Reserve(source.m_count);
            for (uint32_t i = m_count; i < source.m_count; ++i)
                new (&(*this)[i]) V(source[i]);
            m_count = source.m_count;
        }
    }

    // Stack use: the last entry is taken first.
    void Push(const V& v)
    {
        Reserve(m_count + 1);
        new (&(*this)[m_count]) V(v);
        ++m_count;
    }
    V Pop()
    {
        V v = (*this)[m_count - 1];
        Resize(m_count - 1, V());
        return v;
    }

    void Destroy()
    {
        if constexpr (!std::is_trivially_destructible_v<V>) {
            for (uint32_t i = 0; i < m_count; ++i)
                (*this)[i].~V();
        }
        m_count = 0;
        Fit();
        std::vector<V*>().swap(m_blocks);
    }

private:
    void Fit()
    {
        const size_t needed = (size_t(m_count) + BLOCK_MASK) >> BLOCK_SHIFT;
        while (m_blocks.size() > needed) {
            ::operator delete(m_blocks.back());
            m_blocks.pop_back();
        }
        m_capacity = uint32_t(m_blocks.size()) << BLOCK_SHIFT;
    }

    std::vector<V*> m_blocks;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

// Base of polymorphic elements that carry a mask index (meshes, surfaces).
class MDataMaskIndex {
public:
    uint32_t GetMaskIndex() const { return m_maskIndex; }
    void SetMaskIndex(uint32_t index) { m_maskIndex = index; }

protected:
    uint32_t m_maskIndex = 0;
};

template <class T>
inline uint32_t MaskIndexOf(const T& element)
{
    if constexpr (std::is_base_of_v<MDataMaskIndex, T>)
        return element.GetMaskIndex();
    else
        return element.index;
}

class IDataMask {
public:
    virtual ~IDataMask() = default;
    // By raw mask index: value at `to` := value at `from`.
    virtual void CopyInfoAt(uint32_t from, uint32_t to) = 0;
    virtual void SwapInfoAt(uint32_t a, uint32_t b) = 0;
    virtual void Resize(uint32_t count) = 0;
    virtual void ResetInfo(uint32_t index) = 0;
    // The other mask must be of the same class.
    virtual void CopyFrom(const IDataMask& other) = 0;
    virtual uint32_t GetCount() const = 0;

    // Whether an owner's copy of one element onto another includes this mask.
    bool GetCopyFlag() const { return m_copy; }
    void SetCopyFlag(bool copy) { m_copy = copy; }

private:
    bool m_copy = false;
};

class IDataMaskOwner {
public:
    virtual ~IDataMaskOwner() = default;
    virtual bool RegisterMask(IDataMask* mask) = 0;
    virtual void UnregisterMask(IDataMask* mask) = 0;
};

template <class T>
class MDataMaskBase : public IDataMask {
public:
    IDataMaskOwner* GetOwner() const { return m_owner; }

    void CopyInfo(const T& source, const T& target) { CopyInfoAt(MaskIndexOf(source), MaskIndexOf(target)); }
    void SwapInfo(const T& a, const T& b) { SwapInfoAt(MaskIndexOf(a), MaskIndexOf(b)); }

protected:
    explicit MDataMaskBase(IDataMaskOwner* owner) : m_owner(owner) {}
    ~MDataMaskBase() override { Unregister(); }

    // Registration sizes the mask; called by the constructors of the concrete masks.
    void Register()
    {
        if (m_owner) {
            m_registered = true;
            m_owner->RegisterMask(this);
        }
    }
    void Unregister()
    {
        if (m_registered) {
            m_registered = false;
            m_owner->UnregisterMask(this);
        }
    }

private:
    IDataMaskOwner* m_owner;
    bool m_registered = false;
};

template <class T, class V>
class MDataMask : public MDataMaskBase<T> {
public:
    MDataMask(IDataMaskOwner* owner, const V& defaultValue) : MDataMaskBase<T>(owner), m_default(defaultValue)
    {
        try {
            this->Register();
        } catch (...) {
            this->Unregister();
            m_values.Destroy();
            throw;
        }
    }
    ~MDataMask() override
    {
        // Leave the owner first, so that nobody resizes storage that is going.
        this->Unregister();
    }

    V& GetInfo(const T& element) { return m_values[MaskIndexOf(element)]; }
    const V& GetInfo(const T& element) const { return m_values[MaskIndexOf(element)]; }
    void SetInfo(const T& element, const V& value) { m_values[MaskIndexOf(element)] = value; }
    V& GetInfoAt(uint32_t index) { return m_values[index]; }
    const V& GetInfoAt(uint32_t index) const { return m_values[index]; }
    void SetInfoAt(uint32_t index, const V& value) { m_values[index] = value; }
    const V& GetDefault() const { return m_default; }
    size_t GetBlockCount() const { return m_values.GetBlockCount(); }
    uint32_t GetCapacity() const { return m_values.GetCapacity(); }

    void CopyInfoAt(uint32_t from, uint32_t to) override { m_values[to] = m_values[from]; }
    void SwapInfoAt(uint32_t a, uint32_t b) override
    {
        if (a != b) {
            // Found where the value type is declared (std::array's swap is in <array>).
            using std::swap;
            swap(m_values[a], m_values[b]);
        }
    }
    void Resize(uint32_t count) override { m_values.Resize(count, m_default); }
    void ResetInfo(uint32_t index) override { m_values[index] = m_default; }
    void CopyFrom(const IDataMask& other) override
    {
        const auto& o = static_cast<const MDataMask&>(other);
        m_values.CopyFrom(o.m_values);
        m_default = o.m_default;
    }
    uint32_t GetCount() const override { return m_values.GetCount(); }

protected:
    MBlockStorage<V> m_values;
    V m_default;
};

template <class T, class V>
class MDataMaskNumeric : public MDataMask<T, V> {
public:
    using MDataMask<T, V>::MDataMask;

    // Never above (below) the default; the default alone when there are no elements.
    V GetMin() const
    {
        V m = this->m_default;
        for (uint32_t i = 0; i < this->GetCount(); ++i)
            m = std::min(m, this->m_values[i]);
        return m;
    }
    V GetMax() const
    {
        V m = this->m_default;
        for (uint32_t i = 0; i < this->GetCount(); ++i)
            m = std::max(m, this->m_values[i]);
        return m;
    }
    void GetMinMax(V& mn, V& mx) const { Scan(mn, mx, nullptr); }
    void GetMinMax(V& mn, V& mx, const V& ignore) const { Scan(mn, mx, &ignore); }

private:
    void Scan(V& mn, V& mx, const V* ignore) const
    {
        bool any = false;
        for (uint32_t i = 0; i < this->GetCount(); ++i) {
            const V& v = this->m_values[i];
            if (ignore && v == *ignore)
                continue;
            if (!any) {
                mn = mx = v;
                any = true;
            } else {
                mn = std::min(mn, v);
                mx = std::max(mx, v);
            }
        }
        if (!any) {
            mn = std::numeric_limits<V>::max();
            mx = V(0);
        }
    }
};

// 1, 2 or 4 bits per element; any other width reads 0 and ignores writes.
template <class T>
class MDataMaskBits : public MDataMaskBase<T> {
public:
    MDataMaskBits(uint8_t bitsPerElement, uint8_t defaultValue, IDataMaskOwner* owner)
        : MDataMaskBase<T>(owner), m_bits(bitsPerElement), m_default(defaultValue)
    {
        try {
            this->Register();
        } catch (...) {
            this->Unregister();
            m_bytes.Destroy();
            throw;
        }
    }
    ~MDataMaskBits() override { this->Unregister(); }

    virtual void Assign(const MDataMaskBits& other) { CopyFrom(other); }

    uint8_t GetInfo(const T& element) const { return GetInfoAt(MaskIndexOf(element)); }
    void SetInfo(const T& element, uint8_t value) { SetInfoAt(MaskIndexOf(element), value); }
    uint8_t GetInfoAt(uint32_t i) const
    {
        const uint8_t mask = ValueMask();
        if (!mask)
            return 0;
        const uint64_t bit = uint64_t(i) * m_bits;
        return uint8_t((m_bytes[uint32_t(bit >> 3)] >> (bit & 7)) & mask);
    }
    void SetInfoAt(uint32_t i, uint8_t value)
    {
        const uint8_t mask = ValueMask();
        if (!mask)
            return;
        const uint64_t bit = uint64_t(i) * m_bits;
        uint8_t& b = m_bytes[uint32_t(bit >> 3)];
        b = uint8_t((b & ~(mask << (bit & 7))) | ((value & mask) << (bit & 7)));
    }
    uint8_t GetBitsPerElement() const { return m_bits; }
    uint32_t GetByteCount() const { return m_bytes.GetCount(); }

    void CopyInfoAt(uint32_t from, uint32_t to) override { SetInfoAt(to, GetInfoAt(from)); }
    void SwapInfoAt(uint32_t a, uint32_t b) override
    {
        const uint8_t va = GetInfoAt(a), vb = GetInfoAt(b);
        SetInfoAt(a, vb);
        SetInfoAt(b, va);
    }
    void Resize(uint32_t count) override
    {
        const uint32_t oldBytes = m_bytes.GetCount();
        const uint32_t newBytes = uint32_t((uint64_t(count) * m_bits) >> 3) + 1;
        m_bytes.Resize(newBytes, 0);
        m_count = count;
        if (!ValueMask())
            return;
        const uint32_t from = uint32_t(uint64_t(oldBytes) * 8 / m_bits);
        const uint32_t to = uint32_t(uint64_t(newBytes) * 8 / m_bits);
        for (uint32_t p = from; p < to; ++p)
            ResetInfo(p);
    }
    void ResetInfo(uint32_t i) override { SetInfoAt(i, m_default); }
    void CopyFrom(const IDataMask& other) override
    {
        const auto& o = static_cast<const MDataMaskBits&>(other);
        m_bytes.CopyFrom(o.m_bytes);
        m_default = o.m_default;
        m_count = o.m_count;
    }
    uint32_t GetCount() const override { return m_count; }

private:
    uint8_t ValueMask() const { return m_bits == 1 ? 0x01 : m_bits == 2 ? 0x03 : m_bits == 4 ? 0x0F : 0; }

    uint8_t m_bits;
    uint8_t m_default;
    MBlockStorage<uint8_t> m_bytes;
    uint32_t m_count = 0;
};
