// Glyph outlines from cairo's path of the text, flattened, then cut into
// triangles by the GLU tessellator (which calls back and draws nothing).
#include "platform/kit/qt/gl_text.hpp"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cairo.h>

#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <utility>

namespace kit::qt {

namespace {

// The outlines are taken at this size in cairo's units and scaled to an em
// of 1; the flattening keeps within tolerance of the curves.
constexpr double Em_Units = 1000;
constexpr double Flat_Tolerance = 1;

using Contour = std::vector<double>;

std::vector<Contour> Outlines(const std::string& text, int style, double& advance) {
  std::vector<Contour> contours;
  advance = 0;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", (style & 2) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         (style & 1) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_font_size(cr, Em_Units);
  cairo_set_tolerance(cr, Flat_Tolerance);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_move_to(cr, 0, 0);
  cairo_text_path(cr, text.c_str());
  if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
    advance = ext.x_advance / Em_Units;
    cairo_path_t* path = cairo_copy_path_flat(cr);
    Contour current;
    auto close = [&] {
      // The closing point repeats the first: drop it, and repeated points.
      Contour c;
      for (std::size_t i = 0; i + 1 < current.size(); i += 2) {
        const std::size_t n = c.size();
        if (n >= 2 && c[n - 2] == current[i] && c[n - 1] == current[i + 1]) continue;
        c.push_back(current[i]);
        c.push_back(current[i + 1]);
      }
      while (c.size() >= 4 && c[0] == c[c.size() - 2] && c[1] == c[c.size() - 1]) c.resize(c.size() - 2);
      if (c.size() >= 6) contours.push_back(std::move(c));
      current.clear();
    };
    for (int i = 0; path->status == CAIRO_STATUS_SUCCESS && i < path->num_data;
         i += path->data[i].header.length) {
      const cairo_path_data_t& d = path->data[i];
      switch (d.header.type) {
        case CAIRO_PATH_MOVE_TO: close(); [[fallthrough]];
        case CAIRO_PATH_LINE_TO:
          // y up, an em of 1
          current.push_back(path->data[i + 1].point.x / Em_Units);
          current.push_back(-path->data[i + 1].point.y / Em_Units);
          break;
        case CAIRO_PATH_CLOSE_PATH: close(); break;
        case CAIRO_PATH_CURVE_TO: break;  // none in a flat path
      }
    }
    close();
    cairo_path_destroy(path);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return contours;
}

// The tessellator's output: triangles only (the edge-flag callback asks
// for them), each vertex a point of the outlines or one the tessellator
// made where outlines cross.
struct Tessellation {
  std::vector<double>* triangles;
  std::deque<std::array<double, 3>> made;
};

void GLAPIENTRY On_Begin(GLenum, void*) {}
void GLAPIENTRY On_Edge_Flag(GLboolean, void*) {}
void GLAPIENTRY On_End(void*) {}
void GLAPIENTRY On_Vertex(void* vertex, void* data) {
  const auto* v = static_cast<const double*>(vertex);
  auto* t = static_cast<Tessellation*>(data);
  t->triangles->push_back(v[0]);
  t->triangles->push_back(v[1]);
}
void GLAPIENTRY On_Combine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
  auto* t = static_cast<Tessellation*>(data);
  t->made.push_back({coords[0], coords[1], coords[2]});
  *out = t->made.back().data();
}

template <class F>
_GLUfuncptr Callback(F* f) {
  return reinterpret_cast<_GLUfuncptr>(f);
}

}  // namespace

Text_Mesh Make_Text_Mesh(std::string_view text, int style) {
  Text_Mesh mesh;
  mesh.contours = Outlines(std::string(text), style, mesh.advance);
  // The glyphs lie to the left of their edges when the outlines turn
  // anticlockwise in sum (holes turn the other way round).
  double area = 0;
  for (const Contour& c : mesh.contours)
    for (std::size_t i = 0; i < c.size(); i += 2) {
      const std::size_t j = (i + 2) % c.size();
      area += c[i] * c[j + 1] - c[j] * c[i + 1];
    }
  mesh.inside_left = area >= 0;
  if (mesh.contours.empty()) return mesh;

  Tessellation t{&mesh.triangles, {}};
  std::deque<std::array<double, 3>> points;
  GLUtesselator* tess = gluNewTess();
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(On_Begin));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, Callback(On_Edge_Flag));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(On_Vertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, Callback(On_End));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(On_Combine));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess, 0, 0, 1);
  gluTessBeginPolygon(tess, &t);
  for (const Contour& c : mesh.contours) {
    gluTessBeginContour(tess);
    for (std::size_t i = 0; i < c.size(); i += 2) {
      points.push_back({c[i], c[i + 1], 0});
      gluTessVertex(tess, points.back().data(), points.back().data());
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  mesh.triangles.resize(mesh.triangles.size() / 6 * 6);  // whole triangles only
  return mesh;
}

void Draw_Text_Mesh(const Text_Mesh& mesh, double depth) {
  const std::vector<double>& tr = mesh.triangles;
  glBegin(GL_TRIANGLES);
  glNormal3d(0, 0, 1);
  for (std::size_t i = 0; i + 1 < tr.size(); i += 2) glVertex3d(tr[i], tr[i + 1], 0);
  if (depth > 0) {
    // The back, each triangle turned round; then a wall along each edge,
    // its normal away from the glyph.
    glNormal3d(0, 0, -1);
    for (std::size_t i = 0; i + 5 < tr.size(); i += 6) {
      glVertex3d(tr[i], tr[i + 1], -depth);
      glVertex3d(tr[i + 4], tr[i + 5], -depth);
      glVertex3d(tr[i + 2], tr[i + 3], -depth);
    }
    for (const Contour& c : mesh.contours)
      for (std::size_t i = 0; i < c.size(); i += 2) {
        std::size_t a = i, b = (i + 2) % c.size();
        if (!mesh.inside_left) std::swap(a, b);
        const double dx = c[b] - c[a], dy = c[b + 1] - c[a + 1];
        const double length = std::hypot(dx, dy);
        if (length == 0) continue;
        glNormal3d(dy / length, -dx / length, 0);
        glVertex3d(c[a], c[a + 1], 0);
        glVertex3d(c[a], c[a + 1], -depth);
        glVertex3d(c[b], c[b + 1], -depth);
        glVertex3d(c[a], c[a + 1], 0);
        glVertex3d(c[b], c[b + 1], -depth);
        glVertex3d(c[b], c[b + 1], 0);
      }
  }
  glEnd();
}

void Draw_Text(std::string_view text, int style, double depth) {
  // Programs draw a few short labels again and again; a cache that grows
  // past its bound starts anew.
  static std::map<std::pair<int, std::string>, Text_Mesh> cache;
  if (cache.size() > 256) cache.clear();
  std::pair<int, std::string> key{style & 3, std::string(text)};
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, Make_Text_Mesh(text, style & 3)).first;
  Draw_Text_Mesh(it->second, depth);
}

}  // namespace kit::qt
