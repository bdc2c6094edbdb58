// Program entry: reads the program's own options, creates the main form and runs its message
// loop.
#include <cstdio>

#include "app/main_form.h"
#include "app/play_options.h"
#include "data/utilities.h"
#include "platform/sys/stop_signals.h"

int main(int argc, char** argv) {
  SetCommandLineArguments(argc, argv);
  const TPlayOptions options = ParsePlayOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options.Error.empty()) {
    std::fprintf(stderr, "tezbrolin: %s\n", options.Error.c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(PlayOptionsHelp().c_str(), stdout);
    return 0;
  }
  platform::InstallStopSignals();
  TDlg_Tezbrolin form;
  form.Options = options;
  return form.Run();
}
