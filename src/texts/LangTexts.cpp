// PLACEHOLDER: the real table is being typed in; names stand for the texts.
#include "texts/LangTexts.h"

int Language = 0;
int LangIndex = 0;
int LangCharset = 1;

#define KOVRIN_DEFINE_ENTRY(name) const tLangText name = {{#name, #name}};
KOVRIN_LANG_ENTRIES(KOVRIN_DEFINE_ENTRY)
#undef KOVRIN_DEFINE_ENTRY

const tLangText txtTopBottom[2] = {txtTop, txtBottom};
