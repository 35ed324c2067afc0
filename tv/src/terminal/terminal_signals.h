#pragma once
// The signals the back end catches while it has the terminal: those that end the
// program give the terminal back first and then take their old course (the default,
// or a crash reporter's), a processor fault after a line on standard error that says
// what ended it; a stop gives it back, a continue takes it again, a resize wakes the
// event poll. A signal that whoever started the program ignored stays ignored. The
// handlers run on a stack of their own, so that a stack that ran out is no
// exception.

namespace tty {

// Catches the signals, keeping their old actions for the end.
void InstallSignals();
// The normal end: gives the terminal back, waiting for it as long as it takes, and
// puts the signals' old actions back, with no stop or continue in between.
void GiveBackForGood();

// The terminal is gone (end of input, or an input error, without a hangup signal):
// the program ends as on a hangup, even when hangups were ignored, for nothing can
// reach it any more.
[[noreturn]] void EndAsHungUp();

}  // namespace tty
