#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm::bench {

// Starts the program and gives the seconds from its start until it printed a line beginning with
// `line` on standard output; waits for it to end. `option` is its one argument, if any.
inline double secondsToLine(const char* program, const std::vector<std::string>& environment,
                            const std::string& line, const char* option = nullptr) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    throw std::runtime_error("no pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<char*> envp;
  for (const std::string& e : environment) {
    envp.push_back(const_cast<char*>(e.c_str()));
  }
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(option), nullptr};
  pid_t child = 0;
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    throw std::runtime_error(std::string("cannot start ") + program);
  }
  std::string output;
  char buffer[256];
  double seconds = -1;
  while (seconds < 0) {
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n <= 0) {
      break;
    }
    output.append(buffer, static_cast<std::size_t>(n));
    // A whole line: what follows the words (a count) is printed with them.
    const std::size_t at = output.find(line);
    if (at != std::string::npos && (at == 0 || output[at - 1] == '\n') &&
        output.find('\n', at) != std::string::npos) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (seconds < 0) {
    throw std::runtime_error(std::string(program) + " ended without printing \"" + line + "\"");
  }
  return seconds;
}

}  // namespace qm::bench
