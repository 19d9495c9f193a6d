#pragma once
// Files and printing: the drawing calls of graphics.hpp on cairo's
// PostScript, EPS, PDF and SVG surfaces, and the print queue fed with PDF
// through lp (an argument vector, never a shell line).
#include <string>
#include <vector>

namespace graphics {

// The Windows metafiles are written as SVG (the file's ending becomes .svg);
// Printer is a PDF sent to the print queue when the hardcopy ends. Dxf and
// Cgm keep the strokes, fills and texts of the drawing (its images are not
// kept) and write them as lines, polygons and texts: an ASCII DXF drawing
// (y up, one LINE a segment, its colour as a true colour, group 420) and a
// clear-text CGM (lines, polygons and texts with direct colours, VDC extent
// the picture's pixels, y up).
enum class File_Kind { PostScript, Eps, Pdf, Svg, Wmf, Emf, Printer, Dxf, Cgm };

// Opens a file target of width x height points (one point a pixel of the
// screen drawing), cleared to the background, and selects it with the area
// and units at 0 ... 1. False (Err_File) when the file cannot be made.
bool Hardcopy_Begin(File_Kind kind, const std::string& path, int width, int height);
// Finishes the file (prints it for Printer) and selects the target that was
// current before, with its area and units. Returns the path written ("" on
// failure or without an open hardcopy).
std::string Hardcopy_End();
// The file a metafile of this name is written to.
std::string Hardcopy_Path(File_Kind kind, const std::string& path);

// ---- printing --------------------------------------------------------------
struct Print_Options {
  std::string printer;  // blank: the default queue
  int copies = 1;
  bool landscape = false;
  double text_points = 10;  // the type size of text-file printing
};
Print_Options& Hardcopy_Options();
// The kit's numbered options: 1 copies, 5 orientation (1 portrait, 2
// landscape), 101 text size in tenths of a point; others ignored.
void IGrHardcopyOptions(int option, int value);
// The options dialog of text printing: true to print. Without a view it
// accepts the options as they are; a view sets its dialog here.
using Text_Options_Dialog = bool (*)(Print_Options& options);
void Set_Text_Options_Dialog(Text_Options_Dialog dialog);
bool WHardcopyOptionsText();

// The print command, "lp" unless set (tests point it at a stand-in).
void Set_Print_Command(const std::vector<std::string>& command);
// The argument vector that prints the PDF file with the options.
std::vector<std::string> Print_Arguments(const std::string& pdf);
// Sends the PDF to the print queue; false (Err_Print) when the command fails.
bool Print_Pdf(const std::string& pdf);
// Sets a plain-text file in DejaVu Sans Mono on A4 pages (portrait or
// landscape, tabs every 8 columns, a form feed starts a page) as PDF.
bool Text_File_To_Pdf(const std::string& text_file, const std::string& pdf);
// Prints a text file: its PDF sent to the queue. The PDF of a print (a
// text file's, or a plot's on the Printer kind) is a new file in a work
// folder of the run's own (os::Make_Work_Folder), removed with it after
// the queue took it.
bool IGrHardcopyTextFile(const std::string& text_file);
// Why the last print could not be made when its file could not (no work
// folder in the temporary folder, for the reason given); empty otherwise.
std::string Print_Refusal();

// Runs a program by its argument vector (searched on PATH) and waits:
// its exit status, or -1 when it could not be started.
int Run_Program(const std::vector<std::string>& argv);

}  // namespace graphics
