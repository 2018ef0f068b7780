// The message routines over the program's own message window.
#include "gui/texts/Messages.h"

#include "core/texts/LangTexts.h"
#include "gui/texts/MessageWindow.h"

#include <cstring>

// These are shared with the window: it reads MsgActivated and sets MsgAnswer.
bool MsgAnswer = false;
bool MsgSystemText = false;
bool MsgActivated = false;

static MsgHook g_hook = nullptr;
void SetMsgHook(MsgHook hook) { g_hook = hook; }

void ShowMsgWindow(const QString &Text, tMsgKind Kind)
{
    // The answer is cleared before either the hook or the window runs, so any ending but Yes
    // yields false.
    MsgAnswer = false;
    if (g_hook) {
        MsgAnswer = g_hook(Text, Kind);
        return;
    }
    // Cleared however the showing ends, also when an exception leaves it.
    struct Done {
        ~Done() { MsgActivated = false; }
    } done;
    TfrmQuorMsg frm;
    frm.PrepareKind(Kind, Text);
    // The flag is cleared just before exec, so FormActivate lays the window out for this showing.
    MsgActivated = false;
    frm.exec();
}

bool ShowMsg(const QString &Text, tMsgKind Kind)
{
    // Program texts clear the flag; ShowSysErrorMsg sets it for strerror texts.
    MsgSystemText = false;
    ShowMsgWindow(Text, Kind);
    return MsgAnswer;
}

void ShowFailureText(const QString &Text)
{
    if (!Text.isEmpty())
        ShowMsg(Text, mkError);
}

QString SysErrorText(int ErrorCode)
{
    char buf[512];
    // The GNU strerror_r returns the text (possibly a static one), not a status.
    const char *s = strerror_r(ErrorCode, buf, sizeof buf);
    QString t = QString::fromLocal8Bit(s ? s : "");
    qsizetype n = t.size();
    // Trailing blanks, control characters and full stops are trimmed, so "No such file or
    // directory.\n" becomes "No such file or directory".
    while (n > 0 && (t[n - 1].unicode() <= 0x20 || t[n - 1] == QLatin1Char('.') || t[n - 1].category() == QChar::Other_Control))
        --n;
    t.truncate(n);
    return t;
}

bool ShowSysErrorMsg(int ErrorCode, tMsgKind Kind)
{
    MsgSystemText = true;
    ShowMsgWindow(SysErrorText(ErrorCode), Kind);
    return MsgAnswer;
}

QString ListMsgBody(const QStringList &Lines, const QString &Heading, int MaxLines)
{
    const QString indent(8, QLatin1Char(' '));
    // A negative MaxLines counts as zero. With 20 lines and 13 allowed, the body holds the
    // heading, 13 indented lines and the ellipsis line; with 5 lines there is no ellipsis.
    int n = MaxLines < 0 ? 0 : MaxLines;
    QString closing;
    if (Lines.size() <= n)
        n = int(Lines.size());
    else
        closing = indent + QString::fromUtf8("… … …");
    // Each line ends in '\r', which MsgLabelText turns into a line break.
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
