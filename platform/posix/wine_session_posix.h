// Finding a running Wine session (its wineserver) from outside, without
// starting one: any wine command starts a session, and creates the prefix
// when it is missing, so the board looks before it runs one.
#pragma once

#include <string>

// The prefix of the board's environment: WINEPREFIX, else ~/.wine; empty when
// neither names an absolute folder (Wine accepts no other).
std::string WinePrefixFolder();

// True while a wineserver serves `prefix`. It works in a folder named
// server-<device>-<inode> (hexadecimal, of the prefix folder) where it holds a
// lock on "lock" and listens on "socket". Wine keeps that folder in
// /tmp/.wine-<uid>/; Debian's Wine in $TMPDIR (else /tmp) under the name that the
// prefix's file "wineserver" holds. Neither is created or touched.
bool WineSessionRuns(const std::string& prefix);
