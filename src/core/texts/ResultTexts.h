#pragma once
// Texts of the job's report of files that did not arrive.
#include "core/texts/LangTexts.h"

extern const tLangText txtNotCopiedFiles; // heading of the list of files a copy failed on
extern const tLangText txtNotMovedFiles;  // the same for a move

// The progress window of a copy or move.
extern const tLangText txtJobCopying;     // title while copying
extern const tLangText txtJobMoving;      // title while moving
extern const tLangText txtJobUndoing;     // title while a copy's copies are removed
extern const tLangText txtJobUndoChecking; // title while a move's files are checked before they go back
extern const tLangText txtJobFiles;       // "%d of %d files"
extern const tLangText txtJobBytes;       // "%s of %s"
extern const tLangText txtJobSpeed;       // "%s/s, %s left"
extern const tLangText txtJobSyncing;     // writing the data to the disk
extern const tLangText txtJobFailed;      // "Cannot copy “%s”:\r%s"
extern const tLangText txtJobRetry;
extern const tLangText txtJobSkip;
extern const tLangText txtJobSkipAll;

// The find dialog.
extern const tLangText txtFindWhat;
extern const tLangText txtMatchCase;
extern const tLangText txtWholeWord;
extern const tLangText txtDirection;
extern const tLangText txtUp;
extern const tLangText txtDown;
extern const tLangText txtFindNext;
