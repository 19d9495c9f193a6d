#pragma once
// The files a run keeps: those their owner protected, and backups of
// those it replaces.
#include <string>
#include <string_view>
#include <vector>

namespace records {

// The file is one its owner made read-only (or one this user may not
// write): it is not to be replaced, through a temporary or otherwise. The
// units refuse it (Err_Open, "permission denied"); a writer of its own
// asks here before its rename.
bool Protected_File(std::string_view file);

// While keep is on, a file that a temporary replaces is first kept as
// <name>.bak (once in a run: a second replacement of it keeps the first
// backup), so that a rerun whose results carry an earlier run's names
// leaves that run's files beside its own.
void Keep_Replaced_Files(bool keep);
// The same for one file, whatever keep is: a file of an output's name that
// the run did not write (a user's file where the output goes) is kept as
// <name>.bak when the output replaces it.
void Keep_Replaced_File(std::string_view file);
// The files kept as <name>.bak so far in this run, each as the program
// named it: what a program says it kept (nothing on a run that replaced
// nothing).
std::vector<std::string> Backups_Kept();

}  // namespace records
