// Program entry: creates the main form and runs its message loop.
#include "app/main_form.h"
#include "data/utilities.h"

int main(int argc, char** argv) {
  SetCommandLineArguments(argc, argv);
  TDlg_Tezbrolin form;
  return form.Run();
}
