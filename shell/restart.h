// The program's restart (after the offline notice, after a password
// change on the teacher's own page): the new instance is
// started while this one is still shutting down, so it is told to wait
// (a bounded time) for this instance's single-instance lock instead of
// taking the running instance for another one and quitting.
#pragma once

#include <string>

#include "platform/win/named_mutex.h"

// Set in the new instance's environment by the restart.
inline constexpr char kRestartWaitVariable[] = "BRELO_RESTART_WAIT";
// How long a restarted instance waits for the old one's lock.
inline constexpr unsigned kRestartWaitMs = 20'000;

// Starts the running program's file again, without arguments, with the
// restart variable set. False when it could not be started.
bool StartRestartedInstance();

// Whether this process was started by a restart (the variable is removed
// from the environment once read).
bool TakeRestartRequest();

// Takes the single-instance lock `name` into slot, trying again for up to
// waitMs while another instance holds it. False when it is still held.
bool CreateSingleMutexWaiting(const std::string& name, win::NamedMutex& slot, unsigned waitMs);
