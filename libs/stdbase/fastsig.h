#pragma once
// fastsig: small signal/slot templates. A signal calls its connected slots in connection
// order; connect returns a handle through which the slot can be disconnected later, also
// from inside a call of the same signal.
//
// A slot disconnected while the signal is being emitted is only marked: the node and the
// slot object stay until the outermost emission ends, so the running slot, and the node
// the emission goes on with, are never freed under it. No locking: one thread at a time.
#include <boost/shared_ptr.hpp>
#include <boost/make_shared.hpp>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace fastsig {

namespace detail {

template <class Signature>
class slot_base;

template <class R, class... Args>
class slot_base<R(Args...)> {
public:
    virtual R operator()(Args... args) = 0;
    virtual R call(Args... args) = 0;
    virtual ~slot_base() {}
};

template <class Functor, class Signature>
class slot_impl;

template <class Functor, class R, class... Args>
class slot_impl<Functor, R(Args...)> : public slot_base<R(Args...)> {
public:
    explicit slot_impl(const Functor& f) : m_functor(f) {}
    R operator()(Args... args) override { return m_functor(std::forward<Args>(args)...); }
    R call(Args... args) override { return m_functor(std::forward<Args>(args)...); }

private:
    Functor m_functor;
};

class connection_impl_base {
public:
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;
    virtual ~connection_impl_base() {}
};

template <class Signature>
class signal_core;

template <class Signature>
struct node {
    node* prev = nullptr;
    node* next = nullptr;
    slot_base<Signature>* slot = nullptr;
    boost::shared_ptr<connection_impl_base> conn;
    bool dead = false;
};

template <class Signature>
class connection_impl : public connection_impl_base {
public:
    connection_impl(signal_core<Signature>* owner, node<Signature>* n) : m_signal(owner), m_node(n) {}
    void disconnect() override
    {
        if (m_disconnected)
            return;
        m_disconnected = true;
        m_signal->release(m_node);
        m_signal = nullptr;
        m_node = nullptr;
    }
    bool connected() const override { return !m_disconnected; }

private:
    signal_core<Signature>* m_signal;
    node<Signature>* m_node;
    bool m_disconnected = false;
};

// The ring of nodes with its sentinel, shared by every signature's signal.
template <class Signature>
class signal_core {
public:
    using node_type = node<Signature>;

    signal_core() { m_sentinel.prev = m_sentinel.next = &m_sentinel; }
    signal_core(const signal_core&) = delete;
    signal_core& operator=(const signal_core&) = delete;

    ~signal_core()
    {
        // Last first, each through its connection, so outstanding handles answer false.
        while (m_sentinel.prev != &m_sentinel) {
            node_type* n = m_sentinel.prev;
            while (n != &m_sentinel && n->dead)
                n = n->prev;
            if (n == &m_sentinel)
                break;
            boost::shared_ptr<connection_impl_base> keep = n->conn;
            keep->disconnect();
        }
        m_emitting = 0;
        purge();
    }

    std::size_t num_slots() const { return m_count; }
    bool empty() const { return m_count == 0; }

    void release(node_type* n)
    {
        --m_count;
        n->dead = true;
        if (m_emitting > 0) {
            m_pending = true;
            return;
        }
        free_node(n);
    }

protected:
    template <class Functor>
    node_type* append(const Functor& f)
    {
        // Held until linked, so that a failing allocation leaves nothing behind.
        std::unique_ptr<node_type> made(new node_type);
        std::unique_ptr<slot_base<Signature>> slot(new slot_impl<Functor, Signature>(f));
        made->conn = boost::make_shared<connection_impl<Signature>>(this, made.get());
        made->slot = slot.release();
        node_type* n = made.release();
        n->prev = m_sentinel.prev;
        n->next = &m_sentinel;
        m_sentinel.prev->next = n;
        m_sentinel.prev = n;
        ++m_count;
        return n;
    }

    struct emission_scope {
        explicit emission_scope(signal_core& s) : sig(s) { ++sig.m_emitting; }
        ~emission_scope()
        {
            if (--sig.m_emitting == 0 && sig.m_pending)
                sig.purge();
        }
        signal_core& sig;
    };

    node_type m_sentinel;

private:
    void unlink(node_type* n)
    {
        n->prev->next = n->next;
        n->next->prev = n->prev;
    }
    void free_node(node_type* n)
    {
        unlink(n);
        delete n->slot;
        n->conn.reset();
        delete n;
    }
    void purge()
    {
        m_pending = false;
        node_type* n = m_sentinel.next;
        while (n != &m_sentinel) {
            node_type* next = n->next;
            if (n->dead)
                free_node(n);
            n = next;
        }
    }

    std::size_t m_count = 0;
    int m_emitting = 0;
    bool m_pending = false;
};

} // namespace detail

class connection {
public:
    class connection_impl_empty : public detail::connection_impl_base {
    public:
        void disconnect() override {}
        bool connected() const override { return false; }
    };

    connection() : m_impl(boost::make_shared<connection_impl_empty>()) {}
    explicit connection(boost::shared_ptr<detail::connection_impl_base> impl) : m_impl(std::move(impl)) {}

    void disconnect() const { m_impl->disconnect(); }
    bool connected() const { return m_impl->connected(); }

private:
    boost::shared_ptr<detail::connection_impl_base> m_impl;
};

template <class Signature>
class signal;

template <class R, class... Args>
class signal<R(Args...)> : public detail::signal_core<R(Args...)> {
    using core = detail::signal_core<R(Args...)>;

public:
    using result_type = R;

    template <class Functor>
    connection connect(const Functor& f)
    {
        return connection(this->append(f)->conn);
    }

    // Calls every connected slot once, in connection order. With a result type, the
    // last slot's result (a value-initialised one when no slot ran).
    R operator()(Args... args)
    {
        typename core::emission_scope scope(*this);
        typename core::node_type* n = this->m_sentinel.next;
        if constexpr (std::is_void_v<R>) {
            while (n != &this->m_sentinel) {
                auto* next = n->next;
                if (!n->dead)
                    (*n->slot)(args...);
                n = next;
            }
        } else {
            R result{};
            while (n != &this->m_sentinel) {
                auto* next = n->next;
                if (!n->dead)
                    result = (*n->slot)(args...);
                n = next;
            }
            return result;
        }
    }
};

} // namespace fastsig
