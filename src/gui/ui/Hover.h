#pragma once
// What the hover-highlight controls share: the font style flags, the look a
// control shows while the pointer is over it, the look saved on entering and
// put back on leaving, and the left-button click of the labels.
#include <QColor>
#include <QFont>
#include <optional>

class QMouseEvent;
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
