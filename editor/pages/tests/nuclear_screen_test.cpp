// What the nuclear atoms page of PbSO4 puts on the screen: five rows, Pb's
// x (code 81) in blue, its y (code 0) in black only, a shared number in red,
// and the yellow count field. Run under xvfb-run on a real X server; on the
// offscreen platform the widget is rendered instead of grabbed.
#include <gtest/gtest.h>

#include <QTableWidget>
#include <QWidget>
#include <cstdlib>

#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "qd/run_state/run_state.hpp"
#include "screen_cells.hpp"

namespace {

namespace pg = editor::pages;

using editor::testing::Cell_Pixels;
using editor::testing::Counts;
using editor::testing::In_Image;
using kit::qt::testing::Grab;
using kit::qt::testing::Yellow;

class Nuclear_Screen : public editor::testing::Page_Test {
 protected:
  // The page shown on the Qt view and grabbed; the counts of the pixels of
  // the cells (column, row) asked for.
  std::vector<Counts> Show(const std::vector<std::pair<int, int>>& cells, int& rows, int& yellow_percent) {
    kit::qt::Start({});
    if (const char* want = std::getenv("QS_EXPECT_PLATFORM")) {
      EXPECT_EQ(QGuiApplication::platformName(), want);
    }
    pg::detail::Open_Atoms_Nuclear(1);
    QWidget* dialog = kit::qt::Dialog_Widget(pg::Dlg_Atoms_Nuclear);
    auto* grid = qobject_cast<QTableWidget*>(kit::qt::Field_Widget(pg::Dlg_Atoms_Nuclear, pg::Grid_Atoms));
    QWidget* count = kit::qt::Field_Widget(pg::Dlg_Atoms_Nuclear, pg::Id_Atom_Count);
    if (!dialog || !grid || !count) {
      ADD_FAILURE() << "no widgets";
      return std::vector<Counts>(cells.size());
    }
    rows = grid->rowCount();
    const QImage image = Grab(dialog);
    if (const char* keep = std::getenv("QS_KEEP_GRAB")) image.save(QString::fromUtf8(keep));
    const std::vector<Counts> out = Cell_Pixels(image, dialog, grid, cells);
    const QRect face = In_Image(image, dialog, QRect(count->mapTo(dialog, QPoint(0, 0)), count->size()));
    int yellow = 0, all = 0;
    for (int y = face.top() + 3; y < face.bottom() - 3; ++y)
      for (int x = face.left() + 3; x < face.left() + face.width() / 2; ++x, ++all)
        yellow += Yellow(image.pixel(x, y));
    yellow_percent = all ? 100 * yellow / all : 0;
    kit::WDialogUnload();
    kit::qt::Stop();
    return out;
  }
};

TEST_F(Nuclear_Screen, CodeColoursAndTheYellowCount) {
  Open();
  int rows = 0, yellow = 0;
  std::vector<Counts> c = Show({{3, 1}, {5, 1}}, rows, yellow);
  EXPECT_EQ(rows, 5);
  EXPECT_GT(c[0].blue, 5);
  EXPECT_EQ(c[0].red, 0);
  EXPECT_GT(c[1].dark, 5);
  EXPECT_EQ(c[1].blue + c[1].red, 0);
  EXPECT_GT(yellow, 50);
  // Another code on Pb x's number 8: both show red.
  qd::Atom_Code(3, 1) = 80.5f;
  c = Show({{3, 1}, {3, 3}}, rows, yellow);
  EXPECT_GT(c[0].red, 5);
  EXPECT_EQ(c[0].blue, 0);
  EXPECT_GT(c[1].red, 5);
}

}  // namespace
