#ifndef TESTS_PAKUNWRAP_PROGRAMRUNNER_H
#define TESTS_PAKUNWRAP_PROGRAMRUNNER_H

#include <string>
#include <vector>

struct ProgramResult_t
{
    std::string Out; // everything written to standard output
    std::string Err; // everything written to standard error
    int Status;      // exit status 0-255, or 1000 + signal number if killed
};

struct ProgramLimits_t
{
    long FileSizeLimit = -1; // bytes a written file may reach (SIGXFSZ ignored), -1: none
};

// Runs Program with Args (through the test emulator in a cross build) and
// waits for it.
ProgramResult_t RunProgram(const std::string& Program, const std::vector<std::string>& Args,
                           const ProgramLimits_t& Limits = {});

#endif
