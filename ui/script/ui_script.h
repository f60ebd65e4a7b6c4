// A script that works a program's windows as a person would, for the demo
// and the end-to-end tests when nobody sits at the display. A program runs
// it only when its variable (BRELO_UI_SCRIPT unless it names another) names
// a script file, and ignores it otherwise. Each line is one step, run in
// order on the UI thread (also while modal windows and dialogs run their
// loops). The steps every program has:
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
//   waittext <window class> <control> <ms> <text...>   until a visible
//                                    control of that name ("*" for any)
//                                    shows the text, as clicktext finds it
//   type <window class> <control> <text...>   click into it, then type the text
//   key <window class> <virtual key> presses and releases the key
//   post <window class> <msg> <wParam> <lParam>
//   sleep <ms>
//   shot <window class> <png path>   where the window is, as the screen shows it
//                                    once the window has painted since the
//                                    step began (a paint is asked for)
//   icon <window class> <png path>   the window's icon as the X server holds
//                                    it (its largest picture)
//   shotscreen <png path>            the whole screen
//   shotdialog <png path>            the GTK dialog on the screen (message
//                                    box, file or folder chooser) once drawn
//   filechooser <path>               in GTK's open, save or folder dialog,
//                                    chooses the path and accepts it; done
//                                    once the dialog has closed. GTK's own
//                                    question before a save replaces a file
//                                    is answered yes, printing "brelo-ui:
//                                    replace-question <its text>"
//   folderchooser <path>             the same, in a folder dialog only
//   msgbox <button> [text...]        in the standard message box (whose
//                                    text holds the text, when given) presses
//                                    the button: yes, no, retry, cancel, ok,
//                                    or the button's label ("是")
//   painted <window class> <label>   once the window has painted, prints
//                                    "brelo-ui: <label> <ms from start to the end
//                                    of its first paint>", whenever that came
//   inked <window class> <control> <label> [ms]   once the window has
//                                    painted again and the control shows
//                                    dark pixels (text) on the screen, prints
//                                    "brelo-ui: <label> <ms since start>"
//   mark <label>                     prints "brelo-ui: <label> <ms since start>"
//   memory                           prints "brelo-ui: VmHWM <kB>"
//
// A program adds steps of its own (Verbs::Add) before it starts the script.
//
// Times are milliseconds from the program's initialisation (its libraries
// loaded by then); the script first prints "brelo-ui: clock-origin <ms>",
// that moment on the steady clock (CLOCK_MONOTONIC), so that a program that
// started this one can count from the start it saw.
//
// A step that cannot be done in 30 s (or its own time) ends the program
// with exit code 3 and, on standard error, "brelo-ui: failed: <line>
// (after <ms> ms, awaited: <what it waited for, as the screen then stood>;
// the screen then: <png>)", the screen's picture kept beside the script as
// <script path>.failed.png ("none" when it could not be taken).
// Lines starting with '#' and empty lines are skipped.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace uiscript {

inline constexpr char kScriptVariable[] = "BRELO_UI_SCRIPT";
inline constexpr long kDefaultWaitMs = 30'000;
inline constexpr int kFailedExitCode = 3;

struct Step {
  std::string verb;
  // After the verb; a verb whose last word is a text has the rest of the
  // line there, blanks included.
  std::vector<std::string> words;
  std::string line;
};

enum class StepResult { kDone, kWait, kFailed };

// Runs a step on each tick until it is done or has failed; waitedMs counts
// from its first tick. commit() marks the step as taken: a step that can
// open a modal loop calls it before it acts, so that the ticks inside that
// loop go on with the next step.
using StepFunction = std::function<StepResult(const Step& step, long waitedMs, const std::function<void()>& commit)>;

struct Verb {
  std::string name;
  std::size_t minWords = 0;
  std::size_t maxWords = 0;
  bool textLast = false;  // the last word is the rest of the line
  // The word that gives the step its own time in ms (kDefaultWaitMs when
  // left out), by which the step fails itself; -1 for none.
  int timeWord = -1;
  StepFunction run;
};

// The steps a script may use: every program's, and the program's own.
class Verbs {
 public:
  Verbs();

  // False, adding nothing, when the name is taken or the shape is empty
  // (no name, no function, fewer words allowed than needed).
  bool Add(Verb verb);
  const Verb* Find(const std::string& name) const;

  // Reads the script's lines; false with a reason for a malformed line.
  bool Parse(const std::string& text, std::vector<Step>& steps, std::string& error) const;

 private:
  std::vector<Verb> verbs_;
};

// Milliseconds since the program's initialisation, the clock of the marks.
long ElapsedMs();

// Prints "brelo-ui: <text>" on standard output at once.
void Print(const std::string& text);

// Starts the script named by the variable, if any: read once and taken out
// of the environment, so programs this one starts run without it. Call on
// the UI thread once GTK is open. False when no script runs (none named,
// unreadable or malformed; the last two are said on standard error).
bool StartFromEnvironment(Verbs verbs, const char* variable = kScriptVariable);

}  // namespace uiscript
