#ifndef T6MANAGER_ISYSLOG_H
#define T6MANAGER_ISYSLOG_H

#include <string>

// The manager's system log. main opens the log (ident "T6Manager"); the
// objects write their lines through one ISysLog so that tests can read them.
class ISysLog
{
public:
    enum Priority_T
    {
        e_Log_Debug,
        e_Log_Info,
        e_Log_Notice,
        e_Log_Warning,
        e_Log_Error
    };

    virtual ~ISysLog() = default;

    // Appends one line of text at Priority.
    virtual void LogLine(Priority_T Priority, const std::string& Text) = 0;

    // Formats like printf and appends the result as one line.
    void Log(Priority_T Priority, const char* Format, ...) __attribute__((format(printf, 3, 4)));
};

#endif
