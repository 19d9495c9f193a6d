#pragma once
// Backups of the files a run replaces.

namespace records {

// While keep is on, a file that a temporary replaces is first kept as
// <name>.bak (once in a run: a second replacement of it keeps the first
// backup), so that a rerun whose results carry an earlier run's names
// leaves that run's files beside its own.
void Keep_Replaced_Files(bool keep);

}  // namespace records
