/*
 * Defines the About window's texts declared in the header. Each entry holds the same English text
 * in both language slots, so switching language leaves the About window unchanged; the %s fields
 * are filled in by the window's code.
 */
#include "core/texts/AboutTexts.h"

const tLangText txtAboutCaption = {{" About for «%s» ...", " About for «%s» ..."}};
const tLangText txtAboutVM = {{"v.m", "v.m"}};
const tLangText txtAboutCopyright = {{"© %s %s", "© %s %s"}};
const tLangText txtAboutSecondLine = {{"Gathers scattered files into one folder.",
                                       "Gathers scattered files into one folder."}};
const tLangText txtAboutClose = {{"Close", "Close"}};
const tLangText txtAboutHintCopyright = {{" open «main home page» |", " open «main home page» |"}};
const tLangText txtAboutHintTelephone = {{" come in contact |", " come in contact |"}};
const tLangText txtAboutHintClose = {{" close application |", " close application |"}};
