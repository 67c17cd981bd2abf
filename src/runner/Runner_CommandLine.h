// The command line: its tokenizer, the options it sets in g_Options, and the game-file question
// asked when no game file is known.
//
// The tokenizer works on one text, as the runner always has: bytes up to 32, and every byte from
// 0x80 up, separate tokens outside double quotes; a double quote toggles quoting and is dropped.
// Backslashes escape a double quote: before one, 2n backslashes give n and the quote toggles,
// 2n + 1 give n and a double quote that is part of the token; other backslashes are plain bytes.
// On Linux that text is rebuilt from argv (Runner_CommandLineFromArgs).
#pragma once
#include <cstddef>
#include <optional>
#include <string>

// A token holds at most kTokenBytes bytes (the rest of a longer one is dropped); the parameter
// list keeps the first kMaxParameters tokens of a parse.
inline constexpr size_t kTokenBytes = 4095;
inline constexpr size_t kMaxParameters = 100;

// Reads the token at or after `position` into `token` and returns the position after it. A token
// found is also appended to the parameter list; at the end of the text `token` is empty and
// nothing is appended.
size_t Runner_NextToken(const char* text, size_t position, std::string& token);

// Parses the command line into g_Options. The first token is the program's path. Unknown tokens
// are ignored; an option missing its value reads an empty one. A null text only resets the flags
// that every parse resets; the parameter list is kept then.
void Runner_ParseCommandLine(const char* text);

// The command-line text for argv: the arguments joined by blanks, each as the tokenizer reads it
// back whole. Double quotes are escaped (and the backslashes before them doubled); an argument
// that the tokenizer would split (it holds a blank, a control character or a byte from 0x80 up)
// or that is empty is quoted.
std::string Runner_CommandLineFromArgs(int argc, const char* const* argv);

// The game file chosen by the user in the open dialog when none was found, its path whole; none
// when the dialog is cancelled or cannot be shown.
std::optional<std::string> Runner_AskForGameFile();
