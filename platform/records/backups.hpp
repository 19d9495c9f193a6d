#pragma once
// The files a run keeps: those their owner protected, and backups of
// those it replaces.
#include <string>
#include <string_view>

namespace records {

// The file is one its owner made read-only (or one this user may not
// write): it is not to be replaced, through a temporary or otherwise. The
// units refuse it (Err_Open, "permission denied"); a writer of its own
// asks here before its rename.
bool Protected_File(std::string_view file);

// The name a backup of the file takes beside it: <name>.bak, or, when a
// file (or a link) of that name is there already, the first of
// <name>.bak2 ... <name>.bak99 that is free. A backup never replaces a
// file: neither a user's own backup nor an earlier run's. Empty when none
// is free (*why then naming the file and the names taken) or the folder
// cannot be looked at (*why the reason).
inline constexpr int Most_Backups = 99;
std::string Free_Backup_Name(std::string_view file, std::string* why = nullptr);
std::string Free_Backup_Refusal(std::string_view file);

// While keep is on, a file that a temporary replaces is first kept as its
// backup (Free_Backup_Name; once in a run: a second replacement of it keeps
// the first backup), so that a rerun whose results carry an earlier run's
// names leaves that run's files beside its own. A backup that cannot be
// made refuses the replacement, naming both files.
void Keep_Replaced_Files(bool keep);
// The same for one file, whatever keep is: a file of an output's name that
// the run did not write (a user's file where the output goes) is kept as
// its backup when the output replaces it. The name that backup takes (the
// file's name as given with the backup's ending), chosen now so that the
// screen can say it first; blank when none is free (the replacement is
// then refused).
std::string Keep_Replaced_File(std::string_view file);
// The backup this run made of the file (the file's name as given with the
// backup's ending), blank when none.
std::string Backup_Of(std::string_view file);

}  // namespace records
