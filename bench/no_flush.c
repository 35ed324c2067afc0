/* For the benchmark only: linked into a copy of Sorelt30 ahead of the C library,
   this fsync returns at once, so that the copy shows what the flush of the settings
   file costs the start. That copy is not safe against a power loss; nothing ships it. */
int fsync(int fd);

int fsync(int fd) {
  (void)fd;
  return 0;
}
