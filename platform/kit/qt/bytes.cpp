// Texts between the kit's bytes and Qt's strings, and the names of a
// chooser's files as they are on the disk.
#include "platform/kit/qt/bytes.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QStringList>
#include <QStringView>

namespace kit::qt {

namespace {

// A byte carried apart is this code unit plus the byte (0x80 to 0xFF).
constexpr char16_t Carried_Base = 0xDC00;
constexpr char16_t First_Carried = 0xDC80, Last_Carried = 0xDCFF;

// The length of the UTF-8 character the bytes start with: 0 when they start
// with none (a stray continuation, a sequence cut short, too long a form, a
// surrogate's or a code past U+10FFFF).
std::size_t Character_Length(std::string_view s) {
  const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto follows = [&](std::size_t i, unsigned low, unsigned high) {
    return i < s.size() && byte(i) >= low && byte(i) <= high;
  };
  constexpr unsigned Low = 0x80, High = 0xBF;
  const unsigned c = byte(0);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return follows(1, Low, High) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned low = c == 0xE0 ? 0xA0 : Low, high = c == 0xED ? 0x9F : High;
    return follows(1, low, high) && follows(2, Low, High) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned low = c == 0xF0 ? 0x90 : Low, high = c == 0xF4 ? 0x8F : High;
    return follows(1, low, high) && follows(2, Low, High) && follows(3, Low, High) ? 4 : 0;
  }
  return 0;
}

}  // namespace

QString Text_Of(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = at;
    for (std::size_t n = 0; end < bytes.size() && (n = Character_Length(bytes.substr(end))) != 0;) end += n;
    if (end > at) {
      text.append(QString::fromUtf8(bytes.data() + at, static_cast<qsizetype>(end - at)));
      at = end;
      continue;
    }
    text.append(QChar(static_cast<char16_t>(Carried_Base + static_cast<unsigned char>(bytes[at]))));
    ++at;
  }
  return text;
}

std::string Bytes_Of(const QString& text) {
  std::string bytes;
  qsizetype run = 0;  // the first unit of the characters not yet written
  const auto write_run = [&](qsizetype end) {
    if (end > run) bytes += QStringView(text).mid(run, end - run).toUtf8().toStdString();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    const bool paired = i > 0 && QChar::isHighSurrogate(text[i - 1].unicode());
    if (unit < First_Carried || unit > Last_Carried || paired) continue;
    write_run(i);
    bytes += static_cast<char>(unit - Carried_Base);
    run = i + 1;
  }
  write_run(text.size());
  return bytes;
}

std::string File_Of_Chooser_Path(const QString& path) {
  const std::string given = Bytes_Of(path);
  struct stat st {};
  if (given.empty() || ::lstat(given.c_str(), &st) == 0) return given;
  const QStringList parts = path.split(QLatin1Char('/'));
  std::string found;  // the path so far, as on the disk
  for (qsizetype k = 0; k < parts.size(); ++k) {
    if (k > 0) found += '/';
    const std::string part = Bytes_Of(parts[k]);
    if (part.empty() || ::lstat((found + part).c_str(), &st) == 0) {
      found += part;
      continue;
    }
    // The one entry Qt spells so; none, or several: the part as spelt.
    std::string entry = part;
    int spelt_so = 0;
    if (DIR* folder = ::opendir(found.empty() ? "." : found.c_str())) {
      while (const dirent* e = ::readdir(folder))
        if (QFile::decodeName(e->d_name) == parts[k]) {
          entry = e->d_name;
          ++spelt_so;
        }
      ::closedir(folder);
    }
    found += spelt_so == 1 ? entry : part;
  }
  return found;
}

}  // namespace kit::qt
