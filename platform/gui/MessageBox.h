#pragma once
// The system message box: modal, owned by a window, with text, caption, buttons and icon.
#include <string>

class QWidget;

namespace vcl {

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { None, Question, Information, Warning, Stop };
enum MsgResult { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Yes is the default button of a Yes/No box. Yields the button pressed.
int MessageBox(QWidget *owner, const std::string &text, const std::string &caption,
               MsgButtons buttons, MsgIcon icon);

} // namespace vcl
