/*
 * Holds the English and Russian texts for the copy/move job's report and progress window, and for
 * the find dialog. Each entry pairs the English text in slot 0 with its Russian counterpart in
 * slot 1.
 */
#include "core/texts/ResultTexts.h"

const tLangText txtNotCopiedFiles = {{"These files could not be copied:", "Не удалось скопировать файлы:"}};
const tLangText txtNotMovedFiles = {{"These files could not be moved:", "Не удалось переместить файлы:"}};

const tLangText txtJobCopying = {{"Copying files", "Копирование файлов"}};
const tLangText txtJobMoving = {{"Moving files", "Перемещение файлов"}};
const tLangText txtJobUndoing = {{"Removing the copies", "Удаление копий"}};
const tLangText txtJobUndoChecking = {{"Checking the moved files", "Проверка перемещенных файлов"}};
// One set of arguments fills either language, so both slots must keep the same placeholders in the
// same order: two %d here, two %s in the next two texts.
const tLangText txtJobFiles = {{"%d of %d file(s)", "%d из %d файл(ов)"}};
const tLangText txtJobBytes = {{"%s of %s", "%s из %s"}};
const tLangText txtJobSpeed = {{"%s/s, about %s left", "%s/с, осталось около %s"}};
const tLangText txtJobSyncing = {{"Writing the data to the disk...", "Запись данных на диск..."}};
const tLangText txtJobFailed = {{"Cannot process “%s”:\r%s", "Не удается обработать “%s”:\r%s"}};
const tLangText txtJobRetry = {{"Retry", "Повторить"}};
const tLangText txtJobSkip = {{"Skip", "Пропустить"}};
const tLangText txtJobSkipAll = {{"Skip all", "Пропустить все"}};

// The '&' in these labels marks the keyboard shortcut letter, so each slot marks its own letter.
const tLangText txtFindWhat = {{"Fi&nd what:", "&Что:"}};
const tLangText txtMatchCase = {{"Match &case", "С учетом &регистра"}};
const tLangText txtWholeWord = {{"Match &whole word only", "Только слово &целиком"}};
const tLangText txtDirection = {{"Direction", "Направление"}};
const tLangText txtUp = {{"&Up", "&Вверх"}};
const tLangText txtDown = {{"&Down", "В&низ"}};
const tLangText txtFindNext = {{"&Find Next", "&Найти далее"}};
