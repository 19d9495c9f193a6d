/*
 * Redirects drawing to a file or printer target, then restores the target that was current before,
 * and also prints text files as PDF. Hardcopy_Begin builds a cairo surface, or an image target
 * whose log is kept for DXF and CGM, and makes it current in the shared drawing state. Drawing
 * calls fill it until Hardcopy_End finishes the bytes, puts the file in place or hands it to the
 * print command. One static state holds the open hardcopy together with the print options and
 * command, so one hardcopy can be open at a time and Begin must come before End.
 */
#include "platform/graphics/hardcopy.hpp"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <utility>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/internal.hpp"
#include "platform/os/os.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"

namespace graphics {

namespace {

// The reason the last print was not made when its file could not be (no
// work folder for it).
std::string Print_File_Refusal;

// The PDF of a print: a new file in a work folder of this run's own, so
// that no other user's file or link can stand in its place, open on
// stream; the queue is given its name.
struct Print_File {
  std::string folder;
  std::string pdf;
  std::FILE* stream = nullptr;
};

// Fills p only after resetting it, so p must not hold an open stream: it would be overwritten
// without being closed. The refusal text is cleared first, so that it tells of this attempt and
// not of an earlier one.
bool Make_Print_File(const char* what, Print_File& p) {
  p = Print_File{};
  Print_File_Refusal.clear();
  p.folder = os::Make_Work_Folder("print", &Print_File_Refusal);
  if (p.folder.empty()) return false;
  const std::string name = std::string(what) + ".pdf";
  p.pdf = p.folder + "/" + name;
  // The folder is opened first and the file made relative to that descriptor, so the file lands in
  // the folder that was opened even if its path changes meanwhile. O_EXCL makes an existing name
  // fail instead of being reused.
  const int dir = ::open(p.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const int fd = dir < 0 ? -1
                         : ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                    S_IRUSR | S_IWUSR);
  if (dir >= 0) ::close(dir);
  // On success the stream owns the descriptor and fclose closes both. When fdopen fails the
  // descriptor is still ours, hence the separate close below.
  p.stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (p.stream != nullptr) return true;
  Print_File_Refusal = "the file to print cannot be made in " + p.folder + ": " + records::Reason_Text(errno);
  if (fd >= 0) ::close(fd);
  os::Remove_Work_Folder(p.folder);
  return false;
}

// Closes the print's file: false when its bytes could not all be written.
bool Close_Print_File(Print_File& p) {
  // A stream already closed counts as success, so Drop_Print_File may follow an earlier close.
  // fclose writes out what is still buffered, so a full disk may show only here.
  const bool closed = p.stream == nullptr || std::fclose(p.stream) == 0;
  p.stream = nullptr;
  return closed;
}

// Closes the stream before its folder goes. Hardcopy_Begin also comes here on failure for kinds
// that made no print file; the folder name is then empty.
void Drop_Print_File(Print_File& p) {
  Close_Print_File(p);
  os::Remove_Work_Folder(p.folder);
  p = Print_File{};
}

// The options, command and dialog outlive a hardcopy; the other fields belong to the one that is
// open. For the printer, stream is the same pointer as print.stream; for a picture file it is a
// stream of its own; for DXF and CGM it is null.
struct Hardcopy_State {
  bool open = false;
  File_Kind kind = File_Kind::Pdf;
  std::string path;
  records::Temporary temporary;  // what a surface of cairo writes, put in place at the end
  Print_File print;              // the printer's file
  std::FILE* stream = nullptr;   // the temporary (or the print's file) as cairo's output stream
  bool stream_failed = false;    // a write of the stream failed (a full disk)
  // The caller's area and units, saved by Hardcopy_Begin and put back by Hardcopy_End.
  double area[4] = {}, units[4] = {};
  Print_Options options;
  std::vector<std::string> command = {"lp"};
  Text_Options_Dialog dialog = nullptr;
};

// The address of this one instance is cairo's closure in Put_Bytes, so it must stay the same from
// Hardcopy_Begin to Hardcopy_End.
Hardcopy_State& H() {
  static Hardcopy_State h;
  return h;
}

// Cairo's output to the temporary: a write that fails is kept, as cairo
// does not always say so.
cairo_status_t Put_Bytes(void* closure, const unsigned char* data, unsigned int n) {
  auto* h = static_cast<Hardcopy_State*>(closure);
  // The flag stays set until the next Hardcopy_Begin, so one short write spoils the whole file
  // even if later ones succeed.
  if (!h->stream || std::fwrite(data, 1, n, h->stream) != n) {
    h->stream_failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Three decimals, with values that would round to zero written as plain zero: -0.0004 gives 0.000,
// not -0.000, and 12.3456 gives 12.346.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", std::fabs(v) < 5e-4 ? 0.0 : v);
  return text;
}

// The vector items of a target as DXF entities, y up.
void Write_Dxf(std::ostream& out, const detail::Target& t) {
  out << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$EXTMIN\n10\n0.0\n20\n0.0\n9\n$EXTMAX\n10\n"
      << t.width << ".0\n20\n"
      << t.height << ".0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const detail::Vector_Item& item : t.log) {
    // rgb keeps red in its low byte, while group 420 wants red in the high one, so the bytes are
    // swapped: pure red, 255, becomes 16711680.
    const int true_colour = (item.rgb & 255) * 65536 + ((item.rgb >> 8) & 255) * 256 +
                            ((item.rgb >> 16) & 255);
    if (item.text) {
      // Group 72 takes 0 for left, 1 for centre and 2 for right. For the last two DXF places the
      // text by the second point, groups 11 and 21, so the same position is written twice.
      const int align = item.justify == 'C' ? 1 : item.justify == 'R' ? 2 : 0;
      out << "0\nTEXT\n8\n0\n420\n"
          << true_colour << "\n10\n"
          << Number(item.x) << "\n20\n"
          << Number(t.height - item.y) << "\n30\n0.0\n40\n"
          << Number(item.height) << "\n1\n"
          << item.words << "\n50\n"
          << Number(item.angle) << "\n72\n"
          << align << "\n11\n"
          << Number(item.x) << "\n21\n"
          << Number(t.height - item.y) << "\n31\n0.0\n";
      continue;
    }
    // A path of n points gives n - 1 lines, and a single point gives none. A closed triangle
    // repeats its start, so its 4 points give 3 lines.
    for (const auto& path : item.paths)
      for (std::size_t k = 1; k < path.size(); ++k)
        out << "0\nLINE\n8\n"
            << (item.filled ? "FILL" : "0") << "\n420\n"
            << true_colour << "\n10\n"
            << Number(path[k - 1].first) << "\n20\n"
            << Number(t.height - path[k - 1].second) << "\n30\n0.0\n11\n"
            << Number(path[k].first) << "\n21\n"
            << Number(t.height - path[k].second) << "\n31\n0.0\n";
  }
  out << "0\nENDSEC\n0\nEOF\n";
}

std::string Cgm_Colour(int rgb) {
  return std::to_string(rgb & 255) + " " + std::to_string((rgb >> 8) & 255) + " " +
         std::to_string((rgb >> 16) & 255);
}

// The vector items as a clear-text CGM, y up.
void Write_Cgm(std::ostream& out, const detail::Target& t) {
  out << "BEGMF 'plot';\nMFVERSION 1;\nMFDESC 'Quandrel Suite';\nMFELEMLIST 'DRAWINGPLUS';\nBEGPIC 'picture';\n"
      << "COLRMODE DIRECT;\nVDCEXT (0,0) (" << t.width << "," << t.height << ");\nBEGPICBODY;\n";
  // Pixels count down from the top and the picture's y runs up: at a height of 400, y 100 is
  // written as 300.000.
  auto point = [&](double x, double y) { return "(" + Number(x) + "," + Number(t.height - y) + ")"; };
  for (const detail::Vector_Item& item : t.log) {
    if (item.text) {
      std::string words;
      // A quote ends a string in clear text, so one inside the words is doubled: 5' wide becomes
      // 5'' wide.
      for (char c : item.words) words += c == '\'' ? std::string("''") : std::string(1, c);
      out << "TEXTCOLR " << Cgm_Colour(item.rgb) << ";\nCHARHEIGHT " << Number(item.height) << ";\nTEXT "
          << point(item.x, item.y) << " FINAL '" << words << "';\n";
      continue;
    }
    for (const auto& path : item.paths) {
      if (item.filled) {
        out << "FILLCOLR " << Cgm_Colour(item.rgb) << ";\nINTSTYLE SOLID;\nPOLYGON";
      } else {
        out << "LINECOLR " << Cgm_Colour(item.rgb) << ";\nLINEWIDTH " << Number(item.width) << ";\nLINE";
      }
      for (const auto& [x, y] : path) out << " " << point(x, y);
      out << ";\n";
    }
  }
  out << "ENDPIC;\nENDMF;\n";
}

// Written through a temporary beside the file.
bool Write_Vector_File(File_Kind kind, const std::string& path, const detail::Target& t) {
  std::ostringstream out;
  if (kind == File_Kind::Dxf)
    Write_Dxf(out, t);
  else
    Write_Cgm(out, t);
  // The whole file is built in memory first, so the write callback can check a single fwrite
  // against the full size.
  const std::string bytes = out.str();
  return detail::Write_Through_Temporary(
      path, [&](std::FILE* f) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); });
}

}  // namespace

// Only the two metafile kinds change: plot.wmf becomes plot.svg, and a name without an ending
// gains one. Whatever follows the last dot is replaced, so fig.1 becomes fig.svg.
std::string Hardcopy_Path(File_Kind kind, const std::string& path) {
  if (kind != File_Kind::Wmf && kind != File_Kind::Emf) return path;
  return std::filesystem::path(path).replace_extension(".svg").string();
}

// The shared drawing state is touched only after every step that can fail, so a false return
// leaves the current target, area and units as they were.
bool Hardcopy_Begin(File_Kind kind, const std::string& path, int width, int height) {
  auto& s = detail::S();
  auto& h = H();
  if (h.open || width <= 0 || height <= 0) {
    detail::Set_Error(Err_File);
    return false;
  }
  // A picture file is drawn on a temporary beside it, which replaces it
  // only once the picture is finished; the printer's in a file of its own.
  Print_File print;
  if (kind == File_Kind::Printer && !Make_Print_File("plot", print)) {
    detail::Set_Error(Err_File);
    return false;
  }
  const std::string file = kind == File_Kind::Printer ? print.pdf : Hardcopy_Path(kind, path);
  records::Temporary temporary;
  // DXF and CGM need no temporary yet: their file is written in one go by Hardcopy_End from the
  // target's log.
  const bool beside = kind != File_Kind::Printer && kind != File_Kind::Dxf && kind != File_Kind::Cgm;
  if (beside && !records::Make_Temporary(file, temporary)) {
    detail::Set_Error(Err_File);
    return false;
  }
  h.stream = print.stream;
  h.stream_failed = false;
  if (beside) {
    // The stream gets a duplicate descriptor, so closing it in Hardcopy_End leaves temporary.fd
    // open for Put_In_Place or Drop_Temporary.
    const int fd = ::dup(temporary.fd);
    h.stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!h.stream) {
      if (fd >= 0) ::close(fd);
      records::Drop_Temporary(temporary);
      detail::Set_Error(Err_File);
      return false;
    }
  }
  // Drawn into the stream of the temporary or of the print's file.
  const auto ps = [&] { return cairo_ps_surface_create_for_stream(Put_Bytes, &h, width, height); };
  const auto pdf = [&] { return cairo_pdf_surface_create_for_stream(Put_Bytes, &h, width, height); };
  const auto svg = [&] { return cairo_svg_surface_create_for_stream(Put_Bytes, &h, width, height); };
  detail::Target target;
  if (kind == File_Kind::Dxf || kind == File_Kind::Cgm) {
    // Drawn on an image as the screen is, the vector items kept aside.
    target = detail::Make_Image_Target(width, height);
    target.logging = true;
  } else {
    cairo_surface_t* surface = nullptr;
    switch (kind) {
      case File_Kind::PostScript:
      case File_Kind::Eps:
        surface = ps();
        cairo_ps_surface_set_eps(surface, kind == File_Kind::Eps);
        break;
      case File_Kind::Pdf:
      case File_Kind::Printer: surface = pdf(); break;
      case File_Kind::Svg:
      case File_Kind::Wmf:
      case File_Kind::Emf: surface = svg(); break;
      case File_Kind::Dxf:
      case File_Kind::Cgm: break;
    }
    // The surface is destroyed before its stream is closed, because cairo may still write through
    // Put_Bytes while finishing it. The print's stream is left to Drop_Print_File, which would
    // otherwise close it a second time.
    if (!surface || file.empty() || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      if (surface) cairo_surface_destroy(surface);
      if (h.stream && h.stream != print.stream) std::fclose(h.stream);
      h.stream = nullptr;
      records::Drop_Temporary(temporary);
      Drop_Print_File(print);
      detail::Set_Error(Err_File);
      return false;
    }
    target.surface = surface;
    target.cr = cairo_create(surface);
    target.width = width;
    target.height = height;
    target.image = false;
  }
  h.open = true;
  h.kind = kind;
  h.path = file;
  h.temporary = std::move(temporary);
  h.print = std::move(print);
  std::copy(s.area, s.area + 4, h.area);
  std::copy(s.units, s.units + 4, h.units);
  // The pointer may be null when nothing was selected; Hardcopy_End then restores that null.
  s.before_hardcopy = s.current;
  s.hardcopy = std::move(target);
  s.current = &s.hardcopy;
  std::fill(s.area, s.area + 4, 0.0);
  s.area[2] = s.area[3] = 1;
  std::copy(s.area, s.area + 4, s.units);
  // Clears whatever target is current, so it must come after the switch and the reset to the full
  // area.
  IGrAreaClear();
  return true;
}

std::string Hardcopy_End() {
  auto& s = detail::S();
  auto& h = H();
  if (!h.open) return {};
  bool finished = false;
  if (h.kind == File_Kind::Dxf || h.kind == File_Kind::Cgm) {
    // The log lives in the target, so it must be written before Free_Target below.
    finished = Write_Vector_File(h.kind, h.path, s.hardcopy);
  } else {
    cairo_show_page(s.hardcopy.cr);
    const bool ok = cairo_status(s.hardcopy.cr) == CAIRO_STATUS_SUCCESS;
    // Finishing sends the last bytes through Put_Bytes, so it comes before the stream is closed,
    // and the surface's status is read only afterwards.
    cairo_surface_finish(s.hardcopy.surface);
    finished = ok && cairo_surface_status(s.hardcopy.surface) == CAIRO_STATUS_SUCCESS;
    if (h.stream) {
      // fclose stands first so that an earlier failure cannot skip it through short-circuiting.
      finished = std::fclose(h.stream) == 0 && !h.stream_failed && finished;
      h.stream = nullptr;
      // For the printer this is the stream just closed; clearing it keeps Drop_Print_File from
      // closing it again.
      h.print.stream = nullptr;
    }
    if (h.temporary.fd >= 0) {
      if (finished)
        finished = records::Put_In_Place(h.temporary);
      else
        records::Drop_Temporary(h.temporary);
    }
  }
  detail::Free_Target(s.hardcopy);
  s.current = s.before_hardcopy;
  s.before_hardcopy = nullptr;
  std::copy(h.area, h.area + 4, s.area);
  std::copy(h.units, h.units + 4, s.units);
  h.open = false;
  std::string written = finished ? h.path : std::string();
  if (!finished) detail::Set_Error(Err_File);
  // Printing waits until the file is complete and the former target is back. The work folder is
  // removed whether or not it printed, so for the printer a returned path only tells of success:
  // its file is gone.
  if (h.kind == File_Kind::Printer) {
    const bool printed = finished && Print_Pdf(h.path);
    Drop_Print_File(h.print);
    if (!printed) written.clear();
  }
  return written;
}

// ---- printing ---------------------------------------------------------------------

Print_Options& Hardcopy_Options() { return H().options; }

// A value out of range is ignored and the old setting stays. For option 101 a value of 105 gives
// 10.5 points; the limits of the size are applied when the text is set.
void IGrHardcopyOptions(int option, int value) {
  auto& o = H().options;
  if (option == 1 && value > 0) o.copies = value;
  if (option == 5 && (value == 1 || value == 2)) o.landscape = value == 2;
  if (option == 101 && value > 0) o.text_points = value / 10.0;
}

void Set_Text_Options_Dialog(Text_Options_Dialog dialog) { H().dialog = dialog; }

// The dialog may change the options in place, as it is given the stored ones.
bool WHardcopyOptionsText() { return H().dialog ? H().dialog(H().options) : true; }

void Set_Print_Command(const std::vector<std::string>& command) {
  H().command = command.empty() ? std::vector<std::string>{"lp"} : command;
}

// With printer office, 2 copies and landscape this gives: lp -d office -n 2 -o landscape --
// file.pdf. The copies are held to at least 1 because Hardcopy_Options lets callers write the
// field directly. The -- keeps a file name that starts with a dash from being read as an option.
std::vector<std::string> Print_Arguments(const std::string& pdf) {
  const auto& o = H().options;
  std::vector<std::string> argv = H().command;
  if (!o.printer.empty()) argv.insert(argv.end(), {"-d", o.printer});
  argv.insert(argv.end(), {"-n", std::to_string(std::max(1, o.copies))});
  if (o.landscape) argv.insert(argv.end(), {"-o", "landscape"});
  argv.insert(argv.end(), {"--", pdf});
  return argv;
}

int Run_Program(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  // The pointers refer to argv's own strings, which outlive the spawn; the null pointer added
  // after them ends the list, as posix_spawnp requires.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A program ended by a signal has no exit status and also gives -1, so only 0 means success to
  // Print_Pdf.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns only after the command has ended, so callers can then remove the PDF's folder.
bool Print_Pdf(const std::string& pdf) {
  const bool ok = Run_Program(Print_Arguments(pdf)) == 0;
  if (!ok) detail::Set_Error(Err_Print);
  return ok;
}

namespace {

// Cairo's output to a file's stream.
cairo_status_t Put_In_Stream(void* closure, const unsigned char* data, unsigned int n) {
  return std::fwrite(data, 1, n, static_cast<std::FILE*>(closure)) == n ? CAIRO_STATUS_SUCCESS
                                                                        : CAIRO_STATUS_WRITE_ERROR;
}

// The text file's pages on the PDF surface made (of the page's width and
// height in points).
bool Text_To_Pdf(const std::string& text_file,
                 const std::function<cairo_surface_t*(double width, double height)>& make_surface) {
  // Read whole through the records: a read the system fails is no end of
  // the text, and a part of it is never printed as the whole.
  std::vector<std::string> lines;
  if (records::Read_Text_Lines(text_file, lines) != records::Ok) {
    detail::Set_Error(Err_File);
    return false;
  }
  const auto& o = H().options;
  const double page_w = o.landscape ? 842 : 595, page_h = o.landscape ? 595 : 842, margin = 42;
  cairo_surface_t* surface = make_surface(page_w, page_h);
  // At 10 points the lines are 12 apart. In portrait the baselines run from 52 to at most 800,
  // which makes 63 lines a page; in landscape they end by 553, which makes 42.
  const double size = std::clamp(o.text_points, 4.0, 72.0), leading = 1.2 * size;
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, 0, 0, 0);
  double y = margin + size;
  bool page_used = false;
  for (std::string& line : lines) {
    size_t ff;
    // Each form feed ends a page, even one with nothing on it, so two in a row leave a blank page
    // between.
    while ((ff = line.find('\f')) != std::string::npos) {
      line.erase(ff, 1);
      cairo_show_page(cr);
      y = margin + size;
      page_used = false;
    }
    std::string shown;
    for (const char c : line) {
      // A tab fills up to the next multiple of 8: after 2 characters it adds 6 spaces, after 8 it
      // adds 8.
      if (c == '\t')
        shown.append(8 - shown.size() % 8, ' ');
      else
        shown.push_back(c);
    }
    // Checked before a line is drawn rather than after, so a page that is exactly full at the end
    // of the text is not followed by an empty one.
    if (y > page_h - margin) {
      cairo_show_page(cr);
      y = margin + size;
    }
    cairo_move_to(cr, margin, y);
    // Cairo expects UTF-8 here. Other bytes put the context into an error state that lasts, so the
    // whole call then returns false.
    cairo_show_text(cr, shown.c_str());
    y += leading;
    page_used = true;
  }
  // A text without lines still gets one blank page, since y is then at its starting place.
  if (page_used || y == margin + size) cairo_show_page(cr);
  // Read before the context is destroyed; the surface's status is read again after finishing, when
  // the last bytes have been written.
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool finished = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!finished) detail::Set_Error(Err_File);
  return finished;
}

}  // namespace

// Cairo opens and writes the named file itself, so a failure to do so comes back through the
// surface's status.
bool Text_File_To_Pdf(const std::string& text_file, const std::string& pdf) {
  return Text_To_Pdf(text_file,
                     [&](double w, double h) { return cairo_pdf_surface_create(pdf.c_str(), w, h); });
}

bool IGrHardcopyTextFile(const std::string& text_file) {
  Print_File print;
  if (!Make_Print_File("text", print)) {
    detail::Set_Error(Err_File);
    return false;
  }
  bool ok = Text_To_Pdf(text_file, [&](double w, double h) {
    return cairo_pdf_surface_create_for_stream(Put_In_Stream, print.stream, w, h);
  });
  // The close runs in either case and must precede printing, so that the print command reads a
  // complete file. The error is set only if the text went well, as Text_To_Pdf has already set its
  // own.
  if (!Close_Print_File(print) && ok) {
    detail::Set_Error(Err_File);
    ok = false;
  }
  ok = ok && Print_Pdf(print.pdf);
  Drop_Print_File(print);
  return ok;
}

// Lasts until the next print file is attempted; a failing print command does not set it.
std::string Print_Refusal() { return Print_File_Refusal; }

}  // namespace graphics
