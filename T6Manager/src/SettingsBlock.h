#ifndef T6MANAGER_SETTINGSBLOCK_H
#define T6MANAGER_SETTINGSBLOCK_H

#include "Options.h"

#include <ostream>

// Writes the manager's settings to Out: ten lines, each a label right-aligned
// to 19 characters followed by the value, and each flushed as it is written
// so that the lines reach a pipe before the daemon detaches.
void PrintSettings(std::ostream& Out, const Options_t& Options);

#endif
