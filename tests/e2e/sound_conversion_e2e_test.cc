// Sounds from audio files of other forms, as a modder brings them: the real
// bundle and debundle in temporary folders, the sounds debundle writes read
// back by libsndfile. The WebAssembly build has no libsndfile and takes
// only WAV files of the sounds' own form, so these do not run against it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "bundle/sample_set.h"
#include "support/archive_bytes.h"
#include "support/audio_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

using namespace debundle::testing;
namespace fs = std::filesystem;

constexpr int kStereo16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
const std::string kConverted =
    ": 16-bit stereo at 44,100 Hz, converted to 8-bit mono at 11,025 Hz\n";

// Every file below `folder`, by its path inside it.
std::map<std::string, Bytes> filesBelow(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string text = contentsOf(entry.path());
    files[fs::relative(entry.path(), folder).generic_string()] = Bytes(text.begin(), text.end());
  }
  return files;
}

// The sound debundle writes as `name` from the SOUNDS.BND in `folder`,
// unpacked there: 11,025 Hz mono 8-bit, `seconds` long within a sample.
void expectSoundOfSeconds(const TempDir& folder, const std::string& name, double seconds) {
  const RunResult unpacked = runRedirected(folder.path(), {"sounds"});
  ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.output;
  const ReadAudio sound = readAudio(folder.read(name));
  EXPECT_EQ(sound.info.samplerate, 11025);
  EXPECT_EQ(sound.info.channels, 1);
  EXPECT_EQ(sound.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
  EXPECT_LE(std::abs(static_cast<double>(sound.info.frames) - seconds * 11025), 1.0)
      << sound.info.frames;
}

TEST(SoundConversionEndToEnd, AReplacedSoundPlaysAtTheSoundsRateForAsLong) {
  TempDir folder;
  const InputFile sounds = sampleArchive(ArchiveKind::Sounds);
  folder.write(sounds.name, sounds.bytes);
  folder.write("JUMP.WAV", *audioFile(kStereo16, sine(44100, 2, 1.5)));
  const RunResult replaced = runBundle(folder.path(), {"replace", "SOUNDS.BND", "bark=JUMP.WAV"});
  ASSERT_EQ(replaced.exitStatus, 0) << replaced.errors;
  EXPECT_EQ(replaced.errors, "bundle: JUMP.WAV" + kConverted);
  expectSoundOfSeconds(folder, "BARK.WAV", 1.5);
}

// pack takes a sound file of any of the extensions named after its sound.
TEST(SoundConversionEndToEnd, PackTakesAFlacNamedAfterItsSound) {
  const std::optional<Bytes> flac = audioFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, sine(44100, 2, 2));
  if (!flac) GTEST_SKIP() << "this libsndfile does not write FLAC";
  TempDir folder;
  ASSERT_EQ(runBundle(folder.path(), {"sample", "G"}).exitStatus, 0);
  ASSERT_EQ(runBundle(folder.path(), {"unpack", "G", "-o", "W"}).exitStatus, 0);
  fs::remove(folder / "W" / "BARK.WAV");
  folder.write("W/bark.flac", *flac);
  const RunResult packed = runBundle(folder.path(), {"pack", "W", "-o", "."});
  ASSERT_EQ(packed.exitStatus, 0) << packed.errors;
  EXPECT_EQ(packed.errors, "bundle: " + (fs::path("W") / "bark.flac").string() + kConverted);
  expectSoundOfSeconds(folder, "BARK.WAV", 2);
}

// Each is refused with one message on standard error, and the folder is
// left as it was.
TEST(SoundConversionEndToEnd, RefusalsWriteNothing) {
  const Bytes jump = *audioFile(kStereo16, sine(44100, 2, 0.5));
  const std::string batdie = (fs::path("W") / "BATDIE.WAV").string();
  const struct {
    const char* what;
    std::map<std::string, Bytes> files;
    std::vector<std::string> args;
    std::string errors;
  } cases[] = {
      {"a WAV file whose chunk size lies",
       {{"L.WAV", lyingWave()}},
       {"replace", "SOUNDS.BND", "bark=L.WAV"},
       "bundle: L.WAV: its \"data\" chunk claims 2,764 bytes, but only 1,764 follow: the file "
       "is cut short or its header is wrong\n"},
      {"a file libsndfile cannot read",
       {{"N.OGG", textBytes("no sound at all")}},
       {"replace", "SOUNDS.BND", "bark=N.OGG"},
       "bundle: N.OGG: is not an audio file that libsndfile reads (format not recognised)\n"},
      {"too long",
       {{"LONG.WAV", *audioFile(kStereo16, sine(44100, 2, 4.2))}},
       {"sounds", "LONG.WAV", "-o", "S.BND"},
       "bundle: LONG.WAV: lasts 4.20 s; a sound holds at most 2.97 s (32,767 samples at 11,025 "
       "Hz)\n"},
      {"sounds --exact",
       {{"JUMP.WAV", jump}},
       {"sounds", "--exact", "JUMP.WAV", "-o", "S.BND"},
       "bundle: JUMP.WAV: is not 8-bit mono PCM at 11,025 Hz\n"},
      {"replace --exact",
       {{"JUMP.WAV", jump}},
       {"replace", "--exact", "SOUNDS.BND", "bark=JUMP.WAV"},
       "bundle: JUMP.WAV: is not 8-bit mono PCM at 11,025 Hz\n"},
      {"pack --exact",
       {{"W/BATDIE.WAV", jump}},
       {"pack", "--exact", "W", "-o", "G"},
       "bundle: " + batdie + ": is not 8-bit mono PCM at 11,025 Hz\n"},
  };
  const InputFile sounds = sampleArchive(ArchiveKind::Sounds);
  for (const auto& c : cases) {
    TempDir folder;
    folder.write(sounds.name, sounds.bytes);
    fs::create_directory(folder / "W");
    for (const auto& [name, bytes] : c.files) folder.write(name, bytes);
    const std::map<std::string, Bytes> before = filesBelow(folder.path());
    const RunResult refused = runBundle(folder.path(), c.args);
    EXPECT_EQ(refused.exitStatus, 1) << c.what;
    EXPECT_EQ(refused.errors, c.errors) << c.what;
    EXPECT_EQ(refused.output, "") << c.what;
    EXPECT_EQ(filesBelow(folder.path()), before) << c.what;
  }
}

}  // namespace
}  // namespace debundle
