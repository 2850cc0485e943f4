#pragma once
// The start of the news program: title, the one form, the message loop. An error while the
// form is made is shown in the error box and ends the program; the exit code is always 0.
#include "Application.h"

template <class TForm>
int TessavinMain(TForm *&form)
{
    return vcl::RunApplication("Torvane新闻系统", form);
}
