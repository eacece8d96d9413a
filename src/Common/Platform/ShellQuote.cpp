/*
 * Builds shell words: ShellQuote always single-quotes, and ShellWord does so only when a character
 * lies outside the plain set.
 */
#include "ShellQuote.h"

#include <cstring>

std::string ShellQuote(const std::string& Word)
{
    std::string Quoted = "'";
    // Example: it's becomes 'it'\''s'.
    for (const char Character : Word)
    {
        if (Character == '\'')
            Quoted += "'\\''";
        else
            Quoted += Character;
    }
    Quoted += '\'';
    return Quoted;
}

std::string ShellWord(const std::string& Word)
{
    static const char c_Plain[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.,:/@%+=";
    if (Word.empty())
        return ShellQuote(Word);
    // strchr also finds the terminating null, so a '\0' inside Word is tested separately.
    for (const char Character : Word)
        if (Character == '\0' || std::strchr(c_Plain, Character) == nullptr)
            return ShellQuote(Word);
    return Word;
}
