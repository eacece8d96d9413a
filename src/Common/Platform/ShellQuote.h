#ifndef COMMON_PLATFORM_SHELLQUOTE_H
#define COMMON_PLATFORM_SHELLQUOTE_H

#include <string>

// Quoting for text that goes into a shell command as one word.

// Word in single quotes, every single quote inside written as '\'': the shell
// hands the command exactly Word as one argument, whatever it holds (blanks,
// newlines, $, backquotes, ;, quotes). The empty text becomes ''.
std::string ShellQuote(const std::string& Word);

// Word unchanged when it is not empty and every character is a letter, a
// digit or one of _ - . , : / @ % + =, which the shell passes through as they
// are; otherwise ShellQuote(Word). Keeps ordinary values readable in the
// command text while odd ones still arrive whole.
std::string ShellWord(const std::string& Word);

#endif
