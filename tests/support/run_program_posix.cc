/*
 * Starts programs with fork and exec, either with files as their standard streams or on a
 * pseudo-terminal. runProgram waits for the end and then reads the captured files, while
 * TerminalSession keeps the child running and gathers its output in screen_ whenever one of its
 * waiting methods drains the terminal. Both turn the raw wait status into one number through
 * statusOf. In a session, status_ stays negative until the child has been reaped, which tells
 * later calls whether its process id may still be used.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle::testing {
namespace {

int statusOf(int raw) {
  // Exit status 3 stays 3; death by SIGKILL, signal 9, gives 137.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// Runs in the forked child. It leaves with _exit, because exit would run the test process's exit
// handlers and flush its copied stdio buffers a second time. Status 126 means the folder could not
// be entered, 127 that the program could not be started. A relative program path is resolved from
// the new folder.
[[noreturn]] void execProgram(const char* program, const std::filesystem::path& folder,
                              const std::vector<std::string>& args) {
  if (chdir(folder.c_str()) != 0) _exit(126);
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(program, argv.data());
  _exit(127);
}

}  // namespace

RunResult runProgram(const char* program, const std::filesystem::path& folder,
                     const std::vector<std::string>& args, std::string_view input,
                     StandardOutput output, FileSizeLimit fileSizeLimit) {
  char inName[] = "/tmp/debundle-in-XXXXXX";
  char outName[] = "/tmp/debundle-out-XXXXXX";
  char errName[] = "/tmp/debundle-err-XXXXXX";
  const int in = mkstemp(inName);
  const int out = mkstemp(outName);
  const int err = mkstemp(errName);
  if (in < 0 || out < 0 || err < 0) throw std::runtime_error("mkstemp failed");
  if (write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("cannot write the input file");
  }
  // The child shares this file offset; without the rewind it would start reading at the end of its
  // input.
  lseek(in, 0, SEEK_SET);
  int pipeEnds[2] = {-1, -1};
  if (output == StandardOutput::BrokenPipe) {
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    close(pipeEnds[0]);  // nobody will ever read
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(in, STDIN_FILENO);
    switch (output) {
      case StandardOutput::File:
        dup2(out, STDOUT_FILENO);
        break;
      case StandardOutput::Closed:
        close(STDOUT_FILENO);
        break;
      case StandardOutput::BrokenPipe:
        dup2(pipeEnds[1], STDOUT_FILENO);
        break;
    }
    dup2(err, STDERR_FILENO);
    // Set in the child, so that the test process keeps its own limits.
    if (fileSizeLimit) {
      const rlimit limit{*fileSizeLimit, *fileSizeLimit};
      signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    execProgram(program, folder, args);
  }
  // The child has its own copy of the writing end.
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  int raw = 0;
  rusage usage{};
  const auto deadline = std::chrono::steady_clock::now() + kHungAfter;
  // wait4 returns 0 while the child runs. It also gives this child's own resource usage, where
  // RUSAGE_CHILDREN would give the peak over all children reaped so far.
  while (wait4(child, &raw, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);  // a hung program: reported as killed
      wait4(child, &raw, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  close(in);
  close(out);
  close(err);
  // The files are opened again by name, so reading starts at their beginning wherever the child's
  // writing ended.
  RunResult result{statusOf(raw), contentsOf(outName), contentsOf(errName), usage.ru_maxrss};
  unlink(inName);
  unlink(outName);
  unlink(errName);
  return result;
}

TerminalSession::TerminalSession(const std::filesystem::path& folder,
                                 const std::vector<std::string>& args, const char* program) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // No output processing, so the screen holds the program's own bytes.
  tcgetattr(slave_, &atStart_);
  atStart_.c_oflag &= static_cast<tcflag_t>(~ONLCR);
  // Applied before the fork, so the program starts with exactly the settings that settingsAtStart
  // reports.
  tcsetattr(slave_, TCSANOW, &atStart_);
  child_ = fork();
  if (child_ == 0) {
    // Only a session leader without a controlling terminal can take one. With the slave as
    // controlling terminal, a typed Ctrl-C can reach the program as SIGINT.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    close(master_);
    close(slave_);
    execProgram(program, folder, args);
  }
  // The test keeps the slave side open too, so the terminal's settings can
  // be read after the program has gone.
}

TerminalSession::~TerminalSession() {
  // A reaped child's id may belong to another process, so the kill is only for one not yet waited
  // for.
  if (status_ < 0 && child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

void TerminalSession::type(std::string_view keys) {
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("cannot type into the terminal");
  }
}

// Waits up to timeoutMs for output and takes at most one chunk of 4096 bytes. Silence and errors
// both leave screen_ as it was, so callers loop against their own deadline.
void TerminalSession::drain(int timeoutMs) {
  pollfd ready{master_, POLLIN, 0};
  if (poll(&ready, 1, timeoutMs) <= 0) return;
  char chunk[4096];
  const ssize_t got = read(master_, chunk, sizeof chunk);
  if (got > 0) screen_.append(chunk, static_cast<std::size_t>(got));
}

bool TerminalSession::waitFor(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Searches everything since the session began, so text that appeared before the call matches at
  // once.
  while (screen_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    drain(20);
  }
  return true;
}

bool TerminalSession::stillRunningAfter(std::chrono::milliseconds grace) {
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (std::chrono::steady_clock::now() < deadline) {
    // Draining while waiting keeps the program from blocking on a full terminal buffer.
    drain(20);
    int raw = 0;
    if (waitpid(child_, &raw, WNOHANG) == child_) {
      // Kept because a child can be reaped only once; waitForExit and the destructor rely on it.
      status_ = statusOf(raw);
      return false;
    }
  }
  return true;
}

int TerminalSession::waitForExit() {
  if (status_ >= 0) return status_;
  int raw = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(child_, &raw, WNOHANG) != child_) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child_, SIGKILL);  // a hung program: reported as killed
      waitpid(child_, &raw, 0);
      break;
    }
    drain(20);
  }
  // Picks up output written just before the exit, up to one chunk.
  drain(0);
  status_ = statusOf(raw);
  return status_;
}

void TerminalSession::sendSignal(int signal) {
  kill(child_, signal);
}

termios TerminalSession::settings() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

bool sameSettings(const termios& a, const termios& b) {
  // Compares by field, as the structure may contain padding. Line speeds are not compared.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace debundle::testing
