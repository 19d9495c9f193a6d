// The OpenGL calls on the headless and scripted views: recorded, never
// drawn, and no target can be had.
#include <gtest/gtest.h>

#include <limits>

#include "platform/kit/gl.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"

using namespace kit;
namespace hl = kit::headless;

TEST(Gl_Test, HeadlessRecordsTheCallsAndRefusesEveryTarget) {
  // The log outlives a single test, so it is emptied first; the count and the fixed indexes below
  // rely on that.
  hl::Reset();
  struct Case {
    int type, handle, field, options;
    bool answer;
  } cases[] = {
      {Gl_Field, 101, 1001, Gl_Double_Buffer, false},
      {Gl_Window, 1, 0, 0, false},
      {Gl_Bitmap, 3, 0, 0, false},
      {Gl_None, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    // Selecting Gl_None succeeds because it asks for no target, yet even then nothing becomes
    // active.
    EXPECT_EQ(WglSelect(c.type, c.handle, c.field, c.options), c.answer) << c.type;
    EXPECT_FALSE(Gl_Active());
  }
  WglTextFont(Gl_Font_Outline, 1, 0.1);
  WglTextString("a");
  WglTextFont(101, 0, -2);  // no negative extrusion
  WglTextString("b");
  // NaN compares false with everything, so a plain "less than zero" test would let it through; it
  // must end as depth 0 too.
  WglTextFont(101, 0, std::numeric_limits<double>::quiet_NaN());
  WglSwapBuffers();

  const std::vector<gl::Call>& calls = gl::Calls();
  // Four selects, three fonts, two strings and one swap make 10; the assert stops the test before
  // an index could run past a shorter log.
  ASSERT_EQ(calls.size(), 10u);
  for (std::size_t k = 0; k < 4; ++k) {
    const Case& c = cases[k];
    EXPECT_EQ(calls[k].kind, gl::Call_Kind::Select);
    EXPECT_EQ(calls[k].flags, (std::vector<int>{c.type, c.handle, c.field, c.options}));
    EXPECT_EQ(calls[k].answer, c.answer);
  }
  EXPECT_EQ(calls[4].kind, gl::Call_Kind::Text_Font);
  EXPECT_EQ(calls[4].flags, (std::vector<int>{Gl_Font_Outline, 1}));
  EXPECT_EQ(calls[4].depth, 0.1);
  EXPECT_EQ(calls[5].kind, gl::Call_Kind::Text_String);
  EXPECT_EQ(calls[5].text, "a");
  // A string call records the depth of the font set before it: 0.1 here, and 0 for "b" after the
  // -2.
  EXPECT_EQ(calls[5].depth, 0.1);
  EXPECT_EQ(calls[7].text, "b");
  EXPECT_EQ(calls[7].depth, 0.0);
  EXPECT_EQ(calls[8].kind, gl::Call_Kind::Text_Font);
  EXPECT_EQ(calls[8].depth, 0.0);
  EXPECT_EQ(calls.back().kind, gl::Call_Kind::Swap);

  // The scripted view has no OpenGL either; a reset clears the log.
  scripted::Start({});
  EXPECT_FALSE(WglSelect(Gl_Field, 101, 1001, Gl_Double_Buffer));
  scripted::Stop();
  hl::Reset();
  EXPECT_TRUE(gl::Calls().empty());
}
