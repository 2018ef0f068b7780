#pragma once
// The About window's texts and the maker's contact details. The About window
// reads the same in both interface languages, so each entry holds one text in
// both slots.
#include "core/texts/LangTexts.h"

// Where users reach the makers. The addresses are the project's own (the
// example.org domain is reserved for documentation, so nothing real is hit).
inline constexpr char MakerName[] = "the Kovrin files team";
inline constexpr char MakerHomePage[] = "https://kovrin-files.example.org";
inline constexpr char MakerMail[] = "kovrin-files@example.org";
// The year of the program's first release, shown on the copyright line.
inline constexpr char AboutYear[] = "2011";

extern const tLangText txtAboutCaption;       // " About for «%s» ..." (the executable's name)
extern const tLangText txtAboutVM;            // "v.m" before the version number
extern const tLangText txtAboutCopyright;     // "© %s %s" (year, maker)
extern const tLangText txtAboutSecondLine;    // the fixed line under the system facts
extern const tLangText txtAboutClose;         // caption of the close button
extern const tLangText txtAboutHintCopyright; // hints, "short | long"
extern const tLangText txtAboutHintTelephone;
extern const tLangText txtAboutHintClose;
