/*
 * Keeps a child window's place within its parent as the parent is resized. SetFlags attaches an
 * Impl to the child; its message handler answers the parent-resized message by running one
 * Calculator per axis over the child's current edges and moving the window to the result. The
 * calculators are measured from a known layout, either in Rebuild or, when they are missing, at
 * the next parent resize. A WM_SIZE that reaches the child from elsewhere discards them, so its
 * new size becomes the next starting point.
 */
#include <cmath>
#include <memory>
#include <optional>

#include "mfcext/BehaviourInstall.h"
#include "mfcext/Layout.h"

namespace MFCA::WndAutoResize {

namespace {
enum Kind : unsigned { Begin = 1, Content = 2, BeginContent = 3, End = 4, BeginEnd = 5, ContentEnd = 6, All = 7 };
long Floor(double v) { return static_cast<long>(std::floor(v)); }
} // namespace

// Measures one axis: b0 and e0 are the child's edges, p0 the parent's extent. Zero bits count as
// All, so flags of 1 mean Begin horizontally but All vertically.
Calculator::Calculator(unsigned bits, long b0, long e0, long p0) : kind_(bits & 7 ? bits & 7 : All)
{
    const double w0 = static_cast<double>(e0) - b0;
    // A zero denominator leaves that axis where it is.
    auto ratio = [&](double num, double den) {
        if (den == 0) {
            degenerate_ = true;
            return 0.0;
        }
        return num / den;
    };
    switch (kind_) {
    case Content: keep_ = static_cast<long>(w0); break;
    case BeginContent:
        keep_ = p0 - e0;
        ratio_ = ratio(w0, e0);
        break;
    case BeginEnd:
        keep_ = static_cast<long>(w0);
        ratio_ = ratio(b0, p0 - w0);
        break;
    case ContentEnd:
        keep_ = b0;
        ratio_ = ratio(w0, static_cast<double>(p0) - b0);
        break;
    case All:
        ratio_ = ratio(b0, p0);
        ratio2_ = ratio(w0, p0);
        break;
    default: break;
    }
}

void Calculator::Calculate(long& b, long& e, long n, long o)
{
    if (degenerate_)
        return;
    switch (kind_) {
    case Begin:
        b += n - o;
        e += n - o;
        break;
    case Content:
        // keep_ carries the size even below zero, so a child squeezed to nothing gets its size
        // back when the parent grows again.
        keep_ += n - o;
        e = b + keep_;
        break;
    case BeginContent:
        // The gap after the child is fixed. Edges 20 and 80 in 100 give keep_ 20 and ratio_ 0.75;
        // at 180, e is 160 and b is 160 - 120 = 40.
        e = n - keep_;
        b = e - Floor(e * ratio_);
        break;
    case BeginEnd:
        // The size is fixed and the free space is split as before. Edges 20 and 80 in 100 leave 40
        // free and ratio_ 0.5; at 180, b is 60 and e is 120.
        b = Floor((n - keep_) * ratio_);
        e = b + keep_;
        break;
    case ContentEnd:
        b = keep_;
        e = keep_ + Floor((n - keep_) * ratio_);
        break;
    case All:
        // Edges 25 and 75 in 100 give ratios 0.25 and 0.5; at 200, e is 150 and b is 150 - 100 =
        // 50.
        e = Floor(n * ratio_ + n * ratio2_);
        b = e - Floor(n * ratio2_);
        break;
    default: break; // End: the child stays
    }
}

namespace {

struct Impl {
    unsigned flags = 0;
    // Either both are set or both are empty; empty means the layout has to be measured again
    // before Update may run.
    std::optional<Calculator> horz, vert;
    CWnd* parent = nullptr;

    static CRect ChildRect(CWnd& child, CWnd& parent)
    {
        CRect r;
        ::GetWindowRect(child.m_hWnd, &r);
        ::ScreenToClient(parent.m_hWnd, reinterpret_cast<POINT*>(&r.left));
        ::ScreenToClient(parent.m_hWnd, reinterpret_cast<POINT*>(&r.right));
        return r;
    }
    void Build(CWnd& child, CWnd& p, SIZE extent)
    {
        CRect r = ChildRect(child, p);
        horz.emplace(flags & 7, r.left, r.right, extent.cx);
        vert.emplace((flags >> 3) & 7, r.top, r.bottom, extent.cy);
    }
    void Rebuild(CWnd& child)
    {
        parent = CWnd::FromHandlePermanent(::GetParent(child.m_hWnd));
        horz.reset();
        vert.reset();
        if (!parent)
            return;
        // The client size, as the parent-resized message reports client sizes too.
        CRect client;
        ::GetClientRect(parent->m_hWnd, &client);
        Build(child, *parent, SIZE{client.Width(), client.Height()});
    }
    void Update(CWnd& child, SIZE now, SIZE before)
    {
        // MoveWindow sends WM_SIZE back into Handle before it returns. With flags at zero that
        // message leaves the calculators alone; otherwise each step would be measured afresh from
        // rounded edges and the error would add up.
        const unsigned kept = flags;
        flags = 0;
        CRect r = ChildRect(child, *parent);
        long l = r.left, t = r.top, rt = r.right, bt = r.bottom;
        horz->Calculate(l, rt, now.cx, before.cx);
        vert->Calculate(t, bt, now.cy, before.cy);
        CRect next(static_cast<int>(l), static_cast<int>(t), static_cast<int>(rt), static_cast<int>(bt));
        if (next != r)
            ::MoveWindow(child.m_hWnd, next.left, next.top, next.Width(), next.Height(), FALSE);
        flags = kept;
    }

    // Returns false on every path: it watches these messages and claims none of them.
    static bool Handle(const WndMessageFunctor& self, const WndMessageCall& call)
    {
        auto& impl = *static_cast<Impl*>(self.object);
        WndMessage& m = call.GetMessage();
        CWnd& child = m.GetWindow();
        if (m.GetMessageID() == WM_SIZE) {
            if (impl.flags) {
                impl.horz.reset();
                impl.vert.reset();
                impl.parent = nullptr;
            }
        } else if (m.GetMessageID() == WM_PARENT_RESIZED && m.GetWParam() && m.GetLParam()) {
            const SIZE now = *reinterpret_cast<const SIZE*>(m.GetWParam());
            const SIZE before = *reinterpret_cast<const SIZE*>(m.GetLParam());
            if (now.cx == before.cx && now.cy == before.cy)
                return false;
            CWnd* p = CWnd::FromHandle(::GetParent(child.m_hWnd));
            if (!p)
                return false;
            if (p != impl.parent || !impl.horz) {
                impl.parent = p;
                // The child still sits where the old parent size left it, so it is measured
                // against before, not now.
                impl.Build(child, *p, before);
            }
            impl.Update(child, now, before);
        }
        return false;
    }
    // RemoveBehaviour calls this again to name the handler to remove, so the same object has to
    // yield an equal functor each time.
    WndMessageFunctor Handler() { return Private::MakeChainFunctor<WndMessage>(this, &Handle); }
};

} // namespace

void SetFlags(WndExtras& child, unsigned flags)
{
    flags &= 0x3F;
    Impl* present = child.FindExtension<Impl>();
    if (!flags) {
        if (present)
            Private::RemoveBehaviour(child, present);
        return;
    }
    if (present) {
        present->flags = flags;
        // The stored ratios belong to the old flags, so both axes are measured again from the
        // child's present place.
        present->Rebuild(child.CWndCast());
        return;
    }
    auto impl = std::make_unique<Impl>();
    impl->flags = flags;
    impl->Rebuild(child.CWndCast());
    Private::InstallBehaviour(child, std::move(impl));
}

unsigned GetFlags(const WndExtras& child)
{
    const Impl* present = child.FindExtension<Impl>();
    return present ? present->flags : 0;
}

} // namespace MFCA::WndAutoResize
