#pragma once
// What the readers of the profile files give back instead of showing a
// box: the text the user is to read, the file and the line it is about.
// The file commands of the window (files/gui) show them, each in the box
// of its kind, in the order the readers gave them.
#include <cstddef>
#include <string>
#include <vector>

namespace plotter::files {

struct Read_Error {
  std::string message;   // the box's text
  std::string file;      // the file it is about (blank: none)
  std::size_t line = 0;  // its line, from 1 (0: not one line)
  bool notice = false;   // a notice ("Information Message"), not a failure ("Error Message")
};
using Read_Errors = std::vector<Read_Error>;

}  // namespace plotter::files
