// The Qt view: widgets built from the model, user acts from the widgets'
// signals back into the model, and the nested event loop of WMessage.
#include "platform/kit/qt/qt_view.hpp"

#include <QtGui/qguiapplication_platform.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/backend.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/qt/bytes.hpp"
#include "platform/kit/qt/gl_view.hpp"
#include "platform/kit/saves.hpp"
#include "platform/os/os.hpp"

namespace kit::qt {

namespace {

namespace sc = kit::scripted;
using model::Field;

struct Shown_Dialog {
  QDialog* dialog = nullptr;
  std::map<int, QWidget*> widgets;  // by field number (unnamed fields have none)
  std::vector<QWidget*> placed;     // by place in the dialog's fields, all of them
};

// The widget of a dialog's i-th field; none for a field made after the
// dialog was built.
QWidget* Field_Widget(const Shown_Dialog& s, std::size_t i) {
  return i < s.placed.size() ? s.placed[i] : nullptr;
}

// Made once and kept to the end of the process: Qt's own state is gone by
// the time static objects are destroyed.
QApplication* own_app = nullptr;
bool share_gl_contexts = true;
std::map<int, Shown_Dialog> shown;
QMainWindow* main_window = nullptr;
std::map<int, QAction*> actions;
std::map<int, std::string> captions;  // the resource caption of each action's item
std::vector<QLabel*> status_parts;
std::array<QToolBar*, 2> toolbar_places{};
std::map<int, QPlainTextEdit*> editors;
// The windows in the order they were shown or last raised, the last on top
// (where the display does not say how it stacks them).
std::vector<QWidget*> raised;
// The File > Save of each window whose editor a user may change.
std::map<int, QAction*> editor_saves;
// A child window is a frame holding its editor and its drawing pane, one of
// them shown: the editor until the first drawing call reaches the window.
std::map<int, QStackedWidget*> frames;
// A child window with bars of its own: a window around its frame, the
// actions of its menu and toolbar by command, and its status-bar parts.
std::map<int, QMainWindow*> outers;
std::map<int, std::multimap<int, QAction*>> child_actions;  // by window, then command
std::map<int, std::vector<QLabel*>> child_status;
QSplitter* panes = nullptr;  // the main window's split client area
QTimer* message_timer = nullptr;
bool scripted_user = false;
bool syncing = false;  // the view is being set from the model: no acts
std::string command_output;
// The picture of -grab=: its file, whether it was taken and saved.
std::string grab_file;
bool grab_taken = false, grab_saved = false;
std::string grab_failure;  // why the picture was not saved
// The name field of the file chooser last answered by a script, as shown.
std::string chooser_name_shown;

// Qt reports close requests and focus changes only as events: this filter
// (the one subclass Qt asks for) turns them into the kit's messages.
struct Event_Filter : QObject {
  std::function<bool(QObject*, QEvent*)> on_event;
  bool eventFilter(QObject* watched, QEvent* event) override { return on_event(watched, event); }
};
Event_Filter* filter = nullptr;

// The kit's bytes as Qt's text and back, unchanged whatever they hold.
QString Q(std::string_view text) { return Text_Of(text); }
std::string S(const QString& text) { return Bytes_Of(text); }
QColor Colour(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Dialog units to pixels, from the dialog font's average character.
struct Units {
  double x = 1.5, y = 1.625;
};
Units Units_Of(const QFont& font) {
  const QFontMetricsF fm(font);
  const double average =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
  return Units{average / 4.0, fm.height() / 8.0};
}
int Px(double units, double per_unit) { return static_cast<int>(std::lround(units * per_unit)); }

// ---------------------------------------------------------------------------
// Model to widgets.

void Set_Colours(QWidget* w, int foreground, int background) {
  QPalette p = w->style()->standardPalette();
  if (foreground >= 0) {
    p.setColor(QPalette::Text, Colour(foreground));
    p.setColor(QPalette::WindowText, Colour(foreground));
    p.setColor(QPalette::ButtonText, Colour(foreground));
  }
  if (background >= 0) {
    p.setColor(QPalette::Base, Colour(background));
    p.setColor(QPalette::Window, Colour(background));
    p.setColor(QPalette::Button, Colour(background));
    w->setAutoFillBackground(true);
  }
  w->setPalette(p);
  for (QWidget* child : w->findChildren<QWidget*>()) child->setPalette(p);
}

// The editor of a real or integer grid column takes only what can begin
// a number as typed (blanks around it, as formatted cells have them; a
// real's exponent by e or d); what reaches the model otherwise (a cleared
// cell, a scripted act) still follows the model's rule.
struct Number_Delegate : QStyledItemDelegate {
  QRegularExpression pattern;
  Number_Delegate(QObject* parent, bool real)
      : QStyledItemDelegate(parent),
        pattern(real ? QStringLiteral(" *[+-]?[0-9]*\\.?[0-9]*([eEdD][+-]?[0-9]*)? *")
                     : QStringLiteral(" *[+-]?[0-9]* *")) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
      line->setValidator(new QRegularExpressionValidator(pattern, line));
    return editor;
  }
};

// The grid's columns keep their kinds: the delegates are set once.
void Set_Column_Delegates(QTableWidget* t, const model::Grid& g) {
  for (std::size_t c = 0; c < g.columns.size(); ++c) {
    const Control kind = g.columns[c].kind;
    if (kind == Control::Real || kind == Control::Integer)
      t->setItemDelegateForColumn(static_cast<int>(c), new Number_Delegate(t, kind == Control::Real));
  }
}

void Sync_Grid(QTableWidget* t, int dialog, int id, const model::Grid& g) {
  if (t->columnCount() != static_cast<int>(g.columns.size())) {
    t->setColumnCount(static_cast<int>(g.columns.size()));
    // Each column as wide as its template, in dialog units; the user may
    // widen it afterwards.
    const double per_unit = Units_Of(t->font()).x;
    for (std::size_t c = 0; c < g.columns.size(); ++c)
      t->setColumnWidth(static_cast<int>(c), Px(g.columns[c].width, per_unit));
  }
  t->setRowCount(g.rows);
  QStringList headers, labels;
  for (const Column_Resource& c : g.columns) headers << Q(c.header);
  for (const std::string& l : g.row_labels) labels << Q(l);
  t->setHorizontalHeaderLabels(headers);
  t->setVerticalHeaderLabels(labels);
  for (int r = 1; r <= g.rows; ++r)
    for (int c = 1; c <= static_cast<int>(g.columns.size()); ++c) {
      const model::Cell& cell = g.At(c, r);
      const Control kind = g.columns[static_cast<std::size_t>(c - 1)].kind;
      const bool enabled = g.Cell_Enabled(c, r);
      if (kind == Control::Combo) {
        auto* box = qobject_cast<QComboBox*>(t->cellWidget(r - 1, c - 1));
        if (!box) {
          box = new QComboBox;
          QObject::connect(box, &QComboBox::activated, [dialog, id, c, r](int index) {
            if (!syncing) model::Choose_Cell(dialog, id, c, r, index + 1);
          });
          t->setCellWidget(r - 1, c - 1, box);
        }
        // The column's menu may be set while the grid is shown.
        const std::vector<std::string>& options = g.columns[static_cast<std::size_t>(c - 1)].options;
        bool same = box->count() == static_cast<int>(options.size());
        for (int k = 0; same && k < box->count(); ++k)
          same = S(box->itemText(k)) == options[static_cast<std::size_t>(k)];
        if (!same) {
          box->clear();
          for (const std::string& o : options) box->addItem(Q(o));
        }
        box->setCurrentIndex(cell.option - 1);
        box->setEnabled(enabled);
        continue;
      }
      QTableWidgetItem* item = t->item(r - 1, c - 1);
      if (!item) {
        item = new QTableWidgetItem;
        t->setItem(r - 1, c - 1, item);
      }
      Qt::ItemFlags flags = Qt::ItemIsSelectable;
      if (enabled)
        flags |= Qt::ItemIsEnabled | (kind == Control::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
      item->setFlags(flags);
      if (kind == Control::Check) {
        item->setCheckState(cell.ticked ? Qt::Checked : Qt::Unchecked);
      } else {
        item->setText(Q(cell.text));
        item->setTextAlignment(kind == Control::Edit ? Qt::AlignLeft | Qt::AlignVCenter
                                                     : Qt::AlignRight | Qt::AlignVCenter);
      }
      item->setForeground(cell.foreground >= 0 ? QBrush(Colour(cell.foreground)) : QBrush());
      item->setBackground(cell.background >= 0 ? QBrush(Colour(cell.background)) : QBrush());
    }
}

// The text of a box of several lines as it is shown (lines ended by LF)
// and as the model keeps it (ended by CR LF, as the programs write them).
QString Shown_Lines(const std::string& text) {
  return Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
std::string Kept_Lines(const QString& lines) {
  return S(QString(lines)
               .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
               .replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

// Whether a widget was laid out by the automatic layout, which then sizes
// it to what it shows.
const char* const Fits_Content = "qs_fits_content";
bool Fits(const QWidget* w) { return w->property(Fits_Content).toBool(); }

constexpr int Max_Fitted_Edit_Chars = 90;  // a longer text scrolls in its field
constexpr int Max_Grid_Rows_Shown = 10;    // a longer grid scrolls

// A text field of the automatic layout shows the text the program put in
// it whole (a cell's six numbers, a file name), up to a long line's width.
void Fit_Edit(QLineEdit* e, const QString& text) {
  if (!Fits(e)) return;
  const QFontMetrics fm(e->font());
  QStyleOptionFrame option;
  option.initFrom(e);
  const int frame =
      e->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(0, fm.height()), e).width();
  const int needed = fm.horizontalAdvance(text) + frame + 2 * fm.averageCharWidth();
  const int most = Max_Fitted_Edit_Chars * fm.averageCharWidth();
  if (needed > e->minimumWidth() && e->minimumWidth() < most) e->setMinimumWidth(std::min(needed, most));
}

// A grid of the automatic layout as wide as its columns and as tall as its
// rows, up to Max_Grid_Rows_Shown of them (the others scroll).
void Fit_Grid(QTableWidget* t) {
  if (!Fits(t)) return;
  const int frame = 2 * t->frameWidth();
  const QHeaderView* rows = t->verticalHeader();
  const QHeaderView* columns = t->horizontalHeader();
  int width = frame + (rows->isHidden() ? 0 : rows->sizeHint().width());
  for (int c = 0; c < t->columnCount(); ++c) width += t->columnWidth(c);
  const int in_sight = std::min(t->rowCount(), Max_Grid_Rows_Shown);
  if (in_sight < t->rowCount()) width += t->verticalScrollBar()->sizeHint().width();
  const int height = frame + (columns->isHidden() ? 0 : columns->sizeHint().height()) +
                     in_sight * rows->defaultSectionSize();
  t->setMinimumWidth(width);
  t->setFixedHeight(height);
}

void Sync_Field(QWidget* w, int dialog, const Field& f) {
  w->setVisible(f.state != Field_Hidden);
  w->setEnabled(f.state == Field_Enabled || f.state == Field_Read_Only);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // A text put by the program shows from its start, as a person reads it.
    if (S(e->text()) != f.text) {
      e->setText(Q(f.text));
      e->setCursorPosition(0);
      Fit_Edit(e, e->text());
    }
    e->setReadOnly(f.state == Field_Read_Only);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) {
    if (box->toPlainText() != Shown_Lines(f.text)) box->setPlainText(Shown_Lines(f.text));
    box->setReadOnly(f.state == Field_Read_Only);
  } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
    s->setRange(f.low, f.high);
    s->setValue(std::atoi(f.text.c_str()));
    s->setReadOnly(f.state == Field_Read_Only);
  } else if (auto* a = qobject_cast<QAbstractButton*>(w)) {
    a->setText(Q(f.text));
    if (a->isCheckable()) a->setChecked(f.ticked);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(Q(f.text));
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(Q(f.text));
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->clear();
    for (const std::string& o : f.options) c->addItem(Q(o));
    c->setCurrentIndex(f.option - 1);
  } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
    lw->clear();
    for (const std::string& o : f.options) lw->addItem(Q(o));
    lw->setCurrentRow(f.option - 1);
  } else if (auto* tw = qobject_cast<QTreeWidget*>(w)) {
    // Parents come before their children; each item keeps its number.
    tw->clear();
    std::map<int, QTreeWidgetItem*> items;
    for (const model::Tree_Item& t : f.tree) {
      const auto parent = items.find(t.parent);
      auto* item = parent == items.end() ? new QTreeWidgetItem(tw) : new QTreeWidgetItem(parent->second);
      item->setText(0, Q(t.text));
      item->setData(0, Qt::UserRole, t.number);
      items[t.number] = item;
    }
    for (const model::Tree_Item& t : f.tree) items[t.number]->setExpanded(t.expanded);
    if (const auto chosen = items.find(f.option); chosen != items.end()) tw->setCurrentItem(chosen->second);
  } else if (auto* sl = qobject_cast<QSlider*>(w)) {
    sl->setRange(f.low, f.high);
    sl->setValue(std::atoi(f.text.c_str()));
  } else if (auto* pb = qobject_cast<QProgressBar*>(w)) {
    pb->setRange(f.low, f.high);
    pb->setValue(std::atoi(f.text.c_str()));
  } else if (auto* tab = qobject_cast<QTabWidget*>(w)) {
    for (std::size_t i = 0; i < f.pages.size(); ++i) {
      // A page's label is its title, which the program may change.
      if (const model::Dialog* page = model::Find_Dialog(f.pages[i]); page && !page->title.empty())
        tab->setTabText(static_cast<int>(i), Q(page->title));
      tab->setTabEnabled(static_cast<int>(i), f.page_states[i] == Field_Enabled);
      tab->setTabVisible(static_cast<int>(i), f.page_states[i] != Field_Hidden);
      if (f.pages[i] == f.page) tab->setCurrentIndex(static_cast<int>(i));
    }
  } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
    Sync_Grid(t, dialog, f.id, f.grid);
    Fit_Grid(t);
  }
  if (f.foreground >= 0 || f.background >= 0) Set_Colours(w, f.foreground, f.background);
}

// A widget for a field, its signals wired to the acts.
QWidget* Make_Widget(QWidget* parent, int dialog, const Field& f) {
  const int id = f.id;
  switch (f.kind) {
    case Control::Label: return new QLabel(parent);
    case Control::Group: return new QGroupBox(parent);
    case Control::Edit:
    case Control::Real:
    case Control::Integer: {
      if (f.kind == Control::Edit && f.resource && f.resource->multi_line) {
        auto* box = new QPlainTextEdit(parent);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        QObject::connect(box, &QPlainTextEdit::textChanged, [box, dialog, id] {
          const model::Dialog* d = model::Find_Dialog(dialog);
          const model::Field* m = d ? const_cast<model::Dialog*>(d)->Find(id) : nullptr;
          if (!syncing && m && m->text != Kept_Lines(box->toPlainText()))
            model::Type(dialog, id, Kept_Lines(box->toPlainText()));
        });
        return box;
      }
      auto* e = new QLineEdit(parent);
      QObject::connect(e, &QLineEdit::editingFinished, [e, dialog, id] {
        const model::Dialog* d = model::Find_Dialog(dialog);
        const model::Field* m = d ? const_cast<model::Dialog*>(d)->Find(id) : nullptr;
        if (!syncing && m && m->text != S(e->text())) model::Type(dialog, id, S(e->text()));
      });
      return e;
    }
    case Control::Spin: {
      auto* s = new QSpinBox(parent);
      QObject::connect(s, &QSpinBox::valueChanged, [dialog, id](int v) {
        if (!syncing) model::Type(dialog, id, std::to_string(v));
      });
      return s;
    }
    case Control::Check: {
      auto* c = new QCheckBox(parent);
      QObject::connect(c, &QCheckBox::clicked, [dialog, id](bool on) {
        if (!syncing) model::Tick(dialog, id, on);
      });
      return c;
    }
    case Control::Radio: {
      auto* r = new QRadioButton(parent);
      r->setAutoExclusive(false);  // the model keeps the group
      QObject::connect(r, &QRadioButton::clicked, [dialog, id](bool) {
        if (!syncing) model::Tick(dialog, id, true);
      });
      return r;
    }
    case Control::Push:
    case Control::Default_Push: {
      auto* b = new QPushButton(parent);
      b->setAutoDefault(false);
      b->setDefault(f.kind == Control::Default_Push);
      QObject::connect(b, &QPushButton::clicked, [dialog, id] {
        if (!syncing) model::Press(dialog, id);
      });
      return b;
    }
    case Control::Combo: {
      auto* c = new QComboBox(parent);
      QObject::connect(c, &QComboBox::activated, [dialog, id](int index) {
        if (!syncing) model::Choose(dialog, id, index + 1);
      });
      return c;
    }
    case Control::List: {
      auto* l = new QListWidget(parent);
      QObject::connect(l, &QListWidget::currentRowChanged, [dialog, id](int row) {
        if (!syncing) model::Choose(dialog, id, row + 1);
      });
      return l;
    }
    case Control::Tree: {
      auto* t = new QTreeWidget(parent);
      t->setHeaderHidden(true);
      QObject::connect(t, &QTreeWidget::currentItemChanged, [dialog, id](QTreeWidgetItem* item) {
        if (!syncing && item) model::Choose(dialog, id, item->data(0, Qt::UserRole).toInt());
      });
      QObject::connect(t, &QTreeWidget::itemExpanded, [dialog, id](QTreeWidgetItem* item) {
        if (!syncing) model::Expand(dialog, id, item->data(0, Qt::UserRole).toInt(), true);
      });
      QObject::connect(t, &QTreeWidget::itemCollapsed, [dialog, id](QTreeWidgetItem* item) {
        if (!syncing) model::Expand(dialog, id, item->data(0, Qt::UserRole).toInt(), false);
      });
      return t;
    }
    case Control::Trackbar: {
      auto* s = new QSlider(Qt::Horizontal, parent);
      QObject::connect(s, &QSlider::valueChanged, [dialog, id](int v) {
        if (!syncing) model::Choose(dialog, id, v);
      });
      return s;
    }
    case Control::Progress: return new QProgressBar(parent);
    case Control::Tab: {
      auto* t = new QTabWidget(parent);
      for (int page : f.pages) {
        const Dialog_Resource* r = Find_Dialog_Resource(page);
        t->addTab(new QWidget, Q(r ? r->caption : std::to_string(page)));
      }
      QObject::connect(t, &QTabWidget::currentChanged, [dialog, id](int index) {
        if (!syncing) model::Choose(dialog, id, index + 1);
      });
      return t;
    }
    case Control::Grid: {
      auto* t = new QTableWidget(parent);
      Set_Column_Delegates(t, f.grid);
      t->setTabKeyNavigation(false);
      t->setSelectionMode(QAbstractItemView::ContiguousSelection);
      QObject::connect(t, &QTableWidget::itemChanged, [t, dialog, id](QTableWidgetItem* item) {
        if (syncing) return;
        const int c = item->column() + 1, r = item->row() + 1;
        const model::Dialog* d = model::Find_Dialog(dialog);
        const model::Field* m = d ? const_cast<model::Dialog*>(d)->Find(id) : nullptr;
        if (!m || !m->grid.Has(c, r)) return;
        if (m->grid.columns[static_cast<std::size_t>(c - 1)].kind == Control::Check)
          model::Tick_Cell(dialog, id, c, r, item->checkState() == Qt::Checked);
        else
          model::Type_Cell(dialog, id, c, r, S(item->text()));
        (void)t;
      });
      QObject::connect(t, &QTableWidget::itemSelectionChanged, [t, dialog, id] {
        if (syncing) return;
        const auto ranges = t->selectedRanges();
        if (ranges.isEmpty()) return;
        const QTableWidgetSelectionRange& s = ranges.front();
        model::Select_Cells(dialog, id, s.leftColumn() + 1, s.topRow() + 1, s.rightColumn() + 1,
                            s.bottomRow() + 1);
      });
      return t;
    }
    case Control::Drawing: break;  // a bare area: the OpenGL view puts its surface in it
  }
  return new QWidget(parent);
}

// The caption width a control needs, with its box or button frame.
int Text_Width(QWidget* w, const Field& f) {
  if (f.text.empty()) return 0;
  const QFontMetrics fm(w->font());
  const int text = fm.horizontalAdvance(Q(f.text));
  QStyle* st = w->style();
  switch (f.kind) {
    case Control::Label: return text;
    case Control::Check:
    case Control::Radio:
      return text + st->pixelMetric(QStyle::PM_IndicatorWidth) +
             st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    case Control::Push:
    case Control::Default_Push: return text + 2 * st->pixelMetric(QStyle::PM_ButtonMargin);
    case Control::Group: return text + 16;
    default: return 0;
  }
}

// The automatic layout. A field and what follows it on its line share a
// row of a grid: a label and its field, a check box and its button, a
// caption, its colour swatch (a blank label) and its buttons; radio
// buttons, check boxes and the large controls (lists, grids, trees, tabs,
// drawings) open rows of their own; a group box holds the rows up to the
// next group. The push buttons that end a dialog close it in one row.
// Blocks (the rows before the first group, each group) are stacked in
// columns no taller than a screen can show: a block that would make its
// column too tall opens the next one, unless the column is still less than
// half full.
bool Opens_Row(const Field& f) {
  switch (f.kind) {
    case Control::Edit:
    case Control::Real:
    case Control::Integer:
    case Control::Combo:
    case Control::Spin:
    case Control::Push:
    case Control::Default_Push: return false;
    case Control::Label:
    case Control::Check:
    case Control::Radio: return f.text.find_first_not_of(' ') != std::string::npos;  // not a bare box
    default: return true;
  }
}

bool Spans_Row(const Field& f) {
  switch (f.kind) {
    case Control::List:
    case Control::Tree:
    case Control::Tab:
    case Control::Grid:
    case Control::Drawing:
    case Control::Progress:
    case Control::Trackbar: return true;
    default: return false;
  }
}

bool Is_Push(const Field& f) { return f.kind == Control::Push || f.kind == Control::Default_Push; }

constexpr int Max_Row_Cells = 10;        // a line of swatches and buttons wraps here
constexpr int Max_Column_Height = 640;   // pixels of blocks stacked in one column
constexpr int Max_Button_Row = 7;        // closing buttons in one row
constexpr int Min_Edit_Chars = 20;       // characters a text field shows at least
constexpr int Min_Lone_Edit_Chars = 60;  // and one alone on its line

void Lay_Out_Automatically(QWidget* d, const model::Dialog& m, const std::vector<QWidget*>& placed,
                           bool closed_by_buttons) {
  const std::size_t n = m.fields.size();
  // The closing buttons: the run of push buttons at the end of a dialog (a
  // tab's page has none).
  std::size_t closing = n;
  while (closed_by_buttons && closing > 0 && Is_Push(m.fields[closing - 1])) --closing;
  if (closing == 0) closing = n;  // a dialog of buttons only lays them out in rows

  // Rows of a block are gathered, then placed: a row of one control
  // spans the block, so that only captions set the first column's width;
  // the column after the captions takes the room left.
  std::vector<QWidget*> blocks;
  QGridLayout* rows = nullptr;
  std::vector<QWidget*> line;
  bool lone_edit = false;  // the line's one control is a text field: a title, a path
  int row = 0;
  const auto end_line = [&] {
    if (line.size() == 1) {
      if (lone_edit)
        line[0]->setMinimumWidth(std::max(
            line[0]->minimumWidth(), Min_Lone_Edit_Chars * QFontMetrics(line[0]->font()).averageCharWidth()));
      rows->addWidget(line[0], row++, 0, 1, -1);
    } else if (!line.empty()) {
      for (std::size_t c = 0; c < line.size(); ++c) rows->addWidget(line[c], row, static_cast<int>(c));
      ++row;
    }
    line.clear();
  };
  const auto new_block = [&](QWidget* holder) {
    if (rows) end_line();
    rows = new QGridLayout(holder);
    rows->setColumnStretch(1, 1);
    blocks.push_back(holder);
    row = 0;
  };
  for (std::size_t i = 0; i < closing; ++i) {
    const Field& f = m.fields[i];
    QWidget* w = placed[i];
    if (Is_Push(f)) w->setMinimumWidth(std::max(w->minimumWidth(), Text_Width(w, f)));
    // Text fields and grids are as large as what they hold when the dialog
    // is shown (and grow with what is put in them later).
    if (f.kind == Control::Edit || f.kind == Control::Grid) w->setProperty(Fits_Content, true);
    if (auto* e = qobject_cast<QLineEdit*>(w)) Fit_Edit(e, Q(f.text));
    if (auto* t = qobject_cast<QTableWidget*>(w)) {
      syncing = true;
      Sync_Grid(t, m.id, f.id, f.grid);
      syncing = false;
      Fit_Grid(t);
    }
    // A text field squeezed by a small screen still shows a file name.
    if (f.kind == Control::Edit)
      w->setMinimumWidth(
          std::max(w->minimumWidth(), Min_Edit_Chars * QFontMetrics(w->font()).averageCharWidth()));
    if (f.kind == Control::Group) {
      new_block(w);
      continue;
    }
    if (!rows) new_block(new QWidget(d));
    if (Spans_Row(f)) {
      end_line();
      line.push_back(w);
      lone_edit = false;
      end_line();
      continue;
    }
    if (Opens_Row(f) || static_cast<int>(line.size()) >= Max_Row_Cells) end_line();
    if (line.empty()) lone_edit = f.kind == Control::Edit;
    line.push_back(w);
  }
  if (rows) end_line();

  auto* outer = new QVBoxLayout(d);
  auto* columns = new QHBoxLayout;
  outer->addLayout(columns);
  std::vector<QVBoxLayout*> stacks;
  int height = 0;
  for (QWidget* b : blocks) {
    const int h = b->sizeHint().height();
    if (stacks.empty() || (2 * height > Max_Column_Height && height + h > Max_Column_Height)) {
      stacks.push_back(new QVBoxLayout);
      columns->addLayout(stacks.back());
      height = 0;
    }
    stacks.back()->addWidget(b);
    height += h;
  }
  for (QVBoxLayout* c : stacks) c->addStretch();
  // The closing buttons in one row, or in even rows of at most
  // Max_Button_Row when there are more.
  const int count = static_cast<int>(n - closing);
  const int lines = (count + Max_Button_Row - 1) / Max_Button_Row;
  const int per_line = lines > 0 ? (count + lines - 1) / lines : 1;
  auto* buttons = new QGridLayout;
  for (std::size_t i = closing; i < n; ++i) {
    QWidget* w = placed[i];
    w->setMinimumWidth(std::max(w->minimumWidth(), Text_Width(w, m.fields[i])));
    const int k = static_cast<int>(i - closing);
    buttons->addWidget(w, k / per_line, k % per_line);
  }
  buttons->setColumnStretch(per_line, 1);
  outer->addLayout(buttons);
}

// The widgets of a dialog's fields on a surface (the dialog, or a page of
// a tab control), placed in dialog units or laid out.
void Build_Fields(QWidget* surface, const model::Dialog& m, Shown_Dialog& s, bool fixed_size) {
  s.placed.clear();
  for (const Field& f : m.fields) {
    QWidget* w = Make_Widget(surface, m.id, f);
    w->setObjectName(QString::number(f.id));
    w->installEventFilter(filter);
    if (f.id != 0) s.widgets[f.id] = w;
    s.placed.push_back(w);
  }
  const Units u = Units_Of(surface->font());
  const bool placed = m.resource && !m.fields.empty() && m.fields[0].resource->x >= 0;
  if (placed) {
    if (fixed_size && m.resource->width > 0)
      surface->setFixedSize(Px(m.resource->width, u.x), Px(m.resource->height, u.y));
    for (std::size_t i = 0; i < m.fields.size(); ++i) {
      const Field& f = m.fields[i];
      const Control_Resource& r = *f.resource;
      QWidget* w = s.placed[i];
      w->setGeometry(Px(r.x, u.x), Px(r.y, u.y), Px(r.width, u.x), Px(r.height, u.y));
      if (f.kind == Control::Group) w->lower();
    }
  } else {
    Lay_Out_Automatically(surface, m, s.placed, fixed_size);
  }
}

// The pages of a dialog's (or a page's) tab controls, each a dialog of the
// model, and the pages of theirs.
void Build_Pages(const model::Dialog& holder, Shown_Dialog& s) {
  for (std::size_t k = 0; k < holder.fields.size(); ++k) {
    const Field& f = holder.fields[k];
    auto* tabs = qobject_cast<QTabWidget*>(Field_Widget(s, k));
    for (std::size_t i = 0; tabs && i < f.pages.size(); ++i) {
      model::Dialog* page = model::Find_Dialog(f.pages[i]);
      if (!page || page->parent != holder.id) continue;
      Shown_Dialog p;
      Build_Fields(tabs->widget(static_cast<int>(i)), *page, p, false);
      syncing = true;
      for (std::size_t j = 0; j < page->fields.size(); ++j)
        if (QWidget* w = Field_Widget(p, j)) Sync_Field(w, page->id, page->fields[j]);
      syncing = false;
      Build_Pages(*page, p);
      shown[page->id] = p;
    }
  }
}

void Build_Dialog(model::Dialog& m) {
  Shown_Dialog s;
  s.dialog = new QDialog(main_window);
  s.dialog->setObjectName(QString::number(m.id));
  s.dialog->installEventFilter(filter);
  const int dialog = m.id;
  Build_Fields(s.dialog, m, s, true);
  Build_Pages(m, s);
  QObject::connect(s.dialog, &QDialog::rejected, [dialog] {
    // Escape or the close box: the dialog asks to be closed and stays
    // until the program unloads or hides it.
    model::Dialog* d = model::Find_Dialog(dialog);
    if (!d) return;
    model::Close(dialog, 0);
    if (d->shown) {
      // Shown again where it stood (a window manager would place a window
      // mapped anew anywhere).
      QDialog* w = shown[dialog].dialog;
      const QPoint at = w->pos();
      w->show();
      w->move(at);
    }
  });
  shown[dialog] = s;
}

// Shows the model's dialog, or one of its fields, as it is now.
// A window wholly on the screen: one that its place (given by the program,
// or the centre) would put partly past the screen's edge is moved in, once
// its size is known (its layout is made when it is shown).
void Keep_On_Screen(QWidget* w) {
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect g = screen->availableGeometry();
  const QRect f = w->frameGeometry();
  const int x = std::max(g.left(), std::min(f.left(), g.right() + 1 - f.width()));
  const int y = std::max(g.top(), std::min(f.top(), g.bottom() + 1 - f.height()));
  if (x != f.left() || y != f.top()) w->move(w->pos() + QPoint(x - f.left(), y - f.top()));
}

// The connection to the X server, nullptr off an X display.
xcb_connection_t* X_Connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Whether w is on the display and the view has heard so. On an X display
// the server is asked: the window must be viewable, which under a window
// manager it is only once the manager has framed, placed and stacked it and
// mapped the frame; elsewhere the window is exposed.
bool On_Display(QWidget* w) {
  QWindow* handle = w->windowHandle();
  if (handle == nullptr || !handle->isExposed()) return false;
  xcb_connection_t* c = X_Connection();
  if (c == nullptr) return true;
  xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
      c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(w->winId())), nullptr);
  const bool viewable = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  return viewable;
}

// The longest wait for a window to come onto the display: a busy window
// manager may take seconds; the wait ends as soon as the server says it is
// there, and gives up only on a manager that never shows the window.
constexpr int Display_Wait_Ms = 30000;

// Serves the window system, waiting for its events, until done() or until
// the display has been waited for too long.
template <class Done>
void Serve_Until(Done done) {
  bool given_up = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&given_up] { given_up = true; });
  guard.start(Display_Wait_Ms);
  while (!given_up && !done()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Serves the window system until w is on the display, then what that
// brought (its place, its exposure): the dialogs placed over it then know
// where it stands.
void Wait_Until_Shown(QWidget* w) {
  Serve_Until([w] { return On_Display(w); });
  QApplication::processEvents();
}

xcb_atom_t X_Atom(xcb_connection_t* c, std::string_view name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return atom;
}

// Whether the property of window holds anything (a list of atoms: whether
// it holds atom).
bool X_Property_Set(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                    xcb_atom_t atom = XCB_ATOM_NONE) {
  constexpr std::uint32_t Most_Words = 4096;
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, Most_Words), nullptr);
  bool set = r != nullptr && r->type != XCB_ATOM_NONE;
  if (set && atom != XCB_ATOM_NONE) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    const int count = xcb_get_property_value_length(r) / static_cast<int>(sizeof(xcb_atom_t));
    set = r->format == 32 && std::find(atoms, atoms + count, atom) != atoms + count;
  }
  std::free(r);
  return set;
}

// A round trip through the window manager: it handles what it is sent in
// turn, so its answer to a request sent now comes once it has done what
// the windows on the display brought (a window it has just mapped is
// raised and focused after that). The request asks the frame extents of a
// window of ours that is never shown; the manager's answer sets them on
// it. Nothing without a manager that answers such requests.
void Round_Trip_Through_Window_Manager() {
  xcb_connection_t* c = X_Connection();
  if (c == nullptr) return;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t request = X_Atom(c, "_NET_REQUEST_FRAME_EXTENTS"),
                   extents = X_Atom(c, "_NET_FRAME_EXTENTS");
  if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE ||
      !X_Property_Set(c, root, X_Atom(c, "_NET_SUPPORTED"), request))
    return;
  const xcb_window_t probe = xcb_generate_id(c);
  // Its property changes wake the wait below.
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = probe;
  m.type = request;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&m));
  xcb_flush(c);
  Serve_Until([&] { return X_Property_Set(c, probe, extents); });
  xcb_destroy_window(c, probe);
  xcb_flush(c);
  // And what the manager did meanwhile (the windows it exposed) is served.
  QApplication::processEvents();
}

// Places a dialog within the main window's client area, centred, clear of
// and below its bars; a dialog larger than the area starts at its top left.
// With grow (a modeless or semi-modeless dialog, which the user works in
// beside the window, often its whole content) the main window is made
// larger when the dialog's frame does not fit there.
// The main window is moved up or left, within the screen, when the dialog
// would go past the screen's edge.
void Place_Over_Client_Area(QDialog* dialog, bool grow) {
  // The bars set since the window was shown take their room first.
  if (main_window->layout()) main_window->layout()->activate();
  QWidget* area = main_window->centralWidget();
  // The frame a window manager gives the dialog, taken as the main window's.
  const QRect outer = main_window->frameGeometry(), inner = main_window->geometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
  const QSize need = dialog->size().grownBy(frame);
  const QScreen* screen = main_window->screen() ? main_window->screen() : QGuiApplication::primaryScreen();
  const QRect room = screen ? screen->availableGeometry() : QRect();
  const int wider = std::max(0, need.width() - area->width()),
            taller = std::max(0, need.height() - area->height());
  if (grow && (wider > 0 || taller > 0)) {
    QSize size = main_window->size() + QSize(wider, taller);
    if (room.isValid()) size = size.boundedTo(room.size() - (outer.size() - inner.size()));
    main_window->resize(size);
    if (main_window->layout()) main_window->layout()->activate();
  }
  if (room.isValid()) {
    // The main window's frame moved in so that the dialog's place is on the screen.
    const QRect now = main_window->frameGeometry();
    const int bars = area->mapTo(main_window, QPoint(0, 0)).y() + frame.top();
    const int dx = std::max(0, now.left() + std::max(need.width(), now.width()) - 1 - room.right());
    const int dy = std::max(0, now.top() + bars + need.height() - 1 - room.bottom());
    const int x = std::max(room.left(), now.left() - dx), y = std::max(room.top(), now.top() - dy);
    if (x != now.left() || y != now.top()) main_window->move(x, y);
  }
  const QRect a(area->mapToGlobal(QPoint(0, 0)), area->size());
  const QPoint centred = a.center() - QPoint(need.width() / 2, need.height() / 2);
  const int x = std::max(a.left(), std::min(centred.x(), a.right() + 1 - need.width()));
  const int y = std::max(a.top(), std::min(centred.y(), a.bottom() + 1 - need.height()));
  dialog->move(x, y);
}

void Sync_Now(int dialog, int field) {
  model::Dialog* m = model::Find_Dialog(dialog);
  auto it = shown.find(dialog);
  if (!m) {
    if (it != shown.end()) {
      if (it->second.dialog) {  // a page goes with its dialog's widgets
        it->second.dialog->hide();
        it->second.dialog->deleteLater();
      }
      shown.erase(it);
    }
    return;
  }
  if (it != shown.end() && !it->second.dialog) {  // a page
    syncing = true;
    for (std::size_t i = 0; i < m->fields.size(); ++i)
      if (field == 0 || m->fields[i].id == field)
        if (QWidget* w = Field_Widget(it->second, i)) Sync_Field(w, dialog, m->fields[i]);
    // The whole page changed, its title perhaps: the tab control holding it
    // shows its label again.
    const model::Dialog* holder = field == 0 && m->parent ? model::Find_Dialog(m->parent) : nullptr;
    if (const auto h = holder ? shown.find(m->parent) : shown.end(); h != shown.end())
      for (std::size_t i = 0; i < holder->fields.size(); ++i) {
        const Field& f = holder->fields[i];
        if (f.kind == Control::Tab && std::find(f.pages.begin(), f.pages.end(), dialog) != f.pages.end())
          if (QWidget* w = Field_Widget(h->second, i)) Sync_Field(w, m->parent, f);
      }
    syncing = false;
    return;
  }
  if (it == shown.end()) {
    if (!m->shown || m->parent) return;  // built when first shown, a page with its dialog
    Build_Dialog(*m);
    it = shown.find(dialog);
    field = 0;
  }
  syncing = true;
  Shown_Dialog& s = it->second;
  if (field == 0) {
    s.dialog->setWindowTitle(Q(m->title));
    for (std::size_t i = 0; i < m->fields.size(); ++i)
      if (QWidget* w = Field_Widget(s, i)) Sync_Field(w, dialog, m->fields[i]);
    if (m->shown && !s.dialog->isVisible()) {
      s.dialog->adjustSize();
      if (m->x >= 0 && m->y >= 0) {
        s.dialog->move(m->x, m->y);
      } else if (main_window && main_window->isVisible() && main_window->centralWidget()) {
        Place_Over_Client_Area(s.dialog, m->type == Modeless || m->type == Semi_Modeless);
      } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        s.dialog->move(g.center() - QPoint(s.dialog->width() / 2, s.dialog->height() / 2));
      }
      s.dialog->setModal(m->type == Modal);
      s.dialog->show();
      Keep_On_Screen(s.dialog);
      if (const auto w = s.widgets.find(m->focus); w != s.widgets.end())
        w->second->setFocus(Qt::OtherFocusReason);
    } else if (!m->shown) {
      s.dialog->hide();
    }
  } else if (const Field* f = m->Find(field)) {
    if (const auto w = s.widgets.find(field); w != s.widgets.end()) Sync_Field(w->second, dialog, *f);
  }
  syncing = false;
}

// What changed since the widgets were last set, shown together when the
// event loop next runs (a grid of 500 rows filled cell by cell is set once).
std::set<std::pair<int, int>> pending;  // dialog, field (0: all of it)
bool flush_scheduled = false;

void Flush() {
  flush_scheduled = false;
  const std::set<std::pair<int, int>> now = std::move(pending);
  pending.clear();
  for (const auto& [dialog, field] : now)
    if (field == 0 || !now.count({dialog, 0})) Sync_Now(dialog, field);
}

void Dialog_Changed(int dialog, int field) {
  if (!model::Find_Dialog(dialog)) {  // unloaded: its widgets go at once
    std::erase_if(pending, [&](const std::pair<int, int>& p) { return p.first == dialog; });
    Sync_Now(dialog, 0);
    return;
  }
  pending.insert({dialog, field});
  if (!flush_scheduled) {
    flush_scheduled = true;
    QTimer::singleShot(0, [] { Flush(); });
  }
}

// ---------------------------------------------------------------------------
// The script's acts, played through the widgets.

QWidget* Widget(int dialog, int field) {
  auto it = shown.find(dialog);
  if (it == shown.end()) return nullptr;
  auto w = it->second.widgets.find(field);
  return w == it->second.widgets.end() ? nullptr : w->second;
}

// Whether a user could act on the widget: shown and enabled.
bool Reachable(QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

QTreeWidgetItem* Tree_Item_Numbered(QTreeWidget* t, int number) {
  for (QTreeWidgetItemIterator it(t); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toInt() == number) return *it;
  return nullptr;
}

bool Play_Cell(QTableWidget* t, const sc::Act& a) {
  if (!Reachable(t) || a.row < 1 || a.column < 1 || a.row > t->rowCount() || a.column > t->columnCount())
    return false;
  if (auto* box = qobject_cast<QComboBox*>(t->cellWidget(a.row - 1, a.column - 1))) {
    if (a.kind != sc::Act_Kind::Choose_Cell || !box->isEnabled() || a.value < 1 || a.value > box->count())
      return false;
    box->setCurrentIndex(a.value - 1);
    emit box->activated(a.value - 1);
    return true;
  }
  QTableWidgetItem* item = t->item(a.row - 1, a.column - 1);
  if (!item || !(item->flags() & Qt::ItemIsEnabled)) return false;
  if (a.kind == sc::Act_Kind::Tick_Cell) {
    if (!(item->flags() & Qt::ItemIsUserCheckable)) return false;
    item->setCheckState(a.value ? Qt::Checked : Qt::Unchecked);
    return true;
  }
  if (a.kind != sc::Act_Kind::Type_Cell || !(item->flags() & Qt::ItemIsEditable)) return false;
  item->setText(Q(a.text));
  return true;
}

QPlainTextEdit* Editor_Of(int window);

// An act in the editor opened last, as its user does it: a line typed at
// the end of the widget, its File > Save, its window's close box.
bool Play_In_Editor(const sc::Act& a) {
  const int window = model::Last_Editor_Window();
  QPlainTextEdit* e = Editor_Of(window);
  if (!e || !editor_saves.count(window)) return sc::Play_On_Model(a);
  if (a.kind == sc::Act_Kind::Edit) {
    QTextCursor at_end = e->textCursor();
    at_end.movePosition(QTextCursor::End);
    const QString text = e->toPlainText();
    at_end.insertText((text.isEmpty() || text.endsWith('\n') ? QString() : QStringLiteral("\n")) + Q(a.text) +
                      QStringLiteral("\n"));
    e->setTextCursor(at_end);
    return true;
  }
  if (a.kind == sc::Act_Kind::Edit_Save) {
    editor_saves[window]->trigger();
    return true;
  }
  const auto outer = outers.find(window);
  (outer != outers.end() ? static_cast<QWidget*>(outer->second) : frames[window])->close();
  return true;
}

bool Play(const sc::Act& a) {
  const model::Dialog* d = model::Current();
  d = model::Root(d);
  const int dialog = d ? d->id : 0;
  // The field may be on one of the dialog's tab pages.
  const int owner = model::Owner(dialog, a.field);
  QWidget* w = Widget(owner, a.field);
  switch (a.kind) {
    case sc::Act_Kind::Press: {
      auto* b = qobject_cast<QPushButton*>(w);
      if (!Reachable(b)) return false;
      b->click();
      return true;
    }
    case sc::Act_Kind::Type: {
      if (auto* s = qobject_cast<QSpinBox*>(w); Reachable(s) && !s->isReadOnly()) {
        bool ok = false;
        const int v = Q(a.text).toInt(&ok);
        if (!ok || v < s->minimum() || v > s->maximum()) return false;
        s->setValue(v);
        return true;
      }
      if (auto* box = qobject_cast<QPlainTextEdit*>(w); Reachable(box) && !box->isReadOnly()) {
        box->setPlainText(Shown_Lines(a.text));
        return true;
      }
      auto* e = qobject_cast<QLineEdit*>(w);
      if (!Reachable(e) || e->isReadOnly()) return false;
      e->setText(Q(a.text));
      emit e->editingFinished();
      return true;
    }
    case sc::Act_Kind::Tick: {
      auto* b = qobject_cast<QAbstractButton*>(w);
      if (!Reachable(b) || !b->isCheckable()) return false;
      if (b->isChecked() == (a.value != 0)) return model::Tick(owner, a.field, a.value != 0);
      b->click();
      return true;
    }
    case sc::Act_Kind::Choose: {
      if (auto* c = qobject_cast<QComboBox*>(w); Reachable(c) && a.value >= 1 && a.value <= c->count()) {
        c->setCurrentIndex(a.value - 1);
        emit c->activated(a.value - 1);
        return true;
      }
      if (auto* l = qobject_cast<QListWidget*>(w); Reachable(l) && a.value >= 1 && a.value <= l->count()) {
        l->setCurrentRow(a.value - 1);
        return true;
      }
      if (auto* t = qobject_cast<QTabWidget*>(w);
          Reachable(t) && a.value >= 1 && a.value <= t->count() && t->isTabEnabled(a.value - 1)) {
        t->setCurrentIndex(a.value - 1);
        return true;
      }
      if (auto* s = qobject_cast<QSlider*>(w); Reachable(s)) {
        s->setValue(a.value);
        return true;
      }
      if (auto* t = qobject_cast<QTreeWidget*>(w); Reachable(t)) {
        if (QTreeWidgetItem* item = Tree_Item_Numbered(t, a.value)) {
          t->setCurrentItem(item);
          return true;
        }
        return false;
      }
      return model::Choose(owner, a.field, a.value);
    }
    case sc::Act_Kind::Expand: {
      auto* t = qobject_cast<QTreeWidget*>(w);
      QTreeWidgetItem* item = Reachable(t) ? Tree_Item_Numbered(t, a.value) : nullptr;
      if (!item) return false;
      item->setExpanded(!a.text.empty());
      return true;
    }
    case sc::Act_Kind::Enter:
    case sc::Act_Kind::Tab: {
      const int to = a.kind == sc::Act_Kind::Tab ? model::Next_Field(dialog, d ? d->focus : 0, 1) : a.field;
      QWidget* target = Widget(model::Owner(dialog, to), to);
      if (!Reachable(target) || !model::Enter_Field(model::Owner(dialog, to), to)) return false;
      target->setFocus(Qt::TabFocusReason);
      return true;
    }
    case sc::Act_Kind::Select: {
      auto* t = qobject_cast<QTableWidget*>(w);
      if (!Reachable(t) || a.column < 1 || a.row < 1 || a.column2 > t->columnCount() ||
          a.row2 > t->rowCount())
        return false;
      syncing = true;
      t->clearSelection();
      syncing = false;
      t->setRangeSelected(QTableWidgetSelectionRange(a.row - 1, a.column - 1, a.row2 - 1, a.column2 - 1),
                          true);
      return true;
    }
    case sc::Act_Kind::Type_Cell:
    case sc::Act_Kind::Tick_Cell:
    case sc::Act_Kind::Choose_Cell: return Play_Cell(qobject_cast<QTableWidget*>(w), a);
    case sc::Act_Kind::Menu: {
      const auto it = actions.find(a.field);
      if (it == actions.end() || !it->second->isEnabled()) return sc::Play_On_Model(a);
      it->second->trigger();
      return true;
    }
    case sc::Act_Kind::Close: {
      if (d && d->shown && shown.count(dialog)) {
        shown[dialog].dialog->reject();
        return true;
      }
      if (main_window) {
        main_window->close();
        return true;
      }
      return sc::Play_On_Model(a);
    }
    case sc::Act_Kind::Mouse:
    case sc::Act_Kind::Timer: return sc::Play_On_Model(a);
    case sc::Act_Kind::Edit:
    case sc::Act_Kind::Edit_Save:
    case sc::Act_Kind::Edit_Close: return Play_In_Editor(a);
    case sc::Act_Kind::File:
    case sc::Act_Kind::Colour:
    case sc::Act_Kind::Box: return false;
  }
  return false;
}

// The shown windows: the main window, the child windows and the dialogs.
std::vector<QWidget*> Shown_Windows() {
  std::vector<QWidget*> windows;
  if (main_window && main_window->isVisible()) windows.push_back(main_window);
  for (const auto& [handle, outer] : outers)
    if (outer->isVisible()) windows.push_back(outer);
  for (const auto& [handle, frame] : frames)
    if (frame->isWindow() && frame->isVisible()) windows.push_back(frame);
  for (const auto& [id, s] : shown)
    if (s.dialog && s.dialog->isVisible()) windows.push_back(s.dialog);
  return windows;
}

// The X window that holds a window of ours among the screen's top windows:
// the frame a window manager put around it, or the window itself. 0 when
// the server does not say.
xcb_window_t Top_X_Window(xcb_connection_t* c, xcb_window_t window, xcb_window_t& root) {
  constexpr int Most_Levels = 16;
  for (int level = 0; level < Most_Levels; ++level) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree) return 0;
    root = tree->root;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (parent == root || parent == XCB_WINDOW_NONE) return window;
    window = parent;
  }
  return 0;
}

// The windows from the bottom of the screen's stack to its top, as the X
// server stacks them (with a window manager, as it stacks their frames);
// false when the view is not on an X display or the server does not say.
bool X_Stacking_Order(std::vector<QWidget*>& windows) {
  xcb_connection_t* c = X_Connection();
  if (!c) return false;
  xcb_window_t root = 0;
  std::map<QWidget*, xcb_window_t> top;
  for (QWidget* w : windows) {
    top[w] = Top_X_Window(c, static_cast<xcb_window_t>(w->winId()), root);
    if (top[w] == 0) return false;
  }
  if (root == 0) return false;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  std::map<xcb_window_t, int> place;
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) place[children[i]] = i;
  std::free(tree);
  for (QWidget* w : windows)
    if (!place.count(top[w])) return false;
  std::stable_sort(windows.begin(), windows.end(),
                   [&](QWidget* a, QWidget* b) { return place[top[a]] < place[top[b]]; });
  return true;
}

// The windows in the order they stand on the screen, bottom first: the X
// server's order on an X display, elsewhere the order they were shown or
// last raised in.
std::vector<QWidget*> In_Stacking_Order(std::vector<QWidget*> windows) {
  if (X_Stacking_Order(windows)) return windows;
  const auto rank = [](QWidget* w) {
    const auto at = std::find(raised.begin(), raised.end(), w);
    return at == raised.end() ? -1 : static_cast<int>(at - raised.begin());
  };
  std::stable_sort(windows.begin(), windows.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
  return windows;
}

// The windows a user sees, as they are on the screen: the main window, the
// child windows and the dialogs, each where it stands and over those below
// it; the part of the screen they cover saved in file as the graphics save
// every picture (through a temporary beside it). False, with the reason,
// when none is shown or the file cannot be written.
bool Save_Windows_Picture(const std::string& file, std::string& reason) {
  Flush();
  const std::vector<QWidget*> windows = In_Stacking_Order(Shown_Windows());
  if (windows.empty()) {
    reason = "no window is shown";
    return false;
  }
  QRect covered;
  for (QWidget* w : windows) covered |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  QImage picture(covered.size(), QImage::Format_RGB32);
  picture.fill(main_window ? main_window->palette().color(QPalette::Window) : QColor(Qt::white));
  {
    QPainter painter(&picture);
    for (QWidget* w : windows)
      painter.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - covered.topLeft(), w->grab());
  }
  // Format_RGB32 holds 0xFFRRGGBB words, the graphics' opaque ARGB32.
  const graphics::Image_View view{picture.bits(), picture.width(), picture.height(),
                                  static_cast<int>(picture.bytesPerLine())};
  return graphics::Write_Image(view, file, &reason);
}

void Post_Unheard_Sizes();

// Whether the windows a user sees have settled for the picture of -grab=:
// each on the display, the dialogs too, a window manager done placing,
// stacking and focusing them, and the sizes, exposures and layouts that
// brings served, so that the program has heard of every new size (a pane
// made anew by one is cleared until its program draws it again). False when that
// brought messages for the program, which it serves first.
bool Settled_For_Grab() {
  Flush();
  for (QWidget* w : Shown_Windows()) Wait_Until_Shown(w);
  Round_Trip_Through_Window_Manager();
  Post_Unheard_Sizes();
  return !model::Readable_Waiting();
}

// Takes the picture of -grab= once.
void Take_Grab_Once() {
  if (grab_file.empty() || grab_taken) return;
  grab_taken = true;
  grab_failure.clear();
  // A picture with other names (hard links) is written to all of them.
  std::string kept_at;
  const kit::Names_Kept saved = kit::Write_Keeping_Names(
      grab_file, [](const std::string& path) { return Save_Windows_Picture(path, grab_failure); },
      grab_failure, kept_at);
  if (saved == kit::Names_Kept::Cut) grab_failure += "; the whole picture is kept in " + kept_at;
  grab_saved = saved == kit::Names_Kept::Written;
}

// Runs the event loop until the queue holds a message; a scripted user
// plays the next act whenever the loop has nothing else to do.
bool Wait_Message() {
  static bool settling = false;
  Flush();
  QEventLoop loop;
  QTimer tick;
  bool ended = false;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    // A message for a window while a dialog reads waits for it: the script
    // plays on meanwhile.
    if (model::Readable_Waiting()) {
      loop.quit();
      return;
    }
    if (!scripted_user) return;
    auto& script = sc::Script();
    while (!script.empty() && sc::Is_Answer(script.front())) {
      sc::Note("unused " + sc::Describe(script.front()));
      script.pop_front();
    }
    if (script.empty()) {
      // The picture waits until what the last acts brought has been drawn.
      if (!grab_file.empty() && !grab_taken && !settling) {
        settling = true;
        const bool settled = Settled_For_Grab();
        settling = false;
        if (!settled) {
          loop.quit();
          return;
        }
      }
      if (settling) return;
      if (sc::Transcript().empty() || sc::Transcript().back() != "end") sc::Note("end");
      // The windows as the script's user left them.
      Take_Grab_Once();
      ended = true;
      loop.quit();
      return;
    }
    const sc::Act a = script.front();
    script.pop_front();
    sc::Before_User_Act();
    sc::Note((Play(a) ? "" : "refused ") + sc::Describe(a));
  });
  tick.start(scripted_user ? 0 : 10);
  loop.exec();
  return !ended;
}

// The next act when it answers a chooser or box of this kind.
bool Take_Answer(sc::Act_Kind kind, sc::Act& out) {
  auto& script = sc::Script();
  if (!scripted_user || script.empty() || script.front().kind != kind) return false;
  out = script.front();
  script.pop_front();
  return true;
}

// A chooser the scripted user answers through the dialog itself.
template <class Dialog, class Answer>
int Run_Chooser(Dialog& dlg, sc::Act_Kind kind, Answer answer) {
  Flush();
  if (scripted_user) {
    sc::Act a;
    const bool has = Take_Answer(kind, a);
    QTimer::singleShot(0, &dlg, [&dlg, has, a, answer] {
      // done() rather than accept(): the answer need not be checked again.
      static_cast<QDialog&>(dlg).done(has && answer(a) ? QDialog::Accepted : QDialog::Rejected);
    });
  }
  return dlg.exec();
}

bool Select_File(std::string_view title, std::string_view filter_text, bool save, std::string& name) {
  QFileDialog dlg(main_window, Q(title));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The question before a file there is replaced is the kit's (WSelectFile),
  // asked once on every view.
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  // It opens in the folder of the name given (or in that folder itself),
  // the name of a file proposed in its name field.
  const Chooser_Start start = Chooser_Start_Of(name);
  std::error_code ec;
  if (!start.folder.empty() && std::filesystem::is_directory(start.folder, ec))
    dlg.setDirectory(Q(start.folder));
  // "text|pattern|text|pattern|" to Qt's "text (pattern)" filters.
  QStringList parts = Q(filter_text).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + parts[i + 1] + ")");
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  // After the filters, which would give it their ending.
  if (!start.name.empty()) dlg.selectFile(Q(start.name));
  std::string chosen;
  chooser_name_shown.clear();
  const int r = Run_Chooser(dlg, sc::Act_Kind::File, [&chosen, &dlg](const sc::Act& a) {
    if (const auto* field = dlg.findChild<QLineEdit*>("fileNameEdit")) chooser_name_shown = S(field->text());
    chosen = a.text;
    return !a.text.empty();
  });
  if (r != QDialog::Accepted) {
    sc::Note("file \"" + std::string(title) + "\": cancelled");
    return false;
  }
  name = scripted_user                   ? chosen
         : dlg.selectedFiles().isEmpty() ? ""
                                         : File_Of_Chooser_Path(dlg.selectedFiles().front());
  sc::Note("file \"" + std::string(title) + "\": \"" + name + "\"");
  return !name.empty();
}

bool Select_Dir(std::string_view title, std::string& folder) {
  QFileDialog dlg(main_window, Q(title), Q(folder));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly);
  std::string chosen;
  const int r = Run_Chooser(dlg, sc::Act_Kind::File, [&chosen](const sc::Act& a) {
    chosen = a.text;
    return !a.text.empty();
  });
  if (r != QDialog::Accepted) return false;
  folder = scripted_user                   ? chosen
           : dlg.selectedFiles().isEmpty() ? ""
                                           : File_Of_Chooser_Path(dlg.selectedFiles().front());
  return !folder.empty();
}

bool Select_Colour(int& rgb) {
  QColorDialog dlg(Colour(std::max(rgb, 0)), main_window);
  dlg.setOption(QColorDialog::DontUseNativeDialog);
  const int r = Run_Chooser(dlg, sc::Act_Kind::Colour, [&dlg](const sc::Act& a) {
    if (a.value < 0) return false;
    dlg.setCurrentColor(Colour(a.value));
    return true;
  });
  if (r != QDialog::Accepted) return false;
  const QColor c = dlg.selectedColor().isValid() ? dlg.selectedColor() : dlg.currentColor();
  rgb = (c.red() << 16) | (c.green() << 8) | c.blue();
  return true;
}

Button Message_Box(const Box_Request& box) {
  static const std::map<Button, QMessageBox::StandardButton> standard = {
      {Button::OK, QMessageBox::Ok},        {Button::Cancel, QMessageBox::Cancel},
      {Button::Yes, QMessageBox::Yes},      {Button::No, QMessageBox::No},
      {Button::Retry, QMessageBox::Retry},  {Button::Abort, QMessageBox::Abort},
      {Button::Ignore, QMessageBox::Ignore}};
  QMessageBox m(main_window);
  m.setWindowTitle(Q(box.title));
  // A carriage return alone ends a line of the box, as a line feed does.
  QString text = Q(box.message);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
  m.setText(text);
  switch (box.icon) {
    case Icon_Stop: m.setIcon(QMessageBox::Critical); break;
    case Icon_Question: m.setIcon(QMessageBox::Question); break;
    case Icon_Exclamation: m.setIcon(QMessageBox::Warning); break;
    default: m.setIcon(QMessageBox::Information); break;
  }
  QMessageBox::StandardButtons set;
  for (const auto& [b, s] : standard)
    if (In_Button_Set(box.buttons, b)) set |= s;
  m.setStandardButtons(set);
  const Button fallback = Default_Answer(box.buttons, box.default_button);
  m.setDefaultButton(standard.at(fallback));
  Flush();
  Button answer = fallback;
  if (scripted_user) {
    sc::Act a;
    if (Take_Answer(sc::Act_Kind::Box, a) && In_Button_Set(box.buttons, a.button)) answer = a.button;
    QTimer::singleShot(0, &m, [&m, answer] { m.button(standard.at(answer))->click(); });
  }
  m.exec();
  for (const auto& [b, s] : standard)
    if (m.clickedButton() == m.button(s)) answer = b;
  sc::Note("box \"" + box.title + "\": " + sc::Describe(sc::Answer_Box(answer)).substr(4));
  // The headless log keeps every box, for the tests of the callers.
  headless::Queue_Answer(answer);
  return Headless_Backend().message_box(box);
}

// A pause with the windows live; a played script does not wait for it.
void Pause(int milliseconds) {
  if (scripted_user) return;
  QEventLoop loop;
  QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Starts a program; a waited one runs while the window keeps painting, its
// output gathered, and a Cancel ends it. Its words go to it as the bytes
// they are (a name that is no UTF-8 as it is on the disk), never through a
// text of Qt's.
int Run_Program(const std::vector<std::string>& argv, bool wait) {
  if (argv.empty()) return -1;
  if (!wait) return os::Spawn(argv, false);
  // Nothing is typed to a program started from a window: its input is the
  // empty /dev/null, so that a wait for a key at its end sees the end of
  // the input; its output and errors come through one pipe.
  int out[2];
  if (::pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  std::vector<char*> words;
  for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
  words.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  posix_spawn_file_actions_adddup2(&files, out[1], 2);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, words[0], &files, nullptr, words.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  ::close(out[1]);
  if (started != 0) {
    ::close(out[0]);
    return -1;
  }
  const auto take_output = [fd = out[0]] {
    char block[4096];
    for (ssize_t n = 0; (n = ::read(fd, block, sizeof block)) > 0 || (n < 0 && errno == EINTR);)
      if (n > 0) command_output.append(block, static_cast<std::size_t>(n));
  };
  QProgressDialog progress(Q("Running " + argv[0]), QStringLiteral("Cancel"), 0, 0, main_window);
  progress.setMinimumDuration(500);
  QEventLoop loop;
  QSocketNotifier output(out[0], QSocketNotifier::Read);
  QObject::connect(&output, &QSocketNotifier::activated, take_output);
  // Its end is its exit, as a descendant it left may hold the pipe open.
  int status = 0;
  bool exited = false, gone = false;  // gone: no child of this process to wait for
  const auto look = [&] {
    const pid_t seen = ::waitpid(pid, &status, WNOHANG);
    exited = seen == pid;
    gone = seen < 0 && errno != EINTR;
    return exited || gone;
  };
  QTimer ended;
  constexpr int Look_Milliseconds = 20;
  QObject::connect(&ended, &QTimer::timeout, [&] {
    if (look()) loop.quit();
  });
  QObject::connect(&progress, &QProgressDialog::canceled, [pid] { ::kill(pid, SIGKILL); });
  ended.start(Look_Milliseconds);
  if (!look()) loop.exec();
  take_output();
  ::close(out[0]);
  return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---------------------------------------------------------------------------
// Windows.

// A window's drawing pane shows the window's image of the drawing module as
// it is (cairo's ARGB32 is Qt's premultiplied ARGB32), the exclusive-or
// overlay inverted over it. Its size is the image's: a new size makes the
// image anew, cleared, and the program hears of it by the resize message
// (posted by the event filter).
struct Drawing_Pane : QWidget {
  int handle;
  explicit Drawing_Pane(int window) : handle(window) { setAttribute(Qt::WA_OpaquePaintEvent); }
  void paintEvent(QPaintEvent*) override {
    const graphics::Image_View v = graphics::Window_Image(handle);
    if (!v.data) return;
    QImage image(v.data, v.width, v.height, v.stride, QImage::Format_ARGB32_Premultiplied);
    const std::vector<graphics::Overlay_Segment>& overlay = graphics::Window_Overlay(handle);
    if (!overlay.empty()) {
      image = image.copy();
      QPainter xor_painter(&image);
      xor_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      xor_painter.setPen(QPen(Qt::white, 1));
      for (const graphics::Overlay_Segment& g : overlay)
        xor_painter.drawLine(QPointF(g.x1, g.y1), QPointF(g.x2, g.y2));
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
  }
  void resizeEvent(QResizeEvent*) override {
    const graphics::Image_View v = graphics::Window_Image(handle);
    if (v.width == width() && v.height == height()) return;
    graphics::Window_Surface(handle, width(), height());
    // The drawing is cleared; a scripted user's acts bring no resize
    // message, which the picture of -grab= then sends (Settled_For_Grab).
    unheard_size = scripted_user;
  }
  bool unheard_size = false;  // cleared by a new size the program has not drawn since
};

// A drawing cleared by a new size while a script played is drawn again as
// a user's would be: the program hears of the size.
void Post_Unheard_Sizes() {
  std::vector<Drawing_Pane*> drawings;
  if (main_window)
    if (auto* pane = dynamic_cast<Drawing_Pane*>(main_window->centralWidget())) drawings.push_back(pane);
  for (const auto& [handle, frame] : frames) drawings.push_back(static_cast<Drawing_Pane*>(frame->widget(1)));
  for (Drawing_Pane* pane : drawings)
    if (pane->unheard_size) {
      pane->unheard_size = false;
      model::Post(Message{Resize, 0, 0, 0, 0, 0, pane->handle});
    }
}

Drawing_Pane* Drawing_Of(int window) {
  const auto it = frames.find(window);
  return it == frames.end() ? nullptr : static_cast<Drawing_Pane*>(it->second->widget(1));
}

// A drawing call reached a window: its pane is shown and painted anew.
void Window_Changed(int handle) {
  if (handle == Main_Window) {
    if (auto* pane = main_window ? dynamic_cast<Drawing_Pane*>(main_window->centralWidget()) : nullptr) {
      pane->unheard_size = false;
      pane->update();
    }
    return;
  }
  const auto it = frames.find(handle);
  if (it == frames.end()) return;
  auto* pane = static_cast<Drawing_Pane*>(it->second->widget(1));
  if (it->second->currentWidget() != pane) it->second->setCurrentWidget(pane);
  pane->unheard_size = false;
  pane->update();
}

QPlainTextEdit* Editor_Of(int window) {
  const auto it = editors.find(window);
  return it == editors.end() ? nullptr : it->second;
}

void Show_Text(int window) {
  if (QPlainTextEdit* e = Editor_Of(window)) {
    QString text = Q(headless::Window_Text(window));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    e->setPlainText(text);
    e->moveCursor(QTextCursor::End);
    frames[window]->setCurrentWidget(e);
  }
}

// What the user left in an editor, as the buffer of its window: the text
// the widget holds (which is also how it shows what it was given).
void Take_Typed_Text(int window) {
  if (QPlainTextEdit* e = Editor_Of(window)) {
    QString text = e->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    headless::Set_Window_Text(window, S(text));
  }
}

// The editor's own menu (File > Save, Ctrl+S, and Close) in its window,
// for an editor a user may change; none for one that is view-only.
void Give_Editor_Menu(int window, QPlainTextEdit* e, const Editor_Options& o) {
  if (editor_saves.count(window)) return;
  auto* save = new QAction(QStringLiteral("&Save"), e);
  save->setShortcut(QKeySequence::Save);
  save->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(save, &QAction::triggered, [window] { model::Editor_Save(window); });
  e->addAction(save);
  editor_saves[window] = save;
  QObject::connect(e, &QPlainTextEdit::textChanged, [window] { Take_Typed_Text(window); });
  if (!o.menu_bar) return;
  auto* close = new QAction(QStringLiteral("&Close"), e);
  QObject::connect(close, &QAction::triggered, [window] { model::Editor_Close(window); });
  if (const auto outer = outers.find(window); outer != outers.end()) {
    QMenu* file = outer->second->menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(save);
    file->addAction(close);
    return;
  }
  auto* bar = new QMenuBar(frames[window]);
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->addAction(save);
  file->addAction(close);
  frames[window]->layout()->setMenuBar(bar);
}

int Screen_Info(int item);

QIcon Initials_Icon(const std::string& text, const std::string& label = "");

// An action of a child window's bars: its command comes as the window's
// Menu_Select, its state follows the item's.
QAction* Child_Action(QAction* a, int handle, int command) {
  QObject::connect(a, &QAction::triggered, [command, handle] { model::Menu(command, handle); });
  if (const model::Menu_State* s = model::Menu_Item(command)) {
    a->setCheckable(a->isCheckable() || s->checked);
    a->setChecked(s->checked);
    a->setEnabled(s->enabled);
  }
  child_actions[handle].emplace(command, a);
  return a;
}

// The popups and items of a menu resource in a menu bar; each item's action
// (and each popup's, with popup set) handed to the caller.
void Fill_Menu_Bar(QMenuBar* bar, const Menu_Resource& m,
                   const std::function<void(const Menu_Entry&, QAction*, bool popup)>& made) {
  // open[d]: the popup that holds the entries of depth d + 1; an entry
  // followed by deeper ones is a popup of its own (a submenu below the
  // menu bar's popups).
  std::vector<QMenu*> open;
  for (const Menu_Entry& e : m.entries) {
    const bool has_items = &e != &m.entries.back() && (&e + 1)->depth > e.depth;
    const std::size_t depth = static_cast<std::size_t>(std::max(e.depth, 0));
    QMenu* parent = depth >= 1 && depth - 1 < open.size() ? open[depth - 1] : nullptr;
    if (has_items) {
      QMenu* popup = parent ? parent->addMenu(Q(e.text)) : bar->addMenu(Q(e.text));
      open.resize(parent ? depth : 0);
      open.push_back(popup);
      made(e, popup->menuAction(), true);
      continue;
    }
    if (e.id == 0) {
      if (parent) parent->addSeparator();
      continue;
    }
    QAction* a = parent ? parent->addAction(Q(e.text)) : bar->addAction(Q(e.text));
    if (!parent) open.clear();
    made(e, a, false);
  }
}

// The menu bar, toolbar and status bar a child window asks for.
void Fill_Child_Bars(QMainWindow* w, int handle, const Child_Options& o) {
  std::map<int, QAction*> own;
  if (const Menu_Resource* m = Find_Menu_Resource(o.menu))
    Fill_Menu_Bar(w->menuBar(), *m, [&](const Menu_Entry& e, QAction* a, bool popup) {
      if (popup) return;
      a->setStatusTip(Q(e.help));
      own[e.id] = Child_Action(a, handle, e.id);
    });
  if (const Toolbar_Resource* t = Find_Toolbar_Resource(o.toolbar)) {
    QToolBar* bar = w->addToolBar(QStringLiteral("Tools"));
    for (std::size_t i = 0; i < t->commands.size(); ++i) {
      const int command = t->commands[i];
      if (command == 0) {
        bar->addSeparator();
        continue;
      }
      const model::Menu_State* s = model::Menu_Item(command);
      const std::string* tip = Find_String_Resource(command);
      const std::string text = own.count(command) ? S(own[command]->text()) : tip ? *tip : s ? s->text : "";
      const std::string name = i < t->icons.size() ? t->icons[i] : std::string();
      const std::string label = i < t->labels.size() ? t->labels[i] : std::string();
      QAction* button = bar->addAction(name.empty() ? Initials_Icon(text, label) : QIcon(Q(name)),
                                       Q(text.empty() ? "?" : text));
      if (tip) button->setToolTip(Q(*tip));
      Child_Action(button, handle, command);
    }
  }
  if (o.status_parts > 0) {
    std::vector<QLabel*>& parts = child_status[handle];
    for (int k = 0; k < o.status_parts; ++k) {
      parts.push_back(new QLabel);
      w->statusBar()->addWidget(parts.back(), 1);
    }
  }
}

void Child_Status_Text(int window, int part, std::string_view text) {
  headless::Child_Status_Text(window, part, text);
  const auto it = child_status.find(window);
  if (it == child_status.end() || part > static_cast<int>(it->second.size())) return;
  it->second[static_cast<std::size_t>(part - 1)]->setText(Q(text));
}

// A child window placed by the program stands with its frame (its title
// in sight) where it said, counted from the corner of the main window's
// drawing, below the main window's menu and tool bars.
void Place_Child(QWidget* window, const Child_Options& options) {
  if (options.x == Use_Default || options.y == Use_Default || !main_window || !main_window->centralWidget())
    return;
  window->move(main_window->centralWidget()->mapToGlobal(QPoint(options.x, options.y)));
}

int Open_Child(std::string_view title, const Child_Options& options) {
  // The kit's default size, of this screen.
  Child_Options o = options;
  const int screen_width = Screen_Info(Screen_Width), screen_height = Screen_Info(Screen_Height);
  if (o.width == Use_Default) o.width = static_cast<int>(std::lround(screen_width * 0.8));
  if (o.height == Use_Default) o.height = static_cast<int>(std::lround(screen_height * 0.6));
  if (o.x == Use_Default) o.x = (screen_width - o.width) / 2;
  if (o.y == Use_Default) o.y = (screen_height - o.height) / 2;
  const int handle = Headless_Backend().open_child(title, o);
  if (handle <= 0) return handle;
  const headless::Call& c = headless::Calls().back();
  auto* frame = new QStackedWidget(main_window);
  auto* w = new QPlainTextEdit;
  auto* drawing = new Drawing_Pane(handle);
  frame->addWidget(w);
  frame->addWidget(drawing);
  if (options.style == Pane_Style && main_window) {
    if (!panes) {
      panes = new QSplitter(Qt::Vertical);
      main_window->setCentralWidget(panes);
    }
    panes->addWidget(frame);
  } else if (options.menu != 0 || options.toolbar != 0 || options.status_parts > 0) {
    auto* outer = new QMainWindow(main_window);
    outer->setWindowFlags(Qt::Window);
    outer->setWindowTitle(Q(title));
    outer->setCentralWidget(frame);
    Fill_Child_Bars(outer, handle, options);
    outer->setGeometry(c.flags[1], c.flags[2], c.flags[3], c.flags[4]);
    Place_Child(outer, options);
    outer->installEventFilter(filter);
    outers[handle] = outer;
  } else {
    frame->setWindowFlags(Qt::Window);
    frame->setWindowTitle(Q(title));
    frame->setGeometry(c.flags[1], c.flags[2], c.flags[3], c.flags[4]);
    Place_Child(frame, options);
  }
  w->setReadOnly(true);
  frame->installEventFilter(filter);
  w->installEventFilter(filter);
  w->viewport()->installEventFilter(filter);
  drawing->installEventFilter(filter);
  drawing->setMouseTracking(true);
  w->setObjectName(QString::number(handle));
  editors[handle] = w;
  frames[handle] = frame;
  if (const auto outer = outers.find(handle); outer != outers.end()) {
    outer->second->show();
    if (outer->second->layout()) outer->second->layout()->activate();
  } else {
    frame->show();
  }
  graphics::Window_Surface(handle, std::max(1, frame->width()), std::max(1, frame->height()));
  return handle;
}

void Close_Child(int handle) {
  Headless_Backend().close_child(handle);
  const auto it = frames.find(handle);
  if (it != frames.end()) {
    // A window with bars of its own goes with its frame.
    if (const auto outer = outers.find(handle); outer != outers.end()) {
      child_actions.erase(handle);
      child_status.erase(handle);
      outer->second->hide();
      outer->second->deleteLater();
      outers.erase(outer);
    } else {
      it->second->hide();
      it->second->deleteLater();
    }
    frames.erase(it);
    editors.erase(handle);
    editor_saves.erase(handle);
    graphics::Window_Surface_Close(handle);
  }
}

void Edit_File(int window, std::string_view file, const Editor_Options& o) {
  Headless_Backend().edit_file(window, file, o);
  if (QPlainTextEdit* e = Editor_Of(window)) {
    e->setReadOnly(o.view_only);
    if (o.font == Font_Courier_New) e->setFont(QFont(QStringLiteral("Courier New")));
    if (!o.view_only && !file.empty()) Give_Editor_Menu(window, e, o);
    Show_Text(window);
    if (editor_saves.count(window)) Take_Typed_Text(window);
  }
}

void Edit_Put_Text(int window, std::string_view text, int position) {
  Headless_Backend().edit_put_text(window, text, position);
  Show_Text(window);
}

int Screen_Info(int item) {
  const QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return Headless_Backend().screen_info(item);
  if (item == Screen_Width) return s->geometry().width();
  if (item == Screen_Height) return s->geometry().height();
  return 0;
}

// The icon of a command that has none: the initials of its words.
constexpr int Icon_Text_Width = 28;  // pixels of a 32-pixel button's text

QIcon Initials_Icon(const std::string& text, const std::string& label) {
  // The caption's letters: a mnemonic's "&" is no letter of it ("&&" is one "&").
  QString caption = Q(text);
  caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
  QString initials = Q(label);
  if (initials.isEmpty())
    for (const QString& word : caption.split(' ', Qt::SkipEmptyParts))
      if (initials.size() < 2) initials += word.front().toUpper();
  QPixmap p(32, 32);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0x33, 0x66, 0x99));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  painter.setPen(Qt::white);
  QFont f = painter.font();
  f.setBold(true);
  // A longer label in a smaller size, within the button's margins.
  for (int size = 14; size >= 8; --size) {
    f.setPixelSize(size);
    if (QFontMetrics(f).horizontalAdvance(initials) <= Icon_Text_Width) break;
  }
  painter.setFont(f);
  painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, initials);
  return QIcon(p);
}

// The tooltip of a command's button: its text in the string table while the
// item keeps the caption of the resources; a text the program gave the item
// since (why it is unavailable) is the tooltip then, as it is without a
// string.
void Set_Button_Tip(int command) {
  const auto it = actions.find(command);
  if (it == actions.end()) return;
  const model::Menu_State* s = model::Menu_Item(command);
  const std::string* tip = Find_String_Resource(command);
  const auto caption = captions.find(command);
  const bool renamed = s && caption != captions.end() && s->text != caption->second;
  it->second->setToolTip(tip && !renamed ? Q(*tip) : it->second->text());
}

// Fills a toolbar place from a toolbar of the resources (0: empties it).
// Its buttons are the actions of the menu items of their commands; a
// command that no menu holds has a button of its own, captioned by its
// text in the string table.
void Toolbar_Changed(int place, int toolbar) {
  if (!main_window || place < 1 || place > 2) return;
  QToolBar*& bar = toolbar_places[static_cast<std::size_t>(place - 1)];
  if (!bar)
    bar = main_window->addToolBar(place == 1 ? QStringLiteral("Tools") : QStringLiteral("View tools"));
  // The buttons the bar made go with it; the menus' actions stay.
  for (QAction* a : bar->actions())
    if (a->parent() == bar) delete a;
  bar->clear();
  const Toolbar_Resource* t = Find_Toolbar_Resource(toolbar);
  bar->setVisible(t != nullptr);
  if (!t) return;
  for (std::size_t i = 0; i < t->commands.size(); ++i) {
    const int command = t->commands[i];
    const std::string name = i < t->icons.size() ? t->icons[i] : std::string();
    const std::string label = i < t->labels.size() ? t->labels[i] : std::string();
    if (command == 0) {
      bar->addSeparator();
    } else if (!actions.count(command)) {
      const std::string* tip = Find_String_Resource(command);
      const std::string text = tip ? *tip : std::string("?");
      QAction* button = bar->addAction(name.empty() ? Initials_Icon(text, label) : QIcon(Q(name)), Q(text));
      button->setToolTip(Q(text));
      QObject::connect(button, &QAction::triggered, [command] { model::Menu(command, 0); });
    } else {
      QAction* item = actions[command];
      const QIcon icon = name.empty() ? Initials_Icon(S(item->text()), label) : QIcon(Q(name));
      Set_Button_Tip(command);
      if (!main_window->menuBar()->actions().contains(item)) {
        item->setIcon(icon);
        bar->addAction(item);
        continue;
      }
      // A menu bar shows an item with an icon as the icon alone: the button
      // of a command of the bar itself is an action of its own that follows
      // the item's caption, tip and state.
      QAction* button = bar->addAction(icon, item->text());
      const auto follow = [item, button] {
        button->setText(item->text());
        button->setToolTip(item->toolTip());
        button->setStatusTip(item->statusTip());
        button->setEnabled(item->isEnabled());
        button->setVisible(item->isVisible());
      };
      follow();
      QObject::connect(item, &QAction::changed, button, follow);
      QObject::connect(button, &QAction::triggered, item, [item] { item->trigger(); });
    }
  }
}

bool Open_Main(std::string_view title, int width, int height, int menu) {
  Headless_Backend().open_main(title, width, height, menu);
  if (!main_window) {
    main_window = new QMainWindow;
    main_window->installEventFilter(filter);
    // The client area draws like a child window's pane, as window 0, until
    // WindowSplit puts panes there.
    main_window->setCentralWidget(new Drawing_Pane(Main_Window));
    main_window->centralWidget()->installEventFilter(filter);
    main_window->centralWidget()->setMouseTracking(true);
  }
  main_window->setWindowTitle(Q(title));
  // The kit's default size, of this screen, as for a child window.
  if (width == Use_Default) width = static_cast<int>(std::lround(Screen_Info(Screen_Width) * 0.8));
  if (height == Use_Default) height = static_cast<int>(std::lround(Screen_Info(Screen_Height) * 0.6));
  main_window->resize(width, height);
  main_window->menuBar()->clear();
  actions.clear();
  captions.clear();
  if (const Menu_Resource* m = Find_Menu_Resource(menu))
    Fill_Menu_Bar(main_window->menuBar(), *m, [](const Menu_Entry& e, QAction* a, bool popup) {
      // A popup with a number is enabled and disabled as a whole.
      if (popup) {
        if (e.id != 0) actions[e.id] = a;
        return;
      }
      a->setCheckable(e.checked);
      a->setChecked(e.checked);
      if (!e.accelerator.empty()) a->setShortcut(QKeySequence(Q(e.accelerator)));
      a->setStatusTip(Q(e.help));
      const int id = e.id;
      QObject::connect(a, &QAction::triggered, [id] { model::Menu(id, 0); });
      actions[id] = a;
      captions[id] = e.text;
    });
  for (QToolBar*& t : toolbar_places) t = nullptr;
  for (QToolBar* t : main_window->findChildren<QToolBar*>()) delete t;
  Toolbar_Changed(1, menu);
  main_window->statusBar();
  main_window->show();
  Wait_Until_Shown(main_window);
  // The client area's image has the area's size from the start, before the
  // first resize event comes.
  if (auto* drawing = dynamic_cast<Drawing_Pane*>(main_window->centralWidget())) {
    if (main_window->layout()) main_window->layout()->activate();
    graphics::Window_Surface(Main_Window, std::max(1, drawing->width()), std::max(1, drawing->height()));
  }
  return true;
}

void Menu_Changed(int command) {
  const model::Menu_State* s = model::Menu_Item(command);
  if (s)
    for (auto& [window, by_command] : child_actions)
      for (auto [a, end] = by_command.equal_range(command); a != end; ++a) {
        a->second->setCheckable(a->second->isCheckable() || s->checked);
        a->second->setChecked(s->checked);
        a->second->setEnabled(s->enabled);
      }
  const auto it = actions.find(command);
  if (it == actions.end() || !s) return;
  it->second->setCheckable(it->second->isCheckable() || s->checked);
  it->second->setChecked(s->checked);
  it->second->setEnabled(s->enabled);
  it->second->setText(Q(s->text));
  Set_Button_Tip(command);
}

// Qt hides a shown window whose flags change: it is shown again.
void Main_On_Top(bool on) {
  if (!main_window) return;
  const bool visible = main_window->isVisible();
  main_window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) main_window->show();
}

void Status_Text(int part, std::string_view text) {
  if (!main_window || part < 1) return;
  while (static_cast<int>(status_parts.size()) < part) {
    status_parts.push_back(new QLabel);
    main_window->statusBar()->addWidget(status_parts.back(), 1);
  }
  status_parts[static_cast<std::size_t>(part - 1)]->setText(Q(text));
}

void Cursor_Shape(int shape) {
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  if (shape == Cursor_Wait) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  if (shape == Cursor_Cross) QGuiApplication::setOverrideCursor(Qt::CrossCursor);
}

// A scripted user's timer expires by its acts alone.
void Set_Timer(int milliseconds) {
  if (!message_timer) {
    message_timer = new QTimer;
    QObject::connect(message_timer, &QTimer::timeout, [] { model::Timer(); });
  }
  message_timer->stop();
  if (milliseconds > 0 && !scripted_user) message_timer->start(milliseconds);
}

void Serve_Painting() {
  Flush();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The window handle of a main window's widget (0 the main window itself,
// -1 none of them).
int Window_Of(QObject* watched) {
  if (main_window && (watched == main_window || watched == main_window->centralWidget())) return 0;
  for (const auto& [handle, e] : editors)
    if (watched == e || watched == e->viewport() || watched == frames[handle]->widget(1)) return handle;
  return -1;
}

int Mouse_Button(Qt::MouseButton b) { return b == Qt::LeftButton ? 1 : b == Qt::MiddleButton ? 2 : 3; }

// The kit's key and button state of a mouse event.
int Key_State(const QMouseEvent* m) {
  const Qt::KeyboardModifiers k = m->modifiers();
  const Qt::MouseButtons b = m->buttons();
  return (k & Qt::ControlModifier ? 1 : 0) + (k & Qt::ShiftModifier ? 2 : 0) + (b & Qt::LeftButton ? 4 : 0) +
         (b & Qt::MiddleButton ? 8 : 0) + (b & Qt::RightButton ? 16 : 0);
}

bool On_Event(QObject* watched, QEvent* event) {
  // Escape is the Cancel of a modal dialog; a modeless one (a program's main
  // dialog among them) stays: only its close box asks to close it.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    if (auto* d = qobject_cast<QDialog*>(watched); d && !d->isModal()) {
      event->accept();
      return true;
    }
  const int window = Window_Of(watched);
  if (window >= 0 && !scripted_user) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove: {
        // What the main window's drawing did not take comes to its frame
        // too, counted from the frame's corner: it is the drawing's event.
        if (watched == main_window && main_window->centralWidget()) break;
        const auto* m = static_cast<QMouseEvent*>(event);
        // The second press of a quick pair is a press as the first.
        const int type = event->type() == QEvent::MouseButtonRelease ? Mouse_Button_Up
                         : event->type() == QEvent::MouseMove        ? Mouse_Move
                                                                     : Mouse_Button_Down;
        model::Mouse(type, Mouse_Button(m->button()), static_cast<int>(m->position().x()),
                     static_cast<int>(m->position().y()), window, Key_State(m));
        break;
      }
      case QEvent::Resize: model::Post(Message{Resize, 0, 0, 0, 0, 0, window}); break;
      case QEvent::Expose: model::Post(Message{Expose, 0, 0, 0, 0, 0, window}); break;
      default: break;
    }
  }
  if (const auto type = event->type();
      type == QEvent::Show || type == QEvent::WindowActivate || type == QEvent::Hide) {
    if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow()) {
      raised.erase(std::remove(raised.begin(), raised.end(), w), raised.end());
      if (type != QEvent::Hide) raised.push_back(w);
    }
  }
  // A dialog that grows once shown (as its tab pages are laid out) is kept
  // wholly on the screen.
  if (event->type() == QEvent::Resize)
    if (auto* d = qobject_cast<QDialog*>(watched); d && d->isWindow() && d->isVisible()) Keep_On_Screen(d);
  if (event->type() == QEvent::Close) {
    if (watched == main_window) {
      model::Close(0, 0);
      event->ignore();
      return true;
    }
    // An editor's window asks first when it holds edits no save wrote.
    const auto close = [](int handle) {
      if (editor_saves.count(handle))
        model::Editor_Close(handle);
      else
        model::Close(0, handle);
    };
    for (const auto& [handle, frame] : frames)
      if (watched == frame) {
        close(handle);
        event->ignore();
        return true;
      }
    for (const auto& [handle, outer] : outers)
      if (watched == outer) {
        close(handle);
        event->ignore();
        return true;
      }
  }
  // A scripted user moves the focus by its acts alone.
  if (event->type() == QEvent::FocusIn && !syncing && !scripted_user) {
    auto* w = qobject_cast<QWidget*>(watched);
    const model::Dialog* d = model::Current();
    if (w && d && shown.count(d->id) && w->window() == shown[d->id].dialog) {
      const int id = w->objectName().toInt();
      if (id != d->focus && id != 0) model::Enter_Field(d->id, id);
    }
  }
  return false;
}

}  // namespace

namespace {

void Set_View(bool scripted, std::vector<sc::Act> script) {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "kit";
    static char* argv[] = {name, nullptr};
    // Every OpenGL surface shares one set of display lists (gl_view.hpp);
    // the shared context is made at the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, share_gl_contexts);
    own_app = new QApplication(argc, argv);
  }
  if (!filter) {
    filter = new Event_Filter;
    filter->on_event = On_Event;
  }
  scripted_user = scripted;
  sc::Set_Script(std::move(script));
  graphics::Set_Window_Changed_Hook(Window_Changed);
  Backend b{};
  b.message_box = Message_Box;
  b.open_child = Open_Child;
  b.close_child = Close_Child;
  b.edit_file = Edit_File;
  b.edit_put_text = Edit_Put_Text;
  b.screen_info = Screen_Info;
  b.dialog_changed = Dialog_Changed;
  b.wait_message = Wait_Message;
  b.select_file = Select_File;
  b.select_dir = Select_Dir;
  b.select_colour = Select_Colour;
  b.run_program = Run_Program;
  b.open_main = Open_Main;
  b.menu_changed = Menu_Changed;
  b.toolbar_changed = Toolbar_Changed;
  b.main_on_top = Main_On_Top;
  b.pause = Pause;
  b.status_text = Status_Text;
  b.child_status_text = Child_Status_Text;
  b.cursor_shape = Cursor_Shape;
  b.set_timer = Set_Timer;
  b.serve_painting = Serve_Painting;
  Set_Backend(b);
  Start_Gl();
}

}  // namespace

void Share_OpenGL_Contexts(bool share) { share_gl_contexts = share; }

void Start() { Set_View(false, {}); }
void Start(std::vector<sc::Act> script) { Set_View(true, std::move(script)); }

bool Start_View(const std::string& script, bool scripted, std::string& error) {
  std::vector<sc::Act> acts;
  if (!script.empty() && !sc::Read_Script(script, acts, error)) return false;
  if (scripted)
    sc::Start_Program_Run(std::move(acts));
  else if (!script.empty())
    kit::qt::Start(std::move(acts));
  else
    kit::qt::Start();
  return true;
}

void Set_Grab(const std::string& file) {
  grab_file = file;
  grab_taken = grab_saved = false;
  grab_failure.clear();
}

std::string Chooser_Name_Shown() { return chooser_name_shown; }

bool Take_Grab(std::string* reason) {
  Take_Grab_Once();
  if (!grab_saved && reason) *reason = grab_taken ? grab_failure : "the picture was not taken";
  return grab_saved;
}

void Wait_Until_Settled(QWidget* w) {
  Wait_Until_Shown(w);
  Round_Trip_Through_Window_Manager();
}

void Stop_View(bool scripted) {
  if (scripted)
    sc::Stop();
  else
    kit::qt::Stop();
}

void Stop() {
  Stop_Gl();
  pending.clear();
  // The view forgets each widget before it is deleted: the events sent
  // while it goes find nothing of it.
  const std::map<int, Shown_Dialog> dialogs = std::move(shown);
  shown.clear();
  for (const auto& [id, s] : dialogs) delete s.dialog;
  const std::map<int, QStackedWidget*> children = std::move(frames);
  frames.clear();
  const std::map<int, QMainWindow*> own_windows = std::move(outers);
  outers.clear();
  child_actions.clear();
  child_status.clear();
  editors.clear();
  editor_saves.clear();
  raised.clear();
  QMainWindow* window = main_window;
  main_window = nullptr;
  panes = nullptr;
  actions.clear();
  status_parts.clear();
  toolbar_places = {};
  for (const auto& [handle, frame] : children) {
    if (own_windows.count(handle)) continue;  // goes with its window
    if (!window || !window->isAncestorOf(frame)) delete frame;
    graphics::Window_Surface_Close(handle);
  }
  for (const auto& [handle, outer] : own_windows) {
    if (!window || !window->isAncestorOf(outer)) delete outer;
    graphics::Window_Surface_Close(handle);
  }
  delete window;
  graphics::Window_Surface_Close(Main_Window);
  if (message_timer) message_timer->stop();
  Cursor_Shape(Cursor_Arrow);
  scripted_user = false;
  grab_file.clear();
  grab_taken = grab_saved = false;
  sc::Script().clear();
  graphics::Set_Window_Changed_Hook(nullptr);
  Set_Backend(Headless_Backend());
}

QWidget* Dialog_Widget(int dialog) {
  Flush();
  const auto it = shown.find(dialog);
  return it == shown.end() ? nullptr : it->second.dialog;
}

QWidget* Field_Widget(int dialog, int field) {
  Flush();
  return Widget(dialog, field);
}
QWidget* Main_Window_Widget() { return main_window; }
QWidget* Window_Widget(int window) {
  const auto it = frames.find(window);
  return it == frames.end() ? nullptr : it->second;
}
QWidget* Drawing_Widget(int window) {
  if (window == Main_Window)
    return main_window ? dynamic_cast<Drawing_Pane*>(main_window->centralWidget()) : nullptr;
  return Drawing_Of(window);
}
const std::string& Command_Output() { return command_output; }

std::vector<Control_Box> Layout_Of(int dialog, int& width, int& height) {
  std::vector<Control_Box> boxes;
  width = height = 0;
  Flush();
  const model::Dialog* m = model::Find_Dialog(dialog);
  const auto it = shown.find(dialog);
  if (!m || it == shown.end() || !it->second.dialog) return boxes;
  QDialog* d = it->second.dialog;
  width = d->width();
  height = d->height();
  for (std::size_t i = 0; i < m->fields.size(); ++i) {
    const Field& f = m->fields[i];
    QWidget* w = Field_Widget(it->second, i);
    if (!w) continue;
    const QRect r(w->mapTo(d, QPoint(0, 0)), w->size());
    boxes.push_back(
        Control_Box{f.id, r.x(), r.y(), r.width(), r.height(), Text_Width(w, f), f.kind == Control::Group});
  }
  return boxes;
}

std::vector<std::string> Layout_Faults(const Resource_Table& table) {
  std::vector<std::string> faults;
  Use_Resources(&table);
  for (const Dialog_Resource& r : table.dialogs) {
    WDialogLoad(r.id);
    WDialogShow(-1, -1, 0, Modeless);
    QCoreApplication::processEvents();
    int width = 0, height = 0;
    const std::vector<Control_Box> boxes = Layout_Of(r.id, width, height);
    const std::string in = "dialog " + std::to_string(r.id) + ": control ";
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const Control_Box& b = boxes[i];
      const std::string name = in + std::to_string(b.id);
      if (b.x < 0 || b.y < 0 || b.x + b.width > width || b.y + b.height > height)
        faults.push_back(name + " lies outside the dialog");
      if (b.text_width > b.width)
        faults.push_back(name + " needs " + std::to_string(b.text_width) + " pixels for its text, has " +
                         std::to_string(b.width));
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const Control_Box& o = boxes[j];
        if (b.group || o.group) continue;
        const QRect a(b.x, b.y, b.width, b.height), c(o.x, o.y, o.width, o.height);
        if (a.intersects(c)) faults.push_back(name + " overlaps control " + std::to_string(o.id));
      }
    }
    WDialogUnload();
  }
  return faults;
}

}  // namespace kit::qt

// Fontconfig and D-Bus (on a real display) keep caches for the life of the
// process, which the leak checker of the sanitizer builds would report at
// exit.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
