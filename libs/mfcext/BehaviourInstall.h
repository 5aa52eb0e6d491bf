#pragma once
// A window behaviour is an extension of type Impl on the window's extras together with one
// chain-level handler, Impl::Handler(); these put both in place, or neither.
#include <memory>

#include "mfcext/Extras.h"

namespace MFCA::Private {

template <class Impl>
Impl* InstallBehaviour(WndExtras& window, std::unique_ptr<Impl> impl)
{
    const WndMessageFunctor handler = impl->Handler();
    window.GetWndMessageHandlerChain().AppendHandlerFunctor(handler);
    try {
        window.InsertExtension(impl.get());
    } catch (...) {
        window.GetWndMessageHandlerChain().RemoveHandlerFunctor(handler);
        throw;
    }
    return impl.release();
}

template <class Impl>
void RemoveBehaviour(WndExtras& window, Impl* present)
{
    window.GetWndMessageHandlerChain().RemoveHandlerFunctor(present->Handler());
    window.RemoveExtension<Impl>();
}

} // namespace MFCA::Private
