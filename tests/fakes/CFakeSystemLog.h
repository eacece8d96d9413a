#ifndef TESTS_FAKES_CFAKESYSTEMLOG_H
#define TESTS_FAKES_CFAKESYSTEMLOG_H

#include "ISystemLog.h"

#include <functional>
#include <string>
#include <vector>

// Keeps every line written, with its priority, and then calls OnWrite if set
// (e.g. to interleave the lines with other recorded calls).
class CFakeSystemLog : public ISystemLog
{
public:
    struct Entry_t
    {
        Priority_t Priority;
        std::string Line;
    };

    void Write(Priority_t Priority, const std::string& Line) override
    {
        Entries.push_back(Entry_t{Priority, Line});
        if (OnWrite)
            OnWrite(Line);
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> Result;
        for (const Entry_t& Entry : Entries)
            Result.push_back(Entry.Line);
        return Result;
    }

    // How many lines contain Text.
    size_t Count(const std::string& Text) const
    {
        size_t Found = 0;
        for (const Entry_t& Entry : Entries)
            Found += Entry.Line.find(Text) != std::string::npos ? 1 : 0;
        return Found;
    }

    std::vector<Entry_t> Entries;
    std::function<void(const std::string& Line)> OnWrite;
};

#endif
