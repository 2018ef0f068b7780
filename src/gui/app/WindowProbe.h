#pragma once
// A view of the program's windows for tests that run the whole program as a
// child process on the offscreen platform, where there is no screen to look
// at. It is switched on only by the environment variable KOVRIN_WINDOW_PROBE
// (any value); without it nothing of this runs.
//
// On standard output, each time top-level windows have been shown, hidden,
// moved or resized and then stayed so for a moment, one block of lines:
//   window <class> <x> <y> <width> <height>   each visible top-level window
//   button <x> <y> <width> <height> <text>    each visible push button of it
//   end
// On standard input, one command a line:
//   click <x> <y>   a left click at that point of the screen, given to the
//                   top-level window the platform finds there, as a user's
//                   click would be; answered "clicked <class of the widget hit>".
void InstallWindowProbe();
