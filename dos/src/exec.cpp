#include "dos/exec.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "dos/cp437.h"
#include "dos/dir.h"
#include "dos/errors.h"
#include "dos/paths.h"

namespace dos {

namespace {

// The extension of the path's last name, upper-cased, with its dot; empty when none.
std::string ExtensionOf(std::string_view path) {
  std::string dir, name, ext;
  FSplit(path, dir, name, ext);
  for (char& c : ext) c = static_cast<char>(Cp437UpCase(static_cast<unsigned char>(c)));
  return ext;
}

// A regular file the host can run.
bool IsRunnableFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

// Finds the file to run: 0 and its host path, or a DOS error.
int FindProgram(const std::string& dosPath, std::string& host) {
  if (dosPath.empty()) return deFileNotFound;
  std::vector<std::string> candidates{dosPath};
  if (ExtensionOf(dosPath).empty()) {
    candidates.push_back(dosPath + ".COM");
    candidates.push_back(dosPath + ".EXE");
  }
  bool foundUnrunnable = false;
  for (const std::string& candidate : candidates) {
    TResolvedPath r;
    // Every candidate lies in the same directory, so a bad path is bad for all.
    if (int e = ResolvePath(candidate, r)) return e;
    if (!r.Exists || r.IsDirectory) continue;
    // A bare name that the host cannot run (a data file, say) must not hide the
    // .COM or .EXE that DOS would have run.
    if (ExtensionOf(r.DosPath) == ".BAT" || !IsRunnableFile(r.HostPath)) {
      foundUnrunnable = true;
      continue;
    }
    host = r.HostPath;
    return deOk;
  }
  return foundUnrunnable ? deAccessDenied : deFileNotFound;
}

int ExecErrnoToDos(int err) {
  switch (err) {
    case ENOENT: return deFileNotFound;
    case ENOTDIR: return dePathNotFound;
    case ENOMEM:
    case E2BIG: return deNotEnoughMemory;
    case EMFILE:
    case ENFILE: return deTooManyOpenFiles;
    default: return deAccessDenied;  // EACCES, ENOEXEC, ETXTBSY, ELOOP ...
  }
}

// Ignores the terminal's interrupt and quit keys in the caller while the program
// runs, and gives them back afterwards.
class TSignalsForChild {
 public:
  TSignalsForChild() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGINT, &ign, &OldInt);
    sigaction(SIGQUIT, &ign, &OldQuit);
  }
  ~TSignalsForChild() { Restore(); }
  TSignalsForChild(const TSignalsForChild&) = delete;
  TSignalsForChild& operator=(const TSignalsForChild&) = delete;

  // In the child: the caller's own handling, and the default for the file-size
  // limit, which the file layer ignores for itself.
  void PrepareChild() const {
    Restore();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGXFSZ, &dfl, nullptr);
  }

 private:
  void Restore() const {
    sigaction(SIGINT, &OldInt, nullptr);
    sigaction(SIGQUIT, &OldQuit, nullptr);
  }
  struct sigaction OldInt {};
  struct sigaction OldQuit {};
};

// Runs the host program with argv (argv[0] its own path) in the host folder `cwd`,
// or where the caller stands when empty, and waits for it.
int StartAndWait(const std::string& host, std::vector<std::string> argStore, const std::string& cwd,
                 int& exitCode) {
  // Everything the child needs is made before fork: after it only system calls.
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child reports a failed start through this pipe; a successful execv closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return deTooManyOpenFiles;
  std::fflush(nullptr);

  TSignalsForChild signals;
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    signals.PrepareChild();
    int code = dePathNotFound;
    if (cwd.empty() || chdir(cwd.c_str()) == 0) {
      execv(host.c_str(), argv.data());
      code = ExecErrnoToDos(errno);
    }
    [[maybe_unused]] ssize_t n = write(report[1], &code, sizeof code);
    _exit(127);
  }
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return deNotEnoughMemory;
  }

  int startError = 0;
  ssize_t n;
  do {
    n = read(report[0], &startError, sizeof startError);
  } while (n < 0 && errno == EINTR);
  close(report[0]);

  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof startError)) return startError;
  // Without a status (the caller lets the host reap its children) the program ran
  // all the same.
  exitCode = waited < 0            ? 0
             : WIFEXITED(status)   ? WEXITSTATUS(status)
             : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                   : 0;
  return deOk;
}

}  // namespace

int Exec(const std::string& dosProgramPath, const std::vector<std::string>& args, int& exitCode) {
  std::string host;
  if (int e = FindProgram(dosProgramPath, host)) return e;

  // The current directory as it is kept, also where DOS cannot spell it.
  TResolvedPath cur;
  if (int e = ResolvePath(".", cur)) return e;
  if (!cur.IsDirectory) return dePathNotFound;

  std::vector<std::string> argStore{host};
  for (const std::string& a : args) argStore.push_back(Cp437ToUtf8(a));
  return StartAndWait(host, std::move(argStore), cur.HostPath, exitCode);
}

int ExecHostCommand(const std::string& name, const std::vector<std::string>& args, int& exitCode) {
  const char* path = std::getenv("PATH");
  if (name.empty() || name.find('/') != std::string::npos || path == nullptr) return deFileNotFound;
  std::string_view rest = path;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    const std::string host = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + name;
    if (IsRunnableFile(host)) {
      std::vector<std::string> argStore{host};
      argStore.insert(argStore.end(), args.begin(), args.end());
      return StartAndWait(host, std::move(argStore), std::string(), exitCode);
    }
    if (colon == std::string_view::npos) return deFileNotFound;
    rest.remove_prefix(colon + 1);
  }
}

bool InteractiveConsole() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

}  // namespace dos
