#pragma once
// One run of the program: the job code from the command line or the
// keyboard, the VDF job read and set up, the search, the listing and the
// result files, and the wait for Enter at the end.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace thermion::run {

// args are the command-line arguments after the program name. Returns the
// exit status (0; 1 after an observation read error).
int Thermion_Main(const std::vector<std::string>& args);

// The words a line of the job file may begin with, the directives the
// program's readers take.
std::span<const std::string_view> Job_File_Keywords();

// The job code of an argument or an answer: the text before ".vdf".
std::string Job_Code(const std::string& given);

// False, with a message naming the directive, for a file name that would
// leave the working folder (absolute, or with a ".." component).
bool Name_In_Working_Folder(const std::string& name, const std::string& directive);

}  // namespace thermion::run
