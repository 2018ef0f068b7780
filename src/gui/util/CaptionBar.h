#pragma once
// The gradient caption bar every window of the program draws itself: icon,
// title, border icons; drag to move, right click for the window menu, double
// click for the About window (a double click never maximises).
#include <QColor>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QWidget>

class QToolButton;
class tWindowFrame;

// Look of a caption bar; every window may set its own.
struct tCaptionStyle {
    QColor StartColor{0, 0, 128};      // left end of the gradient, active window
    QColor EndColor{16, 132, 208};     // right end, active window
    QColor InactiveStartColor{128, 128, 128};
    QColor InactiveEndColor{192, 192, 192};
    QString FontFace;                  // empty: the application's font face
    int FontPointSize = 9;
    QColor FontColor{Qt::white};
    QColor InactiveFontColor{212, 208, 200};
    bool Bold = true;
};

// Border icons besides the close box, which every window has.
enum tBorderIcon : unsigned {
    biMinimize = 1,
    biMaximize = 2,
};
using tBorderIcons = unsigned;

// Height of the caption bar and width of one edge line, the window metrics
// the message window and the others lay themselves out with.
inline constexpr int CaptionHeight = 22;
inline constexpr int EdgeWidth = 2;

class tCaptionBar : public QWidget {
    Q_OBJECT
public:
    tCaptionBar(tWindowFrame *frame, QWidget *window, tBorderIcons icons);

    const tCaptionStyle &captionStyle() const { return m_style; }
    void setCaptionStyle(const tCaptionStyle &s);
    QFont captionFont() const;
    tBorderIcons borderIcons() const { return m_icons; }

    QToolButton *closeButton() const { return m_btnClose; }
    QToolButton *minimizeButton() const { return m_btnMin; }
    QToolButton *maximizeButton() const { return m_btnMax; }

    void relayoutButtons();
    // The bar's width at which the title shows whole between the icon and
    // the border icons, as the bar paints them.
    int widthForTitle(const QString &title) const;

signals:
    void aboutRequested();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    tWindowFrame *m_frame;
    QWidget *m_window;
    tBorderIcons m_icons;
    tCaptionStyle m_style;
    QToolButton *m_btnClose = nullptr;
    QToolButton *m_btnMin = nullptr;
    QToolButton *m_btnMax = nullptr;
    // Drag state: the press waits for the drag distance before the move starts,
    // so that a double click still reaches us.
    bool m_pressed = false;
    bool m_manualMove = false;
    QPoint m_pressGlobal;
    QPoint m_startPos;
};
