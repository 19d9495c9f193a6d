// The numbers of every pattern layout as their authors may write them: a
// field written "1,5", "abc", "?", nan or infinity is refused naming its
// line, a "+" before it reads as without, and a file saved with a
// byte-order mark and Windows line ends reads as the plain one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fixture.hpp"
#include "platform/records/testing/field_table.hpp"
#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {
namespace {

// Every value a reader stores, printed exactly.
std::string Exactly(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
  return text;
}

std::string Described(const Diffraction_Pattern& p) {
  std::string d = std::to_string(p.n_points) + " " + Exactly(p.x_min) + " " + Exactly(p.step) + " " +
                  Exactly(p.x_max) + " " + Exactly(p.t_sample) + " " + Exactly(p.monitor) + " [" + p.title +
                  "]\n";
  for (std::size_t i = 0; i < p.x.size(); ++i)
    d += Exactly(p.x[i]) + " " + Exactly(p.y[i]) + " " + Exactly(p.sigma[i]) + "\n";
  return d;
}

// A layout's fixture, the mode that reads it and its numeric fields (line,
// word), each written wrongly in turn.
struct Layout {
  const char* name;  // the file's name, its extension choosing the reader of some modes
  const char* mode;
  std::string text;
  std::vector<std::pair<int, int>> fields;
};

void Expect_Layout_Read_As_Written(const Layout& layout) {
  SCOPED_TRACE(layout.name);
  const fixture::Scratch scratch;
  const std::string path = scratch.File(layout.name);
  fixture::Expect_Read_Fields(layout.text, layout.fields, [&](const std::string& text, std::string& message) {
    {
      std::ofstream out(path, std::ios::binary);
      out << text;
    }
    Diffraction_Pattern p;
    Read_Diffraction_Pattern(path, p, layout.mode);
    if (Err_Pattern) {
      message = Err_Pattern_Mess;
      return std::string();
    }
    return Described(p);
  });
}

TEST(Pattern_Fields, FreeFormat) {
  Expect_Layout_Read_As_Written(
      {"free.dat", "FREE",
       "! TSAMP 295.5\n"
       "10.0 0.5 15.0 a free title\n"
       "  12   14  16  18\n"
       "  20   22  24  26\n"
       "  28   30  32\n",
       {{1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 4}, {4, 2}, {5, 3}}});
  Expect_Layout_Read_As_Written({"bank.dat", "FREE",
                                 "BANK 1 12 2 CONS                              1000.0 2.0 0 0 STD\n"
                                 "1 2 3 4 5 6\n"
                                 "7 8 9 10 11 12\n",
                                 {{1, 2}, {1, 3}, {1, 6}, {1, 7}, {2, 4}, {3, 6}}});
}

}  // namespace
}  // namespace vdl::patterns
