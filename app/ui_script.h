// brelo's UI script: the steps every program has (ui/script/ui_script.h)
// and brelo's own:
//
//   collect <class id> <code id> [ms]  collects the class's unit test (as
//                                    the checking page would) and waits
//                                    until the collection has ended
//   review <class id> <code id>      opens the marking page on the unit
//                                    test's collected details
#pragma once

#include "ui/script/ui_script.h"

// The steps brelo's script may use.
uiscript::Verbs BreloScriptVerbs();

// Starts the script named by BRELO_UI_SCRIPT, if any; call on the UI thread
// once GTK is open.
void StartUiScriptFromEnvironment();
