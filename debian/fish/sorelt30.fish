# Sorelt 3.0: the next Bible verse once per login session, for fish, which reads
# neither /etc/profile nor /etc/profile.d (debian/profile.d/sorelt30.sh is the same
# hook for the POSIX shells). sorelt30-autoexec --once decides with the programs' own rules and
# the reader's login choice (full, plain or off); see sorelt30-autoexec(1).
#
# fish reads this file at every start, so it acts only in an interactive login shell
# whose input and output are a terminal: a `fish -c`, a script, scp or rsync start
# nothing. It must never stop or fail a login: no exit, and no variable left behind
# but the session's mark.
if status is-login; and status is-interactive; and isatty stdin; and isatty stdout; and command -q sorelt30-autoexec
    sorelt30-autoexec --once --quiet
    # The session's mark: shells started inside this login inherit it and show
    # nothing.
    if test -z "$SORELT30_SESSION"
        set -gx SORELT30_SESSION 1
    end
end
