// The Testfield subject as the build packs it: every class its levels name has a drawn picture
// for each of its slides, and the field has its background.
#include <gtest/gtest.h>

#include <set>

#include "anim/class_tables.h"
#include "anim/formats/class_descriptions.h"
#include "anim/picture_loading.h"
#include "engine/map_element.h"
#include "levels/level_stream.h"
#include "session_world.h"

namespace {

// Every condition of every class the levels place must have its drawn picture, frames of the
// slide's size and see-through corners; a missing one would leave the object invisible.
TEST_F(SessionWorld, EverySlideOfTheLevelsClassesHasItsPicture) {
  NewGame(1);
  std::set<std::pair<int32_t, int32_t>> classes;  // (nation, class)
  for (int32_t level = 0; level < kernel->LevelStream->LevelCount(); ++level) {
    const auto record = kernel->LevelStream->LoadLevel(level);
    for (const TStructurNation_1& nation : record->Nations.Nations)
      for (const TGPGObj_1& object : nation.Objects) classes.insert({nation.Id, object.ClassID});
  }
  int32_t checked = 0;
  for (const auto& [number, idClass] : classes) {
    TGPNation& nation = Nation(number);
    TStructureSlide* slides = GetObjectClass(SubjectArchive(kernel.get()), idClass);
    ASSERT_NE(slides, nullptr) << "class " << idClass;
    for (const auto& slide : slides->Slides) {
      TPictureItem* picture =
          GetUnitPicture(*nation.AnimationImages, SubjectArchive(kernel.get()), slide.get());
      ASSERT_NE(picture, nullptr) << slide->IDSlide;
      EXPECT_EQ(picture->PatternCount(), slide->LinesWidth * slide->LinesHeight) << slide->IDSlide;
      EXPECT_EQ(picture->Picture.Width(), slide->PatternWidth * slide->LinesWidth) << slide->IDSlide;
      EXPECT_EQ(picture->Picture.Height(), slide->PatternHeight * slide->LinesHeight) << slide->IDSlide;
      EXPECT_EQ(picture->Picture.Row(0)[0], kTransparentColor) << slide->IDSlide;
      const platform::Color565 centre =
          picture->Picture.Row(picture->Picture.Height() / 2)[picture->Picture.Width() / 2];
      EXPECT_NE(centre, kTransparentColor) << slide->IDSlide;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
  // The background: the map's first cell takes the level's element class and finds its picture.
  ASSERT_TRUE(kernel->Map);
  ASSERT_GT(kernel->Map->Elements.Count(), 0);
  TGPMapElement* field = kernel->Map->Elements[0];
  ASSERT_NE(field->Slide, nullptr);
  EXPECT_NE(kernel->Map->CellPicture(field->Slide, true), nullptr);
}

}  // namespace
