// gpr component: class descriptions and class records read the way the game reads them (fresh
// instance, defaults first, then the stream's values), printed with every published property.
#include <iostream>

#include "anim/formats/class_descriptions.h"
#include "archive_files.h"
#include "commands.h"
#include "data/component_stream.h"
#include "json.h"

namespace {

// Every ordinal kind arrives as int64_t. The value must hold the alternative its kind calls for,
// or std::get throws.
Json PropertyJson(const TPropertyInfo& p, const TPropertyValue& v) {
  switch (p.Kind) {
    case TPropertyKind::Boolean:
      return Json(std::get<int64_t>(v) != 0);
    case TPropertyKind::Enumeration:
      return Json(p.MemberName(std::get<int64_t>(v)));
    case TPropertyKind::Set: {
      Json names = Json::MakeArray();
      // Bit i stands for member i: a value of 5 names the first and third members. The limit of 64
      // keeps the shift within the width of int64_t.
      for (size_t i = 0; i < p.Members.size() && i < 64; ++i)
        if (std::get<int64_t>(v) & (int64_t{1} << i)) names.Push(p.Members[i]);
      return names;
    }
    case TPropertyKind::Float:
      return Json(std::get<double>(v));
    case TPropertyKind::String:
      return Json(std::get<std::string>(v));
    case TPropertyKind::Integer:
    case TPropertyKind::Byte:
      return Json(std::get<int64_t>(v));
    case TPropertyKind::Class:
    case TPropertyKind::Method:
      break;
  }
  // Class and method properties come out as null, so their names still appear in the output.
  return Json();
}

}  // namespace

int CmdComponent(const TArgs& args) {
  const char* usage = "usage: gpr component ARCHIVE SECTION ENTRY --class CLASS [--count N]";
  if (args.size() < 3) throw EGprError(usage);
  std::string className;
  int32_t count = 1;
  // An option standing last without its value falls through to the usage error.
  for (size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--class" && i + 1 < args.size())
      className = args[++i];
    else if (args[i] == "--count" && i + 1 < args.size()) {
      try {
        count = std::stoi(args[++i]);
      } catch (const std::exception&) {
        throw EGprError("--count needs a number");
      }
      if (count < 1) throw EGprError("--count needs a number of at least 1");
    } else
      throw EGprError(usage);
  }
  // A trial instance checks the class name before the archive is opened.
  if (className.empty() || !CreateDescription(className))
    throw EGprError(
        "--class needs one of TOneSlide, TOneCursor, TOneEffects, TOneInterface, TGPGeneralObject, "
        "TGPWeaponStructure");
  auto archive = OpenArchive(args[0]);
  LocateEntry(*archive, args[1], args[2]);
  // Taken before reading starts, while the position is still the entry's offset.
  const std::string place = Place(args[0], args[1], args[2], archive->Position());
  Json list = Json::MakeArray();
  // Components lie one after another, so each read goes on where the last one ended. Nothing is
  // printed until all have been read; a failure leaves standard output empty.
  for (int32_t i = 0; i < count; ++i) {
    auto item = CreateDescription(className);
    WithPlace(place + ", component " + std::to_string(i + 1), [&] { ReadComponent(*archive, *item); });
    Json json = Json::MakeObject();
    for (const auto& p : item->PublishedProperties().Properties()) {
      Json value = PropertyJson(p, p.Get(*item));
      json.Set(p.Name, value);
    }
    list.Push(json);
  }
  std::cout << list.Dump() << '\n';
  return 0;
}
