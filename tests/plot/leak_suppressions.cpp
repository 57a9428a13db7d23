// Fontconfig keeps the font patterns that pango's process-wide font map
// caches until the process ends; the leak checker would report them at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
