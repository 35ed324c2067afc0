# Sorelt 3.0: shows the next Bible verse at an interactive login on a terminal, by
# running the user's start-up batch file (C:\AutoExec.bat) with autoexec, as DOS ran
# it at every start. Users who never ran sorelt30-setup see nothing, and autoexec
# runs quiet: only the programs the file starts show anything, never an echoed
# line or "Bad command or file name".
#
# Sourced by every login shell, so it must never stop, slow or fail a login: plain
# POSIX sh, tests only, no exit, no variable left behind but the mark below, and a
# zero status at the end. It skips scripted logins (not interactive, or no
# terminal), a missing autoexec, and users without a drive: neither SORELT_DRIVES,
# nor a drives file, nor the default drive C folder (so nothing is created in a
# home that never had one).
if [ -n "${HOME-}" ] && [ -t 0 ] && [ -t 1 ] && command -v autoexec >/dev/null 2>&1; then
  case $- in
    *i*)
      if [ "${SORELT30_AUTOEXEC_DONE-}" = "$$" ]; then
        :  # this shell has run it already
      elif [ -n "${SORELT_DRIVES-}" ] ||
         [ -f "${XDG_CONFIG_HOME:-$HOME/.config}/sorelt30/drives" ] ||
         [ -d "${XDG_DATA_HOME:-$HOME/.local/share}/sorelt30/drive_c" ]; then
        SORELT30_AUTOEXEC_DONE= autoexec --quiet || :
        # A profile line that runs autoexec again from this same shell now does
        # nothing, so a login shows one verse; see autoexec(1).
        SORELT30_AUTOEXEC_DONE=$$
        export SORELT30_AUTOEXEC_DONE
      fi
      ;;
  esac
fi
:
