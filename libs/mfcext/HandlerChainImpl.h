/*
 * Passes a message through a list of handlers, newest first, until one handles it, and falls back
 * to the outer call's continuation if none does. A handler may either return false to let the walk
 * go on or call the rest itself through its call object; both routes share one Walk record, so the
 * rest runs only once. Running positions are linked into the chain, which lets removal and
 * destruction adjust them in the middle of a walk.
 */
#pragma once
// The walking rules of handler chains; included by the sources that instantiate them.
#include <list>

#include "mfcext/MessageHandler.h"

namespace MFCA::Private {

template <class Msg>
struct HandlerChain<Msg>::Impl {
    using List = std::list<Functor>;

    // A position of one running walk; lives on the walker's stack.
    struct Cursor {
        Impl* chain;
        Cursor* below;
        typename List::iterator position;

        Cursor(Impl* c, typename List::iterator at) : chain(c), below(c->cursors), position(at) { c->cursors = this; }
        // Cursors live in nested stack frames and so unlink in reverse order; after the chain's
        // death there is no list left to unlink from.
        ~Cursor()
        {
            if (chain)
                chain->cursors = below;
        }
        Cursor(const Cursor&) = delete;
        Cursor& operator=(const Cursor&) = delete;
    };

    // One call of ProcessMessage.
    struct Walk {
        const Call* outer;
        Cursor* running = nullptr;
        bool pending = true;
        bool handled = false;
    };

    List entries;
    Cursor* cursors = nullptr;

    // Clearing the back pointers tells each running walk to stop without touching the freed list.
    ~Impl()
    {
        for (Cursor* c = cursors; c; c = c->below)
            c->chain = nullptr;
    }

    static void Loop(Walk& walk, Cursor& cursor)
    {
        for (;;) {
            if (!cursor.chain || cursor.position == cursor.chain->entries.end())
                return;
            Functor entry = *cursor.position; // the list entry may be freed during the call
            // Advanced before the call, so that a nested continuation starts at the following
            // entry and the current one can be removed.
            ++cursor.position;
            Call nested(walk.outer->GetMessage(), &Continue, &walk);
            walk.running = &cursor;
            bool r = entry(nested);
            walk.running = nullptr;
            // The handler's own answer replaces that of the entries it called: if a later entry
            // returned true but this one returns false, the result is false.
            walk.handled = r;
            if (r)
                walk.pending = false;
            if (!cursor.chain)
                return;
            if (!walk.pending)
                cursor.position = cursor.chain->entries.end();
        }
    }

    static void Finish(Walk& walk, Cursor& cursor)
    {
        if (!walk.pending)
            return;
        // Cleared before the outer call, so a repeated CallNext gets the stored answer instead of
        // running it again.
        walk.pending = false;
        if (!walk.handled && cursor.chain)
            walk.handled = walk.outer->CallNext();
    }

    static bool Continue(void* context, Msg&)
    {
        Walk& walk = *static_cast<Walk*>(context);
        if (!walk.pending)
            return walk.handled;
        Cursor* running = walk.running;
        if (running && running->chain) {
            Cursor next(running->chain, running->position);
            Loop(walk, next);
            Finish(walk, next);
        }
        return walk.handled;
    }
};

template <class Msg>
HandlerChain<Msg>::HandlerChain() : impl_(new Impl)
{
}

template <class Msg>
HandlerChain<Msg>::~HandlerChain()
{
    delete impl_;
}

template <class Msg>
void HandlerChain<Msg>::AppendHandlerFunctor(const Functor& functor)
{
    // Goes in front of all running positions, so a walk in progress does not visit the new entry.
    impl_->entries.push_front(functor);
}

template <class Msg>
void HandlerChain<Msg>::RemoveHandlerFunctor(const Functor& functor)
{
    for (auto it = impl_->entries.begin(); it != impl_->entries.end(); ++it) {
        if (*it == functor) {
            // Erasing invalidates iterators to this entry only, so cursors waiting on it step to
            // its successor first.
            for (auto* c = impl_->cursors; c; c = c->below)
                if (c->position == it)
                    ++c->position;
            impl_->entries.erase(it);
            return;
        }
    }
}

template <class Msg>
bool HandlerChain<Msg>::ProcessMessage(const Call& call)
{
    typename Impl::Walk walk{&call};
    typename Impl::Cursor cursor(impl_, impl_->entries.begin());
    try {
        Impl::Loop(walk, cursor);
        // The chain may have been deleted by a handler; from here on only locals may be used.
        if (!cursor.chain)
            return walk.handled;
        Impl::Finish(walk, cursor);
    } catch (...) {
        walk.pending = false;
        walk.handled = false;
        throw;
    }
    return walk.handled;
}

template <class Msg>
typename HandlerChain<Msg>::Functor HandlerChain<Msg>::AsFunctor()
{
    return MakeChainFunctor<Msg>(this, [](const Functor& self, const Call& call) {
        return static_cast<HandlerChain*>(self.object)->ProcessMessage(call);
    });
}

} // namespace MFCA::Private
