#pragma once
// Children that follow their window's size. Each binding ties an anchor point of a child's
// rectangle to an anchor point of another rectangle (the window, a panel, another child),
// records their distance, and at every adjustment moves or stretches the child to cancel
// how far the two points drifted. Two stretched children can be neighbours across a
// splitter, which keeps either from falling below 50 pixels. All rectangles are in screen
// coordinates; a pack reads and writes them, so that one pass is applied at once.
#include <cstdint>
#include <memory>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxTypes.h"

class HVN_GUI_API CResizeParams {
public:
    // Where an anchor sits on a rectangle.
    enum EGripType : int32_t {
        eGripTopLeft = 0,
        eGripTopRight = 1,
        eGripBottomLeft = 2,
        eGripBottomRight = 3,
        eGripCenter = 4,
    };
    // How a bound child cancels the drift e.
    enum EBindType : int32_t {
        eBindMove = 0,        // moved by e
        eBindStretch = 1,     // top-left kept, right and bottom follow e
        eBindMoveYSizeX = 2,  // moved down by e.y, right edge by e.x
        eBindMoveXSizeY = 3,  // moved right by e.x, bottom edge by e.y
        eBindMoveXSizeY2 = 4, // as 3
        eBindMoveYSizeX2 = 5, // as 2
    };
};

namespace ResizeLogic {

// The smallest width or height a splitter leaves a pane.
constexpr int kMinimumPane = 50;

class IResizeTarget {
public:
    virtual void GetTargetRect(CRect& rect) = 0;
    virtual void SetTargetRect(const CRect& rect) = 0;

protected:
    ~IResizeTarget() = default;
};

class IResizeTargetPack {
public:
    virtual void GetRect(CRect& rect, IResizeTarget* target) = 0;
    virtual void SetRect(IResizeTarget* target, const CRect& rect) = 0;
    virtual bool Flush() = 0;
    virtual void Discard() = 0;

protected:
    ~IResizeTargetPack() = default;
};

// Reads and sets each target at once; the pack of resizers made without one.
class HVN_GUI_API MDefaultResizeTargetPack : public IResizeTargetPack {
public:
    void GetRect(CRect& rect, IResizeTarget* target) override;
    void SetRect(IResizeTarget* target, const CRect& rect) override;
    bool Flush() override { return true; }
    void Discard() override {}
    // The one instance of the process, made on first use and destroyed at exit.
    static MDefaultResizeTargetPack& Instance();
};

class HVN_GUI_API MAnchor {
public:
    MAnchor(IResizeTarget* target, CResizeParams::EGripType grip) : m_target(target), m_grip(grip) {}
    IResizeTarget* GetResizeTarget() const { return m_target; }
    CResizeParams::EGripType GetGripType() const { return m_grip; }
    bool IsGripTypeLeft() const { return m_grip == CResizeParams::eGripTopLeft || m_grip == CResizeParams::eGripBottomLeft; }
    bool IsGripTypeRight() const { return m_grip == CResizeParams::eGripTopRight || m_grip == CResizeParams::eGripBottomRight; }
    bool IsGripTypeTop() const { return m_grip == CResizeParams::eGripTopLeft || m_grip == CResizeParams::eGripTopRight; }
    bool IsGripTypeBottom() const
    {
        return m_grip == CResizeParams::eGripBottomLeft || m_grip == CResizeParams::eGripBottomRight;
    }
    // The grip's point of the rectangle; an unknown grip leaves the point as it is.
    void GetPoint(CPoint& point, const CRect& rect) const;

private:
    IResizeTarget* m_target;
    CResizeParams::EGripType m_grip;
};

class HVN_GUI_API MResizeParams {
public:
    MResizeParams(const MAnchor& source, const MAnchor& parent, CResizeParams::EBindType bindType,
                  CSize move = CSize(0, 0))
        : m_source(source), m_parent(parent), m_bindType(bindType), m_move(move)
    {
    }
    MResizeParams(const MResizeParams&) = default;
    MResizeParams& operator=(const MResizeParams&) = default;

    CResizeParams::EBindType GetBindType() const { return m_bindType; }
    CSize GetMove() const { return m_move; }
    CSize _GetAnchorDistance() const { return m_distance; }
    IResizeTarget* _GetSource() const { return m_source.GetResizeTarget(); }
    IResizeTarget* _GetParent() const { return m_parent.GetResizeTarget(); }
    CRect _GetSourceRect() const;
    CRect _GetParentRect() const;
    CPoint _GetSourceAnchor() const;
    CPoint _GetParentAnchor() const;
    MResizeParams* _GetSplittedAtRight() const { return m_right; }
    void _SetSplittedAtRight(MResizeParams* right) { m_right = right; }
    MResizeParams* _GetSplittedAtBottom() const { return m_bottom; }
    void _SetSplittedAtBottom(MResizeParams* bottom) { m_bottom = bottom; }

    bool IsSameSource(const MResizeParams& other) const { return _GetSource() == other._GetSource(); }

    // The drift: parent point - child point - recorded distance.
    void _CalculateError(CPoint& error) const;
    // How much the child falls below 50 pixels once it has cancelled its drift (0 if not).
    int _GetWidthDifference() const;
    int _GetHeightDifference() const;
    void _Stretch(int dx, int dy);
    void _StretchX(int dx) { m_distance.cx += dx; }
    void _StretchY(int dy) { m_distance.cy += dy; }
    // Moves the gap to the bottom (right) neighbour; false, with nothing moved, without a
    // neighbour or when a pane would fall below 50 pixels.
    bool _MoveVerticalSplitter(int dy) { return MoveSplitter(true, dy); }
    bool _MoveHorizontalSplitter(int dx) { return MoveSplitter(false, dx); }
    static bool _ValidateVerticalSplitterDeviation(int& dy, const CRect& upper, const CRect& lower);
    static bool _ValidateHorizontalSplitterDeviation(int& dx, const CRect& left, const CRect& right);

private:
    friend class MResizer;
    MResizeParams(const MResizeParams& other, IResizeTargetPack* pack) : MResizeParams(other) { m_pack = pack; }
    CSize& _GetMove() { return m_move; }
    bool MoveSplitter(bool vertical, int delta);
    IResizeTargetPack& Pack() const;

    MAnchor m_source;
    MAnchor m_parent;
    CResizeParams::EBindType m_bindType;
    CSize m_move;
    CSize m_distance;
    MResizeParams* m_right = nullptr;
    MResizeParams* m_bottom = nullptr;
    IResizeTargetPack* m_pack = nullptr;
};

class HVN_GUI_API MResizer {
public:
    enum EHitTestResult { eHitNothing = 0, eHitInside = 1, eHitRightSplitter = 2, eHitBottomSplitter = 3 };

    explicit MResizer(IResizeTargetPack* pack = nullptr);
    ~MResizer();
    // A copy would own the same bindings twice; a move hands them over.
    MResizer(const MResizer&) = delete;
    MResizer& operator=(const MResizer&) = delete;
    MResizer(MResizer&&) noexcept;
    MResizer& operator=(MResizer&&) noexcept;

    // Adds a copy of the binding, or replaces the binding of the same child in place;
    // returns its index.
    int Bind(const MResizeParams& binding);
    // Records every binding's distance from the rectangles as they are now.
    void BindAll();
    void UnbindAll();
    // One pass over every binding, flushed as one batch; false without bindings or when
    // the pack's flush fails. The two numbers are not used.
    bool AdjustAll(int width = 0, int height = 0);

    int GetCount() const { return int(m_bindings.size()); }
    MResizeParams* GetResizeParam(int index) const;
    CRect GetInitRect() const { return m_initRect; }
    bool SetupVerticalSplitter(MResizeParams* binding, MResizeParams* lower);
    bool SetupHorizontalSplitter(MResizeParams* binding, MResizeParams* right);
    bool MoveVerticalSplitter(MResizeParams* binding, int dy) { return binding && binding->_MoveVerticalSplitter(dy); }
    bool MoveHorizontalSplitter(MResizeParams* binding, int dx) { return binding && binding->_MoveHorizontalSplitter(dx); }
    // A point in screen coordinates; the binding is set only when something is hit.
    EHitTestResult HitTest(MResizeParams*& binding, CPoint point);

private:
    IResizeTargetPack* m_pack;
    std::vector<std::unique_ptr<MResizeParams>> m_bindings;
    bool m_bindNeeded = true;
    CRect m_initRect;
};

} // namespace ResizeLogic
