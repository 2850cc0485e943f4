#pragma once
// The start of the news program: title, the one form, the message loop. An error while the
// form is made is shown in the error box and ends the program; the exit code is always 0.
#include "Application.h"
#include "Exceptions.h"

template <class TForm>
int TessavinMain(TForm *&form)
{
    try {
        vcl::Application->Initialize();
        vcl::Application->SetTitle("Torvane新闻系统");
        vcl::Application->CreateForm(form);
        vcl::Application->Run();
    } catch (const vcl::Exception &error) {
        vcl::Application->ShowException(error);
    } catch (...) {
        try {
            throw vcl::Exception("");
        } catch (const vcl::Exception &error) {
            vcl::Application->ShowException(error);
        }
    }
    return 0;
}
