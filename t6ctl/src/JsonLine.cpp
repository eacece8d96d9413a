/*
 * Builds one flat JSON object as text. Every Add variant formats its value, and AddRaw appends the
 * key and value, placing a comma only between fields.
 */
#include "JsonLine.h"

#include <cmath>
#include <cstdio>

namespace T6Ctl
{
std::string JsonString(const std::string& Value)
{
    std::string Out = "\"";
    for (const char c : Value)
    {
        const auto Byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            Out += '\\';
            Out += c;
        }
        else if (Byte < 0x20 || Byte > 0x7E)
        {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04x", Byte);
            Out += Escape;
        }
        else
        {
            Out += c;
        }
    }
    return Out + "\"";
}

void CJsonLine::AddRaw(const std::string& Key, const std::string& Raw)
{
    // Keys are not checked for repeats, so adding one twice writes it twice.
    m_Fields += (m_Fields.empty() ? "" : ",") + JsonString(Key) + ":" + Raw;
}

CJsonLine& CJsonLine::Add(const std::string& Key, const std::string& Value)
{
    AddRaw(Key, JsonString(Value));
    return *this;
}

CJsonLine& CJsonLine::Add(const std::string& Key, const char* Value)
{
    return Add(Key, std::string(Value));
}

CJsonLine& CJsonLine::Add(const std::string& Key, int64_t Value)
{
    AddRaw(Key, std::to_string(Value));
    return *this;
}

CJsonLine& CJsonLine::Add(const std::string& Key, double Value)
{
    // JSON has no NaN or infinity, so those become null. Finite values keep three decimals, so
    // 1.23456 gives 1.235.
    if (!std::isfinite(Value))
        return AddNull(Key);
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.3f", Value);
    AddRaw(Key, Text);
    return *this;
}

CJsonLine& CJsonLine::AddBool(const std::string& Key, bool Value)
{
    AddRaw(Key, Value ? "true" : "false");
    return *this;
}

CJsonLine& CJsonLine::AddNull(const std::string& Key)
{
    AddRaw(Key, "null");
    return *this;
}
} // namespace T6Ctl
