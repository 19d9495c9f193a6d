#pragma once
// For tests that read a window's grab back as text: the image, enlarged
// three times and in grey, is saved as a PNG and read by tesseract (started
// from an argument vector). Reading is fuzzy, so tests look for a few
// distinctive words, case-insensitive, never whole lines.
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <string>

namespace kit::qt::testing {

// The path of tesseract on PATH, empty when it is not installed (the tests
// then skip). Found before a test changes PATH.
inline std::string Find_Tesseract() { return QStandardPaths::findExecutable("tesseract").toStdString(); }

// The text tesseract reads in im; empty when it could not run.
inline std::string Read_Text(const QImage& im, const std::string& tesseract) {
  static int count = 0;
  const std::filesystem::path png = std::filesystem::temp_directory_path() /
                                    ("qs_ocr_" + std::to_string(::getpid()) + "_" + std::to_string(++count) +
                                     ".png");
  const QImage big = im.convertToFormat(QImage::Format_Grayscale8)
                         .scaled(im.width() * 3, im.height() * 3, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
  if (!big.save(QString::fromStdString(png.string()), "PNG")) return {};
  QProcess p;
  // One thread: on a machine busy with other tests its threads only wait
  // for each other; and time enough for a slow sanitizer build's turn.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("OMP_THREAD_LIMIT", "1");
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString(tesseract), QStringList{QString::fromStdString(png.string()), "stdout"});
  std::string text;
  if (p.waitForFinished(60000) && p.exitCode() == 0) text = p.readAllStandardOutput().toStdString();
  std::filesystem::remove(png);
  return text;
}

// The part of the grab im of top that the widget w covers, in a white
// margin: tesseract misreads glyphs that touch the edge of its image.
inline QImage Part(const QImage& im, QWidget* top, QWidget* w, int margin = 10) {
  QImage part(w->width() + 2 * margin, w->height() + 2 * margin, QImage::Format_RGB32);
  part.fill(Qt::white);
  QPainter paint(&part);
  paint.drawImage(QPoint(margin, margin), im.copy(QRect(w->mapTo(top, QPoint(0, 0)), w->size())));
  return part;
}

// Whether text holds word, letters compared without case and spaces left
// out of both (a reading splits "Pm-3m" as "Pm -3m" or runs two words of a
// menu bar together), and the glyphs a reading takes for one another at
// small sizes ("pcr" read as "per", "0" as "O", "l" as "1"; in operators
// "z" as "2", "+" as "t", "," as ".") taken as one.
inline bool Has_Word(const std::string& text, const std::string& word) {
  const auto bare = [](const std::string& s) {
    QString q = QString::fromStdString(s).toLower();
    q.remove(QRegularExpression(QStringLiteral("\\s")));
    q.replace(QLatin1Char('e'), QLatin1Char('c')).replace(QLatin1Char('0'), QLatin1Char('o'));
    q.replace(QRegularExpression(QStringLiteral("[1i|]")), QStringLiteral("l"));
    q.replace(QLatin1Char('2'), QLatin1Char('z')).replace(QLatin1Char('+'), QLatin1Char('t'));
    q.replace(QLatin1Char('.'), QLatin1Char(','));
    return q;
  };
  return bare(text).contains(bare(word));
}

}  // namespace kit::qt::testing
