#pragma once
// The program's own text operations, beside the library's free-format
// helpers: squeezing and stripping blanks, removing backslash escapes and
// splitting a text into arguments at a set of delimiters. Texts are held
// without trailing blanks; a tab counts with the blanks.
#include <string>
#include <string_view>
#include <vector>

namespace nanopair::job {

bool Is_Letter_Char(char c);
bool Is_Digit_Char(char c);

// Left-adjusted; each run of blanks and tabs becomes one blank; other
// control characters are dropped (they do not end a run).
std::string Squeeze_Blanks(std::string_view text);
// Every blank, tab and control character removed.
std::string Strip_Blanks(std::string_view text);
// A backslash is dropped and the character after it kept whatever it is.
std::string Remove_Escapes(std::string_view text);

// Cuts the first argument off text (squeezed first): before receives it
// (escapes kept), separator the delimiter that ended it (a blank when the
// text ran out or the delimiter was a blank not followed by another
// delimiter); text keeps the rest, left-adjusted. An all-blank text is left
// as it is and before unchanged.
void Split_At_Delimiter(std::string& text, std::string_view delimiters, std::string& before,
                        char* separator = nullptr);

// Copies with the letters turned to upper (lower) case outside quoted parts:
// a quote (' or ") opens a part that runs to the next same quote; one
// without its closing quote leaves the rest as it is.
std::string Upper_Unquoted(std::string_view text);
std::string Lower_Unquoted(std::string_view text);

// The first occurrence of substring (all its characters) removed, the rest
// moved left; Delete_All_Substrings repeats until there is none (a blank
// substring changes nothing).
void Delete_Substring(std::string& text, std::string_view substring);
void Delete_All_Substrings(std::string& text, std::string_view substring);

// The arguments of text at the delimiters, escapes removed, each cut to
// width characters.
std::vector<std::string> Split_Arguments(std::string_view text, std::string_view delimiters,
                                         std::size_t width = 40);

}  // namespace nanopair::job
