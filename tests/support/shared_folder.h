#pragma once
// A shared installation's folder, as the tests make it: the folder closed to the
// user who runs the program (root's, 755, for an unprivileged user; or, for a user
// who is not root, the user's own at 555), the files in it open to all (666).
// As root, the code under test runs as "nobody", so that the folder binds it.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace shared_folder {

constexpr uid_t NobodyId = 65534;

inline bool AsRoot() { return geteuid() == 0; }

// The folder and the ones above it up to `top` readable and enterable by all, the
// folder itself writable by its owner only when that owner is not the user.
inline void CloseFolder(const std::filesystem::path& top, const std::filesystem::path& folder) {
  for (auto p = folder.parent_path(); p.string().size() >= top.string().size(); p = p.parent_path())
    chmod(p.c_str(), 0755);
  chmod(folder.c_str(), AsRoot() ? 0755 : 0555);
}

inline void OpenToAll(const std::filesystem::path& file) { chmod(file.c_str(), 0666); }

// Gives the folder back to its owner's writing, so that it can be removed.
inline void ReopenFolder(const std::filesystem::path& folder) { chmod(folder.c_str(), 0755); }

// Runs `body` in a child process, as "nobody" when the tests run as root; its result
// is the child's exit code, or -1 when it did not end normally.
inline int RunAsUser(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (AsRoot() && (setgroups(0, nullptr) != 0 || setresgid(NobodyId, NobodyId, NobodyId) != 0 ||
                     setresuid(NobodyId, NobodyId, NobodyId) != 0))
      _exit(120);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The command line prefix that runs a program as that same user.
inline std::vector<std::string> AsUserPrefix() {
  if (!AsRoot()) return {};
  return {"/usr/bin/setpriv", "--reuid=" + std::to_string(NobodyId), "--regid=" + std::to_string(NobodyId),
          "--clear-groups", "--"};
}

}  // namespace shared_folder
