#pragma once
// Modal message boxes and the answer of the last one.
//
// WMessageBox(buttons, icon, default_button, message, title) shows a box and
// returns when the user has closed it. Trailing blanks of message and title
// are dropped before the box is shown; leading blanks stay. No routine
// returns the pressed button: WInfoDialog(Dialog_Last_Answer) gives it
// afterwards as Answer_Yes (also OK and Retry), Answer_No (also Abort) or
// Answer_Other (Cancel, Ignore, no box yet).
#include <string>
#include <string_view>

namespace kit {

// Button sets.
inline constexpr int Buttons_OK = 0;
inline constexpr int Buttons_OK_Cancel = 1;
inline constexpr int Buttons_Retry_Cancel = 2;
inline constexpr int Buttons_Yes_No = 3;
inline constexpr int Buttons_Yes_No_Cancel = 4;
inline constexpr int Buttons_Abort_Retry_Ignore = 5;

// Icons.
inline constexpr int Icon_Stop = 1;
inline constexpr int Icon_Question = 2;
inline constexpr int Icon_Exclamation = 3;
inline constexpr int Icon_Information = 4;

// The buttons a user can press.
enum class Button { None, OK, Cancel, Yes, No, Retry, Abort, Ignore };

// WInfoDialog items and answers.
inline constexpr int Dialog_Last_Answer = 4;
inline constexpr int Answer_Other = 0;
inline constexpr int Answer_Yes = 1;  // Yes, OK or Retry
inline constexpr int Answer_No = 2;   // No or Abort

// default_button counts the buttons of the set from 1 (the first). A
// control character of the message but for the tab and the line ends (a NUL
// of a line quoted from a file) is shown as Visible_Text writes it.
void WMessageBox(int buttons, int icon, int default_button, std::string_view message, std::string_view title);

// The text with each control character but the tab, the line feed and the
// carriage return written visibly: a NUL as "\0", another as "\x" and its
// two hex digits, so that a message quoting a line shows all of it.
std::string Visible_Text(std::string_view text);

// Information about the last dialog or message box; unknown items give 0.
int WInfoDialog(int item);

}  // namespace kit
