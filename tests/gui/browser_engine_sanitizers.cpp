// The browser engine (Chromium) frees some objects through a base of another size and keeps memory
// for the life of the process, as does the font library it loads: neither is ours to fix, and the
// sanitizers of the window tests pass over them. Options given by the environment still win.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
