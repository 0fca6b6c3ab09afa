// The main of every workbench program; the program's experiment comes from its vorn::workbench.
#include "app/workbench.h"

int main(int argc, char** argv) { return vorn::RunWorkbench(argc, argv); }
