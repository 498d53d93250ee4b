#pragma once

// Points where the tests stop a run from outside, to show what another process
// sees meanwhile and what a killed run leaves behind. Both do nothing unless the
// environment asks for them, which only the tests do.
//
// TARVEL_KILL_AT=<name>: the process ends at once at that point (as kill -9).
// TARVEL_PAUSE_AT=<name>:<file>: at that point the process creates <file>.reached
// and waits until <file> exists (at most two minutes).
void testKillPoint(const char* name);
void testPausePoint(const char* name);
