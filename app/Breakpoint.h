// A breakpoint for programming errors that a debugger should stop at.
#pragma once

// Stops in the debugger when one is attached and returns at once otherwise,
// so a normal run goes on instead of dying of an unhandled breakpoint trap.
void BreakIfDebugged();
