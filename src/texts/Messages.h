#pragma once
// The program's own modal message window and the routines built on it.
#include <QString>
#include <QStringList>
#include <cstdint>

using tMsgKind = std::uint8_t;
enum : tMsgKind {
    mkInformation = 0,
    mkError = 1,
    mkConfirm = 2,
    mkQuestion = 3,
    mkExitQuestion = 4,
    mkRefusal = 5,
};

extern bool MsgAnswer;     // true only when the user pressed the Yes button
extern bool MsgSystemText; // the text shown comes from the operating system
extern bool MsgActivated;  // the window being shown has been laid out

bool ShowMsg(const QString &Text, tMsgKind Kind);
bool ShowSysErrorMsg(int ErrorCode, tMsgKind Kind);
void ShowListMsg(const QStringList &Lines, const QString &Heading, tMsgKind Kind, int MaxLines);
bool ConfirmExit();
void ShowAbortIgnored();

// The body ShowListMsg shows: heading, indented lines, ellipsis line when cut.
QString ListMsgBody(const QStringList &Lines, const QString &Heading, int MaxLines);

// Tests replace the modal window with a recorder: the hook gets the text and
// kind and returns the answer. Empty hook = the real window.
using MsgHook = bool (*)(const QString &Text, tMsgKind Kind);
void SetMsgHook(MsgHook hook);
