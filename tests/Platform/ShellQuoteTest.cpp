/*
 * Pins the two quoting functions. ShellQuote always wraps the word in single quotes. ShellWord
 * leaves a word bare when it holds only letters, digits and characters such as _ . / - , : @ % +
 * =, and quotes it otherwise, including the empty word, which becomes ''.
 */
#include "ShellQuote.h"

#include <gtest/gtest.h>

TEST(ShellQuoteTest, WrapsEveryWordInSingleQuotes)
{
    // An embedded single quote closes the quoting, adds an escaped quote and reopens, so it's
    // becomes 'it'\''s'.
    const struct
    {
        const char* Word;
        const char* Quoted;
    } Cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"it's", "'it'\\''s'"},
        {"'", "''\\'''"},
        {"a b;c$(d)`e`\"f\"\ng", "'a b;c$(d)`e`\"f\"\ng'"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Word);
        EXPECT_EQ(Case.Quoted, ShellQuote(Case.Word));
    }
}

TEST(ShellWordTest, QuotesOnlyWordsTheShellWouldActOn)
{
    const struct
    {
        const char* Word;
        const char* Result;
    } Cases[] = {
        {"Kelvara_T6_12345678", "Kelvara_T6_12345678"},
        {"192.168.0.10", "192.168.0.10"},
        {"/etc/init.d/Skerrylink", "/etc/init.d/Skerrylink"},
        {"a-b,c:d@e%f+g=h", "a-b,c:d@e%f+g=h"},
        {"", "''"},
        {"two words", "'two words'"},
        {"x;reboot", "'x;reboot'"},
        {"$HOME", "'$HOME'"},
        {"a*", "'a*'"},
        {"[0]", "'[0]'"},
        {"~root", "'~root'"},
        {"a\nb", "'a\nb'"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Word);
        EXPECT_EQ(Case.Result, ShellWord(Case.Word));
    }
}
