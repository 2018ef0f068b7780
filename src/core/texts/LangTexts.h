#pragma once
// The bilingual text table: every text the program shows, English in slot 0,
// Russian in slot 1, stored as UTF-8.
#include <QString>

struct tLangText {
    const char *s[2];
    QString operator[](int i) const { return QString::fromUtf8(s[i & 1]); }
};

// Language state, process-wide, touched on the user-interface thread only.
enum tLanguage : int { lgEnglish = 0, lgRussian = 1 }; // also the Tag of the language items
extern int Language;    // stored choice: 0 English, 1 Russian
extern int LangIndex;   // slot the main window's texts use (0 until ApplyCaptions)
extern int LangCharset; // 1 (default) or 204 (Russian)

// The entries (see LangTexts.cpp for the texts).
#define KOVRIN_LANG_ENTRIES(X) \
    X(txtNo) X(txtYes) X(txtClose) X(txtCancel) X(txtLanguage) X(txtEnglish) X(txtRussian) \
    X(txtFile) X(txtExit) X(txtOpen) X(txtOpenWith) X(txtSearch) X(txtFind) X(txtFindInNames) \
    X(txtSearchAgain) X(txtEdit) X(txtTools) X(txtViewHexBin) X(txtProperties) X(txtHighlightLine) \
    X(txtClearAll) X(txtCalculator) X(txtReviewMode) X(txtBinaryMode) X(txtHexMode) X(txtHelp) \
    X(txtInfo) X(txtAbout) X(txtCopySelectedText) X(txtDeleteSelection) X(txtSelectAll) \
    X(txtSelectDuplicate) X(txtSelectDuplicates) X(txtReverseSelected) X(txtSorting) \
    X(txtSortByName) X(txtSortByPath) X(txtSortByTime) X(txtSortByExtension) X(txtSortBySize) \
    X(txtUnsorted) X(txtLetsGo) X(txtShowMessage) X(txtTargetFolder) X(txtColFileName) \
    X(txtColSourcePath) X(txtForming) X(txtOpening) X(txtDuplicating) X(txtTotalFiles) \
    X(txtSizeOnDisk) X(txtBytes) X(txtDoNotShow) X(txtProgramDescription) X(txtCopyDescription) \
    X(txtMoveDescription) \
    X(txtHintExit) X(txtHintClose) X(txtHintSelectSource) X(txtHintOpenFolder) \
    X(txtHintSelectTarget) X(txtHintClearAll) X(txtHintMoreInfo) X(txtHintDoNotShow) \
    X(txtSelectSourceFiles) X(txtSelectSourceFolder) X(txtSelectTargetFolder) X(txtFilesOfType) \
    X(txtLookIn) X(txtFileNameLabel) X(txtFilterAllFiles) X(txtFilterAnyFile) \
    X(txtExitQuery) X(txtAbortIgnored) X(txtDataModified) X(txtCloseProgramQuery) \
    X(txtSourceNotFound) X(txtSameFolder) X(txtFolderNotEmpty) X(txtCopiedFiles) X(txtMovedFiles) \
    X(txtFoundDuplicates) X(txtSelectedItems) X(txtProgramBusy) X(txtRequestIgnored) \
    X(txtSearchBlank) X(txtNotFoundSearchAgain) X(txtTop) X(txtBottom) X(txtInfoHowTo) \
    X(txtFileNotFound) X(txtPathNotFound) \
    X(txtSearchingFile) X(txtHintStopSearch) \
    X(txtTooLargeForTarget) X(txtNoRoomOnTarget) X(txtColFolder) X(txtColReason) X(txtCopyList) X(txtHintCopyList) \
    X(txtSaveReport) X(txtHintSaveReport) X(txtSaveReportAs) X(txtTextFiles) X(txtNotifyCopyDone) \
    X(txtNotifyMoveDone) X(txtNotifyCopyCancelled) X(txtNotifyMoveCancelled) X(txtNotifyFailed) \
    X(txtUndo) X(txtUndoneFiles) X(txtNotUndoneFiles) X(txtUndoGone) X(txtUndoChanged) \
    X(txtUndoOriginalGone) X(txtUndoFolderGone)

#define KOVRIN_DECLARE_ENTRY(name) extern const tLangText name;
KOVRIN_LANG_ENTRIES(KOVRIN_DECLARE_ENTRY)
#undef KOVRIN_DECLARE_ENTRY

// The search-restart word by direction: 0 = txtTop, 1 = txtBottom.
extern const tLangText txtTopBottom[2];

// Texts in the language the main window uses (LangIndex) and the one the
// message window uses (Language).
inline QString Tr(const tLangText &t) { return t[LangIndex]; }
inline QString TrL(const tLangText &t) { return t[Language]; }

// Getting files in from the desktop (drops, folders, the command line,
// another start, saved lists) and the hand-over between two starts.
#define KOVRIN_DESKTOP_ENTRIES(X) \
    X(txtAddFolder) X(txtOpenList) X(txtSaveList) X(txtFolderLabel) X(txtNameFilterLabel) \
    X(txtNameFilterPlaceholder) X(txtIncludeHidden) X(txtSearching) X(txtFilesFound) \
    X(txtSelectListToOpen) X(txtSaveListAs) X(txtFileLists) X(txtNotAdded) X(txtOnlyLocalFiles) \
    X(txtListNotSaved) X(txtListNotRead) X(txtNoSessionBus) X(txtNoAnswer) X(txtHintDropFiles) \
    X(txtPasteFiles) X(txtNoFilesToPaste) X(txtDropOneFolder) X(txtHintDropFolder) X(txtOpeningShare)

#define KOVRIN_DECLARE_ENTRY(name) extern const tLangText name;
KOVRIN_DESKTOP_ENTRIES(KOVRIN_DECLARE_ENTRY)
#undef KOVRIN_DECLARE_ENTRY

// Why a file did not arrive, for the failures the copy/move engine names
// itself (the system's own text serves for the others).
extern const tLangText txtFailChangedDuringCopy;
extern const tLangText txtFailSourceChanged;
extern const tLangText txtFailCopyGone;
extern const tLangText txtFailNameRefused;
extern const tLangText txtFailNameTooLong;
extern const tLangText txtFailNameNotUtf8;
extern const tLangText txtFailTooLarge;
extern const tLangText txtFailListedTwice;

// Verifying copies (a Tools option) and pausing a job (the progress window).
#define KOVRIN_JOB_CONTROL_ENTRIES(X) \
    X(txtVerifyCopies) X(txtJobPause) X(txtJobResume) X(txtJobPaused) X(txtJobVerifying) X(txtFailVerify) \
    X(txtJobNoAnswer) X(txtLoadNoAnswer) X(txtJobCloseProgram)

#define KOVRIN_DECLARE_ENTRY(name) extern const tLangText name;
KOVRIN_JOB_CONTROL_ENTRIES(KOVRIN_DECLARE_ENTRY)
#undef KOVRIN_DECLARE_ENTRY
