// The bilingual text table: every text the program shows in its own windows,
// English in slot 0 and Russian in slot 1, UTF-8 encoded. The texts are kept
// character for character, blanks, curly quotes and all; note that the Russian
// txtProperties begins with a Latin capital C, and the Russian
// txtCloseProgramQuery uses straight quotes where the English one has curly ones.
#include "core/texts/LangTexts.h"

// Program-wide language settings, each defined once here with its start value (0, 0 and 1).
int Language = 0;
int LangIndex = 0;
int LangCharset = 1;

// Buttons, menus and captions.
const tLangText txtNo = {{"No",
    "Нет"}};
// Each entry is one braced pair: index 0 is the English text and index 1 the Russian. Every entry
// needs both slots filled, because whichever slot the language picks is what gets shown.
const tLangText txtYes = {{"Yes",
    "Да"}};
const tLangText txtClose = {{"Close",
    "Закрыть"}};
const tLangText txtCancel = {{"Cancel",
    "Отменить"}};
// The Russian captions of the language items keep the English word in brackets. That way the way
// back to English stays readable to a user who reads only English while Russian is in use.
const tLangText txtLanguage = {{"Language",
    "Язык (Language)"}};
const tLangText txtEnglish = {{"English",
    "Английский (English)"}};
const tLangText txtRussian = {{"Russian",
    "Русский (Russian)"}};
const tLangText txtFile = {{"File",
    "Файл"}};
const tLangText txtExit = {{"Exit",
    "Выход"}};
const tLangText txtOpen = {{"Open",
    "Открыть"}};
const tLangText txtOpenWith = {{"Open With...",
    "Открыть с помощью..."}};
const tLangText txtSearch = {{"Search",
    "Поиск"}};
const tLangText txtFind = {{"Find",
    "Найти"}};
const tLangText txtFindInNames = {{"Find (only in file names)",
    "Найти (только в именах файлов)"}};
const tLangText txtSearchAgain = {{"Search Again",
    "Искать снова"}};
const tLangText txtEdit = {{"Edit",
    "Редактировать"}};
const tLangText txtTools = {{"Tools",
    "Инструменты"}};
// "hex/bin" is kept in Latin letters in both slots, so the mode names read the same whatever the
// language.
const tLangText txtViewHexBin = {{"View (hex/bin)",
    "Смотреть (hex/bin)"}};
const tLangText txtProperties = {{"Properties",
    "Cвойства"}};
const tLangText txtHighlightLine = {{"Highlight line",
    "Выделить линию"}};
const tLangText txtClearAll = {{"Clear ALL",
    "Очистить все"}};
const tLangText txtCalculator = {{"Calculator",
    "Калькулятор"}};
const tLangText txtReviewMode = {{"Review mode",
    "Режим просмотра"}};
// The Russian text is longer than the English one, so a menu must be wide enough for the longer
// slot.
const tLangText txtBinaryMode = {{"Binary (fixed line length)",
    "Двоичный (фиксированная длина строки)"}};
const tLangText txtHexMode = {{"Hexadecimal",
    "Шестнадцатеричный"}};
const tLangText txtHelp = {{"Help",
    "Помощь"}};
const tLangText txtInfo = {{"Info",
    "Информация"}};
const tLangText txtAbout = {{"About",
    "О программе"}};
const tLangText txtCopySelectedText = {{"Copy selected text",
    "Копировать выделенный текст"}};
const tLangText txtDeleteSelection = {{"Delete selection",
    "Удалить выделеное"}};
const tLangText txtSelectAll = {{"Select ALL",
    "Выбрать все"}};
const tLangText txtSelectDuplicate = {{"Select the duplicate",
    "Выбрать дублированные"}};
const tLangText txtSelectDuplicates = {{"Select duplicates",
    "Выбрать повторяющиеся"}};
const tLangText txtReverseSelected = {{"Reverse selected",
    "Реверс выбранных"}};
const tLangText txtSorting = {{"Sorting",
    "Сортировка"}};
const tLangText txtSortByName = {{"By file name",
    "По имени файла"}};
const tLangText txtSortByPath = {{"By file path",
    "По пути файла"}};
// Both slots name the time order as creation time; SortKey's time key decides what is actually
// compared.
const tLangText txtSortByTime = {{"By the time of creation",
    "По времени создания"}};
const tLangText txtSortByExtension = {{"By file extension",
    "По расширению файла"}};
const tLangText txtSortBySize = {{"By file size",
    "По размеру файла"}};
const tLangText txtUnsorted = {{"Unsorted",
    "Несортированный"}};
const tLangText txtLetsGo = {{"Let's go",
    "Поехали"}};
const tLangText txtShowMessage = {{"Show  message",
    "Показать сообщения"}};
const tLangText txtTargetFolder = {{"Target folder",
    "Целевая папка"}};
// When this is given to SortColumnCaption as column 0's text in the name order, the caption reads
// "↑ File name"; in any other order it gets three leading blanks instead.
const tLangText txtColFileName = {{"File name",
    "Имя файла"}};
// As column 1's text, this gets the arrow only in the path order, for example "↑ Source path", and
// three blanks in any other order.
const tLangText txtColSourcePath = {{"Source path",
    "Исходный путь"}};
const tLangText txtForming = {{"Forming",
    "Формирование"}};
const tLangText txtOpening = {{"Opening...",
    "Открытие..."}};
const tLangText txtDuplicating = {{"Duplicate...",
    "Дублирование..."}};
// The trailing blank here and the leading blanks and semicolon of the next two pieces let the
// three be joined around the numbers, as in "Total files: 3;   Size on disk: 4096 bytes".
const tLangText txtTotalFiles = {{"Total files: ",
    "Всего файлов: "}};
const tLangText txtSizeOnDisk = {{";   Size on disk: ",
    ";   Размер на диске: "}};
const tLangText txtBytes = {{" bytes",
    " байт"}};
const tLangText txtDoNotShow = {{"Do not show this message.",
    "Больше не показывать это сообщение."}};
const tLangText txtProgramDescription = {{"The kovrin source files to the target folder.",
    "Сборка исходных файлов в целевую папку."}};
const tLangText txtCopyDescription = {{"Copy source files to target folder",
    "Скопировать исходные файлы в папку"}};
const tLangText txtMoveDescription = {{"Move source files to target folder",
    "Переместить исходные файлы в папку"}};

// Hints: short hint (the tooltip), bar, empty long hint.
const tLangText txtHintExit = {{" close the program and “Exit” |",
    " закрыть программу и “Выйти” |"}};
// A hint holds its text, then " |" with nothing after it. Removing the bar would leave no
// separator between the short hint and the long hint.
const tLangText txtHintClose = {{" click here to close |",
    " нажмите здесь, чтобы закрыть |"}};
const tLangText txtHintSelectSource = {{" please select source file |",
    " пожалуйста, выберите исходный файл |"}};
const tLangText txtHintOpenFolder = {{" open folder |",
    " открыть папку |"}};
const tLangText txtHintSelectTarget = {{" please select target folder |",
    " пожалуйста, назначьте целевую папку |"}};
const tLangText txtHintClearAll = {{" clear all |",
    " очистить все |"}};
// Each \r breaks the hint onto a new line, so this one shows as three lines; the Russian text
// breaks at the same two places.
const tLangText txtHintMoreInfo = {{" if you want to view \r more information, \r please click here |",
    " если вы хотите просмотреть \r дополнительную информацию, \r пожалуйста, нажмите на меня |"}};
const tLangText txtHintDoNotShow = {{" click here not to show this message again |",
    " нажмите здесь, чтобы не показывать это сообщение |"}};

// File and folder dialogs.
const tLangText txtSelectSourceFiles = {{"Please select source file(s).",
    "Пожалуйста, выберите исходный файл(ы)."}};
const tLangText txtSelectSourceFolder = {{"Please select source folder.",
    "Пожалуйста, выберите исходную папку."}};
const tLangText txtSelectTargetFolder = {{"Please select target folder.",
    "Пожалуйста, назначьте целевую папку."}};
const tLangText txtFilesOfType = {{"Files of type:",
    "Тип файлов:"}};
const tLangText txtLookIn = {{"Look in:",
    "Искать в:"}};
const tLangText txtFileNameLabel = {{"File name:",
    "Имя файла:"}};
// A filter is a caption and a pattern joined by '|': only the caption is translated, and the
// pattern "*.*" stays the same in both slots.
const tLangText txtFilterAllFiles = {{"All files|*.*",
    "Все файлы|*.*"}};
// This is the same form as the filter above, with the pattern also repeated in brackets inside the
// caption.
const tLangText txtFilterAnyFile = {{"Any file (*.*)|*.*",
    "Любой файл (*.*)|*.*"}};

// Messages.
const tLangText txtExitQuery = {{"Are you sure do you want to close this application\r\n\t     and Exit from program?",
    "Вы действительно хотите закрыть это приложение\r\n\t        и выйти из программы?"}};
// This is a short status text; together with txtRequestIgnored below, it answers a request that
// was turned down rather than carried out.
const tLangText txtAbortIgnored = {{"Abort ignored",
    "Завершение игнорируются"}};
const tLangText txtDataModified = {{"Was detected modification data.",
    "Было обнаружено изменение данных."}};
const tLangText txtCloseProgramQuery = {{"Do you really want to close the program and “Exit”",
    "Вы действительно хотите закрыть программу и \"Выйти\""}};
const tLangText txtSourceNotFound = {{"Not found source files:",
    "Не найдены исходные файлы:"}};
const tLangText txtSameFolder = {{"The name of the source folder and target the are the same.",
    "Имя исходной папки и целевой совпадают."}};
const tLangText txtFolderNotEmpty = {{"The folder is not empty",
    "Папка не пуста"}};
// Each %d takes one count: 3 gives "Copied 3 file(s)." The endings "(s)" and "(ов)" fit every
// count, so no plural rules are needed.
const tLangText txtCopiedFiles = {{"Copied %d file(s).",
    "Скопировано %d файл(ов)."}};
const tLangText txtMovedFiles = {{"Moved to %d file(s).",
    "Перемещено %d файл(ов)."}};
const tLangText txtFoundDuplicates = {{"Found duplication %d file(s)",
    "Найдено дублирование %d файл(ов)"}};
// The count is of selected list items, as in "Selected 12 item(s)".
const tLangText txtSelectedItems = {{"Selected %d item(s)",
    "Выбрано %d элемент(ов)"}};
// This goes with txtRequestIgnored when a new request arrives while a job is still running.
const tLangText txtProgramBusy = {{"Program in the process.",
    "Программа в процессе."}};
const tLangText txtRequestIgnored = {{"Request is ignored.",
    "Запрос игнорируются."}};
// The search word must not be empty, so this is shown instead of searching for an empty string.
const tLangText txtSearchBlank = {{"The search string cannot be blank.",
    "Строка поиска не может быть пустой."}};
// The first %s takes the text that was searched for, the second the restart word from
// txtTopBottom. With "abc" and index 0 it reads: "Cannot find text «abc».", a blank line (two \r),
// then "Search again from “TOP” information?"
const tLangText txtNotFoundSearchAgain = {{"Cannot find text «%s».\r\rSearch again from “%s” information?",
    "Не удается найти «%s».\r\rПрододжить поиск с “%s” информации?"}};
// The Russian word is in the genitive case that follows "с" in the Russian question above, so
// "НАЧАЛА" and "КОНЦА" fit its second %s directly.
const tLangText txtTop = {{"TOP",
    "НАЧАЛА"}};
const tLangText txtBottom = {{"BOTTOM",
    "КОНЦА"}};
// Each \r starts a new line and each "•" starts a bullet, giving one lead-in line and two steps.
const tLangText txtInfoHowTo = {{"If you want to view other information:\r• select item(s)\r• press right mouse button.",
    "Если вы хотите просмотреть другую информацию:\r• выберите объект(ы)\r• нажмите правую кнопку мыши."}};
// The wording follows the system's own file-not-found message, so it reads like an error the
// system reports.
const tLangText txtFileNotFound = {{"The system cannot find the file specified",
    "Не удается найти указанный файл"}};
const tLangText txtPathNotFound = {{"The system cannot find the path specified",
    "Системе не удается найти указанный путь"}};

// The viewer's search of a large file, shown in its status bar while it runs.
const tLangText txtSearchingFile = {{"Searching...",
    "Идёт поиск..."}};
// "(Esc)" names the key that stops the search as well as the control that carries this hint.
const tLangText txtHintStopSearch = {{" stop the search (Esc) |",
    " остановить поиск (Esc) |"}};

// The search-restart word by direction: 0 = top, 1 = bottom.
const tLangText txtTopBottom[2] = {txtTop, txtBottom};

// Getting files in from the desktop and the hand-over between two starts.
const tLangText txtAddFolder = {{"Add folder...",
    "Добавить папку..."}};
const tLangText txtOpenList = {{"Open list...",
    "Открыть список..."}};
const tLangText txtSaveList = {{"Save list...",
    "Сохранить список..."}};
const tLangText txtFolderLabel = {{"Folder:",
    "Папка:"}};
const tLangText txtNameFilterLabel = {{"Name filter:",
    "Фильтр имён:"}};
// This is placeholder text, shown while the filter field is empty. Several patterns are separated
// by "; ", as in the example.
const tLangText txtNameFilterPlaceholder = {{"every file; for example: *.jpg; *.png",
    "все файлы; например: *.jpg; *.png"}};
const tLangText txtIncludeHidden = {{"Include hidden files and folders",
    "Включать скрытые файлы и папки"}};
// The English matches txtSearchingFile, but the Russian differs. The two entries are kept apart so
// each can be worded on its own.
const tLangText txtSearching = {{"Searching...",
    "Поиск..."}};
// %d is the number of files found so far, for example "Files found: 57".
const tLangText txtFilesFound = {{"Files found: %d",
    "Найдено файлов: %d"}};
const tLangText txtSelectListToOpen = {{"Please select a list of files to open.",
    "Пожалуйста, выберите список файлов для открытия."}};
const tLangText txtSaveListAs = {{"Save the list of files as",
    "Сохранить список файлов как"}};
const tLangText txtFileLists = {{"Lists of files",
    "Списки файлов"}};
// This heads a list of paths that could not be added; the bracket gives the three kinds of failure
// in one line.
const tLangText txtNotAdded = {{"Not added (not found, not a file or cannot be read):",
    "Не добавлено (не найдено, не файл или нет доступа):"}};
// This heads the URIs that have no local path: other hosts, other schemes, or shares not open in
// the file manager, as collected in tUriListEntries::Others.
const tLangText txtOnlyLocalFiles = {{"Only files on this computer, or on a share open in the file manager, can be added. Not added:",
    "Добавлять можно только файлы с этого компьютера или с сетевого ресурса, открытого в файловом менеджере. Не добавлено:"}};
// %s is the list file's path. The colon leads into the error that follows on the next line.
const tLangText txtListNotSaved = {{"Cannot save the list to «%s»:",
    "Не удалось сохранить список в «%s»:"}};
const tLangText txtListNotRead = {{"Cannot read the list «%s»:",
    "Не удалось прочитать список «%s»:"}};
// This is shown by a second start of the program when it cannot pass its files to the one already
// running. The Russian keeps "D-Bus" in Latin letters.
const tLangText txtNoSessionBus = {{"Kovrin files is already running, but the files cannot be handed over to it: there is no D-Bus session bus.",
    "Программа Kovrin files уже запущена, но передать ей файлы нельзя: нет сеансовой шины D-Bus."}};
const tLangText txtNoAnswer = {{"Kovrin files is already running, but it does not answer on the D-Bus session bus, so the files were not handed over to it.",
    "Программа Kovrin files уже запущена, но не отвечает на сеансовой шине D-Bus, поэтому файлы ей не переданы."}};
// This hint begins with "or" and a blank, and the Russian text is built the same way.
const tLangText txtHintDropFiles = {{" or drop files and folders here |",
    " или перетащите сюда файлы и папки |"}};
const tLangText txtPasteFiles = {{"Paste files",
    "Вставить файлы"}};
// This is shown when the clipboard holds no file URIs, for instance when no "copy" or "cut" line
// comes first in x-special/gnome-copied-files.
const tLangText txtNoFilesToPaste = {{"The clipboard holds no files. Copy files in a file manager, then paste them here.",
    "В буфере обмена нет файлов. Скопируйте файлы в файловом менеджере, затем вставьте их сюда."}};
const tLangText txtHintDropFolder = {{" or drop a folder here |",
    " или перетащите сюда папку |"}};
// Exactly one folder is taken as the target. The message asks for a single folder when a drop
// holds some other number of items.
const tLangText txtDropOneFolder = {{"Drop one folder here to make it the target folder.",
    "Перетащите сюда одну папку, чтобы сделать её папкой назначения."}};
// This is shown while a share is being opened, before its files can be read.
const tLangText txtOpeningShare = {{"Connecting...",
    "Подключение..."}};

// Why a file did not arrive (copy/move engine).
const tLangText txtFailChangedDuringCopy = {{"The file kept changing while it was being copied",
    "Файл изменялся во время копирования"}};
// The source is left in place because its contents no longer match the copy that was made.
const tLangText txtFailSourceChanged = {{"The file changed after it was copied, so it was left in place",
    "Файл изменился после копирования, поэтому он оставлен на месте"}};
const tLangText txtFailCopyGone = {{"Its copy disappeared from the target folder, so the original was kept",
    "Копия исчезла из целевой папки, поэтому исходный файл сохранён"}};
const tLangText txtFailNameRefused = {{"The target drive does not allow this name (: ? * \" < > | \\ or a dot or blank at the end)",
    "Целевой диск не допускает такое имя (: ? * \" < > | \\ или точка либо пробел в конце)"}};
// The encodings are named as examples only. The name is refused because its bytes are not valid
// UTF-8.
const tLangText txtFailNameNotUtf8 = {{"The target drive does not allow this name: it is not in UTF-8 (perhaps in an old encoding such as CP1251 or KOI8-R)",
    "Целевой диск не допускает такое имя: оно не в кодировке UTF-8 (возможно, в старой кодировке, например CP1251 или KOI8-R)"}};
const tLangText txtFailNameTooLong = {{"The name is too long for the target drive",
    "Имя слишком длинное для целевого диска"}};
// A FAT32 file holds at most 4 GiB minus one byte, so a file of 4 GiB or more cannot be written
// there.
const tLangText txtFailTooLarge = {{"The file is too large for the target drive (FAT32 holds files under 4 GB)",
    "Файл слишком велик для целевого диска (FAT32 вмещает файлы до 4 ГБ)"}};
// This is the reason given for the second listing of a file that appears twice in the list.
const tLangText txtFailListedTwice = {{"The same file is listed twice; it was processed once",
    "Этот файл указан в списке дважды; он обработан один раз"}};

// The checks before a job, the report of the files that failed, the
// desktop's notice of a finished job and the undo of the last job.
const tLangText txtTooLargeForTarget = {{"The target drive (FAT32) cannot hold files of 4 GB or more:",
    "Целевой диск (FAT32) не вмещает файлы размером 4 ГБ и больше:"}};
// The first %s takes the space the job needs and the second the space that is free, both already
// formatted. The \r puts the figures on a second line.
const tLangText txtNoRoomOnTarget = {{"There is not enough free space in the target folder.\rThe job needs %s, but only %s is free.",
    "В целевой папке недостаточно свободного места.\rДля операции нужно %s, а свободно только %s."}};
// Together with txtColReason, this gives the column captions of the failure report, next to the
// file name column.
const tLangText txtColFolder = {{"Folder",
    "Папка"}};
const tLangText txtColReason = {{"Reason",
    "Причина"}};
// The report's buttons come in pairs: the caption first, then its hint in the " … |" form used
// throughout.
const tLangText txtCopyList = {{"Copy list",
    "Копировать список"}};
const tLangText txtHintCopyList = {{" copy the list to the clipboard |",
    " скопировать список в буфер обмена |"}};
const tLangText txtSaveReport = {{"Save as...",
    "Сохранить как..."}};
const tLangText txtHintSaveReport = {{" save the list as a text file |",
    " сохранить список в текстовый файл |"}};
// This is the caption of the save dialog for the report; the saved files are filtered under
// txtTextFiles.
const tLangText txtSaveReportAs = {{"Save the list of files as text",
    "Сохранить список файлов как текст"}};
const tLangText txtTextFiles = {{"Text files",
    "Текстовые файлы"}};
// These are titles of the desktop notice, one for each job kind and outcome: copy or move,
// finished or cancelled.
const tLangText txtNotifyCopyDone = {{"Copying finished",
    "Копирование завершено"}};
const tLangText txtNotifyMoveDone = {{"Moving finished",
    "Перемещение завершено"}};
const tLangText txtNotifyCopyCancelled = {{"Copying cancelled",
    "Копирование прервано"}};
const tLangText txtNotifyMoveCancelled = {{"Moving cancelled",
    "Перемещение прервано"}};
// %d is the number of files that failed; this is the notice's body under one of the four titles
// above.
const tLangText txtNotifyFailed = {{"%d file(s) could not be processed.",
    "Не удалось обработать %d файл(ов)."}};
const tLangText txtUndo = {{"Undo last copy or move",
    "Отменить последнее копирование или перемещение"}};
// %d counts the files the undo restored, for example "Undone: 4 file(s)."
const tLangText txtUndoneFiles = {{"Undone: %d file(s).",
    "Отменено: %d файл(ов)."}};
// This heads the files the undo did not touch; each one carries one of the four reasons below.
const tLangText txtNotUndoneFiles = {{"The undo left these files as they are:",
    "Отмена не затронула эти файлы:"}};
// An undo only acts on a file that is still where the job put it and unchanged since. Each of
// these reasons names one case where that did not hold.
const tLangText txtUndoGone = {{"It is no longer where the job put it",
    "Его больше нет там, куда его поместила операция"}};
const tLangText txtUndoChanged = {{"It was changed after the job, so it was kept",
    "Он изменён после операции, поэтому оставлен"}};
const tLangText txtUndoOriginalGone = {{"Its original is no longer in its folder, so the copy was kept",
    "Исходного файла больше нет в его папке, поэтому копия оставлена"}};
const tLangText txtUndoFolderGone = {{"The folder it came from no longer exists",
    "Папки, из которой он был взят, больше нет"}};

// Verifying copies and pausing a job.
const tLangText txtVerifyCopies = {{"Verify copies",
    "Проверять копии"}};
// Pause and Resume appear to share one button, which switches caption between them; txtJobPaused
// is the status while stopped.
const tLangText txtJobPause = {{"Pause",
    "Пауза"}};
const tLangText txtJobResume = {{"Resume",
    "Продолжить"}};
const tLangText txtJobPaused = {{"Paused",
    "Приостановлено"}};
// This status covers the pass that reads every copy back from the disk and compares it with the
// original.
const tLangText txtJobVerifying = {{"Reading the copies back from the disk and comparing them...",
    "Копии читаются с диска и сравниваются с исходными файлами..."}};
// A copy that fails the read-back comparison is not kept, and this is the reason shown for it.
const tLangText txtFailVerify = {{"The copy read back from the disk differs from the original, so it was not kept",
    "Копия, прочитанная с диска, отличается от исходного файла, поэтому она не сохранена"}};
// A cancelled job that has not stopped, or a load that has not moved for a
// while: its target or folder no longer answers.
const tLangText txtJobNoAnswer = {{"The target has not answered for a while: a share or drive may have stopped "
    "responding, or a slow drive is still writing. The files done so far are in place and the others are still "
    "where they were, so no file is lost if the program is closed now.",
    "Цель давно не отвечает: сетевая папка или диск, возможно, перестали отвечать, или медленный диск ещё "
    "записывает. Готовые файлы на месте, остальные там, где были, поэтому при закрытии программы сейчас ни один "
    "файл не пропадёт."}};
// Adjacent string literals join into one text, so each slot is a single long string split across
// lines only for width.
const tLangText txtLoadNoAnswer = {{"The folder of the files has not answered for a while: a share or drive may "
    "have stopped responding. No file is lost if the program is closed now.",
    "Папка с файлами давно не отвечает: сетевая папка или диск, возможно, перестали отвечать. При закрытии "
    "программы сейчас ни один файл не пропадёт."}};
// This is the button offered next to txtJobNoAnswer or txtLoadNoAnswer, which tells the user that
// closing now loses no file.
const tLangText txtJobCloseProgram = {{"Close the program",
    "Закрыть программу"}};
