#include "shell/choice_table.h"

#include "convert/picture_extractor.h"
#include "convert/song_splitter.h"
#include "convert/sound_extractor.h"
#include "convert/story_converter.h"
#include "convert/wall_board_converter.h"

namespace debundle {

const std::array<Choice, 6> kChoiceTable{{
    {'1', {"WALLS", "WALLS.BND"}, "Press 1 to convert  WALLS.BND ->  WALLS.DAT", convertWalls},
    {'2', {"BOARDS", "BOARDS.BND"}, "Press 2 to convert BOARDS.BND -> BOARDS.DAT", convertBoards},
    {'3', {"STORY", "STORY.BND"}, "Press 3 to convert  STORY.BND ->  STORY.DAT", convertStory},
    {'4', {"SONGS", "SONGS.BND"}, "Press 4 to convert  SONGS.BND ->      *.TUN", splitSongs},
    {'5', {"SOUNDS", "SOUNDS.BND"}, "Press 5 to convert SOUNDS.BND ->      *.WAV", extractSounds},
    {'6', {"TANVO", "TANVO.BND"}, "Press 6 to convert  TANVO.BND ->      *.GIF", extractPictures},
}};

const Choice* choiceForWord(std::string_view argument) {
  for (const Choice& choice : kChoiceTable) {
    for (const std::string_view word : choice.words) {
      if (word == argument) return &choice;
    }
  }
  return nullptr;
}

const Choice* choiceForKey(std::string_view key) {
  for (const Choice& choice : kChoiceTable) {
    if (key == std::string_view(&choice.id, 1)) return &choice;
  }
  return nullptr;
}

}  // namespace debundle
