#pragma once
// A file's access rules as the tests give and read them: an access-control
// list with named users (in the bytes the system keeps one in, as setfacl
// sets it), an extended attribute of the user's, the mode; and whether a
// folder's file system takes them.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fixture {

inline constexpr const char* Acl_Name = "system.posix_acl_access";
inline constexpr const char* Default_Acl_Name = "system.posix_acl_default";
inline constexpr const char* Note_Name = "user.note";

// The list of an owner's, a group's and the others' permissions (each 0 to
// 7) with the named users given (uid, permissions), sorted by uid: its
// mask the union of the group's and the named users', which the mode's
// group bits show.
inline std::string Access_List(unsigned owner, unsigned group, unsigned other,
                               const std::vector<std::pair<unsigned, unsigned>>& users) {
  constexpr std::uint16_t User_Obj = 0x01, User = 0x02, Group_Obj = 0x04, Mask = 0x10, Other = 0x20;
  constexpr std::uint32_t Version = 2, No_Id = 0xFFFFFFFFu;
  std::string bytes;
  const auto put = [&bytes](std::uint32_t v, int size) {
    for (int k = 0; k < size; ++k) bytes += static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  const auto entry = [&put](std::uint16_t tag, unsigned perm, std::uint32_t id) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  };
  put(Version, 4);
  entry(User_Obj, owner, No_Id);
  unsigned mask = group;
  for (const auto& [uid, perm] : users) {
    entry(User, perm, uid);
    mask |= perm;
  }
  entry(Group_Obj, group, No_Id);
  entry(Mask, mask, No_Id);
  entry(Other, other, No_Id);
  return bytes;
}

// An attribute's value ("" with had false when the file has none).
inline std::string Attribute(const std::filesystem::path& file, const char* name, bool* had = nullptr) {
  std::string value(4096, '\0');
  const ssize_t n = ::lgetxattr(file.c_str(), name, value.data(), value.size());
  if (had) *had = n >= 0;
  value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return value;
}

inline bool Set_Attribute(const std::filesystem::path& file, const char* name, const std::string& value) {
  return ::lsetxattr(file.c_str(), name, value.data(), value.size(), 0) == 0;
}

// What of a file's access rules a rewrite is to keep.
struct Access_Rules {
  std::string acl, note;
  bool has_acl = false, has_note = false;
  mode_t mode = 0;
  bool operator==(const Access_Rules&) const = default;
};
inline Access_Rules Rules_Of(const std::filesystem::path& file) {
  Access_Rules r;
  r.acl = Attribute(file, Acl_Name, &r.has_acl);
  r.note = Attribute(file, Note_Name, &r.has_note);
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0) r.mode = st.st_mode & 07777;
  return r;
}
inline std::string Shown(const Access_Rules& r) {
  std::string hex;
  for (const unsigned char c : r.acl) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  return "mode " + std::to_string(r.mode) + (r.has_acl ? ", list " + hex : ", no list") +
         (r.has_note ? ", note '" + r.note + "'" : ", no note");
}

// The rules the tests give a file: the list of its mode's owner's and
// others' bits, the group's read alone, the user daemon (1) reading and
// writing (its mask then rw-) and another user, nobody unless given,
// denied everything; and a note.
inline constexpr unsigned Nobody_Id = 65534;
inline bool Give_Access_Rules(const std::filesystem::path& file, const std::string& note,
                              unsigned denied = Nobody_Id) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  constexpr unsigned Daemon = 1;
  return Set_Attribute(file, Acl_Name,
                       Access_List((st.st_mode >> 6) & 7, 4, st.st_mode & 7, {{Daemon, 6}, {denied, 0}})) &&
         Set_Attribute(file, Note_Name, note);
}

// Why the folder's file system takes no access-control list or extended
// attribute of the user's ("" when it takes both).
inline std::string No_Access_Rules_In(const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / ".access-rules-probe";
  std::ofstream(probe) << "probe\n";
  const bool note = Set_Attribute(probe, Note_Name, "probe");
  const bool acl = note && Give_Access_Rules(probe, "probe");
  std::error_code ec;
  std::filesystem::remove(probe, ec);
  if (!note) return "the file system of " + folder.string() + " takes no extended attribute of the user's";
  if (!acl) return "the file system of " + folder.string() + " takes no access-control list";
  return {};
}

}  // namespace fixture
