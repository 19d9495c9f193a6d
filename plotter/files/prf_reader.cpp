// The profile-file reader: the common start, the recognition of the
// layout, the shared conventions and the standard layout.
#include "plotter/files/prf_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>

#include "platform/records/run_files.hpp"
#include "platform/records/text_line.hpp"
#include "plotter/files/internal.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/threads/pool.hpp"

namespace plotter::files {

namespace pr = plotter::profiles;

float Shift_Correction(float x, float glb1, float glb8, float glb9) {
  return glb1 + glb8 * vdl::numerics::Cosd_sp(x / 2.0f) + glb9 * vdl::numerics::Sind_sp(x / 2.0f);
}

float Shift_Correction_Tof(float x, float glb1, float glb8, float glb9, bool tof) {
  return tof ? glb1 : Shift_Correction(x, glb1, glb8, glb9);
}

int Count_Columns(std::string_view line) {
  const std::string text = vdl::Trimmed(line, vdl::Trim::Both);
  int n = 0;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (text[i] != ' ' && text[i - 1] == ' ') ++n;
  return n;
}

Reflection_Code Decode_Reflection_Code(std::int32_t code) {
  Reflection_Code r;
  const std::int32_t q = code / (1 << 27);
  r.phase = q >= 0 ? q : 8 - q;
  const std::int64_t m = std::llabs(static_cast<std::int64_t>(code));
  r.l = static_cast<int>(m % 256) - 128;
  r.k = static_cast<int>((m / 256) % 256) - 128;
  r.h = static_cast<int>((m / 65536) % 256) - 128;
  r.wavelength = static_cast<int>((m / 16777216) % 8);
  return r;
}

// Phases 9 to 16 are the negative of the whole code of phase p - 8, so that
// the decoding above gives them back.
std::int32_t Reflection_Code_Of(int phase, int h, int k, int l) {
  const int p = phase > 8 ? phase - 8 : phase;
  const std::int32_t code = p * (1 << 27) + (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
  return phase > 8 ? -code : code;
}

namespace detail {

namespace {

// The file being read, as the messages name it (without its folders), and
// the last line a read refused with the field at fault: the message of the
// refusal that follows names them.
std::string File_Read;
struct Refused_Field {
  bool set = false;
  std::string line;
  // A formatted read's field at fault, and the count of its targets (a
  // fault of the item past them is text after the line's fields).
  records::Field_Fault fault;
  std::size_t targets = 0;
  // A free read's value at fault instead, its position in the line.
  bool free = false;
  vdl::strings::Values_Read read;
  std::size_t count = 0;
  // Or a value named by its position (1-based) and what is said of it.
  std::size_t position = 0;
  std::string what;
};
Refused_Field Refused;

}  // namespace

void Start_Reading(const std::string& file) {
  File_Read = file.substr(file.rfind('/') + 1);
  Refused = {};
}

void Forget_Refused_Field() { Refused.set = false; }

void Refuse_Value(std::string_view line, std::size_t position, std::string_view what) {
  Refused = {};
  Refused.set = true;
  Refused.line = std::string(line);
  Refused.position = position;
  Refused.what = std::string(what);
}

void Refuse_Free_Read(std::string_view line, const vdl::strings::Values_Read& read, std::size_t count) {
  Refused = {};
  Refused.set = Refused.free = true;
  Refused.line = std::string(line);
  Refused.read = read;
  Refused.count = count;
}

bool Read_As_Written(std::string_view format, std::string_view line, std::span<const records::Target> targets,
                     bool whole) {
  records::Field_Fault fault;
  if (records::Read_Formatted_As_Written(format, line, targets, fault, whole) != records::Ok) {
    // The field is named among the numbers: the separators read as texts
    // between them are not counted.
    const std::size_t before = std::min(fault.item, targets.size());
    const auto texts = static_cast<std::size_t>(std::count_if(
        targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(before),
        [](const records::Target& t) { return std::holds_alternative<std::string*>(t.where); }));
    fault.item -= texts;
    Refused = {};
    Refused.set = true;
    Refused.line = std::string(line);
    Refused.fault = fault;
    Refused.targets = targets.size() - texts;
    return false;
  }
  Refused.set = false;
  // A decimal comma ends no field: "1,5" in the columns of a count reads as
  // 1 and leaves 5 out.
  if (const std::size_t comma = vdl::strings::Decimal_Comma(line); comma > 0) {
    Refuse_Value(line, comma,
                 "'" + vdl::strings::Word_At(line, comma) +
                     "' is written with a decimal comma (numbers are written with a decimal point)");
    return false;
  }
  return true;
}

bool Cursor::Read(std::string_view format, std::initializer_list<records::Target> targets, bool whole) {
  std::string line;
  if (!Get(line)) return false;
  return Read_As_Written(format, line, targets, whole);
}

bool Cursor::Read_Block(std::string_view format, int per_line, int count,
                        const std::function<records::Target(int)>& target) {
  for (int done = 0; done < count;) {
    std::string line;
    if (!Get(line)) return false;
    std::vector<records::Target> targets;
    for (int k = 0; k < per_line && done + k < count; ++k) targets.push_back(target(done + k));
    if (!Read_As_Written(format, line, targets, true)) return false;
    done += static_cast<int>(targets.size());
  }
  return true;
}

bool Cursor::Read_Real_Block(std::string_view format, const records::Real_Field& field, std::size_t gap,
                             int per_line, std::span<float> values) {
  std::vector<records::Real_Field> fields;
  for (int k = 0; k < per_line; ++k)
    fields.push_back({static_cast<std::size_t>(k) * (field.width + gap), field.width, field.decimals});
  for (std::size_t done = 0; done < values.size();) {
    std::string line;
    if (!Get(line)) return false;
    const std::size_t n = std::min(values.size() - done, fields.size());
    const auto part = values.subspan(done, n);
    // Plain numbers in one pass, and nothing after them; else the general
    // read, which names the fault.
    const std::size_t end = fields[n - 1].at + fields[n - 1].width;
    if (!records::Read_Plain_Reals(line, std::span(fields).first(n), part) ||
        (end < line.size() && line.find_first_not_of(' ', end) != std::string::npos)) {
      std::vector<records::Target> targets(part.begin(), part.end());
      if (!Read_As_Written(format, line, targets, true)) return false;
    }
    done += n;
  }
  return true;
}

bool Cursor::Read_Free(const std::vector<records::Target>& targets) {
  std::string text;
  for (std::string line; Get(line);) {
    const std::size_t start = text.size();
    text += line;
    text += ' ';
    // As a free-format line is read: a value that is no finite number, or
    // a number after the values (a decimal comma), does not read; the
    // refusal names it in its line.
    vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(text, targets);
    if (r.status == records::Ok && r.extra == 0) return true;
    if (r.status == records::End_Of_File) continue;
    std::size_t& at = r.status == records::Ok ? r.extra : r.bad;
    if (at > start) {
      at -= start;
      Refused.set = Refused.free = true;
      Refused.line = line;
      Refused.read = r;
      Refused.count = targets.size();
    }
    return false;
  }
  return false;
}

std::string At_Line(std::string_view message, std::size_t line, std::string_view file) {
  const std::string name = file.empty() ? File_Read : std::string(file.substr(file.rfind('/') + 1));
  std::string text = std::string(message) + " (file " + name + ", line " + std::to_string(line) + ")";
  // The field a read of the line refused just before, in its columns.
  if (Refused.set) {
    const std::string what = "line " + std::to_string(line);
    const auto number = static_cast<std::int32_t>(line);
    const records::Field_Fault& fault = Refused.fault;
    std::vector<std::string> field;
    if (Refused.position > 0)
      field = vdl::strings::Field_Message(name, number, Refused.line, Refused.position, Refused.what);
    else if (Refused.free)
      field = vdl::strings::Values_Message(name, number, Refused.line, 0, Refused.read,
                                           "the values of " + what, Refused.count);
    else if (fault.item >= Refused.targets)
      // Text after the fields of a line of numbers alone.
      field = vdl::strings::Field_Message(
          name, number, Refused.line, fault.column + 1 + fault.text.find_first_not_of(' '),
          "columns " + std::to_string(fault.column + 1) + "-" + std::to_string(Refused.line.size()) + ", '" +
              vdl::Trimmed(fault.text, vdl::Trim::Both) + "', follow the " + std::to_string(Refused.targets) +
              " fields of " + what + " (a number wider than its field?)");
    else
      field = vdl::strings::Fixed_Field_Message(name, number, Refused.line, fault, what);
    text += "\n" + vdl::strings::Joined_Lines(field);
    Refused.set = false;
  }
  return text;
}

bool Count_Fits_Field(const std::string& line, std::int32_t nphases, std::int32_t npts) {
  // Read as reals: a number past the range of the field's integers is read
  // too, and differs.
  double first = 0, second = 0;
  if (records::Read_List(line, {first, second}) == records::Ok && first == nphases && second == npts)
    return true;
  // A count that fills its seven columns runs into the phases before it
  // ("  11000000"): it fits when the column after its field is blank and the
  // two fields hold nothing but their numbers.
  constexpr std::size_t Counts_Width = 10;
  if (line.size() > Counts_Width && line[Counts_Width] != ' ') return false;
  const std::string counts = line.substr(0, std::min(line.size(), Counts_Width));
  return counts.find_first_not_of(" +-0123456789") == std::string::npos &&
         records::Formatted_Text("(i3,i7)", {nphases, npts}) == counts;
}

void Allocate_Curves(pr::Plot_Profile& p, int npts, bool with_bgr, bool with_sigma) {
  const auto n = static_cast<std::size_t>(std::max(npts, 0));
  p.n_points = npts;
  p.x.assign(n, 0.0f);
  p.y.assign(n, 0.0f);
  p.y_calc.assign(n, 0.0f);
  p.alloc_x = p.alloc_y = p.alloc_ycalc = true;
  if (with_bgr) {
    p.background.assign(n, 0.0f);
    p.alloc_bgr = true;
  }
  if (with_sigma) {
    p.sigma.assign(n, 0.0f);
    p.alloc_sigma = true;
  }
}

void Allocate_Reflections(pr::Plot_Profile_File& f, int nrefl) {
  f.nrefl = nrefl;
  if (nrefl < 1) return;
  const auto n = static_cast<std::size_t>(nrefl);
  f.refl_code.assign(n, 0);
  f.refl_phase.assign(n, 0);
  f.refl_pos.assign(n, 0.0f);
  f.refl_label.assign(n, std::string());
  f.refl_kvec.assign(n, 0);
}

namespace {

const char* const Kind_Names[] = {"  Nuc.", "   Mag.", "Nuc.+Mag."};

}  // namespace

std::string Reflection_Label(const pr::Plot_Profile_File& f, int h, int k, int l, int phase, int vector,
                             int wavelength, bool vectors_given, std::string_view after_vector) {
  std::string label;
  if (vector == 0) {
    label = records::Formatted_Text("(a,3i3,a,i2,a,i2)",
                                    {" (", h, k, l, ") ph:", phase, "  Lambda: ", wavelength});
  } else if (vectors_given) {
    label = records::Formatted_Text(
        "(a,3i3,a,i2,a,3f7.4,a,i2)",
        {" (", h, k, l, ") ph:", phase, ", nvk[", pr::Kvector(f, 0, vector, phase),
         pr::Kvector(f, 1, vector, phase), pr::Kvector(f, 2, vector, phase), std::string(after_vector),
         wavelength});
  } else {
    const std::string kind = vector >= 0 && vector <= 2
                                 ? vdl::Trimmed(Kind_Names[vector], vdl::Trim::Trailing)
                                 : "kind " + std::to_string(vector);
    label = records::Formatted_Text("(a,3i3,a,i2,a)", {" (", h, k, l, ") ph:", phase, " -> " + kind});
  }
  return vdl::Fit(label, 80);
}

float Y_Max_Outside_Regions(const pr::Plot_Profile& p, const pr::Plot_Profile_File& f) {
  float top = 0.0f;
  for (std::size_t i = 0; i < p.x.size(); ++i) {
    bool inside = false;
    for (int j = 0; j < f.nexcl && !inside; ++j)
      inside = f.excl_low[static_cast<std::size_t>(j)] <= p.x[i] &&
               p.x[i] <= f.excl_high[static_cast<std::size_t>(j)];
    if (!inside) top = std::max({top, p.y[i], p.y_calc[i]});
  }
  return top;
}

float Y_Min(const pr::Plot_Profile& p) {
  if (p.y.empty()) return 0.0f;
  return std::min(*std::min_element(p.y.begin(), p.y.end()),
                  *std::min_element(p.y_calc.begin(), p.y_calc.end()));
}

float Y_Max(const pr::Plot_Profile& p) {
  if (p.y.empty()) return 0.0f;
  return std::max(*std::max_element(p.y.begin(), p.y.end()),
                  *std::max_element(p.y_calc.begin(), p.y_calc.end()));
}

namespace {

// Bytes of a file that one chunk of the pool reads, or whose line starts
// it finds.
constexpr std::size_t Bytes_A_Chunk = std::size_t{1} << 20;

// Reads the bytes [at, at + size) of the file into text + at on the pool,
// in pieces of Bytes_A_Chunk; the count of bytes read is size unless the
// file has ended before.
std::size_t Read_Pieces(int fd, char* text, std::size_t size) {
  const std::size_t chunks = (size + Bytes_A_Chunk - 1) / Bytes_A_Chunk;
  std::vector<std::size_t> got(chunks, 0);
  vdl::threads::For_Chunks(static_cast<std::int32_t>(chunks), [&](std::int32_t k) {
    const std::size_t first = static_cast<std::size_t>(k) * Bytes_A_Chunk;
    const std::size_t want = std::min(size - first, Bytes_A_Chunk);
    std::size_t& done = got[static_cast<std::size_t>(k)];
    while (done < want) {
      const ssize_t n = pread(fd, text + first + done, want - done, static_cast<off_t>(first + done));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  });
  std::size_t read = 0;
  for (std::size_t k = 0; k < chunks && got[k] == std::min(size - read, Bytes_A_Chunk); ++k) read += got[k];
  return read;
}

// The whole of a file; false when it cannot be opened or read. A regular
// file is read in pieces on the pool, into storage that is not cleared
// first; one that ends early or goes on past its size is read to its end
// as a stream.
bool Read_Text(const std::string& path, std::unique_ptr<char[]>& text, std::size_t& size) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  std::size_t capacity = 4096;
  size = 0;
  // Only a regular file is read: a device (/dev/zero) or a pipe may never
  // end.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  // An input of the run, which none of its outputs (a picture) replaces.
  records::Note_Input(path);
  if (st.st_size > 0) capacity = static_cast<std::size_t>(st.st_size) + 1;
  // A file larger than the memory can hold is refused, not thrown out of.
  text.reset(new (std::nothrow) char[capacity]);
  if (!text) {
    close(fd);
    return false;
  }
  if (capacity > 4096) size = Read_Pieces(fd, text.get(), capacity - 1);
  bool failed = false;
  int error = 0;
  for (;;) {
    const ssize_t n = pread(fd, text.get() + size, capacity - size, static_cast<off_t>(size));
    if (n < 0) {
      failed = true;
      error = errno;
    }
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
    if (size < capacity) continue;
    std::unique_ptr<char[]> more(new (std::nothrow) char[2 * capacity]);
    if (!more) {
      failed = true;
      break;
    }
    std::memcpy(more.get(), text.get(), size);
    text = std::move(more);
    capacity *= 2;
  }
  close(fd);
  // A read the system failed is no end of the file (a guarded run stops).
  if (failed) records::Read_Failed(path, error);
  if (failed) return false;
  // Nor are wide characters lines of one.
  if (const std::string encoding = records::Wide_Encoding(
          std::string_view(text.get(), std::min(size, records::Encoding_Probe_Bytes)));
      !encoding.empty()) {
    records::Read_Refused(path, records::Wide_Encoding_Reason(encoding));
    return false;
  }
  return true;
}

// The lines of a text as the records part them (records::Line_End): a last
// line without its end is a line, an end at the end of the text starts
// none. The pool counts the lines that start in each chunk of bytes, then
// fills them in.
std::vector<std::string_view> Split_Lines(std::string_view text) {
  const std::size_t chunks = (text.size() + Bytes_A_Chunk - 1) / Bytes_A_Chunk;
  // Whether a line starts at byte at (0 < at < size): after a line feed, or
  // after a carriage return that no line feed follows.
  const auto starts_line = [text](std::size_t at) {
    return text[at - 1] == '\n' || (text[at - 1] == '\r' && text[at] != '\n');
  };
  // Hands each line that starts in chunk k to take(begin, end), in order.
  const auto each_line = [&](std::int32_t k, const auto& take) {
    const std::size_t first = static_cast<std::size_t>(k) * Bytes_A_Chunk;
    const std::size_t last = std::min(text.size(), first + Bytes_A_Chunk);
    std::size_t at = first;
    if (at > 0)
      while (at < last && !starts_line(at)) ++at;
    // The ends are looked for within the chunk and the byte after it; the
    // last line that starts in it may end further on.
    const std::string_view within = text.substr(0, std::min(text.size(), last + 1));
    std::size_t lf = std::string_view::npos;
    while (at < last) {
      std::size_t next = 0;
      std::size_t end = records::Line_End(within, at, next, lf);
      if (end == within.size()) {
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        next = text.size();
      }
      take(at, end);
      at = next;
    }
  };
  std::vector<std::size_t> counts(chunks + 1, 0);
  vdl::threads::For_Chunks(static_cast<std::int32_t>(chunks), [&](std::int32_t k) {
    std::size_t n = 0;
    each_line(k, [&n](std::size_t, std::size_t) { ++n; });
    counts[static_cast<std::size_t>(k) + 1] = n;
  });
  for (std::size_t k = 1; k <= chunks; ++k) counts[k] += counts[k - 1];
  std::vector<std::string_view> lines(counts[chunks]);
  vdl::threads::For_Chunks(static_cast<std::int32_t>(chunks), [&](std::int32_t k) {
    std::size_t i = counts[static_cast<std::size_t>(k)];
    each_line(k, [&](std::size_t begin, std::size_t end) { lines[i++] = text.substr(begin, end - begin); });
  });
  return lines;
}

}  // namespace

bool Read_Lines(const std::string& path, std::vector<std::string>& lines) {
  std::unique_ptr<char[]> text;
  std::size_t size = 0;
  if (!Read_Text(path, text, size)) return false;
  const std::vector<std::string_view> views = Split_Lines(std::string_view(text.get(), size));
  lines.assign(views.begin(), views.end());
  return true;
}

bool Read_Lines(const std::string& path, Cursor& c) {
  std::unique_ptr<char[]> text;
  std::size_t size = 0;
  if (!Read_Text(path, text, size)) return false;
  c.lines = Split_Lines(std::string_view(text.get(), size));
  c.file_text = std::move(text);
  c.next = 0;
  return true;
}

// ---- the standard layout ----------------------------------------------------------

namespace {

// The reflection and propagation-vector counts of the phases: one line for
// up to eight phases, a second for phases 9 to 16. The refinement program
// writes every count in five columns; the older layout gives the vector
// counts of phases 5 to 8 three columns, and the length of the line tells
// them apart.
bool Read_Counts(Cursor& c, int nphases, std::vector<std::int32_t>& counts, std::vector<std::int32_t>& nvk,
                 std::int32_t& extra, std::string& message) {
  counts.assign(static_cast<std::size_t>(nphases), 0);
  nvk.assign(static_cast<std::size_t>(nphases), 0);
  const int first = std::min(nphases, 8);
  std::string line;
  if (!c.Get(line)) {
    message = At_Line(nphases > 8 ? "ERROR: reading nphases > 8 (Part 1)" : "ERROR: reading nphases <= 8",
                      c.Line_Number());
    return false;
  }
  const bool five_columns = first > 4 && vdl::Used(line).size() == static_cast<std::size_t>(10 * first);
  std::vector<records::Target> targets;
  for (int k = 0; k < first; ++k) targets.emplace_back(counts[static_cast<std::size_t>(k)]);
  for (int k = 0; k < first; ++k) targets.emplace_back(nvk[static_cast<std::size_t>(k)]);
  if (!Read_As_Written(five_columns ? "(16i5)" : "(8i5,8i3)", line, targets, true)) {
    message = At_Line(nphases > 8 ? "ERROR: reading nphases > 8 (Part 1)" : "ERROR: reading nphases <= 8",
                      c.Line_Number());
    return false;
  }
  if (nphases <= 8) return true;
  const int n = nphases - 8;
  const std::string format = "(" + std::to_string(n) + "i5," + std::to_string(n) + "i5,i5)";
  targets.clear();
  for (int k = 8; k < nphases; ++k) targets.emplace_back(counts[static_cast<std::size_t>(k)]);
  for (int k = 8; k < nphases; ++k) targets.emplace_back(nvk[static_cast<std::size_t>(k)]);
  targets.emplace_back(extra);
  if (!c.Get(line) || !Read_As_Written(format, line, targets, true)) {
    message = At_Line("ERROR: reading nphases > 8 (Part 2)", c.Line_Number());
    return false;
  }
  return true;
}

}  // namespace

bool Take_Counts(pr::Plot_Profile_File& f, const std::vector<std::int32_t>& counts,
                 std::vector<std::int32_t> nvk, int& nvk_total, std::size_t line, std::string& message) {
  std::int64_t nrefl = 0;
  nvk_total = 0;
  int largest = 0;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    nvk[k] = std::abs(nvk[k]);
    if (counts[k] < 0 || nvk[k] > 100) {
      message = At_Line("ERROR: impossible reflection or propagation-vector count", line);
      return false;
    }
    nrefl += counts[k];
    nvk_total += nvk[k];
    largest = std::max(largest, nvk[k]);
  }
  if (nrefl > vdl::patterns::Max_Pattern_Points) {
    message = At_Line("ERROR: impossible reflection or propagation-vector count", line);
    return false;
  }
  f.phase_nkvec = nvk;
  pr::Allocate_Kvectors(f, largest);
  Allocate_Reflections(f, static_cast<int>(nrefl));
  return true;
}

namespace {

// The field of reflection i (from 0) in its line, named for the message
// that follows, when its place is known.
void Name_Reflection_Field(const Cursor& c, Reflection_Lines at, std::size_t i, std::string_view what) {
  const std::size_t line = at.Of(i);
  if (at.width == 0 || line < 1 || line > c.lines.size()) return;
  const std::string_view text = c.lines[line - 1];
  const std::size_t from = (i % at.per_line) * at.width;
  const std::string field = from < text.size() ? std::string(text.substr(from, at.width)) : std::string();
  const std::size_t lead = field.find_first_not_of(' ');
  Refuse_Value(text, from + (lead == std::string::npos ? 0 : lead) + 1,
               "field " + std::to_string(i % at.per_line + 1) + ", '" + vdl::Trimmed(field, vdl::Trim::Both) +
                   "', " + std::string(what));
}

}  // namespace

bool Check_Reflections(const Cursor& c, const pr::Plot_Profile_File& f, bool vectors, Reflection_Lines phases,
                       Reflection_Lines kvectors, std::string& message) {
  for (int i = 0; i < f.nrefl; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const int p = f.refl_phase[u];
    if (p < 1 || p > f.nphases) {
      Name_Reflection_Field(c, phases, u, "the reflection's code, gives phase " + std::to_string(p));
      message = At_Line("ERROR: reflection " + std::to_string(i + 1) + " of phase " + std::to_string(p) +
                            " outside 1.." + std::to_string(f.nphases),
                        phases.Of(u));
      return false;
    }
    const int v = f.refl_kvec[u];
    if (vectors && (v < 0 || v > f.phase_nkvec[static_cast<std::size_t>(p - 1)])) {
      Name_Reflection_Field(c, kvectors, u, "is the reflection's propagation vector");
      message = At_Line("ERROR: reflection " + std::to_string(i + 1) + " with propagation vector " +
                            std::to_string(v) + " of a phase with " +
                            std::to_string(f.phase_nkvec[static_cast<std::size_t>(p - 1)]),
                        kvectors.Of(u));
      return false;
    }
  }
  return true;
}

bool Read_Standard(Cursor& c, pr::Plot_Profile& p, pr::Plot_Profile_File& f, std::string& message) {
  float thmax = 0, thmin = 0, step = 0, glb1 = 0, glb8 = 0, glb9 = 0;
  std::int32_t ivers = 0, nphases = 0, npts = 0;
  auto fail = [&](std::string_view text) {
    message = At_Line(text, c.Line_Number());
    return false;
  };
  if (!c.Read("(2f8.3,f8.5,i8)", {thmax, thmin, step, ivers})) return fail("ERROR: thmax,thmin,ste,ivers");
  p.x_min = thmin;
  p.x_max = thmax;
  if (!c.Read("(i3,i7,5f10.5)", {nphases, npts, p.instr_const[0], p.instr_const[1], glb1, glb8, glb9}, true))
    return fail("ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9");
  if (!Count_Fits_Field(std::string(c.lines[c.next - 1]), nphases, npts))
    return fail("ERROR: the number of points of " + c.file + " does not fit its field");
  f.nphases = nphases;
  if (npts < 1) return fail("ERROR: npts <= 0");
  if (nphases < 1 || nphases > pr::Max_Phases) return fail("ERROR: nphases outside 1..16");
  // Two blocks of eight values a line must fit in what is left.
  if (static_cast<std::int64_t>(npts) > 4 * static_cast<std::int64_t>(c.Left()))
    return fail("ERROR: npts beyond the lines of the file");
  Allocate_Curves(p, npts, true, false);

  std::vector<std::int32_t> counts, nvk;
  std::int32_t extra = 0;
  if (!Read_Counts(c, nphases, counts, nvk, extra, message)) return false;
  f.nexcl = extra;
  int nvk_total = 0;
  if (!Take_Counts(f, counts, nvk, nvk_total, c.Line_Number(), message)) return false;
  if (f.nrefl > 5 * static_cast<std::int64_t>(c.Left()))
    return fail("ERROR: reflections beyond the lines of the file");

  const auto n = static_cast<int>(npts);
  // Eight counts a line, each seven columns and a blank.
  const records::Real_Field count_field{0, 7, 0};
  if (!c.Read_Real_Block("(8(f7.0,1x))", count_field, 1, 8,
                         std::span(p.y).first(static_cast<std::size_t>(n))))
    return fail("ERROR: reading Yobs values");
  if (!c.Read_Real_Block("(8(f7.0,1x))", count_field, 1, 8,
                         std::span(p.y_calc).first(static_cast<std::size_t>(n))))
    return fail("ERROR: reading Ycalc values");
  const std::size_t code_line = c.next + 1;
  if (!c.Read_Block("(8i10)", 8, f.nrefl,
                    [&](int i) { return records::Target(f.refl_code[static_cast<std::size_t>(i)]); }))
    return fail("ERROR: loading reflection codes");
  for (int i = 0; i < f.nrefl; ++i)
    f.refl_phase[static_cast<std::size_t>(i)] =
        Decode_Reflection_Code(f.refl_code[static_cast<std::size_t>(i)]).phase;
  if (!c.Read_Real_Block("(10f8.3)", {0, 8, 3}, 0, 10,
                         std::span(f.refl_pos).first(static_cast<std::size_t>(std::max(f.nrefl, 0)))))
    return fail("ERROR: loading angular positions of reflections");
  if (!c.Read("(i8)", {f.nexcl}, true)) return fail("ERROR: reading number of excluded regions");
  if (f.nexcl < 0 || f.nexcl > pr::Max_Excluded) return fail("ERROR: excluded regions outside 0..100");
  if (f.nexcl > 0) {
    for (int j = 0; j < f.nexcl; ++j)
      if (!c.Read("(2f8.2)",
                  {f.excl_low[static_cast<std::size_t>(j)], f.excl_high[static_cast<std::size_t>(j)]}, true))
        return fail("ERROR: reading excluded regions");
    for (int j = 0; j < f.nexcl; ++j) {
      float& lo = f.excl_low[static_cast<std::size_t>(j)];
      float& hi = f.excl_high[static_cast<std::size_t>(j)];
      lo -= Shift_Correction(lo, glb1, glb8, glb9);
      hi -= Shift_Correction(hi, glb1, glb8, glb9);
    }
  }
  std::size_t vector_line = 0;
  if (nvk_total > 0) {
    for (int ph = 1; ph <= nphases; ++ph)
      for (int k = 1; k <= f.phase_nkvec[static_cast<std::size_t>(ph - 1)]; ++k) {
        float v[3] = {};
        if (!c.Read("(3f10.5)", {v[0], v[1], v[2]}, true)) return fail("ERROR: reading propagation vectors");
        for (int comp = 0; comp < 3; ++comp) pr::Set_Kvector(f, comp, k, ph, v[comp]);
      }
    vector_line = c.next + 1;
    if (!c.Read_Block("(24i3)", 24, f.nrefl,
                      [&](int i) { return records::Target(f.refl_kvec[static_cast<std::size_t>(i)]); }))
      return fail("ERROR: reading indices of propagation vectors");
  }
  if (!Check_Reflections(c, f, nvk_total > 0, {code_line, 8, 10}, {vector_line, 24, 3}, message))
    return false;
  for (int i = 0; i < f.nrefl; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const Reflection_Code r = Decode_Reflection_Code(f.refl_code[u]);
    f.refl_label[u] = Reflection_Label(f, r.h, r.k, r.l, f.refl_phase[u], f.refl_kvec[u], r.wavelength,
                                       nvk_total > 0, "]    Lambda: ");
  }
  for (int i = 0; i < n; ++i) {
    const float x0 = thmin + static_cast<float>(i) * step;
    p.x[static_cast<std::size_t>(i)] = x0 - Shift_Correction(x0, glb1, glb8, glb9);
  }
  p.y_max = Y_Max_Outside_Regions(p, f);
  p.y_min = Y_Min(p);
  p.x_variable = p.x[0] > 180.0f ? "TOF" : "2theta";
  return true;
}

}  // namespace detail

bool Read_Prf_File(const std::string& file_name, pr::Plot_Profile& profile, pr::Plot_Profile_File& file,
                   std::string& message) {
  profile = pr::Plot_Profile{};
  file = pr::Plot_Profile_File{};
  const std::string& name = file_name;
  detail::Cursor c;
  c.file = name;
  detail::Start_Reading(name);
  // A device or a pipe is no profile file, and opening a pipe would wait.
  if (std::error_code ec; std::filesystem::exists(name, ec) && !std::filesystem::is_regular_file(name, ec)) {
    message = "ERROR 00: " + name + " is not a regular file";
    return false;
  }
  {
    std::ifstream probe(name);
    if (!probe) {
      message = "ERROR 00: File not found: " + name;
      return false;
    }
  }
  if (!detail::Read_Lines(name, c)) {
    message = "Error open file";
    return false;
  }
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos && slash >= 1) {
    file.directory = name.substr(0, slash);
    file.file_name = name.substr(slash + 1);
  } else {
    file.file_name = name;
  }
  file.kind = "PRF";
  std::string line1, line2;
  if (!c.Get(line1)) {
    message = "ERROR: Reading line 1";
    return false;
  }
  if (line1.compare(0, 4, "IGOR") == 0) {
    message = "ERROR: file type IGOR";
    return false;
  }
  line1 = vdl::Trimmed(line1, vdl::Trim::Leading);
  if (line1.compare(0, 6, "Title:") == 0) line1.erase(0, 6);
  profile.title = vdl::Fit(line1, vdl::patterns::Title_Length);
  if (const std::size_t t = line1.find("TEMP:"); t != std::string::npos) {
    // A temperature that does not read as written (a decimal comma, a
    // word) is none.
    float temperature = 0;
    const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(line1.substr(t + 5), {temperature});
    if (r.status != records::Ok || r.extra != 0) temperature = 0;
    profile.t_sample = temperature;
  }
  if (!c.Get(line2)) {
    message = "ERROR: Reading line 2";
    return false;
  }
  if (vdl::strings::Split_File_Name(name).extension.compare(0, 4, ".xrf") == 0) line2 = "xrft";
  if (line2.compare(0, 4, "xrft") == 0) return detail::Read_Peak_Fit(c, profile, file, message);
  // The standard layout's mark is a word of its own.
  if (line2.compare(0, 4, "3111") == 0 && (line2.size() == 4 || line2[4] == ' ' || line2[4] == '\t'))
    return detail::Read_Standard(c, profile, file, message);
  if (line2.compare(0, 4, " Sin") == 0) return detail::Read_Single_Crystal(c, profile, file, message);
  if (line2.compare(0, 4, "# R ") == 0)
    return detail::Read_Pair_Distribution(c, file.directory, profile, file, message);
  return detail::Read_Columns(c, line2, profile, file, message);
}

}  // namespace plotter::files
