/*
 * Places windows in the primary screen's available area, draws icons and a size grip into labels,
 * moves menu bar items into a corner bar, and builds window menus. A window's menu mode is stored
 * as a property on the window by AddSystemMenuAbout or ReduceSystemMenu. CreateWindowMenu reads
 * that property and the window's tWindowFrame state at each call, so a menu built anew at every
 * opening always shows the current state. The About command sits in one static std::function that
 * SetAboutAction replaces and RunAboutAction calls.
 */
#include "gui/util/WindowHelpers.h"

#include "gui/util/KovrinWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <climits>
#include <cmath>

tWorkArea PrimaryWorkArea()
{
    // With no primary screen the work area stays default-constructed.
    tWorkArea wa;
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        wa.Left = r.left();
        wa.Top = r.top();
        wa.Width = r.width();
        wa.Height = r.height();
    }
    return wa;
}

void CenterWindow(QWidget *window)
{
    // The frame geometry includes the decorations, so the whole outer window is centred, not just
    // its client area.
    const QSize sz = window->frameGeometry().size();
    const tPoint32 p = CenterInWorkArea(PrimaryWorkArea(), sz.width(), sz.height());
    window->move(p.X, p.Y);
}

void FitWindowToWorkArea(QWidget *window)
{
    const QRect g = window->frameGeometry();
    const tPoint32 p = FitToWorkArea(PrimaryWorkArea(), g.left(), g.top(), g.width(), g.height());
    // Moves only when the fitted position differs, so a window that already fits gets no move at
    // all.
    if (p.X != g.left() || p.Y != g.top())
        window->move(p.X, p.Y);
}

QSize ScaledIconSize(const QSize &iconSize, int imageHeight)
{
    // A zero or negative icon height gives an empty size instead of dividing by zero;
    // DrawIconScaled then draws nothing.
    if (iconSize.height() <= 0)
        return {};
    // Example: an icon of 3 x 2 for a height of 3 gives scale 1.5, so width 4.5 rounds to 4 (even)
    // and height to 3.
    const float scale = float(imageHeight) / float(iconSize.height());
    // nearbyint rounds in the current mode, which is to nearest, halves to even.
    return QSize(int(std::nearbyint(double(float(iconSize.width()) * scale))),
                 int(std::nearbyint(double(float(iconSize.height()) * scale))));
}

void DrawIconScaled(const QIcon &icon, QLabel *image)
{
    if (!image)
        return;
    // The icon is measured at its largest stored size (32 x 32 when it has none).
    QSize iconSize(32, 32);
    const QList<QSize> sizes = icon.availableSizes();
    if (!sizes.isEmpty()) {
        iconSize = sizes.first();
        for (const QSize &s : sizes)
            if (s.height() > iconSize.height())
                iconSize = s;
    }
    const QSize target = ScaledIconSize(iconSize, image->height());
    // The canvas covers the label and the scaled icon and is at least 1 x 1, so the pixmap is
    // never null.
    QPixmap canvas(image->size().expandedTo(target).expandedTo(QSize(1, 1)));
    canvas.fill(Qt::transparent);
    if (!target.isEmpty()) {
        // Drawn from the smallest stored picture that covers the target: the
        // picture is the same, and a large one costs a few milliseconds to
        // decode on the splash's way to the screen.
        const QPixmap src = icon.pixmap(target.boundedTo(iconSize));
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRect(QPoint(0, 0), target), src);
    }
    image->setAutoFillBackground(false);
    // Together with the transparent fill, the parent shows through around the icon.
    image->setAttribute(Qt::WA_TranslucentBackground);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setPixmap(canvas);
}

// For the most negative int, n is returned unchanged, so -n never overflows; 5 gives -5 and -3
// stays -3.
int NegAbs(int n) { return n < 0 ? n : -n; }

void DeselectAllItems(QAbstractItemView *view)
{
    // A null view or a view without a selection model is ignored.
    if (view && view->selectionModel())
        view->selectionModel()->clearSelection();
}

void SetSizeGripImage(QLabel *image)
{
    if (!image)
        return;
    // The classic grip: three pairs of diagonal lines, light over dark, in the
    // bottom right corner.
    const int side = 13;
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor light(255, 255, 255), dark(128, 128, 128);
    // Offsets 0, 4 and 8: each pass draws a light diagonal from (12, off) to (off, 12) and two
    // dark ones one and two pixels further in.
    for (int k = 0; k < 3; ++k) {
        const int off = 4 * k;
        p.setPen(dark);
        p.drawLine(side - 1, off + 1, off + 1, side - 1);
        p.drawLine(side - 1, off + 2, off + 2, side - 1);
        p.setPen(light);
        p.drawLine(side - 1, off, off, side - 1);
    }
    p.end();
    image->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    image->setPixmap(pm);
}

namespace {
// The bar lays out its corner only when it is itself resized or its own
// items change; a caption of the corner's items that grows (a language
// switch) would leave them behind the corner's overflow button.
class tCornerFollower : public QObject {
public:
    // Parented to the corner, so the follower dies with it; it watches only the corner's action
    // events.
    tCornerFollower(QMenuBar *bar, QMenuBar *corner) : QObject(corner), m_bar(bar) { corner->installEventFilter(this); }

protected:
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
        case QEvent::ActionRemoved:
            // After the corner has taken the change in.
            QTimer::singleShot(0, m_bar, [bar = m_bar] {
                QResizeEvent relayout(bar->size(), bar->size());
                // A resize event of unchanged size makes the bar lay out its corner widget again.
                QCoreApplication::sendEvent(bar, &relayout);
            });
            break;
        default:
            break;
        }
        // Returns the base result, so the corner still receives every event.
        return QObject::eventFilter(obj, e);
    }

private:
    QPointer<QMenuBar> m_bar;
};
} // namespace

void RightJustifyMenuItem(QMenuBar *bar, QMenu *item)
{
    if (!bar || !item)
        return;
    const QList<QAction *> acts = bar->actions();
    const qsizetype idx = acts.indexOf(item->menuAction());
    // A menu that is not a top-level item of this bar leaves the bar unchanged.
    if (idx < 0)
        return;
    // An existing corner menu bar is reused, so repeated calls share one corner and one follower.
    auto *corner = qobject_cast<QMenuBar *>(bar->cornerWidget(Qt::TopRightCorner));
    if (!corner) {
        corner = new QMenuBar(bar);
        corner->setObjectName(QStringLiteral("rightMenuBar"));
        // Kept out of any global native menu, so it stays drawn inside the window.
        corner->setNativeMenuBar(false);
        bar->setCornerWidget(corner, Qt::TopRightCorner);
        new tCornerFollower(bar, corner);
    }
    // The item and every action after it move in order; with File, Edit, Help and item Edit, both
    // Edit and Help move.
    for (qsizetype i = idx; i < acts.size(); ++i) {
        bar->removeAction(acts[i]);
        corner->addAction(acts[i]);
    }
    corner->show();
}

namespace {
std::function<void()> &AboutAction()
{
    static std::function<void()> action;
    return action;
}
} // namespace

void SetAboutAction(std::function<void()> action) { AboutAction() = std::move(action); }

void RunAboutAction()
{
    // An action never set is empty and nothing happens.
    if (const auto &action = AboutAction())
        action();
}

// How the window menu of a window looks: the mode is kept on the window itself
// so that the menu can be rebuilt at every opening with the current state.
static const char *const kMenuMode = "kovrinWindowMenu";
enum { wmFull = 0, wmFullAbout = 1, wmReducedAbout = 2 };

void AddSystemMenuAbout(QWidget *window)
{
    if (window)
        window->setProperty(kMenuMode, int(wmFullAbout));
}

void ReduceSystemMenu(QWidget *window)
{
    if (window)
        window->setProperty(kMenuMode, int(wmReducedAbout));
}

QMenu *CreateWindowMenu(QWidget *window, QWidget *parent)
{
    auto *menu = new QMenu(parent ? parent : window);
    menu->setObjectName(QStringLiteral("windowMenu"));
    // Without the property toInt gives 0, which is wmFull.
    const int mode = window->property(kMenuMode).toInt();
    tWindowFrame *frame = tWindowFrame::of(window);
    // Without a frame there are no border icons, so Restore, Minimize and Maximize are left out
    // and Move is disabled.
    const tBorderIcons icons = frame ? frame->captionBar()->borderIcons() : 0;
    const bool sizable = frame && frame->sizable();
    const bool maxed = window->isMaximized(), mined = window->isMinimized();
    // The guarded pointer makes each action do nothing if the window is destroyed while the menu
    // is open.
    QPointer<QWidget> w(window);

    if (mode != wmReducedAbout && (icons & (biMinimize | biMaximize))) {
        QAction *a = menu->addAction(QStringLiteral("&Restore"), menu, [w] {
            if (w)
                w->showNormal();
        });
        // Restore is offered only when the window is maximized or minimized.
        a->setEnabled(maxed || mined);
    }
    QAction *move = menu->addAction(QStringLiteral("&Move"), menu, [w] {
        if (auto *f = w ? tWindowFrame::of(w) : nullptr)
            f->beginKeyboardTrack(false);
    });
    move->setEnabled(!maxed && frame);
    if (mode != wmReducedAbout) {
        if (sizable) {
            QAction *a = menu->addAction(QStringLiteral("&Size"), menu, [w] {
                if (auto *f = w ? tWindowFrame::of(w) : nullptr)
                    f->beginKeyboardTrack(true);
            });
            a->setEnabled(!maxed);
        }
        if (icons & biMinimize) {
            QAction *a = menu->addAction(QStringLiteral("Mi&nimize"), menu, [w] {
                if (w)
                    w->showMinimized();
            });
            a->setEnabled(!mined);
        }
        if (icons & biMaximize) {
            QAction *a = menu->addAction(QStringLiteral("Ma&ximize"), menu, [w] {
                if (w)
                    w->showMaximized();
            });
            a->setEnabled(!maxed);
        }
        menu->addSeparator();
    }
    QAction *close = menu->addAction(QStringLiteral("&Close"), menu, [w] {
        if (w)
            w->close();
    });
    // Only shown as the item's shortcut text while the menu is open.
    close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    if (mode == wmFullAbout || mode == wmReducedAbout) {
        menu->addSeparator();
        QAction *about = menu->addAction(QStringLiteral("&About..."), menu, [w] {
            // The window's frame handles About first; a window without a frame falls back to the
            // registered application action.
            if (auto *f = w ? tWindowFrame::of(w) : nullptr)
                f->runAbout();
            else
                RunAboutAction();
        });
        about->setData(AboutCommand);
    }
    return menu;
}

void ShowWindowMenu(QWidget *window, const QPoint &globalPos)
{
    QMenu *menu = CreateWindowMenu(window);
    // popup() returns at once, so the menu deletes itself when it closes rather than being deleted
    // here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}
