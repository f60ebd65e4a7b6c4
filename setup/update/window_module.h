// The window flow as a module (libbrelo_update_window.so beside `update`),
// opened only when the window is needed: `brelo` asks its start-up question
// at every start, and that answer must not wait for GTK and the toolkit's
// host to load.
#pragma once

#include <string>

namespace update {

inline constexpr char kWindowModule[] = "libbrelo_update_window.so";
inline constexpr char kWindowFlowSymbol[] = "BreloRunUpdateWindowFlow";

// The module's entry: the prompts while `brelo` or the browser runs, the
// window, and the end of a flow still running. Answers the exit code.
using WindowFlowEntry = int (*)();

// The module in the program's folder, opened (and kept) on the first call;
// null with the dynamic loader's words in *why otherwise.
WindowFlowEntry LoadWindowFlow(std::string* why);

}  // namespace update
