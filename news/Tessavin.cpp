/*
 * Starts the news program: makes the application object and runs fmTessavin through TessavinMain.
 */
#include "FTessavin.h"
#include "Tessavin.h"

int main(int argc, char **argv)
{
    vcl::TApplication application(argc, argv);
    return TessavinMain(fmTessavin);
}
