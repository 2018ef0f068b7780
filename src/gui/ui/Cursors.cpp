/*
 * Keeps one cursor per slot, read on first use: an animated file becomes a list of QCursor frames
 * with step end times on a cycle measured from one shared clock. The widgets given an animated
 * slot, and the top override cursor, are tracked. One single-shot precise timer wakes at the
 * nearest step end among the slots in use, and tick hands the new frame to those widgets and to
 * the override, then reschedules. Assign, widget destruction, and each push or pop of an override
 * all call schedule, so the timer stops once nothing animated is shown. The set is a child of the
 * application object, created on first use only under a GUI application, and reached through a
 * QPointer.
 */
#include "gui/ui/Cursors.h"

#include "gui/ui/AniCursor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <vector>

namespace {

// Sized so the highest slot number, crMove3D = 6, can index the arrays; slots 0, 4 and 5 load
// nothing and show the arrow.
constexpr int SlotCount = 7; // slot numbers 0..6

// A slot's frames and timing; stepEnds holds one cumulative end per rate of the file.
struct tSlot {
    std::vector<QCursor> frames;   // empty: the slot shows the standard arrow
    std::vector<int> sequence;     // frame shown at each step
    std::vector<qint64> stepEnds;  // end of each step in ms from the cycle start
    int shownStep = -1;            // step last handed to the widgets
    // loadStatic gives one step, so a static slot is never animated and never wakes the timer.
    bool animated() const { return sequence.size() > 1; }
    // The last step end is the cycle length; an unloaded slot has no ends and a cycle of zero,
    // which stepAt checks before taking a modulo.
    qint64 cycle() const { return stepEnds.empty() ? 0 : stepEnds.back(); }
};

// The hot spot comes from the frame; the image becomes a pixmap, which needs the GUI application
// that Set insists on.
QCursor CursorOf(const tCursorFrame &f)
{
    return QCursor(QPixmap::fromImage(f.image), f.hotSpot.x(), f.hotSpot.y());
}

// A resource that cannot be opened gives empty data rather than an error.
QByteArray Resource(const char *path)
{
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lives as a child of the application object, so that its pixmaps and timer
// go before the application does.
class tCursorSet : public QObject {
public:
    // Single-shot, because schedule works out a fresh wait after each step. The clock starts here,
    // so every slot's cycle phase counts from the set's creation and all widgets on one slot show
    // the same frame.
    explicit tCursorSet(QObject *parent) : QObject(parent)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &tCursorSet::tick);
        m_clock.start();
    }

    // Loads the slot on first request; the frame returned is the one the shared clock is in now,
    // so a widget assigned mid-cycle is in step with the others.
    QCursor cursor(int slot)
    {
        if (slot < 0 || slot >= SlotCount || load(slot).frames.empty())
            return QCursor(Qt::ArrowCursor);
        const tSlot &s = m_slots[slot];
        return s.frames[s.sequence[stepAt(s, m_clock.elapsed())]];
    }

    // Does not load the slot; assign asks it only after cursor() has loaded it.
    bool animated(int slot) const { return slot >= 0 && slot < SlotCount && m_slots[slot].animated(); }

    // The widget's earlier tracking is dropped first, so it is tracked at most once and a switch
    // to a static slot ends its animation. The destroyed connection is kept so that forget can cut
    // it.
    void assign(QWidget *w, int slot)
    {
        forget(w);
        w->setCursor(cursor(slot));
        if (animated(slot)) {
            const auto conn = connect(w, &QObject::destroyed, this, [this](QObject *o) {
                // Only the address is used: the widget is half destroyed.
                m_widgets.remove(static_cast<QWidget *>(o));
                schedule();
            });
            m_widgets.insert(w, {slot, conn});
        }
        schedule();
    }

    // m_lastOverride keeps the exact cursor pushed, so tick can tell whether the top override is
    // still this one.
    void pushOverride(int slot)
    {
        m_lastOverride = cursor(slot);
        QGuiApplication::setOverrideCursor(m_lastOverride);
        m_overrides.push_back(slot);
        schedule();
    }

    // Pops only pushes made here; after restoring, the cursor now on top is remembered for the
    // comparison in tick.
    void popOverride()
    {
        if (m_overrides.empty())
            return;
        m_overrides.pop_back();
        QGuiApplication::restoreOverrideCursor();
        if (const QCursor *c = QGuiApplication::overrideCursor())
            m_lastOverride = *c;
        schedule();
    }

    // Tracked widgets plus one when the top override is animated; overrides beneath the top are
    // not counted.
    int users() const { return int(m_widgets.size()) + (overrideAnimated() ? 1 : 0); }
    bool running() const { return m_timer.isActive(); }

private:
    // A tracked widget's slot and the connection to its destroyed signal.
    struct tUse {
        int slot;
        QMetaObject::Connection conn;
    };

    // A slot's cursor is read the first time the slot is used: the move
    // cursor, say, only when a window is first dragged.
    tSlot &load(int slot)
    {
        // m_tried makes a failed load final: damaged data is not read again and the slot keeps the
        // arrow.
        if (!m_tried[slot]) {
            m_tried[slot] = true;
            switch (slot) {
            case crArrow3D: loadStatic(slot, ":/cursors/cur3darrow.cur"); break;
            case crHand3D: loadStatic(slot, ":/cursors/cur3dhand.cur"); break;
            case crWait3D: loadAnimated(slot, ":/cursors/cur3dwait.ani"); break;
            case crMove3D: loadAnimated(slot, ":/cursors/cur3dmove.ani"); break;
            default: break;
            }
        }
        return m_slots[slot];
    }

    // One frame and one step ending at 1 ms.
    void loadStatic(int slot, const char *path)
    {
        if (auto f = ReadCursorFile(Resource(path))) {
            m_slots[slot].frames = {CursorOf(*f)};
            m_slots[slot].sequence = {0};
            m_slots[slot].stepEnds = {1};
        }
    }

    // Frames are converted to cursors once here; tick only hands out the stored objects.
    void loadAnimated(int slot, const char *path)
    {
        auto ani = ReadAniCursor(Resource(path));
        if (!ani)
            return;
        tSlot &s = m_slots[slot];
        for (const tCursorFrame &f : ani->frames)
            s.frames.push_back(CursorOf(f));
        s.sequence = ani->sequence;
        // Rates are in 1/60 s; the ends are summed in ticks first so that the
        // rounding does not drift over the cycle.
        qint64 ticks = 0;
        for (int r : ani->rates) {
            ticks += r;
            // Rates 6, 6, 12 give ends 100, 200, 400 ms; rates 1, 1, 1 give 16, 33, 50, where
            // adding each step's rounded 16 would give 48.
            s.stepEnds.push_back(ticks * 1000 / 60);
        }
    }

    // With ends 100, 200, 400 and now 1350 ms, t is 1350 % 400 = 150, the first end above it is
    // 200, so step 1.
    static int stepAt(const tSlot &s, qint64 now)
    {
        if (!s.animated() || s.cycle() <= 0)
            return 0;
        const qint64 t = now % s.cycle();
        for (size_t i = 0; i < s.stepEnds.size(); ++i)
            if (t < s.stepEnds[i])
                return int(i);
        return int(s.stepEnds.size()) - 1;
    }

    // Disconnecting keeps a later destruction of the widget from reaching the lambda and calling
    // schedule for a slot it no longer holds.
    void forget(QWidget *w)
    {
        const auto it = m_widgets.find(w);
        if (it != m_widgets.end()) {
            disconnect(it->conn);
            m_widgets.erase(it);
        }
    }

    // Only the top override is on screen, so only its slot counts as animated.
    bool overrideAnimated() const { return !m_overrides.empty() && animated(m_overrides.back()); }

    bool inUse(int slot) const
    {
        if (overrideAnimated() && m_overrides.back() == slot)
            return true;
        for (const tUse &u : m_widgets)
            if (u.slot == slot)
                return true;
        return false;
    }

    // Hands the current frame to whatever shows an animated slot whose step
    // has changed, then sleeps until the next step ends.
    void tick()
    {
        // One reading of the clock serves every slot, so slots compare against the same moment.
        const qint64 now = m_clock.elapsed();
        for (int slot = 0; slot < SlotCount; ++slot) {
            tSlot &s = m_slots[slot];
            if (!s.animated() || !inUse(slot))
                continue;
            const int step = stepAt(s, now);
            // shownStep skips a slot whose step has not changed, as when the timer woke for
            // another slot's step end.
            if (step == s.shownStep)
                continue;
            s.shownStep = step;
            const QCursor &c = s.frames[s.sequence[step]];
            for (auto it = m_widgets.begin(); it != m_widgets.end(); ++it)
                if (it->slot == slot)
                    it.key()->setCursor(c);
            // Only our own cursor is replaced, never one set above it by
            // someone else.
            if (overrideAnimated() && m_overrides.back() == slot) {
                const QCursor *current = QGuiApplication::overrideCursor();
                if (current && *current == m_lastOverride) {
                    QGuiApplication::changeOverrideCursor(c);
                    m_lastOverride = c;
                }
            }
        }
        schedule();
    }

    // Takes the nearest step end over all animated slots in use: with ends 100, 200, 400 and now
    // 1350 (t 150, step 1), the wait is 200 − 150 = 50 ms.
    void schedule()
    {
        const qint64 now = m_clock.elapsed();
        qint64 wait = -1;
        for (int slot = 0; slot < SlotCount; ++slot) {
            const tSlot &s = m_slots[slot];
            if (!s.animated() || !inUse(slot))
                continue;
            const qint64 left = s.stepEnds[stepAt(s, now)] - now % s.cycle();
            if (wait < 0 || left < wait)
                wait = left;
        }
        // Nothing animated is shown: the timer stops, which CursorAnimationRunning reports.
        if (wait < 0)
            m_timer.stop();
        else
            m_timer.start(int(qMax<qint64>(1, wait)));
    }

    std::array<tSlot, SlotCount> m_slots;
    std::array<bool, SlotCount> m_tried{};
    // Only widgets holding an animated slot; static assignments are set and forgotten.
    QHash<QWidget *, tUse> m_widgets;
    // Slots of the overrides pushed here, in nesting order; the back is the one shown.
    std::vector<int> m_overrides;
    QCursor m_lastOverride;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// Goes null when the application object deletes the set; RestoreOverrideCursor and the two queries
// then act as if there were no set and never create one.
QPointer<tCursorSet> TheSet;

tCursorSet *Set()
{
    // Created only under a QGuiApplication, since cursors and pixmaps need one; otherwise null,
    // and callers fall back to the arrow.
    if (!TheSet && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        TheSet = new tCursorSet(QCoreApplication::instance());
    return TheSet;
}

} // namespace

// Only creates the set; each slot's file is read when that slot is first asked for.
void InstallCursorSet() { Set(); }

QCursor ProgramCursor(int slot)
{
    tCursorSet *s = Set();
    return s ? s->cursor(slot) : QCursor(Qt::ArrowCursor);
}

void SetCursorSlot(QWidget *w, int slot)
{
    // A null widget is ignored.
    if (tCursorSet *s = Set(); s && w)
        s->assign(w, slot);
}

void SetOverrideCursorSlot(int slot)
{
    if (tCursorSet *s = Set())
        s->pushOverride(slot);
}

void RestoreOverrideCursor()
{
    if (TheSet)
        TheSet->popOverride();
}

int AnimatedCursorUsers() { return TheSet ? TheSet->users() : 0; }

bool CursorAnimationRunning() { return TheSet && TheSet->running(); }
