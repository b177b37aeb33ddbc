// psapi.h builds on windows.h, so their order stays.
// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle::testing {
namespace {

// A command-line word as the C runtime splits it again: quoted, with the
// backslashes before a quote doubled.
std::wstring quoted(const std::wstring& word) {
  std::wstring result = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    result += c;
  }
  result.append(2 * backslashes, L'\\');
  return result + L"\"";
}

// UTF-8 text as the wide string that Windows takes.
std::wstring widen(std::string_view utf8) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring converted(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), converted.data(),
                      size);
  return converted;
}

// The build gives the programs' paths as the build machine sees them; under
// Wine a POSIX path is reached through drive Z:.
std::wstring programPath(const char* program) {
  return program[0] == '/' ? L"Z:" + widen(program) : widen(program);
}

HANDLE inheritable(const std::filesystem::path& file, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE handle = CreateFileW(file.wstring().c_str(), access,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a capture file");
  return handle;
}

}  // namespace

RunResult runProgram(const char* program, const std::filesystem::path& folder,
                     const std::vector<std::string>& args, std::string_view input,
                     StandardOutput output, FileSizeLimit) {
  // A folder of its own per run: programs run side by side from one test
  // must not share their capture files.
  const TempDir captures;
  const std::filesystem::path base = captures / "run";
  const auto inName = base.string() + ".in", outName = base.string() + ".out",
             errName = base.string() + ".err";
  std::ofstream(inName, std::ios::binary)
      .write(input.data(), static_cast<std::streamsize>(input.size()));
  const HANDLE in = inheritable(inName, GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = inheritable(outName, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = inheritable(errName, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE unread = nullptr;  // the writing end of a pipe nobody reads
  if (output == StandardOutput::BrokenPipe) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reading = nullptr;
    if (!CreatePipe(&reading, &unread, &inherit, 0)) throw std::runtime_error("no pipe");
    CloseHandle(reading);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = output == StandardOutput::File ? out : unread;
  startup.hStdError = err;
  std::wstring command = quoted(programPath(program));
  for (const std::string& arg : args) command += L" " + quoted(widen(arg));
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      folder.wstring().c_str(), &startup, &process)) {
    throw std::runtime_error("cannot start the program");
  }
  if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(kHungAfter.count() * 1000)) ==
      WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 128 + 9);  // a hung program: reported as killed
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  PROCESS_MEMORY_COUNTERS memory{};
  GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
  for (const HANDLE handle : {process.hProcess, process.hThread, in, out, err}) CloseHandle(handle);
  if (unread != nullptr) CloseHandle(unread);
  RunResult result{static_cast<int>(status), contentsOf(outName), contentsOf(errName),
                   static_cast<long>(memory.PeakWorkingSetSize / 1024)};
  return result;
}

}  // namespace debundle::testing
