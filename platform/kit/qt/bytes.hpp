#pragma once
// The kit's texts are bytes (a file's name among them, whatever its
// encoding); Qt's are UTF-16. A text goes to Qt and back unchanged: a byte
// that is no part of a UTF-8 character is carried as a code unit of its
// own (U+DC80 to U+DCFF, which no UTF-8 text gives), shown as a character
// that is not there and given back as the byte it was.
#include <QString>

#include <string>
#include <string_view>

namespace kit::qt {

// The text of the bytes, each byte that is no part of a UTF-8 character
// carried apart.
QString Text_Of(std::string_view bytes);
// The bytes of the text: its characters in UTF-8, each carried byte as it
// was.
std::string Bytes_Of(const QString& text);

// The file a window's chooser names by the path it gives: Qt spells the
// names of the folders' files that are not UTF-8 with U+FFFD, so that a
// part of the path missing on the disk is the entry of its folder that Qt
// spells so, when there is one (else the part as spelt: a file to make).
std::string File_Of_Chooser_Path(const QString& path);

}  // namespace kit::qt
