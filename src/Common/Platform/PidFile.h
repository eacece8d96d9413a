#ifndef COMMON_PLATFORM_PIDFILE_H
#define COMMON_PLATFORM_PIDFILE_H

#include <string>

// Replaces the content of the file at Path with Pid in decimal, without a
// newline. False when the file cannot be written; the caller decides whether
// that matters (the daemon runs on without its PID file).
bool WritePidFile(const std::string& Path, int Pid);

#endif
