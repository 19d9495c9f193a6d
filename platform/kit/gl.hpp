#pragma once
// The kit's OpenGL target. A program draws with plain OpenGL and GLU calls,
// but only while a target is selected: WglSelect makes the target's context
// current and answers whether it could; the program then compiles its
// display lists and draws, WglSwapBuffers shows the picture, and
// WglSelect(Gl_None) releases the target. A program issues OpenGL calls
// only while the last WglSelect answered true (Gl_Active).
//
// The headless and scripted views have no OpenGL: there every call is
// recorded (gl::Calls) and does nothing else, and WglSelect answers false
// for every target but Gl_None.
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Targets of WglSelect.
inline constexpr int Gl_None = 0;    // releases the target in force
inline constexpr int Gl_Window = 1;  // a child window: its handle
inline constexpr int Gl_Field = 2;   // a drawing field (Control::Drawing): dialog and field
inline constexpr int Gl_Bitmap = 3;  // a bitmap of the graphics (WBitmapCreate): its handle
// Options of WglSelect.
inline constexpr int Gl_Double_Buffer = 1;

// Selects the target of the OpenGL calls and makes its context current,
// the viewport the whole target; true when it did. A window or field
// target shows what was drawn at each swap (a single-buffered one also when
// it is released); a bitmap target receives the picture at each swap, so
// that the graphics can save it (IGrSelect of the bitmap, IGrSaveImage).
// The windows, fields and bitmaps share one set of display lists. The
// mouse over a window's or field's surface and its new sizes are messages
// (WMessage) of the window, a field's naming its dialog (its window being
// the main window).
bool WglSelect(int type, int handle = 0, int field = 0, int options = 0);
// Whether a target is selected, its context current.
bool Gl_Active();
void WglSwapBuffers();

// The font of WglTextString: DejaVu Sans for every family code (kept as
// given); style 1 bold, 2 italic, 3 both; the glyphs are extruded to depth
// (model units, 0 flat; a negative or non-finite depth is taken as 0).
inline constexpr int Gl_Font_Outline = 102;
void WglTextFont(int family = Gl_Font_Outline, int style = 0, double depth = 0);
// Draws the glyphs of a string as geometry in model units at the current
// transformation: an em of 1 unit, the baseline along +x from the origin,
// the face at z = 0 facing +z and the extrusion towards -z, with normals
// for lighting. The colour and material are the caller's.
void WglTextString(std::string_view text);

namespace gl {

struct Target {
  int type = Gl_None;
  int handle = 0;
  int field = 0;
  int options = 0;
};

struct Font {
  int family = Gl_Font_Outline;
  int style = 0;
  double depth = 0;
};

// The OpenGL entries of a view; the empty entries of a table that is set
// are taken from the headless one.
struct Backend {
  // Makes the target current (Gl_None: releases the one in force); false
  // when it cannot.
  bool (*select)(const Target& target);
  void (*swap)();
  void (*text_font)(const Font& font);
  void (*text_string)(std::string_view text, const Font& font);
};

void Set_Backend(const Backend& backend);
const Backend& Headless_Backend();

// The log of the headless backend.
enum class Call_Kind { Select, Swap, Text_Font, Text_String };
struct Call {
  Call_Kind kind;
  std::vector<int> flags;  // Select: type, handle, field, options; Text_Font: family, style
  double depth = 0;        // Text_Font, Text_String: the depth of the font
  std::string text;        // Text_String
  bool answer = false;     // Select: what WglSelect answered
};
const std::vector<Call>& Calls();
// Clears the log, releases the target and puts the font back.
void Reset();

}  // namespace gl

}  // namespace kit
