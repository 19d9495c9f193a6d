// What the magnetic atoms page of MnO puts on the screen: the moment cells,
// whose codes +-51 and +-52 each share one parameter among the atoms, in
// red, and the fixed positions in black. Run under xvfb-run on a real X
// server; on the offscreen platform the widget is rendered instead.
#include <gtest/gtest.h>

#include <QTableWidget>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "screen_cells.hpp"

namespace {

namespace pg = editor::pages;
namespace fs = std::filesystem;
using editor::testing::Counts;
using Magnetic_Screen = editor::testing::Page_Test;

TEST_F(Magnetic_Screen, SharedMomentsRedAndFixedPositionsBlack) {
  for (const char* f : {"mno.pcr", "mno.dat"}) fs::copy_file(root_ / "examples/mno_magnetic" / f, dir_ / f);
  Open("mno.pcr");
  kit::qt::Start({});
  if (const char* want = std::getenv("QS_EXPECT_PLATFORM")) {
    EXPECT_EQ(QGuiApplication::platformName(), want);
  }
  pg::detail::Open_Atoms_Magnetic(2);
  QWidget* dialog = kit::qt::Dialog_Widget(pg::Dlg_Atoms_Magnetic);
  auto* atoms = qobject_cast<QTableWidget*>(
      kit::qt::Field_Widget(pg::Dlg_Atoms_Magnetic, pg::Grid_Mag_Atoms));
  auto* moments = qobject_cast<QTableWidget*>(
      kit::qt::Field_Widget(pg::Dlg_Atoms_Magnetic, pg::Grid_Mag_Moments));
  ASSERT_TRUE(dialog && atoms && moments);
  // Each cell scrolled into view and grabbed.
  auto pixels = [&](QTableWidget* grid, int column, int row) {
    grid->scrollTo(grid->model()->index(row - 1, column - 1));
    const QImage image = kit::qt::testing::Grab(dialog);
    if (const char* keep = std::getenv("QS_KEEP_GRAB")) image.save(QString::fromUtf8(keep));
    return editor::testing::Cell_Pixels(image, dialog, grid, {{column, row}}).front();
  };
  // Rx and Rz of Mn1 and Mn2; x and y of Mn1.
  const std::vector<Counts> m = {pixels(moments, 1, 1), pixels(moments, 5, 1), pixels(moments, 1, 2),
                                 pixels(moments, 5, 2)};
  const std::vector<Counts> x = {pixels(atoms, 5, 1), pixels(atoms, 7, 1)};
  for (std::size_t k = 0; k < m.size(); ++k) {
    EXPECT_GT(m[k].red, 5) << k;
    EXPECT_EQ(m[k].blue, 0) << k;
  }
  for (const Counts& c : x) {
    EXPECT_GT(c.dark, 5);
    EXPECT_EQ(c.red + c.blue, 0);
  }
  kit::WDialogUnload();
  kit::qt::Stop();
}

}  // namespace
