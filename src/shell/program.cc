/*
 * Runs one conversion from the choice to the exit status. runDebundle builds the Program outside
 * catchFailure, so that its console and files are still alive when a Failure leaves run and
 * reportFailure needs them. run goes through selectChoice, the power table, the chosen archive's
 * convert and endProgram.
 */
#include "shell/program.h"

#include <cstdio>

#include "convert/power_table.h"
#include "shell/choice_table.h"

namespace debundle {
namespace {

constexpr std::string_view kEscapeKey = "\x1b";
constexpr int kSuccess = 0;
constexpr int kFailed = 1;

}  // namespace

Program::Program(Host& host, ConversionObserver* observer)
    : host_(host),
      console_(host),
      breakCheckingOff_(host),
      archive_(host),
      output_(host),
      observer_(observer) {}

const KnownArchive* Program::selectChoice(std::string_view commandArgument) {
  if (const KnownArchive* choice = choiceForWord(commandArgument)) return choice;
  for (const KnownArchive& archive : kArchives) console_.writeLine(menuLine(archive));
  console_.writeLine(kCancelLine);
  // Keys that choose nothing are passed over without a message.
  while (const auto key = console_.pollKey()) {
    if (*key == kEscapeKey) return nullptr;
    if (const KnownArchive* choice = choiceForKey(*key)) {
      console_.writeLine();
      return choice;
    }
  }
  return nullptr;
}

int Program::run(std::string_view commandArgument) {
  const KnownArchive* choice = selectChoice(commandArgument);
  if (choice == nullptr) return endProgram();
  const PowerTable powers = buildPowerTable();
  Conversion conversion{console_, archive_, output_, powers, observer_};
  choice->convert(conversion);
  console_.writeLine("Done.");
  return endProgram();
}

// Also reached when the menu is cancelled, before a conversion has opened a file, so close() has
// to accept a file that is not open.
int Program::endProgram() {
  output_.close();
  archive_.close();
  return kSuccess;
}

int Program::reportFailure(const Failure& failure) {
  // "<message> in module DEBUNDL  at address XXXX:XXXX": the module name is
  // an 8-character field, hence the two blanks before "at".
  char place[10];
  std::snprintf(place, sizeof place, "%04X:%04X", failure.place().unit, failure.place().line);
  std::string report(failureMessage(failure.code()));
  report += " in module DEBUNDL  at address ";
  report += place;
  console_.writeLine();
  console_.writeLine(report);
  output_.close();
  archive_.close();
  // Keys typed before the prompt are thrown away, so that none of them answers it; with either
  // stream redirected there is no wait.
  if (console_.bothAreConsole()) {
    console_.writeLine();
    console_.writeText("Hit any key to return to system");
    host_.pauseAndDiscardKeys();
    host_.waitKey();
    console_.writeLine();
  }
  return kFailed;
}

int runDebundle(Host& host, std::string_view commandArgument, ConversionObserver* observer,
                const std::function<int(int status)>& ended) {
  Program program(host, observer);
  return catchFailure(
      [&] { return program.run(commandArgument); },
      {.report = [&](const Failure& failure) { return program.reportFailure(failure); },
       .shortagePlace = Where::current(),
       .fault =
           [](const char* what) {
             std::fprintf(stderr, "debundle: %s\n", what);
             return kFailed;
           },
       .ended = ended});
}

}  // namespace debundle
