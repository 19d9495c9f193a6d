#pragma once
// Reading a viewer command file (.qst) or a structure file (.vdf) into the
// scene: keyword lines found by substring in the upper-cased line, values
// in free format after the keyword, "!" or "#" first for comments.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/scene/vectors.hpp"

namespace viewer::scene {

// Resets the scene and reads the file. With view, its view keywords set
// the rotation (identity first). With retry the opening is tried up to ten
// times. False when the file could not be read (missing, no regular file,
// a failed read) or holds no line of a structure (empty, another
// program's): the lists stay as they were, the space group is P 1, and
// Load_Failure says why, naming the file.
bool Load_Qst_Scene(const std::string& file_name, Quat* view = nullptr, bool retry = false);
const std::string& Load_Failure();

// The same from text already read (the lines of a file).
void Load_Qst_Lines(const std::vector<std::string>& lines, Quat* view = nullptr);

// What the last load refused (a symbol, an operator text or a cell the
// library refuses, a line past a bound), one remark per line; empty when
// nothing was refused.
const std::vector<std::string>& Load_Remarks();

// Whether a name or text, written into a line, would be read back as a
// keyword of the line (a quoted text never is). In the magnetic block any K
// counts: a line holding a K after the k vectors is read as one more.
bool Holds_Keyword(const std::string& text, bool in_block);

// The keywords of a viewer file: those read on any line, and those read
// only inside a magnetic block (between MAG_STRUCTURE or "{" and
// END_MAG_STRUCTURE or "}").
std::span<const std::string_view> Line_Keywords();
std::span<const std::string_view> Block_Keywords();

// Blanks every group in parentheses ("5.4321(3)" reads 5.4321).
std::string Blank_Parentheses(std::string text);
// Free-format reals (blanks or commas between) from the start of text;
// the number read before the first that does not read.
int Read_Reals(const std::string& text, float* out, int n);

}  // namespace viewer::scene
