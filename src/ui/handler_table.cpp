/*
 * Finds event handlers by name and prints the names that layouts ask for in vain.
 */
#include "ui/handler_table.h"

#include <cstdio>

const THandlerTable::THandler* THandlerTable::Find(std::string_view name) const {
  // The map compares with std::less<>, so no std::string is built for the search.
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

void THandlerTable::ReportMissing(const std::string& name) const {
  if (!reported_.insert(name).second) return;
  std::fprintf(stderr, "tezbrolin: the layout names the handler \"%s\", which the game does not have\n",
               name.c_str());
}

const TPropertyTable& THandlerTable::Table() {
  static const TPropertyTable table("THandlerTable", nullptr, {});
  return table;
}
