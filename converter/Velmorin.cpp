// Velmorin, the unit converter.
#include "Application.h"
#include "Main.h"

int main(int argc, char **argv)
{
    vcl::TApplication application(argc, argv);
    return RunVelmorin();
}
