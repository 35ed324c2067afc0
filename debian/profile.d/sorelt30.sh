# Sorelt 3.0: shows the next Bible verse once per login session on a terminal, by
# running the user's start-up batch file (C:\AutoExec.bat) with autoexec, as DOS ran
# it at every start of the computer. autoexec --once decides with the programs' own
# rules: nothing when this session has had its verse already (a tmux or screen
# window, a nested `bash -l`), when TERM cannot show a full-screen program, or for a
# user without a drive (so nothing is made in a home that never had one). --quiet:
# only the programs the file starts show anything, never an echoed line or "Bad
# command or file name".
#
# Sourced by every login shell, so it must never stop, slow or fail a login: plain
# POSIX sh, tests only, no exit, no variable left behind but the two marks below,
# and a zero status at the end. It skips scripted logins (not interactive, or no
# terminal) and a missing autoexec.
if [ -t 0 ] && [ -t 1 ] && command -v autoexec >/dev/null 2>&1; then
  case $- in
    *i*)
      if [ "${SORELT30_AUTOEXEC_DONE-}" != "$$" ]; then
        SORELT30_AUTOEXEC_DONE= autoexec --once --quiet || :
        # The session's mark: shells started inside this login inherit it and show
        # nothing; see autoexec(1).
        SORELT30_SESSION=${SORELT30_SESSION:-1}
        # A profile line that runs plain autoexec again from this same shell now
        # does nothing, so a login shows one verse.
        SORELT30_AUTOEXEC_DONE=$$
        export SORELT30_SESSION SORELT30_AUTOEXEC_DONE
      fi
      ;;
  esac
fi
:
