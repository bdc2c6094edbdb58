// A subject archive is read whole before its game starts: damage is named, never met in play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/class_tables.h"
#include "data/component_stream.h"
#include "data/resource_archive.h"
#include "data/streams.h"

namespace {

// Builds a class entry of `count` slides that each carry the one given property, so a case can
// vary the property name or the number of slides alone.
std::vector<uint8_t> Slides(const std::string& property, int32_t count) {
  std::vector<TComponentRecord> records;
  for (int32_t i = 0; i < count; ++i) {
    TComponentRecord slide;
    slide.ClassName = "TOneSlide";
    slide.Name = "Slide" + std::to_string(i);
    slide.Properties = {{property, TStreamValue::Integer(16)}};
    records.push_back(slide);
  }
  return WriteComponentRecords(records);
}

// Joins the results of both searches, so an empty string means that neither the classes nor the
// strings are damaged.
std::string DamageOf(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& units) {
  TArchiveWriter writer;
  writer.AddEntry("Strings", "Title", {2, 0, 0, 0, 'O', 'k'});
  for (const auto& [name, bytes] : units) writer.AddEntry("Classes_Unit", name, bytes);
  TGPResource archive(std::make_unique<TMemoryStream>(writer.Build()), "Subject.ig");
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(archive.Status, TGPResource::kStatusOpen);
  return FindDamagedClass(archive) + FindDamagedString(archive);
}

TEST(ClassDamage, TheFirstDamagedClassIsNamedWithItsSectionAndWhy) {
  std::vector<uint8_t> unknownTag = Slides("PatternWidth", 7);
  // The value tag that follows the first property name.
  const std::string name = "PatternWidth";
  // Finds the first occurrence, so only the tag in the first of the seven slides is changed.
  const auto at = std::search(unknownTag.begin(), unknownTag.end(), name.begin(), name.end());
  ASSERT_NE(at, unknownTag.end());
  *(at + static_cast<std::ptrdiff_t>(name.size())) = 0x7F;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string says;  // empty: no damage
  };
  const Case cases[] = {
      {"seven good slides", Slides("PatternWidth", 7), ""},
      {"a property no class publishes", Slides("NoSuchProperty", 7), "NoSuchProperty"},
      {"an unknown value tag", unknownTag, "Ball"},
      {"fewer slides than a class has", Slides("PatternWidth", 3), "Ball"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // "Bat" is good in every case, so a report has to name "Ball" and not simply the first class
    // written.
    const std::string damage = DamageOf({{"Bat", Slides("PatternWidth", 7)}, {"Ball", c.bytes}});
    if (c.says.empty()) {
      EXPECT_EQ(damage, "");
      continue;
    }
    // rfind from position 0 matches only at the start of the message, which fixes the section and
    // class prefix; the reason after it is free text.
    EXPECT_EQ(damage.rfind("section \"Classes_Unit\", class \"Ball\": ", 0), 0u) << damage;
    EXPECT_NE(damage.find(c.says), std::string::npos) << damage;
  }
}

}  // namespace
