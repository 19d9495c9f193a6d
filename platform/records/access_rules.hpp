#pragma once
// The access rules a rewritten file keeps: its extended attributes (its
// access-control list among them) and its group, copied onto the temporary
// that takes its place, and what could not be kept, said as that temporary
// is put in place.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace records {

// Gives the temporary fd, beside the regular file of that last name in the
// folder dir whose status is old, the file's access rules, then the
// permission bits mode (a new file's, fd, has those of the user alone
// meanwhile): the file's group (where this user may give it), then each
// of its extended attributes the temporary does not hold already, its
// access-control list ("system.posix_acl_access") among them, whose mask
// the mode's group bits then are, so that the list comes out as it was;
// an access-control list the folder gave the new file while the old file
// had none is taken off. A file's capabilities ("security.capability")
// are privileges, as its set-user-id bit is: never kept. What is not kept
// (an attribute the system refuses to this user, or to the file system;
// another owner, who becomes this user; another group) is noted for the
// temporary, by its last name, shown the file by the name shown.
void Keep_Access_Rules(int dir, const std::string& leaf, const struct stat& old, int fd, mode_t mode,
                       const std::string& shown, const std::string& temp);
// Says what the temporary of the folder did not keep of the file it
// replaces under the last name file (Say_Notice: on the screen and in the
// listings), once a run, just before it is put in place (nothing when it
// kept all). Forget_Access_Rules drops what was noted for a temporary that
// is removed.
void Say_Access_Rules_Lost(int dir, const std::string& temp, const std::string& file);
void Forget_Access_Rules(int dir, const std::string& temp);
// A new run: what was said is said again when it comes again.
void Restart_Access_Notices();

}  // namespace records
