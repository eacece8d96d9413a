/*
 * Keeps each logged line with its priority in Lines, in call order, so a test can list the texts
 * with Texts or ask with Has whether a given text was logged.
 */
#ifndef TESTS_FAKES_FAKESYSLOG_H
#define TESTS_FAKES_FAKESYSLOG_H

#include "ISysLog.h"

#include <algorithm>
#include <string>
#include <vector>

// A system log that keeps every line with its priority, in order.
class CFakeSysLog : public ISysLog
{
public:
    struct Line_t
    {
        Priority_T Priority;
        std::string Text;
    };

    void LogLine(Priority_T Priority, const std::string& Text) override { Lines.push_back({Priority, Text}); }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> Result;
        for (const Line_t& Line : Lines)
            Result.push_back(Line.Text);
        return Result;
    }

    // Only a whole, exact text counts: a line that merely contains Text does not match.
    bool Has(const std::string& Text) const
    {
        return std::any_of(Lines.begin(), Lines.end(), [&](const Line_t& Line) { return Line.Text == Text; });
    }

    std::vector<Line_t> Lines;
};

#endif
