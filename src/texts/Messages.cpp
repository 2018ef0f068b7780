// Stand-in for the message window until it is built: a plain QMessageBox.
#include "texts/Messages.h"
#include "texts/LangTexts.h"

#include <QApplication>
#include <QMessageBox>
#include <cstring>

bool MsgAnswer = false;
bool MsgSystemText = false;
bool MsgActivated = false;

// A non-null hook takes the place of the modal window for every message until null is set again.
static MsgHook g_hook = nullptr;
void SetMsgHook(MsgHook hook) { g_hook = hook; }

// MsgAnswer is cleared first, so a kind that asks nothing leaves it false. With a hook set, the
// hook's result is the answer, and no window or line-break conversion happens.
static void ShowMsgWindow(const QString &Text, tMsgKind Kind)
{
    MsgAnswer = false;
    if (g_hook) {
        MsgAnswer = g_hook(Text, Kind);
        return;
    }
    QString t = Text;
    // Bodies use '\r' as the line break, as ListMsgBody builds them; the message box needs '\n'.
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only these three kinds get Yes/No buttons. Error, refusal and information kinds all show the
    // one-button box.
    const bool ask = Kind == mkConfirm || Kind == mkQuestion || Kind == mkExitQuestion;
    if (ask)
        MsgAnswer = QMessageBox::question(nullptr, QStringLiteral("Kovrin files"), t) == QMessageBox::Yes;
    else
        QMessageBox::information(nullptr, QStringLiteral("Kovrin files"), t);
}

bool ShowMsg(const QString &Text, tMsgKind Kind)
{
    MsgSystemText = false;
    ShowMsgWindow(Text, Kind);
    return MsgAnswer;
}

bool ShowSysErrorMsg(int ErrorCode, tMsgKind Kind)
{
    MsgSystemText = true;
    QString t = QString::fromLocal8Bit(std::strerror(ErrorCode));
    ShowMsgWindow(t, Kind);
    return MsgAnswer;
}

// Example: with five lines and MaxLines 3, the body is the heading, then three indented lines each
// ended by '\r', then the indented ellipsis with no break after it. With two lines and MaxLines 3,
// it is the heading and both lines, and no ellipsis.
QString ListMsgBody(const QStringList &Lines, const QString &Heading, int MaxLines)
{
    const QString indent(8, QLatin1Char(' '));
    int n = MaxLines;
    QString closing;
    if (Lines.size() <= n)
        n = Lines.size();
    else
        closing = indent + QString::fromUtf8("… … …");
    QString body = Heading + QLatin1Char('\r');
    for (int i = 0; i < n; ++i)
        body += indent + Lines[i] + QLatin1Char('\r');
    return body + closing;
}

void ShowListMsg(const QStringList &Lines, const QString &Heading, tMsgKind Kind, int MaxLines)
{
    ShowMsg(ListMsgBody(Lines, Heading, MaxLines), Kind);
}

bool ConfirmExit() { return ShowMsg(TrL(txtExitQuery), mkExitQuestion); }
void ShowAbortIgnored() { ShowMsg(TrL(txtAbortIgnored), mkRefusal); }
