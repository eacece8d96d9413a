/*
 * Runs a built program as a child process and collects what it printed and how it ended. The
 * argument list is assembled (prefixed by TEST_EMULATOR when that is non-empty) and the process is
 * forked. The child redirects standard output into a pipe and standard error into a temporary
 * file, sets any file-size limit, and then execs. The parent drains the pipe to end-of-file, reaps
 * the child, and reads back the temporary file.
 */
#include "ProgramRunner.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

ProgramResult_t RunProgram(const std::string& Program, const std::vector<std::string>& Args,
                           const ProgramLimits_t& Limits)
{
    std::vector<std::string> Words;
    const std::string Emulator = TEST_EMULATOR;
    if (!Emulator.empty())
        Words.push_back(Emulator);
    Words.push_back(Program);
    Words.insert(Words.end(), Args.begin(), Args.end());
    // Argv points into the strings held by Words, so Words must stay alive and unchanged until
    // execv.
    std::vector<char*> Argv;
    for (std::string& Word : Words)
        Argv.push_back(Word.data());
    Argv.push_back(nullptr);

    int Pipe[2];
    if (pipe(Pipe) != 0)
        throw std::runtime_error("pipe failed");
    // Standard error goes to an unnamed file, read back once the child ends,
    // so that one pipe is enough and neither stream can block the other.
    std::FILE* pErr = std::tmpfile();
    if (!pErr)
        throw std::runtime_error("tmpfile failed");
    const pid_t Child = fork();
    if (Child < 0)
        throw std::runtime_error("fork failed");
    if (Child == 0)
    {
        // The temporary file shares one file offset with the parent, so the child's writes move
        // it. That is why the parent rewinds before reading.
        dup2(Pipe[1], STDOUT_FILENO);
        dup2(fileno(pErr), STDERR_FILENO);
        close(Pipe[0]);
        close(Pipe[1]);
        if (Limits.FileSizeLimit >= 0)
        {
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing
            // the child. The program then has to handle it.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit Limit = {static_cast<rlim_t>(Limits.FileSizeLimit), static_cast<rlim_t>(Limits.FileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &Limit);
        }
        // execv does not search PATH, so Program or the emulator must be a path. If exec fails,
        // the child exits 127.
        execv(Argv[0], Argv.data());
        _exit(127);
    }
    // The parent's write end must be closed, or read below would never see end-of-file.
    close(Pipe[1]);
    ProgramResult_t Result{"", "", -1};
    char Buffer[4096];
    ssize_t Got;
    // Output is read before waitpid, so a child that fills the pipe is never left waiting on a
    // parent that is waiting on it.
    while ((Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0)
        Result.Out.append(Buffer, static_cast<size_t>(Got));
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    // A normal exit gives 0 to 255; a killing signal gives 1000 plus its number, so the two cannot
    // collide.
    Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 1000 + WTERMSIG(Status);
    std::rewind(pErr);
    while (std::fgets(Buffer, sizeof Buffer, pErr))
        Result.Err += Buffer;
    std::fclose(pErr);
    return Result;
}
