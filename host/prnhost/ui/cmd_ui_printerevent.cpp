// prnhost ui printer-event: one printer event raised through the plug-in.
#include <cstdio>
#include <string>

#include "host/prnhost/session.h"
#include "host/prnhost/ui/ui_command.h"

namespace prnhost {

namespace {

// Matches the word exactly, case included, against the table before the printer is opened or the
// plug-in started, so an unknown event ends in a usage error without reaching either.
int RunUiPrinterEvent(const Args& args) {
  static const struct {
    const char* word;
    const char* name;
    int event;
  } kEvents[] = {{"initialize", "INITIALIZE", PRINTER_EVENT_INITIALIZE},
                 {"delete", "DELETE", PRINTER_EVENT_DELETE},
                 {"delete-connection", "DELETE_CONNECTION", PRINTER_EVENT_DELETE_CONNECTION},
                 {"cache-refresh", "CACHE_REFRESH", PRINTER_EVENT_CACHE_REFRESH}};
  // Naming --printer here keeps its value out of the words: "--printer P delete" leaves just
  // "delete".
  const std::vector<std::string> words = args.Positional({"--printer"});
  if (words.size() != 1) throw UsageError{"name one event"};
  for (const auto& row : kEvents) {
    if (words.front() != row.word) continue;
    UiDriver driver(args.Require("--printer"));
    driver.Start();
    const HRESULT hr = driver.Plugin().PrinterEvent(driver.Name(), row.event);
    std::printf("PrinterEvent %s: %s\n", row.name, HresultText(hr).c_str());
    // A failed HRESULT from the plug-in still exits with 0; the printed line is the only place it
    // shows.
    return 0;
  }
  throw UsageError{"unknown event '" + words.front() + "'"};
}

// Constructing this namespace-scope object registers the subcommand; nothing else here refers to
// it.
const RegisterUiSubcommand kRegisterUiPrinterEvent{
    {"printer-event", "--printer NAME initialize|delete|delete-connection|cache-refresh", RunUiPrinterEvent,
     "      Raises one printer event through the plug-in, as the spooler does when a printer is\n"
     "      installed (initialize), deleted, its connection deleted or its cache refreshed, and\n"
     "      prints the plug-in's answer."}};

}  // namespace
}  // namespace prnhost
