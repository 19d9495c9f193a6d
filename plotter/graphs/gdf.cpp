// The generic graphs' state and the .gdf reader.
#include "plotter/graphs/gdf.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"

namespace plotter::graphs {

namespace {

std::string Upper(std::string_view text) {
  std::string u(text);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string Lower(std::string_view text) {
  std::string u(text);
  for (char& c : u) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return u;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Left_Trimmed(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && Blank(text[i])) ++i;
  return std::string(text.substr(i));
}

std::string Trimmed(std::string_view text) {
  std::string t = Left_Trimmed(text);
  while (!t.empty() && Blank(t.back())) t.pop_back();
  return t;
}

// A number of the free format: the whole word, by the rule of every number
// the suite reads (no hexadecimal, infinity or NaN), and one a real holds
// (none beyond the largest float or lost below the smallest).
std::optional<double> Number(const std::string& word) {
  double v = 0.0;
  if (!records::Read_Whole_Real(word, v, false) || !records::Holds_As_Written(word, v)) return std::nullopt;
  return v;
}

// The words of a line, separated by blanks or commas.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string w;
  for (const char c : text) {
    if (Blank(c) || c == ',') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

// The numbers at the start of a text, up to its first word that is none;
// none at all when that word is written as a number no real holds (1e39,
// 1e-400, nan), a value written wrongly rather than the text after them.
std::vector<double> Numbers(std::string_view text) {
  std::vector<double> values;
  for (const std::string& w : Words(text)) {
    const auto v = Number(w);
    if (!v) {
      if (records::Number_Not_Held(w)) values.clear();
      break;
    }
    values.push_back(*v);
  }
  return values;
}

struct Key {
  int line = 0;  // 0-based
  std::string value;
};

// The first line of first..last (0-based, inclusive) holding the keyword
// in any case, comments and blank lines skipped; its value is what follows
// the word that holds the keyword.
std::optional<Key> Find_Key(const std::vector<std::string>& lines, std::string_view key, int first,
                            int last) {
  const std::string k = Upper(key);
  for (int i = std::max(first, 0); i <= last && i < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const std::string head = Left_Trimmed(line);
    if (head.empty() || head[0] == '!') continue;
    const std::size_t at = Upper(line).find(k);
    if (at == std::string::npos) continue;
    std::size_t end = at + k.size();
    while (end < line.size() && !Blank(line[end])) ++end;
    return Key{i, Left_Trimmed(std::string_view(line).substr(end))};
  }
  return std::nullopt;
}

// The one integer after a keyword (none when the value is not exactly one
// whole number).
std::optional<long long> One_Integer(const std::optional<Key>& key) {
  if (!key) return std::nullopt;
  const std::vector<double> v = Numbers(key->value);
  if (v.size() != 1 || v[0] != std::floor(v[0]) || std::fabs(v[0]) > 2.0e9) return std::nullopt;
  return static_cast<long long>(v[0]);
}

// The lines as the readers see them: whole however long, without the CR
// of a CR LF line end.
void Clean_Lines(std::vector<std::string>& lines) {
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

bool Fail(std::string& message, const char* text) {
  message = text;
  return false;
}

// The items of a pie-chart line: two reals and a label (one word, or a
// text between quotes).
bool Pie_Point(std::string_view line, float& x, float& y, std::string& label) {
  std::string rest = Left_Trimmed(line);
  for (float* target : {&x, &y}) {
    std::size_t end = 0;
    while (end < rest.size() && !Blank(rest[end]) && rest[end] != ',') ++end;
    const auto v = Number(rest.substr(0, end));
    if (!v) return false;
    *target = static_cast<float>(*v);
    rest = rest.substr(end);
    rest = Left_Trimmed(rest);
    if (!rest.empty() && rest[0] == ',') rest = Left_Trimmed(rest.substr(1));
  }
  if (!rest.empty() && (rest[0] == '\'' || rest[0] == '"')) {
    const std::size_t close = rest.find(rest[0], 1);
    label = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    std::size_t end = 0;
    while (end < rest.size() && !Blank(rest[end]) && rest[end] != ',') ++end;
    label = rest.substr(0, end);
  }
  label = label.substr(0, Curve_Name_Length);
  return true;
}

}  // namespace

Generic_Graph_State& Graphs() {
  static Generic_Graph_State state;
  return state;
}

void Reset_Generic_Graphics() {
  Generic_Graph_State& g = Graphs();
  g.plot_type = "polyl";
  g.legend_flag.fill(false);
  g.errbar_flag.fill(false);
  g.marker_flag.fill(false);
  g.scatter_flag.fill(false);
  g.curve_name.fill("");
  g.n_plots = 0;
  g.n_points.fill(0);
  g.graph_title.clear();
  g.legend_x.clear();
  g.legend_y.clear();
  g.graph_file.clear();
}

namespace {

// The lines of the file read whole through the records (a read the system
// fails is no end of it): false, with the message naming the file and why,
// when it cannot be read.
bool File_Lines(const std::string& file, std::vector<std::string>& lines, std::string& message) {
  const std::string why = records::Read_Text_Lines_Reason(file, lines);
  if (why.empty()) return true;
  message = "The file " + file + " cannot be read: " + why;
  return false;
}

}  // namespace

bool Read_Gdf_File(const std::string& file, std::string& message) {
  std::vector<std::string> lines;
  return File_Lines(file, lines, message) && Read_Gdf_Lines(std::move(lines), message);
}

bool Read_Seq_File(const std::string& file, std::string& message) {
  std::vector<std::string> lines;
  return File_Lines(file, lines, message) && Read_Seq_Lines(std::move(lines), message);
}

bool Read_Gdf_Lines(std::vector<std::string> lines, std::string& message) {
  Generic_Graph_State& g = Graphs();
  g.legend_flag.fill(false);
  g.errbar_flag.fill(false);
  g.marker_flag.fill(false);
  g.scatter_flag.fill(false);
  g.n_points.fill(0);
  Clean_Lines(lines);
  g.file_lines = lines;
  const int n_lines = static_cast<int>(lines.size());
  if (n_lines < 1) return Fail(message, "No lines could be read");
  const int last = n_lines - 1;

  const auto title = Find_Key(lines, "TITLE", 0, last);
  g.graph_title = title ? Trimmed(title->value) : std::string();
  const auto n_plots = One_Integer(Find_Key(lines, "N_PLOTS", 0, last));
  if (!n_plots) return Fail(message, "Error reading the number of Plots!");
  g.n_plots = static_cast<int>(std::clamp<long long>(*n_plots, -1, Max_Curves + 1));
  if (*n_plots < 1) return Fail(message, "Number of plots to draw is zero!");
  const auto lx = Find_Key(lines, "LEGEND_X", 0, last), ly = Find_Key(lines, "LEGEND_Y", 0, last);
  g.legend_x = lx ? Trimmed(lx->value) : std::string();
  g.legend_y = ly ? Trimmed(ly->value) : std::string();
  if (const auto type = Find_Key(lines, "PLOT_TYPE", 0, last)) {
    const std::string word = Trimmed(type->value.substr(0, 7));
    if (!word.empty()) g.plot_type = Lower(word).substr(0, 5);
  }

  // The blocks: a "{/" line opens one, a "/}" line closes the one opened
  // last. More blocks than curves can be held are refused.
  std::vector<std::pair<int, int>> blocks;  // opening and closing line, -1 unset
  for (int i = 0; i < n_lines; ++i) {
    const std::string_view head = std::string_view(lines[static_cast<std::size_t>(i)]).substr(0, 2);
    if (head == "{/") {
      if (blocks.size() == Max_Curves)
        return Fail(message, "Plot information incompatible with the number of curves!");
      blocks.emplace_back(i, -1);
    } else if (head == "/}" && !blocks.empty()) {
      blocks.back().second = i;
    }
  }
  const int complete = static_cast<int>(
      std::count_if(blocks.begin(), blocks.end(), [](const auto& b) { return b.first < b.second; }));
  // Curve k is block k: each of the first n_plots blocks must be closed.
  bool leading_closed = static_cast<long long>(blocks.size()) >= *n_plots;
  for (int k = 0; leading_closed && k < *n_plots; ++k)
    leading_closed = blocks[static_cast<std::size_t>(k)].first < blocks[static_cast<std::size_t>(k)].second;
  if (complete != *n_plots || !leading_closed)
    return Fail(message, "Plot information incompatible with the number of curves!");
  const int curves = static_cast<int>(*n_plots);

  long long rows = 0;
  for (int k = 0; k < curves; ++k) {
    const auto [open, close] = blocks[static_cast<std::size_t>(k)];
    if (const auto n = One_Integer(Find_Key(lines, "N_POINTS", open, close))) {
      // A count no block of the file can hold is refused here, before the
      // tables are made for it.
      if (*n > n_lines) return Fail(message, "Error reading data!");
      rows = std::max(rows, *n);
    }
  }
  if (rows == 0) return Fail(message, "Error reading the maximum points for curves!");
  g.rows = static_cast<int>(rows);
  const auto cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(curves);
  g.x_values.assign(cells, 0.0f);
  g.y_values.assign(cells, 0.0f);
  g.sig_values.assign(cells, 0.0f);
  const bool pie = g.plot_type == "piech";

  for (int k = 0; k < curves; ++k) {
    const auto [open, close] = blocks[static_cast<std::size_t>(k)];
    const std::string& opening = lines[static_cast<std::size_t>(open)];
    std::size_t word_end = 0;
    while (word_end < opening.size() && !Blank(opening[word_end])) ++word_end;
    if (!pie)
      g.curve_name[static_cast<std::size_t>(k)] =
          Trimmed(opening.substr(word_end)).substr(0, Curve_Name_Length);
    const auto key = Find_Key(lines, "N_POINTS", open + 1, close - 1);
    const auto n = One_Integer(key);
    // The count must fit the tables made for the longest curve.
    if (!n || *n < 0 || *n > rows) return Fail(message, "Error in the number of points for this data set");
    g.n_points[static_cast<std::size_t>(k)] = static_cast<int>(*n);
    // The points stay inside their block (and a pie inside its labels).
    if (key->line + *n >= close || (pie && *n > Max_Curves)) return Fail(message, "Error reading data!");
    for (int j = 0; j < *n; ++j) {
      const std::string& line = lines[static_cast<std::size_t>(key->line + 1 + j)];
      const auto cell = static_cast<std::size_t>(k * g.rows + j);
      if (pie) {
        float x = 0, y = 0;
        std::string label;
        if (!Pie_Point(line, x, y, label)) return Fail(message, "Error reading data!");
        g.x_values[cell] = x;
        g.y_values[cell] = y;
        g.curve_name[static_cast<std::size_t>(j)] = label;
        continue;
      }
      const std::vector<double> v = Numbers(line);
      if (v.empty()) return Fail(message, "Error reading data!");
      g.x_values[cell] = static_cast<float>(v[0]);
      if (v.size() > 1) g.y_values[cell] = static_cast<float>(v[1]);
      if (v.size() > 2) g.sig_values[cell] = static_cast<float>(v[2]);
    }
    for (int i = open + 1; i < close; ++i) {
      std::string word = Lower(std::string_view(lines[static_cast<std::size_t>(i)]).substr(0, 7));
      while (!word.empty() && Blank(word.back())) word.pop_back();
      const auto c = static_cast<std::size_t>(k);
      if (word == "marker") g.marker_flag[c] = true;
      if (word == "scatter") g.marker_flag[c] = g.scatter_flag[c] = true;
      if (word == "errbar") g.errbar_flag[c] = true;
      if (word == "legend") g.legend_flag[c] = true;
    }
  }
  return true;
}

namespace {

// The words of a line split at blanks, a part between quotes one word.
std::vector<std::string> Split_Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string w;
    if (line[i] == '"' || line[i] == '\'') {
      const char q = line[i++];
      while (i < line.size() && line[i] != q) w += line[i++];
      ++i;
    } else {
      while (i < line.size() && !Blank(line[i])) w += line[i++];
    }
    words.push_back(w);
  }
  return words;
}

float Word_Value(const std::vector<std::string>& words, std::size_t k) {
  if (k >= words.size()) return 0;
  const auto v = Number(words[k]);
  return v ? static_cast<float>(*v) : 0.0f;
}

// The line of quantity q (0-based) in block b, counted from its start.
int Seq_Line(int q, int b) {
  const Generic_Graph_State& g = Graphs();
  const int s = g.seq.blocks[static_cast<std::size_t>(b)].first;
  if (q == 0) return s + 4;
  if (q == 1) return s + 5;
  if (q < 5) return s + 4 + q;
  return s + 3 * g.seq.n_phases + q + 1;
}

}  // namespace

bool Read_Seq_Lines(std::vector<std::string> lines, std::string& message) {
  Generic_Graph_State& g = Graphs();
  Seq_Tables& t = g.seq;
  Clean_Lines(lines);
  g.file_lines = lines;
  const int n_lines = static_cast<int>(lines.size());
  if (n_lines < 1) return Fail(message, "No lines could be read");
  t = Seq_Tables{};
  for (int i = 0; i < n_lines; ++i)
    if (Lower(std::string_view(lines[static_cast<std::size_t>(i)]).substr(0, 7)) == "new_ref") {
      if (!t.blocks.empty()) t.blocks.back().second = i - 1;
      t.blocks.emplace_back(i, n_lines - 1);
    }
  if (t.blocks.empty()) return Fail(message, "No Sequential Blocks was found!");
  const auto [first, last] = t.blocks[0];
  if (Trimmed(g.graph_title).empty()) {
    if (const auto title = Find_Key(lines, "NEW_REFINEMENT", first, last))
      g.graph_title = Trimmed(title->value);
  }
  const auto p = One_Integer(Find_Key(lines, "NUMPAR", first, last));
  if (!p || *p < 0) return Fail(message, "Error reading the number of Parameters!");
  if (!One_Integer(Find_Key(lines, "N_PATT", first, last)))
    return Fail(message, "Error reading the number of Patterns!");
  const auto f = One_Integer(Find_Key(lines, "NPHASE", first, last));
  if (!f || *f < 1) return Fail(message, "Error reading the number of Phases!");
  const auto chi = Find_Key(lines, "GLOBAL_CHI_2", first, last);
  // Every block must hold the lines of the first block's layout.
  const long long needed = 5 + 3 * *f + *p;
  for (const auto& [s, e] : t.blocks)
    if (!chi || chi->line != first + 5 || s + needed > e)
      return Fail(message, "Error reading the Plot Parameters!");
  t.n_phases = static_cast<int>(*f);
  t.names = {"Temperature", "Global Chi**2"};
  for (int i = 1; i <= 3; ++i) {
    const auto w = Split_Words(lines[static_cast<std::size_t>(chi->line + i)]);
    if (w.size() != 4) return Fail(message, "Error reading the Phase Parameters!");
    t.names.push_back(w[1].substr(0, w[1].find(':')));
  }
  for (long long i = 1; i <= *p; ++i) {
    const auto w = Split_Words(lines[static_cast<std::size_t>(chi->line + 3 * *f + i)]);
    if (w.size() != 4) return Fail(message, "Error reading the Plot Parameters!");
    t.names.push_back(w[1]);
  }
  const std::size_t n = t.names.size();
  t.x_choice.assign(n, 0);
  t.y_choice.assign(n, 0);
  t.e_choice.assign(n, 0);
  t.m_choice.assign(n, 0);
  t.l_choice.assign(n, 0);
  t.x_choice[0] = 1;
  return true;
}

void Seq_Value(int q, int b, float& value, float& sigma) {
  const Generic_Graph_State& g = Graphs();
  const auto words = Split_Words(g.file_lines[static_cast<std::size_t>(Seq_Line(q, b))]);
  value = Word_Value(words, q == 1 ? 1 : 2);
  sigma = q < 2 ? 0.0f : Word_Value(words, 3);
}

void Build_Seq_Curves() {
  Generic_Graph_State& g = Graphs();
  const Seq_Tables& t = g.seq;
  const int n = static_cast<int>(t.names.size());
  int x = 0;
  for (int q = 0; q < n; ++q)
    if (t.x_choice[static_cast<std::size_t>(q)] == 1) {
      x = q;
      break;
    }
  std::vector<int> curves;
  for (int q = 0; q < n && static_cast<int>(curves.size()) < Max_Curves; ++q)
    if (t.y_choice[static_cast<std::size_t>(q)] != 0) curves.push_back(q);
  const int blocks = static_cast<int>(t.blocks.size());
  g.n_plots = static_cast<int>(curves.size());
  g.n_points.fill(blocks);
  g.rows = blocks;
  const auto cells = static_cast<std::size_t>(blocks) * curves.size();
  g.x_values.assign(cells, 0.0f);
  g.y_values.assign(cells, 0.0f);
  g.sig_values.assign(cells, 0.0f);
  g.legend_flag.fill(false);
  g.errbar_flag.fill(false);
  g.marker_flag.fill(false);
  g.scatter_flag.fill(false);
  for (std::size_t j = 0; j < curves.size(); ++j) {
    const auto q = static_cast<std::size_t>(curves[j]);
    g.legend_flag[j] = t.l_choice[q] == 1;
    g.marker_flag[j] = t.m_choice[q] == 1;
    g.errbar_flag[j] = t.e_choice[q] == 1;
    g.curve_name[j] = t.names[q].substr(0, Curve_Name_Length);
    for (int b = 0; b < blocks; ++b) {
      const auto cell = j * static_cast<std::size_t>(blocks) + static_cast<std::size_t>(b);
      float v = 0, s = 0;
      Seq_Value(x, b, v, s);
      g.x_values[cell] = v;
      Seq_Value(curves[j], b, g.y_values[cell], g.sig_values[cell]);
    }
  }
}

}  // namespace plotter::graphs
