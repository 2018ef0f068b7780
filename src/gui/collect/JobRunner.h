#pragma once
// Runs a copy/move job on its worker thread while the calling window waits in
// a modal progress window (shown after a short delay), and answers the job's
// per-file questions (Retry, Skip, Skip all, Cancel) in the user's language.
#include "fileops/FileOperation.h"

class QTimer;
class QWidget;

tFileOpResult RunFileOperationWithProgress(QWidget *owner, tFileOpRequest request);

// Shows the window of a job modal at once, so that nothing else can be
// clicked, but visible only after a moment (on `showLater`), so that a short
// job does not flash it up.
void ShowJobWindowLater(QWidget *window, QTimer &showLater);

// Why a file failed, in the user's language where the engine named the
// reason itself, otherwise the system's text it carries. The source's path
// tells a name in an old encoding from one with characters a drive refuses.
QString FileOpFailureText(tFileOpStep step, const QString &systemReason, const QByteArray &source = {});

// A size as the status bar shows it: "1,023 bytes", "3.52 MB".
QString JobSizeText(qint64 bytes);
