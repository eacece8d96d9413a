#ifndef T6CTL_JSONLINE_H
#define T6CTL_JSONLINE_H

#include <cstdint>
#include <string>

namespace T6Ctl
{
// One flat JSON object, built field by field in the order added, for the
// one-object-per-line output scripts read. Texts are escaped so that the
// line stays one valid JSON line whatever bytes a module sent.
class CJsonLine
{
public:
    CJsonLine& Add(const std::string& Key, const std::string& Value);
    CJsonLine& Add(const std::string& Key, const char* Value);
    CJsonLine& Add(const std::string& Key, int64_t Value);
    CJsonLine& Add(const std::string& Key, double Value);
    CJsonLine& AddBool(const std::string& Key, bool Value);
    CJsonLine& AddNull(const std::string& Key);

    // The object, without a newline.
    std::string Text() const { return "{" + m_Fields + "}"; }

private:
    void AddRaw(const std::string& Key, const std::string& Raw);

    std::string m_Fields;
};

// Value as a JSON string literal, quotes included; bytes outside printable
// ASCII are written as \u00XX.
std::string JsonString(const std::string& Value);
} // namespace T6Ctl

#endif
