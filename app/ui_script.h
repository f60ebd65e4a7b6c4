// A script that works the program's windows as a person would, for the demo
// and the end-to-end test when nobody sits at the display. It runs only
// when BRELO_UI_SCRIPT names a script file; the program ignores it
// otherwise. Each line is one step, run in order on the UI thread (also
// while modal windows run their loops):
//
//   wait <window class> [ms]         until a visible window of the class exists
//   waitother <window class> [ms]    until a visible window of the class exists
//                                    in another program (one this one started)
//   waitgone <window class> [ms]     until no program shows a window of the class
//   waitcontrol <window class> <control> [ms]   until the control is shown
//                                    (visible, placed) in a window of the class
//   click <window class> <control>   press and release the mouse on the control
//                                    (the first control of that name)
//   clicktext <window class> <control> <text...>   the same on the first
//                                    visible control of that name whose text
//                                    holds the text (rows, cells, buttons
//                                    that share one name; "*" for any name),
//                                    scrolled into view first
//   clickrow <window class> <control> <text...>   the same on the first
//                                    visible control of that name inside a
//                                    list row that shows the text (a row's
//                                    button chosen by the row's name),
//                                    scrolled into view first
//   waitrow <window class> <control> <ms> <text...>   until the control
//                                    shows in a list row that shows the text
//   type <window class> <control> <text...>   click into it, then type the text
//   key <window class> <virtual key> presses and releases the key
//   post <window class> <msg> <wParam> <lParam>
//   sleep <ms>
//   shot <window class> <png path>   where the window is, as the screen shows it
//   shotscreen <png path>            the whole screen
//   filechooser <path>               in GTK's open or save dialog, chooses the
//                                    path and accepts it
//   painted <window class> <label>   once the window has painted, prints
//                                    "brelo-ui: <label> <ms from start to the end
//                                    of its first paint>", whenever that came
//   inked <window class> <control> <label> [ms]   once the window has
//                                    painted again and the control shows
//                                    dark pixels (text) on the screen, prints
//                                    "brelo-ui: <label> <ms since start>"
//   mark <label>                     prints "brelo-ui: <label> <ms since start>"
//   memory                           prints "brelo-ui: VmHWM <kB>"
//   collect <class id> <code id> [ms]  collects the class's unit test (as
//                                    the checking page would) and waits
//                                    until the collection has ended
//   review <class id> <code id>      opens the marking page on the unit
//                                    test's collected details
//
// Times are milliseconds from the program's initialisation (its libraries
// loaded by then); the script first prints "brelo-ui: clock-origin <ms>",
// that moment on the steady clock (CLOCK_MONOTONIC), so that a program that
// started this one can count from the start it saw.
//
// A step that cannot be done in 30 s (or its own time) ends the script with
// "brelo-ui: failed: <line>" on standard error and exit code 3.
// Lines starting with '#' and empty lines are skipped.
#pragma once

#include <string>
#include <vector>

inline constexpr char kUiScriptVariable[] = "BRELO_UI_SCRIPT";

struct UiScriptStep {
  std::string verb;
  // After the verb. The text of "type" and the paths of "shot",
  // "shotscreen" and "filechooser" are the rest of the line, blanks included.
  std::vector<std::string> words;
  std::string line;
};

// Reads the script's lines; false with a reason for a malformed line.
bool ParseUiScript(const std::string& text, std::vector<UiScriptStep>& steps, std::string& error);

// Starts the script named by BRELO_UI_SCRIPT, if any; call on the UI thread
// once GTK is open.
void StartUiScriptFromEnvironment();
