#!/usr/bin/env python3
"""Mends, after `scripts/check-tidy.sh --fix`, what clang-tidy 14's renamer gets
wrong, comparing each changed line with the same line before the fix:
- a use inside a lambda inside a macro argument (EXPECT_EQ, SCOPED_TRACE, Check)
  sometimes gets the enclosing type's new name written over it (`c.Group` as
  `TCase.Group`, `ReapChild(false)` as `TPtySession(false)`): the old name is put back;
- a k-prefixed constant becomes `KName`: it becomes `Name`;
- a type whose name already starts with T and a lower-case letter gets a capital
  second letter (`TestApp` as `TEstApp`): it becomes `TTestApp`.

  python3 scripts/tidy_fix_repair.py BEFORE_DIR     (run from the tree's root)
"""
import pathlib
import re
import sys

before = pathlib.Path(sys.argv[1])
ident = re.compile(r"[A-Za-z_]\w*")


def squash(name):
    return name.replace("_", "").lower()


def mend(old, new):
    olds, news = list(ident.finditer(old)), list(ident.finditer(new))
    if len(olds) != len(news):
        return new
    out, last = [], 0
    for o, n in zip(olds, news):
        was, now = o.group(), n.group()
        fixed = now
        if was != now:
            if re.fullmatch(r"k[A-Z]\w*", was) and now == "K" + was[1:]:
                fixed = was[1:]
            elif re.fullmatch(r"T[a-z]\w*", was) and now == "T" + was[1].upper() + was[2:]:
                fixed = "T" + was
            elif re.fullmatch(r"T[A-Z]\w*", now) and squash(was) not in (squash(now), squash(now[1:])):
                fixed = was
        out.append(new[last:n.start()] + fixed)
        last = n.end()
    out.append(new[last:])
    return "".join(out)


for old_path in before.rglob("*"):
    if not old_path.is_file():
        continue
    path = pathlib.Path(old_path.relative_to(before))
    old_lines = old_path.read_text().split("\n")
    new_text = path.read_text()
    new_lines = new_text.split("\n")
    if len(old_lines) != len(new_lines):
        continue
    mended = [o if o == n else mend(o, n) for o, n in zip(old_lines, new_lines)]
    if mended != new_lines:
        path.write_text("\n".join(mended))
        print("mended", path)
