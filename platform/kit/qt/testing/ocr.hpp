#pragma once
// For tests that read a window's grab back as text: the image, enlarged
// three times and in grey, is saved as a PNG and read by tesseract (started
// from an argument vector). Reading is fuzzy, so tests look for a few
// distinctive words, case-insensitive, never whole lines.
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QWidget>
#include <filesystem>
#include <string>

namespace kit::qt::testing {

// The path of tesseract on PATH, empty when it is not installed (the tests
// then skip). Found before a test changes PATH.
inline std::string Find_Tesseract() { return QStandardPaths::findExecutable("tesseract").toStdString(); }

// A scratch folder of the temporary folder for this process: name and the
// process id in as many digits as the largest id the system may give has
// (leading zeros). A path below it that a window shows is then as long, and
// its text is broken into lines and read back alike, whatever the id.
inline std::filesystem::path Scratch_Folder(const std::string& name) {
  constexpr std::size_t Id_Digits = 7;  // of 4194304, the most the kernel allows
  std::string id = std::to_string(::getpid());
  if (id.size() < Id_Digits) id.insert(0, Id_Digits - id.size(), '0');
  return std::filesystem::temp_directory_path() / (name + id);
}

// The text tesseract reads in im; empty when it could not run. The image
// is handed over in a file of a name of its own (no other process, of this
// or of another pid namespace, writes or removes it meanwhile).
inline std::string Read_Text(const QImage& im, const std::string& tesseract) {
  const QImage big = im.convertToFormat(QImage::Format_Grayscale8)
                         .scaled(im.width() * 3, im.height() * 3, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
  QTemporaryFile png(QDir::tempPath() + QStringLiteral("/qs_ocr_XXXXXX.png"));
  if (!png.open() || !big.save(&png, "PNG") || !png.flush()) return {};
  png.close();  // the file stays until png goes
  QProcess p;
  // One thread: on a machine busy with other tests its threads only wait
  // for each other; and time enough for a slow sanitizer build's turn.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("OMP_THREAD_LIMIT", "1");
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString(tesseract), QStringList{png.fileName(), "stdout"});
  std::string text;
  if (p.waitForFinished(60000) && p.exitCode() == 0) text = p.readAllStandardOutput().toStdString();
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
// small sizes ("pcr" read as "per", "0" as "O", "l" as "1" or "!"; in operators
// "z" as "2", "+" as "t", "," as ".") taken as one.
inline bool Has_Word(const std::string& text, const std::string& word) {
  const auto bare = [](const std::string& s) {
    QString q = QString::fromStdString(s).toLower();
    q.remove(QRegularExpression(QStringLiteral("\\s")));
    q.replace(QLatin1Char('e'), QLatin1Char('c')).replace(QLatin1Char('0'), QLatin1Char('o'));
    q.replace(QRegularExpression(QStringLiteral("[1i|!]")), QStringLiteral("l"));
    q.replace(QLatin1Char('2'), QLatin1Char('z')).replace(QLatin1Char('+'), QLatin1Char('t'));
    q.replace(QLatin1Char('.'), QLatin1Char(','));
    return q;
  };
  return bare(text).contains(bare(word));
}

}  // namespace kit::qt::testing
