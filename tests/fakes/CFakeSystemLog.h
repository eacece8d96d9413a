#ifndef TESTS_FAKES_CFAKESYSTEMLOG_H
#define TESTS_FAKES_CFAKESYSTEMLOG_H

#include "ISystemLog.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// A system log that keeps every line with its priority, in order, and then
// calls OnWrite if set (e.g. to interleave the lines with other recorded
// calls).
class CFakeSystemLog : public ISystemLog
{
public:
    struct Line_t
    {
        Priority_t Priority;
        std::string Text;
    };

    explicit CFakeSystemLog(size_t LineLimit = 0) : ISystemLog(LineLimit) {}

    void Write(Priority_t Priority, const std::string& Line) override
    {
        Lines.push_back({Priority, Line});
        if (OnWrite)
            OnWrite(Line);
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> Result;
        for (const Line_t& Line : Lines)
            Result.push_back(Line.Text);
        return Result;
    }

    bool Has(const std::string& Text) const
    {
        return std::any_of(Lines.begin(), Lines.end(), [&](const Line_t& Line) { return Line.Text == Text; });
    }

    // How many lines contain Text.
    size_t Count(const std::string& Text) const
    {
        return static_cast<size_t>(std::count_if(
            Lines.begin(), Lines.end(), [&](const Line_t& Line) { return Line.Text.find(Text) != std::string::npos; }));
    }

    std::vector<Line_t> Lines;
    std::function<void(const std::string& Line)> OnWrite;
};

#endif
