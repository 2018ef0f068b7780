/*
 * Holds the field labels of the properties window, in English and Russian.
 */
#include "core/texts/ShellTexts.h"

// Every label ends with a colon in both languages.
const tLangText txtPropName = {{"Name:",
    "Имя:"}};
const tLangText txtPropFolder = {{"Location:",
    "Расположение:"}};
const tLangText txtPropType = {{"Type:",
    "Тип:"}};
const tLangText txtPropSize = {{"Size:",
    "Размер:"}};
const tLangText txtPropSizeOnDisk = {{"Size on disk:",
    "На диске:"}};
const tLangText txtPropModified = {{"Modified:",
    "Изменен:"}};
const tLangText txtPropAccessed = {{"Accessed:",
    "Открыт:"}};
const tLangText txtPropChanged = {{"Attributes changed:",
    "Атрибуты изменены:"}};
const tLangText txtPropPermissions = {{"Permissions:",
    "Права доступа:"}};
const tLangText txtPropOwner = {{"Owner:",
    "Владелец:"}};
const tLangText txtPropGroup = {{"Group:",
    "Группа:"}};
