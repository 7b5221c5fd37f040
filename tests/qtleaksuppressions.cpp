// Linked into the Qt programs (tests and tools): the system's fontconfig keeps caches that it never
// frees, which the leak checker of a sanitizer build would otherwise report at exit.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
