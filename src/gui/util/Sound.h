#pragma once
// The program's sounds: the desktop's standard beeps and the WAVE sounds
// embedded in the program. Both start playing and return at once; both answer
// false and stay silent where there is no sound device.
#include <QString>
#include <QtGlobal>

// The standard beeps, by the sound theme's event they play.
enum tBeepKind : quint8 {
    bkSimple = 0,      // "bell"
    bkInformation = 1, // "dialog-information"
    bkWarning = 2,     // "dialog-warning"
};
// A standard beep by kind, through the desktop's sound theme. Only the low
// seven bits of the kind count; other values give the simple beep. True when
// the sound was started.
bool PlayBeep(quint8 Kind);

// Plays one of the embedded sounds ("QuorIncorrec", "QuorAbout",
// "QuorRunning"; letter case does not matter), asynchronously. A sound still
// playing is cut off. True when playback started; false for an unknown name,
// damaged data or no audio device.
bool PlayResourceSound(const QString &Name);
