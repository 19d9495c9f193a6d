#pragma once
// The cases every window that writes back a file it read must pass, over
// each file it opens: a save with nothing changed writes it back byte for
// byte, as read and with CR LF ends; a save after another program changed
// the file asks first, and Cancel, No and Yes do what the box says; a save
// keeps the file's access-control list, its extended attributes and its
// mode. And every command that writes a file the user names (Save As, an
// export) writes it where the name leads: into another folder, by a name
// relative to the working folder, through a link to its target, over a
// file whose access rules it keeps.
// Included by the tests of the programs.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/records/testing/access_rules.hpp"

namespace kit::save_cases {

namespace fs = std::filesystem;

// The view a program's session is run on: the scripted view, or, for a
// test of what a person sees, the Qt view with the same acts
// (kit::qt::Start and kit::qt::Stop). A Program's run starts it.
inline void (*Start_View)(std::vector<scripted::Act> acts) = &scripted::Start;
inline void (*Stop_View)() = &scripted::Stop;

struct Program {
  std::string name;
  // Runs a whole session on the scripted view in the folder (the current
  // folder meanwhile) on its copy of the file (named as given), the file
  // opened first by lead user acts or the command line, then the acts
  // given; the session ends when they run out.
  std::function<void(const fs::path& folder, const std::string& file, std::vector<scripted::Act> acts)> run;
  // The user acts the run plays before the acts given (those of the open).
  int lead = 0;
  // The acts of a save with nothing typed (chooser answers among them).
  std::vector<scripted::Act> save;
  // The save's chooser proposes the file read, and so asks before it is
  // replaced (a window's chooser asks of every file there): Yes follows
  // the save's acts wherever the file is there.
  bool replace_question = false;
};

// The acts of a save over the file read, its chooser's question answered.
inline std::vector<scripted::Act> Save_Over(const Program& p) {
  std::vector<scripted::Act> acts = p.save;
  if (p.replace_question) acts.push_back(scripted::Answer_Box(Button::Yes));
  return acts;
}

inline std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string With_Crlf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// What the last session did: its transcript and its boxes.
inline std::string Last_Session;

inline std::vector<std::string> Boxes() {
  std::vector<std::string> out;
  for (const headless::Call& c : headless::Calls())
    if (c.kind == headless::Call_Kind::Message_Box) out.push_back(c.text);
  return out;
}

// The boxes less the chooser's question before a file there is replaced.
inline std::vector<std::string> Save_Boxes() {
  std::vector<std::string> out;
  for (const std::string& b : Boxes())
    if (b.find("already exists.\nDo you want to replace it?") == std::string::npos) out.push_back(b);
  return out;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string all = Last_Session;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// A fresh folder of the program's holding the files beside the file (the
// data a control file names) and the file's copy with these bytes.
inline fs::path Fresh_Folder(const std::string& kind, const Program& p, const fs::path& file,
                             const std::string& bytes) {
  const fs::path folder = fs::temp_directory_path() /
                          (kind + "_" + p.name + "_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(file.parent_path(), ec))
    if (e.is_regular_file()) fs::copy_file(e.path(), folder / e.path().filename(), ec);
  std::ofstream(folder / file.filename(), std::ios::binary | std::ios::trunc) << bytes;
  return folder;
}

// The session in the current folder, which run is told is folder, on the
// file of that name, before called just before the save's first act; its
// transcript kept in Last_Session, the view stopped.
inline void Session_Here(const Program& p, const fs::path& folder, const std::string& file,
                         std::vector<scripted::Act> acts, const std::function<void()>& before = {}) {
  headless::Reset();
  scripted::Set_Before_Act([&](int act) {
    if (act == p.lead + 1 && before) before();
  });
  p.run(folder, file, std::move(acts));
  scripted::Set_Before_Act(nullptr);
  Last_Session.clear();
  for (const std::string& line : scripted::Transcript()) Last_Session += line + "\n";
  Stop_View();
}

// The same in the folder (the current folder meanwhile).
inline void Session_In(const Program& p, const fs::path& folder, const std::string& file,
                       std::vector<scripted::Act> acts, const std::function<void()>& before = {}) {
  const fs::path back = fs::current_path();
  fs::current_path(folder);
  Session_Here(p, folder, file, std::move(acts), before);
  fs::current_path(back);
}

// The session on a fresh folder holding the files beside the file, and the
// file with these bytes; the bytes of the file after it ("" when it is not
// there). before, when given, is called with the file's copy just before
// the save's first act, as another program would act.
// With after, that is called with the copy once the session ended.
inline std::string Saved_After(const Program& p, const fs::path& file, const std::string& bytes,
                               std::vector<scripted::Act> acts,
                               const std::function<void(const fs::path& copy)>& before = {},
                               const std::function<void(const fs::path& copy)>& after = {}) {
  const fs::path folder = Fresh_Folder("save_cases", p, file, bytes), copy = folder / file.filename();
  Session_In(p, folder, file.filename().string(), std::move(acts), [&] {
    if (before) before(copy);
  });
  const std::string saved = fs::exists(copy) ? Bytes(copy) : std::string();
  if (after) after(copy);
  fs::remove_all(folder);
  return saved;
}

// Why the saves are not tried on files with access rules here ("" when
// they are), said once.
inline std::string No_Access_Rules() {
  static const std::string why = [] {
    std::string no = fixture::No_Access_Rules_In(fs::temp_directory_path());
    if (!no.empty()) std::printf("the saves of files with access rules are not tried: %s\n", no.c_str());
    return no;
  }();
  return why;
}

// The same, outside (when not empty) appended to the file just before the
// save's first act.
inline std::string Saved(const Program& p, const fs::path& file, const std::string& bytes,
                         std::vector<scripted::Act> acts, const std::string& outside = {}) {
  return Saved_After(p, file, bytes, std::move(acts), [&outside](const fs::path& copy) {
    if (!outside.empty()) std::ofstream(copy, std::ios::binary | std::ios::app) << outside;
  });
}

// The cases on one file the program opens.
inline void Expect_Saves_Keep_The_File(const Program& p, const fs::path& file) {
  SCOPED_TRACE(p.name + " on " + file.string());
  const std::string read = Bytes(file);
  ASSERT_FALSE(read.empty());
  // The file read given an access-control list and a note of the user's
  // meanwhile: the save keeps them and its mode, and says nothing of them.
  std::optional<fixture::Access_Rules> given, kept;
  EXPECT_EQ(Saved_After(
                p, file, read, Save_Over(p),
                [&given](const fs::path& copy) {
                  if (No_Access_Rules().empty() && fixture::Give_Access_Rules(copy, "a user's note"))
                    given = fixture::Rules_Of(copy);
                },
                [&kept](const fs::path& copy) { kept = fixture::Rules_Of(copy); }),
            read)
      << "saved with nothing changed\n"
      << Joined(Boxes());
  if (given) {
    EXPECT_TRUE(kept == given) << fixture::Shown(*kept) << "\nnot " << fixture::Shown(*given);
  }
  EXPECT_TRUE(Save_Boxes().empty()) << Joined(Boxes());
  const std::string crlf = With_Crlf(read);
  EXPECT_EQ(Saved(p, file, crlf, Save_Over(p)), crlf) << "saved with CR LF ends\n" << Joined(Boxes());
  // Another program appends a line before the save.
  const std::string outside = "! a line another program wrote\n", changed = read + outside;
  struct Answer {
    Button button;
    std::string file;  // what the file holds after the save
  };
  for (const Answer& a :
       {Answer{Button::Cancel, changed}, Answer{Button::No, read}, Answer{Button::Yes, changed}}) {
    std::vector<scripted::Act> acts = Save_Over(p);
    acts.push_back(scripted::Answer_Box(a.button));
    EXPECT_EQ(Saved(p, file, read, acts, outside) == a.file, true)
        << "the answer " << static_cast<int>(a.button);
    const std::vector<std::string> boxes = Save_Boxes();
    ASSERT_FALSE(boxes.empty()) << "no question before writing over the outside change\n" << Joined(boxes);
    EXPECT_NE(boxes.front().find("was changed on disk since it was read"), std::string::npos)
        << boxes.front();
  }
}

// A file the window read, removed by another program before its save: the
// save says that it is gone (never offering to read it again); Yes saves
// it there again as read, No leaves it gone.
inline void Expect_A_Gone_File_Is_Said_Gone(const Program& p, const fs::path& file) {
  SCOPED_TRACE(p.name + " on " + file.string() + " removed before the save");
  const std::string read = Bytes(file);
  for (const Button answer : {Button::No, Button::Yes}) {
    std::vector<scripted::Act> acts = p.save;
    acts.push_back(scripted::Answer_Box(answer));
    const std::string after = Saved_After(p, file, read, acts,
                                          [](const fs::path& copy) { fs::remove(copy); });
    EXPECT_EQ(after, answer == Button::Yes ? read : std::string()) << Joined(Boxes());
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty()) << Joined(boxes);
    EXPECT_NE(boxes.front().find("is gone from the disk since it was read"), std::string::npos)
        << boxes.front();
    EXPECT_EQ(boxes.front().find("read it again"), std::string::npos) << boxes.front();
  }
}

// What a save of the file with a second name (a hard link) left when it was
// killed during its copy in place: the file emptied, its whole text in its
// saved text beside it. The window that opens it next puts the text in
// place and says so; a save with nothing changed then writes it back as it
// was, under both names.
inline void Expect_A_Cut_Save_Is_Finished(const Program& p, const fs::path& file) {
  SCOPED_TRACE(p.name + " on " + file.string() + " after a cut save");
  const std::string read = Bytes(file);
  const fs::path folder = Fresh_Folder("cut_save", p, file, "");
  const fs::path copy = folder / file.filename(),
                 other = folder / ("second_name_of_" + file.filename().string());
  fs::create_hard_link(copy, other);
  const fs::path saved = folder / ("." + file.filename().string() + ".quandrel-saved.Kx3q9Z");
  std::ofstream(saved, std::ios::binary) << read;
  Session_In(p, folder, file.filename().string(), Save_Over(p));
  EXPECT_EQ(Bytes(copy), read) << Joined(Boxes());
  EXPECT_EQ(Bytes(other), read);
  EXPECT_FALSE(fs::exists(saved));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.front().find("was cut off before its end"), std::string::npos) << boxes.front();
  fs::remove_all(folder);
}

// Two bytes that are no UTF-8, and what a decoding of them gives (two
// U+FFFD): a name holding them is the file of those bytes, never of these.
inline const std::string Not_Utf8 = "\xff\xfe", Decoded_Not_Utf8 = "\xef\xbf\xbd\xef\xbf\xbd";

// ---- a folder deeper than the system names ----------------------------------

// Its folders, each named by this many letters, one in the other, so many
// that its path from the root passes the system's 4,095 characters.
inline constexpr std::size_t Deep_Step_Length = 200;
inline constexpr int Deep_Steps = 21;

// Makes that folder in root and enters it, a step at a time (a path that
// long is one the system takes from no call), with a copy of the regular
// files of from.
inline void Enter_Deep_Folder(const fs::path& root, const fs::path& from) {
  fs::current_path(root);
  const std::string step(Deep_Step_Length, 'd');
  for (int k = 0; k < Deep_Steps; ++k) {
    fs::create_directory(step);
    fs::current_path(step);
  }
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(from, ec))
    if (e.is_regular_file()) std::ofstream(e.path().filename(), std::ios::binary) << Bytes(e.path());
}

// Removes what the folder the descriptor opens holds, however deep, by
// names relative to each folder (the descriptor is closed).
inline void Remove_Below(int folder) {
  DIR* d = ::fdopendir(folder);
  if (d == nullptr) {
    ::close(folder);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d))
    if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..")
      names.emplace_back(e->d_name);
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      const int sub = ::openat(::dirfd(d), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) Remove_Below(sub);
      ::unlinkat(::dirfd(d), name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(::dirfd(d), name.c_str(), 0);
    }
  }
  ::closedir(d);
}

// Removes the folder root and all it holds, the deep folder too.
inline void Remove_Tree(const fs::path& root) {
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) Remove_Below(fd);
  std::error_code ec;
  fs::remove(root, ec);
}

// Whether a box of the last session said that a path is longer than the
// system takes.
inline bool Said_Too_Long() {
  const std::vector<std::string> boxes = Boxes();
  return std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) {
    return b.find("its path from the root is longer than the 4095 characters the system takes") !=
           std::string::npos;
  });
}

// A command of a window that writes a file under a name the user gives it
// (Save As, an export): the acts, once the file is open, that give it the
// name (the chooser's answer among them) and answer its questions, for a
// name that leads to a file there already or to none; the ending of the
// names tried.
struct Named_Write {
  std::string what;
  std::function<std::vector<scripted::Act>(const std::string& name, bool replaces)> acts;
  std::string ending;
};

// The files of a folder and what each holds (a link: "-> " and where it
// leads).
inline std::map<std::string, std::string> Folder_Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder))
    files[e.path().filename().string()] = fs::is_symlink(e.symlink_status())
                                              ? "-> " + fs::read_symlink(e.path()).string()
                                              : Bytes(e.path());
  return files;
}

// The command tried on a session in a folder work (holding the file, the
// files beside it, a file of the name chosen elsewhere and a link to a file
// of another folder): into another folder by a name from the root, by a
// name relative to the working folder ("../up" + ending), onto the link,
// onto a file with a second name and onto one with an access-control list
// and a note of the user's. The file lands where the name leads (the link
// stays, its target rewritten; the list, the note and the mode kept, and
// nothing said of them) and no file that was in the working folder
// changes.
inline void Expect_Writes_Land_Where_Chosen(const Program& p, const fs::path& file, const Named_Write& w) {
  SCOPED_TRACE(p.name + " " + w.what + " on " + file.string());
  const fs::path root = fs::weakly_canonical(fs::temp_directory_path()) /
                        ("save_where_" + p.name + "_" + std::to_string(::getpid()));
  const std::string chosen = "chosen" + w.ending, target_text = "the file the link leads to\n";
  struct Case {
    const char* what;
    std::string name;  // as the user gives it
    fs::path lands;    // where it is to land
    bool replaces;     // a file is there already
  };
  const fs::path second = root / "rogt" / ("second" + w.ending);
  for (const Case& c :
       {Case{"into another folder", (root / "elsewhere" / chosen).string(), root / "elsewhere" / chosen,
             false},
        Case{"by a relative name", "../up" + w.ending, root / ("up" + w.ending), false},
        Case{"onto a link", "link" + w.ending, root / "rogt" / ("target" + w.ending), true},
        Case{"onto a file with a second name", (root / "rogt" / ("target" + w.ending)).string(),
             root / "rogt" / ("target" + w.ending), true},
        Case{"onto a file with an access-control list", (root / "rogt" / ("ruled" + w.ending)).string(),
             root / "rogt" / ("ruled" + w.ending), true},
        // Beside the file of the working folder whose name it would be
        // taken for were it trimmed or spelt in UTF-8, which stays.
        Case{"by a name ending in a blank", chosen + " ", root / "work" / (chosen + " "), false},
        Case{"by a name beginning with a blank", " " + chosen, root / "work" / (" " + chosen), false},
        Case{"by a name that is no UTF-8", Not_Utf8 + chosen, root / "work" / (Not_Utf8 + chosen), false}}) {
    SCOPED_TRACE(c.what);
    const bool ruled = c.lands.filename().string().rfind("ruled", 0) == 0;
    if (ruled && !No_Access_Rules().empty()) continue;
    fs::remove_all(root);
    for (const char* f : {"work", "elsewhere", "rogt"}) fs::create_directories(root / f);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(file.parent_path(), ec))
      if (e.is_regular_file()) fs::copy_file(e.path(), root / "work" / e.path().filename(), ec);
    for (const std::string& name : {chosen, Decoded_Not_Utf8 + chosen})
      std::ofstream(root / "work" / name, std::ios::binary) << "a file of the working folder\n";
    std::ofstream(root / "rogt" / ("target" + w.ending), std::ios::binary) << target_text;
    fs::create_hard_link(root / "rogt" / ("target" + w.ending), second);
    fs::create_symlink("../rogt/target" + w.ending, root / "work" / ("link" + w.ending));
    // A file of one name whose access rules the write keeps, saying
    // nothing of them.
    std::optional<fixture::Access_Rules> given;
    if (ruled) {
      std::ofstream(c.lands, std::ios::binary) << target_text;
      if (fixture::Give_Access_Rules(c.lands, "a user's note")) given = fixture::Rules_Of(c.lands);
      EXPECT_TRUE(given) << c.lands;
    }
    const std::map<std::string, std::string> before = Folder_Files(root / "work");
    Session_In(p, root / "work", file.filename().string(), w.acts(c.name, c.replaces));
    const std::string landed = fs::exists(c.lands) ? Bytes(c.lands) : std::string();
    EXPECT_FALSE(landed.empty() || landed == target_text) << c.lands << " not written\n" << Joined(Boxes());
    if (given) {
      const fixture::Access_Rules kept = fixture::Rules_Of(c.lands);
      EXPECT_TRUE(kept == *given) << fixture::Shown(kept) << "\nnot " << fixture::Shown(*given);
      for (const std::string& b : Boxes()) EXPECT_EQ(b.find("is rewritten"), std::string::npos) << b;
    }
    // A file with other names keeps them, each holding what was written.
    EXPECT_TRUE(fs::equivalent(root / "rogt" / ("target" + w.ending), second, ec)) << Joined(Boxes());
    // The session's own outputs (a calculation's) may come beside them.
    const std::map<std::string, std::string> after = Folder_Files(root / "work");
    for (const auto& [name, bytes] : before) {
      const auto now = after.find(name);
      EXPECT_TRUE(now != after.end() && now->second == bytes)
          << "the working folder's " << name << " changed\n"
          << Joined(Boxes());
    }
  }
  // A file there is replaced only after Yes: the question not answered, it
  // stays as it was.
  {
    SCOPED_TRACE("onto a file there, the question not answered");
    fs::remove_all(root);
    fs::create_directories(root / "work");
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(file.parent_path(), ec))
      if (e.is_regular_file()) fs::copy_file(e.path(), root / "work" / e.path().filename(), ec);
    std::ofstream(root / "work" / chosen, std::ios::binary) << "a file of the working folder\n";
    Session_In(p, root / "work", file.filename().string(), w.acts(chosen, false));
    EXPECT_EQ(Bytes(root / "work" / chosen), "a file of the working folder\n") << Joined(Boxes());
    const std::vector<std::string> boxes = Boxes();
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                            [](const std::string& b) {
                              return b.find("already exists.\nDo you want to replace it?") !=
                                         std::string::npos ||
                                     b.find("is there already.\nReplace it?") != std::string::npos;
                            }))
        << "no question before the file there is replaced\n"
        << Joined(boxes);
  }
  // In a folder deeper than the system names, by a name relative to it:
  // written there, or refused saying so, never a turn without end.
  {
    SCOPED_TRACE("in a folder deeper than the system names");
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path back = fs::current_path();
    Enter_Deep_Folder(root, file.parent_path());
    Session_Here(p, ".", file.filename().string(), w.acts(chosen, false));
    EXPECT_TRUE(fs::exists(chosen) || Said_Too_Long()) << Joined(Boxes());
    fs::current_path(back);
    Remove_Tree(root);
  }
  fs::remove_all(root);
}

// A UTF-8 byte-order mark before the file's first line, that line edited
// (edit: the acts of the edit, once the file is open): the mark is the
// file's, so the save is the mark and the save of the file without it, a
// keyword line still written once; a save with nothing changed writes the
// marked file back byte for byte.
inline void Expect_The_Mark_Is_The_Files(const Program& p, const fs::path& file,
                                         const std::vector<scripted::Act>& edit) {
  SCOPED_TRACE(p.name + " on " + file.string() + " with a byte-order mark");
  const std::string mark = "\xEF\xBB\xBF", read = Bytes(file);
  EXPECT_EQ(Saved(p, file, mark + read, Save_Over(p)), mark + read) << Joined(Boxes());
  std::vector<scripted::Act> acts = edit;
  const std::vector<scripted::Act> save = Save_Over(p);
  acts.insert(acts.end(), save.begin(), save.end());
  const std::string plain = Saved(p, file, read, acts);
  ASSERT_NE(plain, read) << "the edit changed nothing\n" << Joined(Boxes());
  EXPECT_EQ(Saved(p, file, mark + read, acts), mark + plain) << Joined(Boxes());
  EXPECT_TRUE(Save_Boxes().empty()) << Joined(Boxes());
}

// ---- names as given ---------------------------------------------------------

// A name of the file that another file's name is not: the name, and the
// decoy, the name it would be taken for were it trimmed or spelt in UTF-8.
struct Odd_Name {
  const char* what;
  std::string name, decoy;
};

// The odd names of a file's name: a blank at its end, a blank at its
// start, two bytes before it that are no UTF-8.
inline std::vector<Odd_Name> Odd_Names(const std::string& plain) {
  return {{"a blank at its end", plain + " ", plain},
          {"a blank at its start", " " + plain, plain},
          {"bytes that are no UTF-8", Not_Utf8 + plain, Decoded_Not_Utf8 + plain}};
}

// The acts with each chooser's answer of the plain name given the odd one.
inline std::vector<scripted::Act> Answering(std::vector<scripted::Act> acts, const std::string& plain,
                                            const std::string& odd) {
  for (scripted::Act& a : acts)
    if (a.kind == scripted::Act_Kind::File && a.text == plain) a.text = odd;
  return acts;
}

// The file opened by each odd name, beside its decoy of the same bytes:
// the edit (the acts once it is open) and the save write the file of that
// name and leave the decoy as it was. And in a folder deeper than the
// system names, opened by its name there: the edit saved, or the session
// refused saying that the path is too long, never a turn without end.
inline void Expect_Names_Are_Kept(const Program& p, const fs::path& file,
                                  const std::vector<scripted::Act>& edit) {
  const std::string read = Bytes(file), plain = file.filename().string();
  std::vector<scripted::Act> acts = edit;
  const std::vector<scripted::Act> save = Save_Over(p);
  acts.insert(acts.end(), save.begin(), save.end());
  for (const Odd_Name& n : Odd_Names(plain)) {
    SCOPED_TRACE(p.name + " on " + plain + " named with " + n.what);
    const fs::path folder = Fresh_Folder("names", p, file, read);
    std::ofstream(folder / n.name, std::ios::binary) << read;
    std::ofstream(folder / n.decoy, std::ios::binary) << read;
    Session_In(p, folder, n.name, Answering(acts, plain, n.name));
    EXPECT_NE(Bytes(folder / n.name), read) << "the file named is not edited\n" << Joined(Boxes());
    EXPECT_EQ(Bytes(folder / n.decoy), read) << "the decoy is written\n" << Joined(Boxes());
    fs::remove_all(folder);
  }
  SCOPED_TRACE(p.name + " on " + plain + " in a folder deeper than the system names");
  const fs::path root = Fresh_Folder("deep", p, file, read), back = fs::current_path();
  Enter_Deep_Folder(root, root);
  Session_Here(p, ".", plain, acts);
  EXPECT_TRUE(Bytes(plain) != read || Said_Too_Long()) << Joined(Boxes());
  fs::current_path(back);
  Remove_Tree(root);
}

// The file opened by the name given, beside its copy under the file's own
// name, then the acts (a run of another program that reads the file by
// its code, say): the file of the own name stays as it was and a box
// says said.
inline void Expect_Refused_Beside(const Program& p, const fs::path& file, const std::string& name,
                                  std::vector<scripted::Act> acts, const std::string& said) {
  SCOPED_TRACE(p.name + " on " + name + " beside " + file.filename().string());
  const std::string read = Bytes(file);
  const fs::path folder = Fresh_Folder("refused", p, file, read);
  std::ofstream(folder / name, std::ios::binary) << read;
  Session_In(p, folder, name, std::move(acts));
  EXPECT_EQ(Bytes(folder / file.filename()), read) << Joined(Boxes());
  EXPECT_NE(Joined(Boxes()).find(said), std::string::npos) << Joined(Boxes());
  fs::remove_all(folder);
}

}  // namespace kit::save_cases
