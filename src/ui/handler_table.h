#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "data/published.h"
#include "engine/events.h"

// The handlers a layout's element events are bound to, by name: the main form fills one table
// with its handler methods and hands it to the layout reader, whose event pairs name them.
// Being a TPersistent, the table is the owner of the method bindings that the elements'
// published event properties take.
class THandlerTable : public TPersistent {
 public:
  using THandler = std::variant<TNotifyEvent, TKeyEvent, TDXKeyDown, TSetIDEvent, TSplinterEvent>;

  void Add(std::string name, THandler handler) { handlers_[std::move(name)] = std::move(handler); }
  // The handler of exactly that name, or nullptr.
  const THandler* Find(std::string_view name) const;
  size_t Count() const { return handlers_.size(); }

  // Says once per name on standard error that a layout asked for a handler the table lacks.
  void ReportMissing(const std::string& name) const;

  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }

 private:
  std::map<std::string, THandler, std::less<>> handlers_;
  mutable std::set<std::string, std::less<>> reported_;
};

// A published event property: the layout names a handler of the table, which the element's
// event takes when the handler has the event's type. Anything else leaves the event as it was.
template <class C, class E>
TPropertyInfo EventProperty(std::string name, E C::*field) {
  return CustomProperty(
      std::move(name), TPropertyKind::Method,
      [](const TPersistent&) { return TPropertyValue(TMethodBinding{}); },
      [field](TPersistent& o, const TPropertyValue& v) {
        const auto* binding = std::get_if<TMethodBinding>(&v);
        if (binding == nullptr) return;
        const auto* table = dynamic_cast<const THandlerTable*>(binding->Owner);
        if (table == nullptr) return;
        const THandlerTable::THandler* handler = table->Find(binding->Name);
        if (handler == nullptr) return;
        if (const auto* event = std::get_if<E>(handler)) static_cast<C&>(o).*field = *event;
      });
}
