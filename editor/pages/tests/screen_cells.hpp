#pragma once
// For the screen tests of the pages: the counts of blue, red and dark
// pixels of grid cells in the grab of a dialog shown on the Qt view.
#include <QImage>
#include <QTableWidget>
#include <QWidget>
#include <utility>
#include <vector>

#include "platform/kit/qt/testing/grab.hpp"

namespace editor::testing {

struct Counts {
  int blue = 0, red = 0, dark = 0;
};

// A rectangle of the dialog in the grab's pixels.
inline QRect In_Image(const QImage& image, const QWidget* dialog, QRect r) {
  const double scale = image.width() / static_cast<double>(dialog->width());
  return QRect(static_cast<int>(r.x() * scale), static_cast<int>(r.y() * scale),
               static_cast<int>(r.width() * scale), static_cast<int>(r.height() * scale));
}

// The counts of the cells (column, row) of a grid of the dialog.
inline std::vector<Counts> Cell_Pixels(const QImage& image, QWidget* dialog, QTableWidget* grid,
                                       const std::vector<std::pair<int, int>>& cells) {
  std::vector<Counts> out(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    QRect cell = grid->visualItemRect(grid->item(cells[i].second - 1, cells[i].first - 1));
    cell.moveTopLeft(grid->viewport()->mapTo(dialog, cell.topLeft()));
    const QRect r = In_Image(image, dialog, cell).adjusted(2, 2, -2, -2);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = image.pixel(x, y);
        out[i].blue += kit::qt::testing::Blue(p);
        out[i].red += kit::qt::testing::Red(p);
        out[i].dark += kit::qt::testing::Dark(p);
      }
  }
  return out;
}

}  // namespace editor::testing
