// The OpenGL calls of the kit: the target in force and the font, handed to
// the view's OpenGL entries; the headless entries only record.
#include "platform/kit/gl.hpp"

#include <cmath>

namespace kit {

namespace {

gl::Backend active{};
bool backend_set = false;
bool target_active = false;
gl::Font font;
std::vector<gl::Call> log;

// Until Set_Backend has run, the entries of active are null, so calls go through here to reach the
// headless table instead.
const gl::Backend& Active() { return backend_set ? active : gl::Headless_Backend(); }

bool Headless_Select(const gl::Target& t) {
  const bool answer = t.type == Gl_None;  // nothing here can be drawn on
  log.push_back(gl::Call{gl::Call_Kind::Select, {t.type, t.handle, t.field, t.options}, 0, {}, answer});
  return answer;
}

void Headless_Swap() { log.push_back(gl::Call{gl::Call_Kind::Swap, {}, 0, {}, false}); }

void Headless_Text_Font(const gl::Font& f) {
  log.push_back(gl::Call{gl::Call_Kind::Text_Font, {f.family, f.style}, f.depth, {}, false});
}

void Headless_Text_String(std::string_view text, const gl::Font& f) {
  log.push_back(gl::Call{gl::Call_Kind::Text_String, {}, f.depth, std::string(text), false});
}

}  // namespace

bool WglSelect(int type, int handle, int field, int options) {
  const gl::Target t{type, handle, field, options};
  const bool done = Active().select(t);
  // A release answers true as well, so the answer alone does not show that a target is in force;
  // the type must differ from Gl_None too.
  target_active = done && type != Gl_None;
  return done;
}

bool Gl_Active() { return target_active; }

void WglSwapBuffers() { Active().swap(); }

void WglTextFont(int family, int style, double depth) {
  // The isfinite test is there for infinity, since NaN and negative depths already fail depth > 0.
  // The font is kept because WglTextString hands it on with every string.
  font = gl::Font{family, style, std::isfinite(depth) && depth > 0 ? depth : 0.0};
  Active().text_font(font);
}

void WglTextString(std::string_view text) { Active().text_string(text, font); }

namespace gl {

void Set_Backend(const Backend& backend) {
  const Backend& h = Headless_Backend();
  // The release must come before active is replaced: afterwards the call would reach the new view,
  // which never selected this target.
  if (target_active) Active().select(Target{});
  target_active = false;
  active = backend;
  // Filling the null entries here lets the callers of Active() call through the table without
  // testing a pointer.
  if (!active.select) active.select = h.select;
  if (!active.swap) active.swap = h.swap;
  if (!active.text_font) active.text_font = h.text_font;
  if (!active.text_string) active.text_string = h.text_string;
  backend_set = true;
}

const Backend& Headless_Backend() {
  static const Backend backend{Headless_Select, Headless_Swap, Headless_Text_Font, Headless_Text_String};
  return backend;
}

const std::vector<Call>& Calls() { return log; }

void Reset() {
  // Only the target, the font and the log are put back; a view given to Set_Backend stays in
  // force.
  if (target_active) Active().select(Target{});
  target_active = false;
  font = Font{};
  log.clear();
}

}  // namespace gl

}  // namespace kit
