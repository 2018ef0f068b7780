#pragma once
// The program's sounds: the desktop's standard beeps and the WAVE sounds
// embedded in the program. Both start playing and return at once; both answer
// false and stay silent where there is no sound device.
#include <QString>
#include <QtGlobal>

// A standard beep by kind, through the desktop's sound theme: 0 the simple
// beep ("bell"), 1 the information sound ("dialog-information"), 2 the warning
// sound ("dialog-warning"). Only the low seven bits of the kind count; other
// values give the simple beep. True when the sound was started.
bool PlayBeep(quint8 Kind);

// Plays one of the embedded sounds ("QuorIncorrec", "QuorAbout",
// "QuorRunning"; letter case does not matter), asynchronously. A sound still
// playing is cut off. True when playback started; false for an unknown name,
// damaged data or no audio device.
bool PlayResourceSound(const QString &Name);
