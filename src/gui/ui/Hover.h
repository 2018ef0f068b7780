#pragma once
// What the hover-highlight controls share: the font style flags, the look a
// control shows while the pointer is over it, the look saved on entering and
// put back on leaving, and the left-button click of the labels. tHoverWidget
// adds all of it to a Qt widget class; the controls only say how their own
// look is read and shown.
#include <QColor>
#include <QEnterEvent>
#include <QFont>
#include <QMouseEvent>
#include <optional>

class QWidget;

// Font style flags.
enum tFontStyle : unsigned {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};
using tFontStyles = unsigned;

tFontStyles FontStylesOf(const QFont &font);
void ApplyFontStyles(QFont &font, tFontStyles styles);

// The parts of a control's look that the highlight changes. The shadow is
// set only for shadowed labels.
struct tHoverLook {
    QColor FontColor;
    tFontStyles FontStyle = 0;
    std::optional<QColor> ShadowColor;
};

// The highlight state of one control. The control reads and writes its own
// look; this keeps what to show and what to put back.
class tHoverHighlight {
public:
    tHoverLook Move; // the look while the pointer is over the control

    // The pointer entered: save the look (only on a real entering, so the
    // highlight is never saved as the control's own look) and show Move.
    template <class Read, class Apply> void enter(Read current, Apply apply)
    {
        if (!m_inside)
            m_saved = current();
        m_inside = true;
        apply(Move);
    }
    // The pointer left: put back what the entering saved.
    template <class Apply> void leave(Apply apply)
    {
        if (!m_inside)
            return;
        m_inside = false;
        apply(m_saved);
    }
    bool inside() const { return m_inside; }

private:
    tHoverLook m_saved;
    bool m_inside = false;
};

// A left-button press and release both over the widget make a click.
class tClickTracker {
public:
    bool press(QMouseEvent *e);                      // true when the press was taken
    bool release(QMouseEvent *e, const QWidget *w); // true when it completes a click
    void reset() { m_pressed = false; }
    bool pressed() const { return m_pressed; }

private:
    bool m_pressed = false;
};

// A widget class with the hover highlight: the font style, the look while
// the pointer is over it, and (with Clickable) a click made of a left press
// and release both over the widget, reported through clickedInside().
template <class Base, bool Clickable = false>
class tHoverWidget : public Base {
public:
    using Base::Base;

    tFontStyles fontStyle() const { return FontStylesOf(this->font()); }
    void setFontStyle(tFontStyles s)
    {
        QFont f = this->font();
        ApplyFontStyles(f, s);
        this->setFont(f);
    }

    // Shown while the pointer is over the control; a change takes effect at
    // the next entering of the pointer.
    QColor FontColorMove() const { return m_hover.Move.FontColor; }
    void setFontColorMove(const QColor &c)
    {
        m_hover.Move.FontColor = c;
        this->update();
    }
    tFontStyles FontStyleMove() const { return m_hover.Move.FontStyle; }
    void setFontStyleMove(tFontStyles s)
    {
        m_hover.Move.FontStyle = s;
        this->update();
    }

    bool isHighlighted() const { return m_hover.inside(); }

protected:
    // The control's own look now, and how a look is shown.
    virtual tHoverLook currentLook() const = 0;
    virtual void showLook(const tHoverLook &l) = 0;
    virtual void clickedInside() {}

    // The highlight starts as white text in the control's own style.
    void initHover()
    {
        this->setCursor(Qt::PointingHandCursor);
        m_hover.Move.FontColor = Qt::white;
        m_hover.Move.FontStyle = FontStylesOf(this->font());
    }
    tHoverLook &moveLook() { return m_hover.Move; }
    const tHoverLook &moveLook() const { return m_hover.Move; }

    void enterEvent(QEnterEvent *e) override
    {
        m_hover.enter([this] { return currentLook(); }, [this](const tHoverLook &l) { showLook(l); });
        Base::enterEvent(e);
    }
    void leaveEvent(QEvent *e) override
    {
        m_hover.leave([this](const tHoverLook &l) { showLook(l); });
        m_click.reset();
        Base::leaveEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (!Clickable || !m_click.press(e))
            Base::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const bool tracked = Clickable && m_click.pressed();
        if (tracked && m_click.release(e, this))
            clickedInside();
        else if (!tracked)
            Base::mouseReleaseEvent(e);
    }

private:
    tHoverHighlight m_hover;
    tClickTracker m_click;
};
