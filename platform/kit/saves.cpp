// Writing back a file a window read: the file as read, the lines kept, the
// question before writing over an outside change, and the write.
#include "platform/kit/saves.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/kit/message_box.hpp"
#include "platform/records/backups.hpp"
#include "platform/records/run_files.hpp"

namespace kit {

namespace {

namespace fs = std::filesystem;

// The bytes of a regular file: a folder holds none, and a pipe or a device
// would be waited on or read without end. A read the system fails is no
// end of the file: with report, it goes to the program's stop for failed
// reads (records::Read_Failed), and the file gives nothing.
bool File_Bytes(const fs::path& file, std::string& bytes, bool report) {
  bytes.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  constexpr std::size_t Block = std::size_t{1} << 16;
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + Block);
    const ssize_t got = ::read(fd, bytes.data() + had, Block);
    if (got < 0 && errno == EINTR) {
      bytes.resize(had);
      continue;
    }
    bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got > 0) continue;
    const int error = errno;
    ::close(fd);
    if (got == 0) return true;
    bytes.clear();
    if (report) records::Read_Failed(file.string(), error);
    return false;
  }
}

void Split_Lines(const std::string& bytes, Text_File& text) {
  text.lines.clear();
  std::size_t from = 0;
  while (from < bytes.size()) {
    const std::size_t end = bytes.find('\n', from);
    if (end == std::string::npos) {
      text.lines.push_back(bytes.substr(from));
      break;
    }
    text.lines.push_back(bytes.substr(from, end - from));
    from = end + 1;
  }
  text.ends_line = bytes.empty() || bytes.back() == '\n';
}

// The file's name from the root: a window may change its folder later.
std::string Absolute(std::string_view file) {
  std::error_code ec;
  const fs::path path = fs::absolute(fs::path(file), ec);
  return ec ? std::string(file) : path.lexically_normal().string();
}

// The file a save writes for the name given: a symbolic link's target
// (the link stays), else the name itself.
fs::path Save_Target(const fs::path& given, std::error_code& ec) {
  constexpr int Most_Links = 40;
  fs::path file = given;
  std::error_code status_ec;
  for (int hops = 0; fs::is_symlink(fs::symlink_status(file, status_ec)) && hops < Most_Links; ++hops) {
    const fs::path to = fs::read_symlink(file, ec);
    if (ec) return {};
    file = to.is_absolute() ? to : (file.parent_path() / to).lexically_normal();
  }
  return file;
}

// For each line of a, the line of b it is matched with in a heaviest common
// subsequence of equal lines (-1: none); a line weighs weight(line) (one
// unless given), so that the lines of values are matched before comments.
template <class Equal>
std::vector<int> Matches(const std::vector<std::string>& a, const std::vector<std::string>& b, Equal equal,
                         int (*weight)(const std::string&) = nullptr) {
  const auto w = [weight](const std::string& line) { return weight != nullptr ? weight(line) : 1; };
  std::vector<int> match(a.size(), -1);
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && equal(a[head], b[head])) {
    match[head] = static_cast<int>(head);
    ++head;
  }
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         equal(a[a.size() - 1 - tail], b[b.size() - 1 - tail])) {
    match[a.size() - 1 - tail] = static_cast<int>(b.size() - 1 - tail);
    ++tail;
  }
  const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
  if (n == 0 || m == 0) return match;
  // Lengths of the common subsequences of the middle parts' tails.
  std::vector<int> len((n + 1) * (m + 1), 0);
  const auto at = [&](std::size_t i, std::size_t j) -> int& { return len[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      at(i, j) = std::max({at(i + 1, j), at(i, j + 1),
                           equal(a[head + i], b[head + j]) ? at(i + 1, j + 1) + w(a[head + i]) : 0});
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (equal(a[head + i], b[head + j]) && at(i, j) == at(i + 1, j + 1) + w(a[head + i])) {
      match[head + i] = static_cast<int>(head + j);
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  return match;
}

// Whether two lines hold the same fields: the same words, and numbers that
// agree to the digits the shorter one gives.
bool Same_Shape(const std::string& x, const std::string& y, std::string_view tag) {
  // A tag the writer puts after the values is no field.
  const auto fields = [tag](const std::string& line) {
    const std::size_t at = tag.empty() ? std::string::npos : line.find(tag);
    return at == std::string::npos || line.find_first_not_of(' ') == at ? line : line.substr(0, at);
  };
  std::istringstream a(fields(x)), b(fields(y));
  std::string u, v;
  while (true) {
    const bool more_a = static_cast<bool>(a >> u), more_b = static_cast<bool>(b >> v);
    if (more_a != more_b) return false;
    if (!more_a) return true;
    if (u == v) continue;
    char* end_u = nullptr;
    char* end_v = nullptr;
    const double p = std::strtod(u.c_str(), &end_u), q = std::strtod(v.c_str(), &end_v);
    if (*end_u != '\0' || *end_v != '\0' || end_u == u.c_str() || end_v == v.c_str()) return false;
    const auto decimals = [](const std::string& t) {
      const std::size_t dot = t.find('.');
      if (dot == std::string::npos || t.find_first_of("eEdD") != std::string::npos) return std::size_t{0};
      return t.size() - dot - 1;
    };
    const double unit = std::pow(10.0, -static_cast<double>(std::min(decimals(u), decimals(v))));
    if (std::abs(p - q) > 0.5 * unit * (1.0 + 1e-9)) return false;
  }
}

bool Comment_Line(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string_view::npos && line[first] == '!';
}

int Comment_Weight(const std::string& line) {
  constexpr int Comment = 1, Values = 2;
  return Comment_Line(line) ? Comment : Values;
}

// Writes all of text to the descriptor and syncs it.
bool Write_All(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

// Puts text in the file's place through a temporary beside it; the file
// keeps its permissions (a new one gets the default). A file with other
// names (hard links) keeps them: the whole text is first written to the
// temporary and synced, then copied over the file in place; the temporary
// is removed only once that copy has succeeded, else it is kept under a
// name of its own (kept_at) that holds the saved text.
enum class Replaced { Done, Failed, Copy_Failed };
Replaced Replace_With(const fs::path& file, const std::string& text, std::string& kept_at,
                      std::string& reason) {
  // The window saves the file it read: the file is its own to rewrite.
  records::Forget_Input(file.string());
  struct stat old {};
  const bool linked = ::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink > 1;
  if (!linked) return records::Replace_File(file.string(), text, &reason) ? Replaced::Done : Replaced::Failed;
  records::Temporary t;
  if (!records::Make_Temporary(file.string(), t)) return Replaced::Failed;
  if (!Write_All(t.fd, text)) {
    records::Drop_Temporary(t);
    return Replaced::Failed;
  }
  const int in_place = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (in_place < 0) {
    records::Drop_Temporary(t);
    return Replaced::Failed;
  }
  const bool copied = Write_All(in_place, text);
  if (::close(in_place) != 0 || !copied) {
    // Kept under a name no later run takes for a dead temporary.
    kept_at = file.string() + ".saved";
    if (::rename(t.temp.c_str(), kept_at.c_str()) != 0) kept_at = t.temp;
    ::close(t.fd);
    return Replaced::Copy_Failed;
  }
  records::Drop_Temporary(t);
  return Replaced::Done;
}

// The merge of a file of keyword lines (Line_Rules::key).
std::vector<std::string> Keep_Keyed_Lines(const std::vector<std::string>& original,
                                          const std::vector<std::string>& base,
                                          const std::vector<std::string>& edited, const Line_Rules& rules) {
  const auto ix = [](int i) { return static_cast<std::size_t>(i); };
  const int nb = static_cast<int>(base.size()), no = static_cast<int>(original.size());
  const auto key = [&rules](const std::string& line) { return rules.key(Bare_Line(line)); };
  // Each writer's line of the file as read and the line of the file it
  // stands for: the same text first, then the same key in order.
  std::vector<int> read_of = Matches(base, original, [](const std::string& x, const std::string& y) {
    return Bare_Line(x) == Bare_Line(y);
  });
  std::vector<bool> taken(original.size(), false);
  for (int b = 0; b < nb; ++b)
    if (read_of[ix(b)] >= 0) taken[ix(read_of[ix(b)])] = true;
  for (int b = 0; b < nb; ++b) {
    if (read_of[ix(b)] >= 0) continue;
    const std::string k = key(base[ix(b)]);
    if (k.empty()) continue;
    for (int o = 0; o < no; ++o)
      if (!taken[ix(o)] && key(original[ix(o)]) == k) {
        read_of[ix(b)] = o;
        taken[ix(o)] = true;
        break;
      }
  }
  const std::vector<int> in_edited = Matches(
      base, edited, [&rules](const std::string& x, const std::string& y) {
        return x == y || (rules.same_written != nullptr && rules.same_written(x, y));
      });
  std::vector<int> base_of(edited.size(), -1);
  for (int b = 0; b < nb; ++b)
    if (in_edited[ix(b)] >= 0) base_of[ix(in_edited[ix(b)])] = b;
  // Where each new line goes: in the place of the first line it replaces
  // that the file has, else after the file's line of the writer's line
  // before it, else before that of the one after it, else at the end.
  std::vector<std::vector<int>> before(original.size() + 1), after(original.size());
  int previous = -1;  // the base line of the last edited line kept
  for (int e = 0; e < static_cast<int>(edited.size()); ++e) {
    if (base_of[ix(e)] >= 0) {
      previous = base_of[ix(e)];
      continue;
    }
    int next = nb;
    for (int f = e + 1; f < static_cast<int>(edited.size()) && next == nb; ++f)
      if (base_of[ix(f)] >= 0) next = base_of[ix(f)];
    int in_place = -1;
    for (int b = previous + 1; b < next && in_place < 0; ++b)
      if (in_edited[ix(b)] < 0 && read_of[ix(b)] >= 0) in_place = read_of[ix(b)];
    int anchor_after = -1;
    for (int b = previous; b >= 0 && anchor_after < 0 && in_place < 0; --b)
      if (in_edited[ix(b)] >= 0 && read_of[ix(b)] >= 0) anchor_after = read_of[ix(b)];
    int anchor_before = no;
    for (int b = next; b < nb && anchor_before == no && in_place < 0 && anchor_after < 0; ++b)
      if (in_edited[ix(b)] >= 0 && read_of[ix(b)] >= 0) anchor_before = read_of[ix(b)];
    if (in_place >= 0)
      before[ix(in_place)].push_back(e);
    else if (anchor_after >= 0)
      after[ix(anchor_after)].push_back(e);
    else
      before[ix(anchor_before)].push_back(e);
  }
  std::vector<int> writer_of(original.size(), -1);
  for (int b = 0; b < nb; ++b)
    if (read_of[ix(b)] >= 0) writer_of[ix(read_of[ix(b)])] = b;
  std::vector<std::string> out;
  const auto emit = [&](const std::vector<int>& lines) {
    for (int e : lines) out.emplace_back(Bare_Line(edited[ix(e)]));
  };
  for (int o = 0; o < no; ++o) {
    emit(before[ix(o)]);
    const int b = writer_of[ix(o)];
    if (b < 0 || in_edited[ix(b)] >= 0) out.push_back(original[ix(o)]);
    emit(after[ix(o)]);
  }
  emit(before[ix(no)]);
  return out;
}

}  // namespace

bool Read_Text_File(std::string_view file, Text_File& text) {
  text = Text_File{};
  std::error_code ec;
  if (fs::is_directory(fs::path(file), ec) || !File_Bytes(fs::path(file), text.bytes, true)) {
    text.bytes.clear();
    return false;
  }
  text.file = Absolute(file);
  Split_Lines(text.bytes, text);
  text.read = true;
  return true;
}

std::string_view Bare_Line(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::vector<std::string> Plain_Lines(const Text_File& text) {
  std::vector<std::string> lines = text.lines;
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

bool Crlf_Ends(const Text_File& text) {
  return !text.lines.empty() && !text.lines.front().empty() && text.lines.front().back() == '\r';
}

bool Is_Read_File(const Text_File& text, std::string_view file) {
  if (!text.read || text.file.empty()) return false;
  std::error_code ec;
  const fs::path a(text.file), b(file);
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec) && !ec;
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

bool Changed_On_Disk(const Text_File& text) {
  if (!text.read || text.file.empty()) return false;
  std::error_code ec;
  const fs::path file = Save_Target(fs::path(text.file), ec);
  std::string now;
  if (ec || !File_Bytes(file, now, false)) return true;
  return now != text.bytes;
}

std::vector<std::string> Keep_Unedited_Lines(const std::vector<std::string>& original,
                                             const std::vector<std::string>& base,
                                             const std::vector<std::string>& edited,
                                             const Line_Rules& rules) {
  if (rules.key != nullptr) return Keep_Keyed_Lines(original, base, edited, rules);
  const auto same_text = [](const std::string& x, const std::string& y) {
    return Bare_Line(x) == Bare_Line(y);
  };
  const auto same = [&rules](const std::string& x, const std::string& y) {
    return x == y || (rules.same_written != nullptr && rules.same_written(x, y));
  };
  const auto own = [&rules](const std::string& line) {
    return rules.own_line != nullptr ? rules.own_line(Bare_Line(line)) : Comment_Line(line);
  };
  const auto same_shape = [&rules](const std::string& x, const std::string& y) {
    return Same_Shape(std::string(Bare_Line(x)), std::string(Bare_Line(y)), rules.tag);
  };
  // Comments weigh less than the lines of values, which thus pair first.
  const std::vector<int> in_original = Matches(base, original, same_text,
                                               rules.own_line == nullptr ? &Comment_Weight : nullptr);
  const std::vector<int> in_edited = Matches(base, edited, same);
  const auto ix = [](int i) { return static_cast<std::size_t>(i); };
  const int nb = static_cast<int>(base.size());
  // The edited lines that are new, by the base line they come before.
  std::vector<std::vector<int>> new_before(base.size() + 1);
  {
    std::vector<bool> kept(edited.size(), false);
    for (int i = 0; i < nb; ++i)
      if (in_edited[ix(i)] >= 0) kept[ix(in_edited[ix(i)])] = true;
    int next = 0;  // the base line of the next kept edited line
    for (int k = 0; k < static_cast<int>(edited.size()); ++k) {
      if (kept[ix(k)]) {
        while (next < nb && in_edited[ix(next)] != k) ++next;
        ++next;
        continue;
      }
      new_before[ix(std::min(next, nb))].push_back(k);
    }
  }
  const auto kept_base = [&](int i) { return in_edited[ix(i)] >= 0; };
  std::vector<std::string> out;
  // An edited line as the writer wrote it, less the blanks it pads lines with.
  const auto emit_new = [&](int i) {
    for (int k : new_before[ix(i)]) out.emplace_back(Bare_Line(edited[ix(k)]));
  };
  int j = 0;  // the next line of the original
  for (int i = 0; i <= nb;) {
    // A stretch where the original and the base differ: base lines i..d-1
    // against original lines j..b-1 (either may be empty). Untouched by the
    // edit it is written as read, else as the edited writer wrote it.
    int d = i;
    while (d < nb && in_original[ix(d)] < 0) ++d;
    const int b = d < nb ? in_original[ix(d)] : static_cast<int>(original.size());
    bool touched = false;
    for (int x = i; x < d && !touched; ++x) touched = !kept_base(x) || (x > i && !new_before[ix(x)].empty());
    emit_new(i);
    if (touched) {
      // Each line of the stretch the edit left is written as read: the
      // original line in its place when both sides have as many lines, else
      // the one of the same shape.
      std::vector<int> as_read(ix(d - i), -1);
      if (d - i == b - j) {
        for (int x = i; x < d; ++x) as_read[ix(x - i)] = j + (x - i);
      } else {
        const std::vector<std::string> from_base(base.begin() + i, base.begin() + d),
            from_original(original.begin() + j, original.begin() + b);
        const std::vector<int> m = Matches(from_base, from_original, same_shape);
        for (int x = i; x < d; ++x)
          if (m[ix(x - i)] >= 0) as_read[ix(x - i)] = j + m[ix(x - i)];
        // Most often the sides differ by the file's own lines only: with as
        // many other lines on both sides, and no line of the same shape
        // elsewhere, those lines pair in order (a line the writer writes
        // in a form of its own, "A_MODES 2 -3" for "A_MODES 2", is then
        // still the file's own).
        std::vector<int> values_base, values_read;
        for (int x = i; x < d; ++x)
          if (!own(base[ix(x)])) values_base.push_back(x);
        for (int y = j; y < b; ++y)
          if (!own(original[ix(y)])) values_read.push_back(y);
        bool in_order = values_base.size() == values_read.size();
        for (std::size_t k = 0; k < values_base.size() && in_order; ++k) {
          const int o = as_read[ix(values_base[k] - i)];
          in_order = o < 0 || o == values_read[k];
        }
        if (in_order)
          for (std::size_t k = 0; k < values_base.size(); ++k)
            as_read[ix(values_base[k] - i)] = values_read[k];
      }
      // The file's own lines stay: one of the writer's (a comment) that
      // the file as read does not have gives way to the file's own line
      // there, or is not added; one of the file's that no line of the
      // writer's matched is kept in its place.
      const auto unmatched_own = [&](int y) {
        return own(original[ix(y)]) && std::find(as_read.begin(), as_read.end(), y) == as_read.end();
      };
      int next_read = j;  // the next line of the stretch as read not yet passed
      const auto keep_own_before = [&](int until) {
        for (; next_read < until; ++next_read)
          if (unmatched_own(next_read)) out.push_back(original[ix(next_read)]);
      };
      for (int x = i; x < d; ++x) {
        // New lines before a line the edit kept come before the file's own
        // lines above it; those in the place of a line it replaced, after.
        if (x > i && kept_base(x)) emit_new(x);
        const int o = as_read[ix(x - i)];
        if (o >= 0) {
          keep_own_before(o);
          next_read = std::max(next_read, o + 1);
        }
        if (x > i && !kept_base(x)) emit_new(x);
        if (!kept_base(x)) continue;
        if (o >= 0)
          out.push_back(original[ix(o)]);
        else if (!own(base[ix(x)]))
          out.push_back(base[ix(x)]);
        else if (next_read < b && unmatched_own(next_read))
          out.push_back(original[ix(next_read++)]);
      }
      keep_own_before(b);
    } else {
      for (int y = j; y < b; ++y) out.push_back(original[ix(y)]);
    }
    if (d >= nb) {
      if (d > i) emit_new(nb);
      break;
    }
    // A line the original and the base share, as read unless edited.
    if (d > i) emit_new(d);
    if (kept_base(d)) out.push_back(original[ix(b)]);
    j = b + 1;
    i = d + 1;
  }
  return out;
}

On_Disk Ask_Before_Writing_Over(const Text_File& text, std::string_view file, const Save_Words& words) {
  if (!Is_Read_File(text, file) || !Changed_On_Disk(text)) return On_Disk::Unchanged;
  constexpr int Default_Cancel = 3;
  WMessageBox(Buttons_Yes_No_Cancel, Icon_Exclamation, Default_Cancel,
              "The " + std::string(words.what) + " " + std::string(file) +
                  "\nwas changed on disk since it was read" + std::string(words.why) +
                  ".\n"
                  "Yes: read it again (the edits made here are dropped)\n"
                  "No: write the edits made here over it\n"
                  "Cancel: leave both as they are",
              words.title);
  const int answer = WInfoDialog(Dialog_Last_Answer);
  if (answer == Answer_Yes) return On_Disk::Read_Again;
  return answer == Answer_No ? On_Disk::Write_Over : On_Disk::Cancel;
}

bool Write_Text_File(Text_File& text, std::string_view file, std::vector<std::string> lines,
                     const Save_Words& words, std::string& error) {
  const std::string named = "The " + std::string(words.what) + " " + std::string(file);
  std::error_code ec;
  const fs::path given(file);
  if (given.filename().empty()) {
    error = "No file to save to: " + std::string(file);
    return false;
  }
  // A link is written through to its target, which keeps its permissions;
  // a file the user may not write is left alone.
  const fs::path target = Save_Target(given, ec);
  std::error_code status_ec;
  const fs::file_status status = fs::status(target, status_ec);
  if (ec || (fs::exists(status) && !fs::is_regular_file(status))) {
    error = named + " was not saved: it is not a regular file";
    return false;
  }
  if (fs::exists(status) && records::Protected_File(target.string())) {
    error = named + " is read-only: it was not saved";
    return false;
  }
  const bool crlf = text.read && Crlf_Ends(text);
  const bool ends_line = !text.read || text.ends_line || lines.empty();
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (crlf && (lines[i].empty() || lines[i].back() != '\r')) lines[i] += '\r';
    bytes += lines[i];
    if (i + 1 < lines.size() || ends_line) bytes += '\n';
  }
  std::string kept_at, reason;
  switch (Replace_With(target, bytes, kept_at, reason)) {
    case Replaced::Done: break;
    case Replaced::Failed:
      error = named + " was not saved: it cannot be written" + (reason.empty() ? "" : " (" + reason + ")");
      return false;
    case Replaced::Copy_Failed:
      error = named + " has other names (hard links) and could not be written in place: it may be " +
              "incomplete. The saved text is in " + kept_at;
      return false;
  }
  text.file = Absolute(file);
  text.bytes = std::move(bytes);
  text.lines = std::move(lines);
  text.ends_line = ends_line;
  text.read = true;
  return true;
}

Saved Save_Read_File(Text_File& text, std::string_view file, const std::vector<std::string>& edited,
                     const Save_Words& words, std::string& error, const Line_Rules& rules) {
  switch (Ask_Before_Writing_Over(text, file, words)) {
    case On_Disk::Read_Again: return Saved::Read_Again;
    case On_Disk::Cancel: return Saved::Cancelled;
    default: break;
  }
  const bool keeps = text.read && !text.base.empty();
  std::vector<std::string> lines = keeps ? Keep_Unedited_Lines(text.lines, text.base, edited, rules) : edited;
  if (!Write_Text_File(text, file, std::move(lines), words, error)) return Saved::Failed;
  text.base = edited;
  return Saved::Written;
}

std::string Write_Settings_File(Text_File& text, std::string_view file, const std::vector<std::string>& lines,
                                std::string_view what) {
  std::string error;
  if (Write_Text_File(text, file, lines, {.what = what, .title = what, .why = ""}, error)) return {};
  WMessageBox(Buttons_OK, Icon_Exclamation, 1, error, "Settings");
  return error;
}

}  // namespace kit
