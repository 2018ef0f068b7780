#pragma once
// Texts of the program's own properties window, in the form of the text
// table (English in slot 0, Russian in slot 1).
#include "core/texts/LangTexts.h"

extern const tLangText txtPropName;
extern const tLangText txtPropFolder;
extern const tLangText txtPropType;
extern const tLangText txtPropSize;
extern const tLangText txtPropSizeOnDisk;
extern const tLangText txtPropModified;
extern const tLangText txtPropAccessed;
extern const tLangText txtPropChanged;
extern const tLangText txtPropPermissions;
extern const tLangText txtPropOwner;
extern const tLangText txtPropGroup;
