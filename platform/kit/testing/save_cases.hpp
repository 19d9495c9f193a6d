#pragma once
// The cases every window that writes back a file it read must pass, over
// each file it opens: a save with nothing changed writes it back byte for
// byte, as read and with CR LF ends; a save after another program changed
// the file asks first, and Cancel, No and Yes do what the box says.
// Included by the tests of the programs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/scripted.hpp"

namespace kit::save_cases {

namespace fs = std::filesystem;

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
};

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

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string all = Last_Session;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// The session on a fresh folder holding the files beside the file, and the
// file with these bytes; the
// bytes of the file after it. outside, when not empty, is appended to the
// file just before the save's first act, as another program would.
inline std::string Saved(const Program& p, const fs::path& file, const std::string& bytes,
                         std::vector<scripted::Act> acts, const std::string& outside = {}) {
  const fs::path folder = fs::temp_directory_path() /
                          ("save_cases_" + p.name + "_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The files beside it too (the data a control file names).
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(file.parent_path(), ec))
    if (e.is_regular_file()) fs::copy_file(e.path(), folder / e.path().filename(), ec);
  const fs::path copy = folder / file.filename();
  std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
  headless::Reset();
  const fs::path back = fs::current_path();
  scripted::Set_Before_Act([&](int act) {
    if (act == p.lead + 1 && !outside.empty())
      std::ofstream(copy, std::ios::binary | std::ios::app) << outside;
  });
  fs::current_path(folder);
  p.run(folder, file.filename().string(), std::move(acts));
  fs::current_path(back);
  Last_Session.clear();
  for (const std::string& line : scripted::Transcript()) Last_Session += line + "\n";
  scripted::Stop();
  const std::string after = Bytes(copy);
  fs::remove_all(folder);
  return after;
}

// The cases on one file the program opens.
inline void Expect_Saves_Keep_The_File(const Program& p, const fs::path& file) {
  SCOPED_TRACE(p.name + " on " + file.string());
  const std::string read = Bytes(file);
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(Saved(p, file, read, p.save), read) << "saved with nothing changed\n" << Joined(Boxes());
  EXPECT_TRUE(Boxes().empty()) << Joined(Boxes());
  const std::string crlf = With_Crlf(read);
  EXPECT_EQ(Saved(p, file, crlf, p.save), crlf) << "saved with CR LF ends\n" << Joined(Boxes());
  // Another program appends a line before the save.
  const std::string outside = "! a line another program wrote\n", changed = read + outside;
  struct Answer {
    Button button;
    std::string file;  // what the file holds after the save
  };
  for (const Answer& a :
       {Answer{Button::Cancel, changed}, Answer{Button::No, read}, Answer{Button::Yes, changed}}) {
    std::vector<scripted::Act> acts = p.save;
    acts.push_back(scripted::Answer_Box(a.button));
    EXPECT_EQ(Saved(p, file, read, acts, outside) == a.file, true)
        << "the answer " << static_cast<int>(a.button);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty()) << "no question before writing over the outside change\n" << Joined(boxes);
    EXPECT_NE(boxes.front().find("was changed on disk since it was read"), std::string::npos)
        << boxes.front();
  }
}

}  // namespace kit::save_cases
