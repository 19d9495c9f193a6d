/*
 * Draws one fixed scene and checks what the hardcopy calls make of it: files rendered back by
 * outside tools and compared with the window's pixels, the contents of DXF, CGM and PCX files,
 * print jobs handed to a script, and writes that fail. A hardcopy runs as Hardcopy_Begin, then
 * Scene, then Hardcopy_End, whose empty result means failure. The current target, the print
 * command, the print options and TMPDIR are shared by the whole process, so a test that changes
 * them puts them back. Files go into a temporary folder named after the process id, which keeps
 * runs at the same time apart.
 */
#include "platform/graphics/hardcopy.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/testing/pixels.hpp"
#include "platform/records/testing/size_limit.hpp"

namespace {

using namespace graphics;
namespace fs = std::filesystem;

constexpr int W = 480, H = 320;

// A drawing with fills, hatching, lines, markers and text.
void Scene() {
  // On a W by H target this gives two pixels to a unit both ways, so the shapes keep their
  // proportions.
  IGrUnits(0, 0, 240, 160);
  WGrTextFont(101, 0, 0.01, 0.02);
  IGrFillPattern(Fill_Solid);
  IGrColour(Rgb(255, 0, 0));
  IGrRectangle(10, 10, 110, 70);
  IGrColour(Rgb(0, 128, 0));
  IGrCircle(170, 50, 35);
  IGrColour(Rgb(0, 0, 255));
  IGrTriangle(20, 90, 100, 150, 120, 95);
  IGrFillPattern(Fill_Cross_Hatched, 2, 0);
  IGrColour(Rgb(128, 0, 128));
  IGrRectangle(140, 95, 230, 150);
  IGrFillPattern(Fill_Outline);
  IGrColour(0);
  IGrLineWidth(3);
  // 80.25 units are 160.5 pixels, the middle of a row, so a line of odd width covers whole rows
  // and its edges are not blended differently by each renderer.
  IGrJoin(5, 80.25, 235, 80.25);  // on a pixel row
  IGrLineWidth(1);
  IGrLineType(2);
  IGrJoin(5, 5, 235, 155);
  IGrLineType(0);
  for (int i = 0; i < 8; ++i) IGrMarker(20 + 25 * i, 120, 14);
  WGrTextFont(101, 0, 0.02, 0.1);
  IGrColour(Rgb(0, 0, 0));
  IGrCharOut(130, 20, "Text 123");
}

bool On_Path(const std::string& tool) {
  const char* path = std::getenv("PATH");
  // An unset PATH is read as an empty one, which gives no folders and so false.
  std::stringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && access((fs::path(d) / tool).c_str(), X_OK) == 0) return true;
  return false;
}

// The share of pixels whose channels all lie within 16 levels.
double Matching_Share(const Image_View& a, const std::string& png) {
  // On failure cairo returns a surface in an error state rather than null, so the status has to be
  // asked, and even that surface is destroyed.
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return -1;
  }
  // The PNG is laid over white because a renderer may leave the background transparent. The copy
  // has the screen's size, not the PNG's, so the loop below stays within its rows even when the
  // sizes differ.
  cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
  cairo_t* cr = cairo_create(flat);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo needs a flush before its pixels are read directly. The view b below only points into
  // this surface, so the surface is destroyed after the loop.
  cairo_surface_flush(flat);
  const bool same_size = cairo_image_surface_get_width(s) == a.width &&
                         cairo_image_surface_get_height(s) == a.height;
  Image_View b{cairo_image_surface_get_data(flat), a.width, a.height, cairo_image_surface_get_stride(flat)};
  long close = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const int p = graphics::testing::Pixel(a, x, y), q = graphics::testing::Pixel(b, x, y);
      bool ok = true;
      // The limit is inclusive: a channel of 200 against 216 passes, against 217 fails. One
      // channel too far off rules out the pixel.
      for (int c = 0; c < 3; ++c) ok = ok && std::abs(((p >> (8 * c)) & 255) - ((q >> (8 * c)) & 255)) <= 16;
      close += ok;
    }
  cairo_surface_destroy(flat);
  cairo_surface_destroy(s);
  // A wrong size gives -1, as an unreadable PNG does, which falls below any share a caller could
  // ask for.
  return same_size ? static_cast<double>(close) / (a.width * a.height) : -1;
}

// One kind of file and the way back to pixels: tool is looked up on PATH, and render builds its
// whole argument vector from the written file and the PNG to make.
struct Export_Case {
  File_Kind kind;
  const char* file;
  const char* tool;
  std::vector<std::string> (*render)(const std::string& in, const std::string& out);
};

std::vector<std::string> Ghostscript(const std::string& in, const std::string& out) {
  // At 72 dots an inch a point is a pixel, so the page fills the W by H bitmap one to one. The
  // PostScript after -c runs before the file, and -f ends it.
  return {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72",
          "-g" + std::to_string(W) + "x" + std::to_string(H), "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
          "-sOutputFile=" + out,
          // ghostscript widens fills by a fraction of a pixel unless told
          // not to; cairo's image rasteriser does not
          "-c", "0 0 .setfilladjust2", "-f", in};
}
std::vector<std::string> Pdftoppm(const std::string& in, const std::string& out) {
  // pdftoppm adds .png to the name itself, so the last four characters are cut: scene.pdf.png is
  // passed as scene.pdf and comes out as scene.pdf.png again.
  return {"pdftoppm", "-png", "-r", "72", "-singlefile", in, out.substr(0, out.size() - 4)};
}
std::vector<std::string> Rsvg(const std::string& in, const std::string& out) {
  return {"rsvg-convert", "-w", std::to_string(W), "-h", std::to_string(H), "-o", out, in};
}

TEST(Exports, RenderedBackMatchTheScreenImage) {
  const Export_Case cases[] = {
      {File_Kind::PostScript, "scene.ps", "gs", Ghostscript},
      {File_Kind::Eps, "scene.eps", "gs", Ghostscript},
      {File_Kind::Pdf, "scene.pdf", "pdftoppm", Pdftoppm},
      {File_Kind::Svg, "scene.svg", "rsvg-convert", Rsvg},
      {File_Kind::Emf, "scene.emf", "rsvg-convert", Rsvg},
  };
  Reset_All();
  ASSERT_TRUE(Window_Surface(1, W, H));
  IGrSelect(Target_Window, 1);
  Scene();
  const Image_View screen = Window_Image(1);
  const fs::path dir = fs::temp_directory_path() / ("qs_graphics_exports_" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A missing tool skips its own cases only; the others still run.
    if (!On_Path(c.tool)) {
      std::printf("skipped %s: %s is not installed\n", c.file, c.tool);
      continue;
    }
    ASSERT_TRUE(Hardcopy_Begin(c.kind, (dir / c.file).string(), W, H));
    Scene();
    const std::string written = Hardcopy_End();
    ASSERT_FALSE(written.empty());
    // The file written may have another name than the one asked for: an Emf comes out as SVG. That
    // is why rsvg-convert can read it and why the rendering uses written, not c.file.
    if (c.kind == File_Kind::Emf) {
      EXPECT_EQ(fs::path(written).extension(), ".svg");
    }
    EXPECT_EQ(Target_Width(), W);  // the window is current again
    const std::string png = (dir / (std::string(c.file) + ".png")).string();
    ASSERT_EQ(Run_Program(c.render(written, png)), 0);
    // Of the 153600 pixels up to 3072 may differ, which leaves room for edges and letters smoothed
    // in another way.
    EXPECT_GE(Matching_Share(screen, png), 0.98);
  }
  fs::remove_all(dir);
  Reset_All();
}

TEST(Printing, TheQueueGetsAnArgumentVector) {
  Reset_All();
  const fs::path dir = fs::temp_directory_path() / ("qs_graphics_print_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // A stand-in for lp that records its arguments, one a line.
  const fs::path fake = dir / "fake lp";
  const fs::path log = dir / "args.txt";
  {
    // The block closes the script before it is run: its text must be on disk, and Linux refuses to
    // execute a file still open for writing.
    std::ofstream f(fake);
    // The last line picks the last argument (with six, $# makes it ${6}) and its test is the exit
    // status, so a print succeeds only if the PDF exists and is not empty while the queue runs.
    f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log.string() << "'; done\n"
      << "test -s \"$(eval echo \\${$#})\"\n";
  }
  fs::permissions(fake, fs::perms::owner_all);
  Set_Print_Command({fake.string()});
  IGrHardcopyOptions(5, 2);
  // The value is in tenths of a point: 85 is read back as 8.5.
  IGrHardcopyOptions(101, 85);
  IGrHardcopyOptions(1, 2);
  EXPECT_TRUE(Hardcopy_Options().landscape);
  EXPECT_DOUBLE_EQ(Hardcopy_Options().text_points, 8.5);
  // If a shell ever read this name, it would run the touch and leave a file x in the working
  // folder, which is looked for below.
  const std::string odd = (dir / "a file; $(touch x) -n.txt").string();
  {
    std::ofstream t(odd);
    t << "first line\n\tindented\n\fsecond page\n";
  }
  ASSERT_TRUE(WHardcopyOptionsText());
  ASSERT_TRUE(IGrHardcopyTextFile(odd));
  std::ifstream in(log);
  std::vector<std::string> args;
  for (std::string a; std::getline(in, a);) args.push_back(a);
  // The count must hold before args is indexed.
  ASSERT_EQ(args.size(), 6u);
  EXPECT_EQ(args[0], "-n");
  EXPECT_EQ(args[1], "2");
  EXPECT_EQ(args[2], "-o");
  EXPECT_EQ(args[3], "landscape");
  // The -- ends the options, so what follows is taken as a file name even if it starts with a
  // dash.
  EXPECT_EQ(args[4], "--");
  EXPECT_EQ(fs::path(args[5]).extension(), ".pdf");
  EXPECT_FALSE(fs::exists(args[5]));  // the temporary PDF is gone
  EXPECT_FALSE(fs::exists("x"));

  // A plot to the printer: the PDF of the drawing.
  fs::remove(log);
  ASSERT_TRUE(Window_Surface(1, W, H));
  IGrSelect(Target_Window, 1);
  ASSERT_TRUE(Hardcopy_Begin(File_Kind::Printer, "", W, H));
  Scene();
  EXPECT_FALSE(Hardcopy_End().empty());
  EXPECT_TRUE(fs::exists(log));

  // A queue that fails is reported.
  Set_Print_Command({"false"});
  EXPECT_FALSE(IGrHardcopyTextFile(odd));
  EXPECT_EQ(InfoError(1), Err_Print);
  // Unlike false, which starts and exits with an error, this program cannot be started at all;
  // both must make the print fail.
  Set_Print_Command({(dir / "no such program").string()});
  EXPECT_FALSE(IGrHardcopyTextFile(odd));
  Set_Print_Command({});
  Hardcopy_Options() = Print_Options{};
  fs::remove_all(dir);
  Reset_All();
}

// The PDF of a print is a file of a work folder of the run's own in
// TMPDIR (none of another user's can stand in its place), gone after the
// queue took it; a TMPDIR that cannot be used is refused, saying why,
// and the queue is never called.
TEST(Printing, APrintsFileIsMadeInAWorkFolderOfItsOwn) {
  Reset_All();
  const fs::path dir = fs::temp_directory_path() / ("qs_graphics_print_tmp_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "tmp");
  const char* kept = std::getenv("TMPDIR");
  // The value is copied because setenv may invalidate the pointer from getenv; kept is afterwards
  // only tested for null.
  const std::string old_tmp = kept ? kept : "";
  ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  // A stand-in for lp: the PDF's name and its folder's mode, one a line.
  const fs::path fake = dir / "lp", log = dir / "args.txt";
  // The loop leaves the last argument in f. The mode of its folder has to be taken here, while the
  // queue runs, as the folder is gone once the print returns.
  std::ofstream(fake) << "#!/bin/sh\nfor a in \"$@\"; do f=\"$a\"; done\n"
                      << "printf '%s\\n' \"$f\" \"$(stat -c %a \"$(dirname \"$f\")\")\" > '" << log.string()
                      << "'\ntest -s \"$f\"\n";
  fs::permissions(fake, fs::perms::owner_all);
  Set_Print_Command({fake.string()});
  const std::string text = (dir / "t.txt").string();
  std::ofstream(text) << "a line\n";
  ASSERT_TRUE(IGrHardcopyTextFile(text));
  std::ifstream in(log);
  std::string pdf, mode;
  std::getline(in, pdf);
  std::getline(in, mode);
  const fs::path folder = fs::path(pdf).parent_path();
  EXPECT_EQ(folder.parent_path(), dir / "tmp");
  EXPECT_EQ(folder.filename().string().rfind(".print-" + std::to_string(getpid()) + ".quandrel-work.", 0), 0u)
      << pdf;
  EXPECT_EQ(mode, "700");
  EXPECT_FALSE(fs::exists(folder));
  // With the old log gone, a log found at the end could only come from one of the two refused
  // prints.
  fs::remove(log);
  std::ofstream(dir / "a file") << "x";
  ::setenv("TMPDIR", (dir / "a file").c_str(), 1);
  EXPECT_FALSE(IGrHardcopyTextFile(text));
  EXPECT_NE(Print_Refusal().find("a file (TMPDIR) cannot be used: it is no folder"), std::string::npos)
      << Print_Refusal();
  ASSERT_TRUE(Window_Surface(1, W, H));
  IGrSelect(Target_Window, 1);
  // A print to an unusable TMPDIR is refused at the start, before anything is drawn.
  EXPECT_FALSE(Hardcopy_Begin(File_Kind::Printer, "", W, H));
  EXPECT_FALSE(fs::exists(log));
  Set_Print_Command({});
  ::setenv("TMPDIR", old_tmp.c_str(), 1);
  // An empty TMPDIR is not the same as none, so one that was not set is removed again.
  if (!kept) ::unsetenv("TMPDIR");
  fs::remove_all(dir);
  Reset_All();
}

TEST(Printing, TextFilePagesFollowFormFeedsAndLength) {
  const fs::path dir = fs::temp_directory_path() / ("qs_graphics_text_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string text = (dir / "t.txt").string(), pdf = (dir / "t.pdf").string();
  {
    std::ofstream t(text);
    t << "page one\n\fpage two\n";
    for (int i = 0; i < 80; ++i) t << "line " << i << "\n";  // runs onto a third page at 10 pt
  }
  ASSERT_TRUE(Text_File_To_Pdf(text, pdf));
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  size_t pages = 0;
  // The search also hits /Type /Pages, the node of the page tree, which is not counted: one such
  // node and three pages make four hits and a count of 3. Stepping on by 5 keeps the search from
  // finding the same hit again.
  for (size_t at = 0; (at = bytes.find("/Type /Page", at)) != std::string::npos; at += 5)
    pages += bytes.compare(at, 12, "/Type /Pages") != 0;
  EXPECT_EQ(pages, 3u);
  EXPECT_FALSE(Text_File_To_Pdf((dir / "missing.txt").string(), pdf));
  fs::remove_all(dir);
}

}  // namespace

namespace {

// A file that cannot be opened gives an empty string.
std::string Text_Of(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The vector files keep the scene's strokes, fills and texts in their
// colours, y up; a PCX keeps the screen's pixels.
TEST(Exports, VectorFilesAndPcxKeepTheDrawing) {
  const fs::path dir = fs::temp_directory_path() / ("qs_vector_" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (File_Kind kind : {File_Kind::Dxf, File_Kind::Cgm}) {
    const fs::path file = dir / (kind == File_Kind::Dxf ? "scene.dxf" : "scene.cgm");
    ASSERT_TRUE(Hardcopy_Begin(kind, file.string(), W, H));
    Scene();
    ASSERT_EQ(Hardcopy_End(), file.string());
    const std::string text = Text_Of(file);
    if (kind == File_Kind::Dxf) {
      // DXF's 420 holds 65536 red + 256 green + blue, so red is 255 * 65536 = 16711680; with red
      // and blue swapped it would be 255.
      EXPECT_NE(text.find("0\nLINE\n8\nFILL\n420\n16711680\n"), std::string::npos);  // the red rectangle
      EXPECT_NE(text.find("0\nTEXT\n"), std::string::npos);
      // The closing record shows that the file was written to its end.
      EXPECT_EQ(text.substr(text.size() - 6), "0\nEOF\n");
    } else {
      EXPECT_NE(text.find("FILLCOLR 255 0 0;\nINTSTYLE SOLID;\nPOLYGON"), std::string::npos);
      EXPECT_NE(text.find("VDCEXT (0,0) (480,320);"), std::string::npos);
      EXPECT_NE(text.find("TEXT ("), std::string::npos);
      EXPECT_EQ(text.substr(text.size() - 7), "ENDMF;\n");
    }
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
  }
  ASSERT_TRUE(Window_Surface(1, W, H));
  IGrSelect(Target_Window, 1);
  Scene();
  ASSERT_TRUE(IGrSaveImage((dir / "scene.pcx").string()));
  std::ifstream in(dir / "scene.pcx", std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A PCX header takes 128 bytes, so more than that means there is pixel data, and the indexes
  // below are in range.
  ASSERT_GT(bytes.size(), 128u);
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[65], 3);
  // Bytes 8 and 9 hold the last column, low byte first: 223 + 256 * 1 = 479, and one more is the
  // width of 480.
  EXPECT_EQ(bytes[8] + 256 * bytes[9] + 1, W);
  Window_Surface_Close(1);
  fs::remove_all(dir);
}

}  // namespace

// A picture that cannot be written whole (files may not grow past 1 kB, the
// signal ignored as a full disk sends none) fails and leaves the earlier
// picture of the name byte for byte, and no temporary beside it.
TEST(Exports, APictureThatCannotBeWrittenKeepsTheEarlierOne) {
  Reset_All();
  ASSERT_TRUE(Window_Surface(1, W, H));
  IGrSelect(Target_Window, 1);
  Scene();
  const fs::path dir = fs::temp_directory_path() / ("qs_graphics_limit_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Longer than the 1024 bytes allowed below, so a picture cut off at the limit could not pass for
  // it. It is written before the limit applies.
  const std::string earlier(13161, 'e');
  struct Case {
    const char* file;
    File_Kind kind;  // the kind of a hardcopy, or Pdf with image set
    bool image;
  } cases[] = {{"p.png", File_Kind::Pdf, true},  {"p.bmp", File_Kind::Pdf, true},
               {"p.pcx", File_Kind::Pdf, true},  {"p.ps", File_Kind::PostScript, false},
               {"p.svg", File_Kind::Svg, false}, {"p.pdf", File_Kind::Pdf, false},
               {"p.dxf", File_Kind::Dxf, false}, {"p.cgm", File_Kind::Cgm, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = dir / c.file;
    std::ofstream(file, std::ios::binary) << earlier;
    bool written = false;
    fixture::Under_File_Size_Limit(1024, [&] {
      if (c.image) {
        written = IGrSaveImage(file.string());
      } else {
        // A failed ASSERT leaves only this lambda, not the test; written then stays false.
        ASSERT_TRUE(Hardcopy_Begin(c.kind, file.string(), W, H));
        Scene();
        written = !Hardcopy_End().empty();
      }
    });
    EXPECT_FALSE(written);
    std::ifstream in(file, std::ios::binary);
    // Compared inside EXPECT_TRUE, so a failure does not print both long strings.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == earlier);
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  // One file for each case; any more would be a temporary left behind.
  EXPECT_EQ(left.size(), std::size(cases));
  fs::remove_all(dir);
  Reset_All();
}
