# Sorelt 3.0: shows the next Bible verse once per login session on a terminal, as
# the user chose with sorelt30-setup --login: by default by running the user's
# start-up batch file (C:\AutoExec.bat) with sorelt30-autoexec, as DOS ran it at every start
# of the computer. sorelt30-autoexec --once decides with the programs' own rules: nothing
# when this session has had its verse already (a tmux or screen window, a nested
# `bash -l`), when TERM cannot show a full-screen program, or for a user without a
# drive (so nothing is made in a home that never had one). --quiet: only the
# programs the file starts show anything, never an echoed line or "Bad command or
# file name".
#
# Sourced by every login shell, so it must never stop, slow or fail a login: plain
# POSIX sh, tests only, no exit, no variable left behind but the session's mark,
# and a zero status at the end. It skips scripted logins (not interactive, or no
# terminal) and a missing sorelt30-autoexec.
if [ -t 0 ] && [ -t 1 ] && command -v sorelt30-autoexec >/dev/null 2>&1; then
  case $- in
    *i*)
      sorelt30-autoexec --once --quiet || :
      # The session's mark: shells started inside this login inherit it and show
      # nothing, and so does the profile line of sorelt30-autoexec(1); see sorelt30-autoexec(1).
      SORELT30_SESSION=${SORELT30_SESSION:-1}
      export SORELT30_SESSION
      ;;
  esac
fi
:
