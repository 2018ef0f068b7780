#pragma once
// The program's own modal message window and the routines built on it.
#include <QString>
#include <QStringList>
#include <cerrno>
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
// Shows the failure text an operation returned as an error; nothing when the
// text is empty (the operation went well).
void ShowFailureText(const QString &Text);
// Shows the system's text for an error number. The numbers are errno values
// (ENOENT, EACCES, ...): the program runs on Linux, so the text is strerror's,
// in the user's language, without trailing blanks, control characters or full
// stops. Windows' ERROR_CANCELLED (1223, "the operation was cancelled by the
// user") is ECANCELED here: see ErrCancelled.
bool ShowSysErrorMsg(int ErrorCode, tMsgKind Kind);
void ShowListMsg(const QStringList &Lines, const QString &Heading, tMsgKind Kind, int MaxLines);
// How many names a list message of the main window shows before the "...".
inline constexpr int ListMsgMaxLines = 13;
bool ConfirmExit();
void ShowAbortIgnored();

// The errno value a job reports when the user cancelled it (the Windows
// number 1223, ERROR_CANCELLED, had this role).
inline constexpr int ErrCancelled = ECANCELED;
// The text ShowSysErrorMsg shows for an errno value.
QString SysErrorText(int ErrorCode);

// The core behind every message routine: shows the window (or hands the
// message to the hook) and leaves the answer in MsgAnswer.
void ShowMsgWindow(const QString &Text, tMsgKind Kind);

// The body ShowListMsg shows: heading, indented lines, ellipsis line when cut.
QString ListMsgBody(const QStringList &Lines, const QString &Heading, int MaxLines);

// Tests replace the modal window with a recorder: the hook gets the text and
// kind and returns the answer. Empty hook = the real window.
using MsgHook = bool (*)(const QString &Text, tMsgKind Kind);
void SetMsgHook(MsgHook hook);
