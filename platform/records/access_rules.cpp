// The access rules a rewritten file keeps, read from the old file through
// a descriptor of its own (no name of its path looked up again) and set on
// the temporary through the temporary's.
#include "platform/records/access_rules.hpp"

#include "platform/records/run_files.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

namespace records {

namespace {

constexpr std::string_view Access_List = "system.posix_acl_access";
constexpr std::string_view Capabilities = "security.capability";

// The bytes a call that fills a buffer gives (a list of attributes' names,
// an attribute's value), the buffer grown while they change size under it:
// false, errno set, when the call fails.
template <class Call>
bool Filled(Call call, std::string& out) {
  constexpr int Most_Tries = 8;
  for (int tries = 0; tries < Most_Tries; ++tries) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    out.assign(static_cast<std::size_t>(size), '\0');
    if (size == 0) return true;
    const ssize_t got = call(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  errno = ERANGE;
  return false;
}

std::vector<std::string> Names_In(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find('\0', at);
    const std::size_t stop = end == std::string::npos ? list.size() : end;
    if (stop > at) names.push_back(list.substr(at, stop - at));
    at = stop + 1;
  }
  return names;
}

// The attributes of a file: by the name of its descriptor (an O_PATH one,
// which reads them whatever the file's mode lets this user read of its
// bytes), or by its descriptor open to be written.
struct Attributes {
  std::string path;  // "/proc/self/fd/<n>"
  int fd = -1;
  bool List(std::string& list) const {
    return fd >= 0 ? Filled([&](char* b, std::size_t n) { return ::flistxattr(fd, b, n); }, list)
                   : Filled([&](char* b, std::size_t n) { return ::listxattr(path.c_str(), b, n); }, list);
  }
  bool Get(const std::string& name, std::string& value) const {
    return fd >= 0
               ? Filled([&](char* b, std::size_t n) { return ::fgetxattr(fd, name.c_str(), b, n); }, value)
               : Filled([&](char* b, std::size_t n) { return ::getxattr(path.c_str(), name.c_str(), b, n); },
                        value);
  }
};

// An attribute the system does not hold is none.
bool None(int error) { return error == ENODATA || error == ENOTSUP; }

std::string User_Name(uid_t uid) {
  struct passwd pw, *found = nullptr;
  char buf[1024];
  if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found != nullptr) return found->pw_name;
  return "the user " + std::to_string(uid);
}

std::string Group_Name(gid_t gid) {
  struct group gr, *found = nullptr;
  char buf[4096];
  if (::getgrgid_r(gid, &gr, buf, sizeof buf, &found) == 0 && found != nullptr) return found->gr_name;
  return std::to_string(gid);
}

std::string Attribute_Said(const std::string& name) {
  return name == Access_List ? std::string("its access-control list") : "its extended attribute " + name;
}

// What each temporary did not keep, by its folder and last name: the name
// its file is shown by, its last name then, and what is said after "The
// file <name>".
struct Lost {
  std::string shown, leaf;
  std::vector<std::string> said;
};
std::mutex& Lost_Lock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, Lost>& Lost_Rules() {
  static auto* lost = new std::map<std::string, Lost>;
  return *lost;
}
std::set<std::string>& Said_Lines() {
  static auto* said = new std::set<std::string>;
  return *said;
}

std::string Key_Of(int dir, const std::string& temp) {
  struct stat st;
  if (::fstat(dir, &st) != 0) return {};
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + temp;
}

// The owner and group: the group kept where this user may give it; an
// owner other than this user, or a group not kept, said.
void Keep_Group(int fd, const struct stat& old, std::vector<std::string>& said) {
  struct stat made;
  if (::fstat(fd, &made) != 0) return;
  bool group_kept = made.st_gid == old.st_gid;
  std::string why;
  if (!group_kept) {
    group_kept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    if (!group_kept) why = ": " + Reason_Text(errno);
  }
  if (made.st_uid == old.st_uid && group_kept) return;
  const std::string group_was = group_kept ? "" : " (group " + Group_Name(old.st_gid) + ")",
                    group_now = group_kept ? "" : " (group " + Group_Name(made.st_gid) + ")";
  if (made.st_uid == old.st_uid)
    said.push_back(", of the group " + Group_Name(old.st_gid) + ", is rewritten in the group " +
                   Group_Name(made.st_gid) + why);
  else
    said.push_back(", owned by " + User_Name(old.st_uid) + group_was + ", is rewritten owned by " +
                   User_Name(made.st_uid) + group_now + why);
}

// Sets on the temporary each attribute of the old file it does not hold
// as it is: the old file's access-control list ("" for none) returned.
std::string Copy_Attributes(const Attributes& from, const Attributes& to, std::vector<std::string>& said) {
  std::string list, acl;
  if (!from.List(list)) {
    if (!None(errno))
      said.push_back(" is rewritten without its extended attributes, which cannot be read: " +
                     Reason_Text(errno));
    return acl;
  }
  for (const std::string& name : Names_In(list)) {
    std::string value, there;
    if (!from.Get(name, value)) {
      if (!None(errno))
        said.push_back(" is rewritten without " + Attribute_Said(name) + ": " + Reason_Text(errno));
      continue;
    }
    if (name == Access_List) acl = value;
    if (to.Get(name, there) && there == value) continue;
    if (name == Capabilities) {
      said.push_back(" is rewritten without " + Attribute_Said(name) +
                     ": a rewritten file keeps no privilege, as it keeps no set-user-id bit");
      continue;
    }
    if (::fsetxattr(to.fd, name.c_str(), value.data(), value.size(), 0) != 0)
      said.push_back(" is rewritten without " + Attribute_Said(name) + ": " + Reason_Text(errno));
  }
  return acl;
}

}  // namespace

void Keep_Access_Rules(int dir, const std::string& leaf, const struct stat& old, int fd, mode_t mode,
                       const std::string& shown, const std::string& temp) {
  std::vector<std::string> said;
  Keep_Group(fd, old, said);
  // Without the descriptors' names (no /proc), the file is opened to be
  // read, which its mode may not let this user do.
  const bool named = ::access("/proc/self/fd", X_OK) == 0;
  const int held = ::openat(dir, leaf.c_str(),
                            (named ? O_PATH : O_RDONLY | O_NONBLOCK | O_NOCTTY) | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  std::string acl;
  const Attributes to{{}, fd};
  if (held < 0 && !named)
    said.push_back(" is rewritten without its extended attributes, which cannot be read: " +
                   Reason_Text(errno));
  if (held >= 0 && ::fstat(held, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == old.st_dev &&
      st.st_ino == old.st_ino)
    acl = Copy_Attributes(
        named ? Attributes{"/proc/self/fd/" + std::to_string(held), -1} : Attributes{{}, held}, to, said);
  if (held >= 0) ::close(held);
  // The access-control list the folder gives a new file is none of the
  // old file's.
  std::string there;
  if (acl.empty() && to.Get(std::string(Access_List), there) &&
      ::fremovexattr(fd, std::string(Access_List).c_str()) != 0)
    said.push_back(" is rewritten with the access-control list its folder gives new files: " +
                   Reason_Text(errno));
  (void)::fchmod(fd, mode);
  // The mask of the list is the mode's group bits: it comes out as it was
  // unless the mode adds to the old file's.
  if (!acl.empty() && mode == (old.st_mode & 0777) &&
      (!to.Get(std::string(Access_List), there) || there != acl) &&
      std::none_of(said.begin(), said.end(),
                   [](const std::string& s) { return s.find("access-control list") != std::string::npos; }))
    said.push_back(" is rewritten without its access-control list as it was: its mode changed it");
  if (said.empty()) return;
  const std::string key = Key_Of(dir, temp);
  if (key.empty()) return;
  const std::lock_guard<std::mutex> hold(Lost_Lock());
  Lost_Rules()[key] = Lost{shown, leaf, std::move(said)};
}

void Say_Access_Rules_Lost(int dir, const std::string& temp, const std::string& file) {
  std::vector<std::string> lines;
  {
    const std::lock_guard<std::mutex> hold(Lost_Lock());
    auto& lost = Lost_Rules();
    if (lost.empty()) return;
    const auto it = lost.find(Key_Of(dir, temp));
    if (it == lost.end()) return;
    // A file put in place under another name (a ".new") is said by it.
    std::string shown = it->second.shown;
    if (file != it->second.leaf) {
      const std::filesystem::path folder = std::filesystem::path(shown).parent_path();
      shown = folder.empty() ? file : (folder / file).string();
    }
    for (const std::string& s : it->second.said) {
      const std::string line = " => The file " + shown + s;
      if (Said_Lines().insert(line).second) lines.push_back(line);
    }
    lost.erase(it);
  }
  for (const std::string& line : lines) Say_Notice(line);
}

void Forget_Access_Rules(int dir, const std::string& temp) {
  const std::lock_guard<std::mutex> hold(Lost_Lock());
  if (!Lost_Rules().empty()) Lost_Rules().erase(Key_Of(dir, temp));
}

void Restart_Access_Notices() {
  const std::lock_guard<std::mutex> hold(Lost_Lock());
  Said_Lines().clear();
}

}  // namespace records
