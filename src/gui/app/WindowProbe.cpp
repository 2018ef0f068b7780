/*
 * Lets a test drive the program through standard input and output. An application-wide event
 * filter watches top-level windows. Each show, hide, move or resize restarts a 50 ms single-shot
 * timer, so a report goes out only after the changes stop. Commands arrive through a socket
 * notifier on standard input, are gathered into whole lines and turned into synthetic left clicks.
 * InstallWindowProbe creates the single probe object, which the application owns.
 */
#include "gui/app/WindowProbe.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

void Print(const QString &line)
{
    // Flushed after each line, so a test reading the pipe sees the line at once rather than when a
    // buffer fills.
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString Geometry(const QRect &r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void ReportWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        // The frame geometry includes the window's decoration, where there is one.
        Print(QStringLiteral("window %1 %2").arg(QLatin1String(w->metaObject()->className()), Geometry(w->frameGeometry())));
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->isVisible())
                Print(QStringLiteral("button %1 %2")
                          .arg(Geometry(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())), b->text()));
    }
    Print(QStringLiteral("end"));
}

void Click(const QPoint &global)
{
    QWindow *target = QGuiApplication::topLevelAt(global);
    if (!target) {
        Print(QStringLiteral("clicked nothing"));
        return;
    }
    const QPointF local = target->mapFromGlobal(QPointF(global));
    // The widget under the point is looked up only to name it in the answer. The events themselves
    // go to the window.
    QWidget *hit = QApplication::widgetAt(global);
    Print(QStringLiteral("clicked %1").arg(QLatin1String(hit ? hit->metaObject()->className() : "nothing")));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, QPointF(global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Press and release are sent directly, in that order, so the window has the whole click before
    // this returns.
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, QPointF(global), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

class tWindowProbe : public QObject {
public:
    tWindowProbe() : QObject(qApp), m_input(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        m_report.setSingleShot(true);
        connect(&m_report, &QTimer::timeout, this, &ReportWindows);
        connect(&m_input, &QSocketNotifier::activated, this, &tWindowProbe::readCommand);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        // Once the windows have come to rest (a window may fly in).
        const QEvent::Type t = e->type();
        if ((t == QEvent::Show || t == QEvent::Hide || t == QEvent::Move || t == QEvent::Resize) && obj->isWidgetType()
            && static_cast<QWidget *>(obj)->isWindow())
            m_report.start(50);
        // Never swallows an event, so the program behaves as it would without the probe.
        return false;
    }

private:
    void readCommand()
    {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            // Stops the notifier, which would otherwise keep firing on end of file.
            m_input.setEnabled(false); // the test closed its end
            return;
        }
        // A read may end in the middle of a line, and the rest waits in m_pending. For "click 10
        // 20\ncli", the first line clicks at (10, 20) and "cli" waits for more input.
        m_pending += QByteArray(buf, int(n));
        qsizetype nl;
        while ((nl = m_pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = m_pending.left(nl).simplified().split(' ');
            m_pending.remove(0, nl + 1);
            // Any other line is dropped without an answer. A coordinate that is not a number reads
            // as 0.
            if (words.size() == 3 && words[0] == "click")
                Click(QPoint(words[1].toInt(), words[2].toInt()));
        }
    }

    QTimer m_report;
    QSocketNotifier m_input;
    QByteArray m_pending;
};

} // namespace

void InstallWindowProbe()
{
    static bool installed = false;
    // Runs at most once per process, and only when the variable is set and an application object
    // exists.
    if (installed || qEnvironmentVariableIsEmpty("KOVRIN_WINDOW_PROBE") || !qApp)
        return;
    installed = true;
    new tWindowProbe;
}
